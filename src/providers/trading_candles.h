// SPDX-License-Identifier: MIT
#pragma once

#include "models/candle.h"
#include "services/api_service.h"
#include "services/http_transport.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

namespace brevenor::trading {

// A candle answer read exactly as ApiService::candles reads it. Pure; safe on any thread.
QList<Candle> readCandles(const http::Response &response);

// ApiService::candles with the same request, results and errors, except that the answer is
// decoded on a worker thread: a long candle history takes longer to parse than one frame, and
// the caller's thread is the one that draws.
QCoro::Task<QList<Candle>> fetchCandles(ApiService api, QString symbol);

} // namespace brevenor::trading
