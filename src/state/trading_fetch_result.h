// SPDX-License-Identifier: MIT
#pragma once

#include "records/account_info.h"
#include "records/analysis.h"
#include "records/candle.h"
#include "records/position.h"

#include <QList>
#include <QString>

#include <optional>

namespace brevenor {

// The outcome of one labelled load: a value, or the text of what went wrong.
template<typename T>
struct FetchResult
{
    QString label;
    std::optional<T> value;
    std::optional<QString> error;

    bool succeeded() const { return !error.has_value(); }
};

// The five loads of one refresh, in the order their errors are reported.
struct RefreshResults
{
    FetchResult<AccountInfo> account;
    FetchResult<AnalysisResult> analysis;
    FetchResult<QList<Candle>> candles;
    FetchResult<QList<Position>> positions;
    FetchResult<QList<PendingOrder>> pendingOrders;
};

} // namespace brevenor
