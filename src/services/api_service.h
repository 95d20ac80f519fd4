// SPDX-License-Identifier: MIT
#pragma once

#include "records/position.h"
#include "services/http_client.h"

#include <QList>
#include <QString>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <chrono>

namespace brevenor {

// The trading backend's HTTP client. A small value: every call works on its own copy, so a
// client that is replaced while its requests are in flight lets them finish normally.
class ApiService
{
public:
    using Json = nlohmann::ordered_json;

    static constexpr std::chrono::milliseconds defaultTimeout{12000};

    // The time-out is the same 12 seconds everywhere in the program; tests shorten it.
    explicit ApiService(QString baseUrl, std::chrono::milliseconds timeout = defaultTimeout);

    const QString &baseUrl() const { return m_client.baseUrl(); }
    std::chrono::milliseconds timeout() const { return m_client.timeout(); }
    const HttpClient &client() const { return m_client; }

    // The polled resources are asked for as their feeds declare them (state/trading_feeds.h).
    QCoro::Task<QList<HistoryTrade>> history() const;
    QCoro::Task<TradeResponse> placeTrade(QString action, QString comment, QString source, QString symbol,
                                          double slPips, double tpPips, double volume) const;
    QCoro::Task<bool> closePosition(qint64 ticket) const;
    // Connection failures reach the caller as ConnectionError, not ApiException.
    QCoro::Task<bool> cancelPendingOrder(qint64 ticket) const;
    QCoro::Task<Json> createElitePendingOrder(QString symbol) const;

private:
    HttpClient m_client;
};

} // namespace brevenor
