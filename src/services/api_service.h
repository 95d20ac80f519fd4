// SPDX-License-Identifier: MIT
#pragma once

#include "models/account_info.h"
#include "models/analysis.h"
#include "models/candle.h"
#include "models/json_reader.h"
#include "models/position.h"
#include "services/http_transport.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

namespace brevenor {

// The trading backend's HTTP client. A small value: every call works on its own copy, so a
// client that is replaced while its requests are in flight lets them finish normally.
class ApiService
{
public:
    using Json = nlohmann::ordered_json;
    using Query = QList<QPair<QString, QString>>;

    static constexpr std::chrono::milliseconds defaultTimeout{12000};

    // The time-out is the same 12 seconds everywhere in the program; tests shorten it.
    explicit ApiService(QString baseUrl, std::chrono::milliseconds timeout = defaultTimeout);

    const QString &baseUrl() const { return m_baseUrl; }
    std::chrono::milliseconds timeout() const { return m_timeout; }

    QCoro::Task<AccountInfo> account() const;
    QCoro::Task<AnalysisResult> analysis(QString symbol) const;
    QCoro::Task<QList<Candle>> candles(QString symbol) const;
    QCoro::Task<QList<Position>> positions(QString symbol) const;
    QCoro::Task<QList<PendingOrder>> pendingOrders(QString symbol) const;
    QCoro::Task<QList<HistoryTrade>> history() const;
    QCoro::Task<TradeResponse> placeTrade(QString action, QString comment, QString source, QString symbol,
                                          double slPips, double tpPips, double volume) const;
    QCoro::Task<bool> closePosition(qint64 ticket) const;
    // Connection failures reach the caller as ConnectionError, not ApiException.
    QCoro::Task<bool> cancelPendingOrder(qint64 ticket) const;
    QCoro::Task<Json> createElitePendingOrder(QString symbol) const;

    // Transport steps; public so that tests and the benchmark can reach them.
    QUrl _uri(const QString &path, const std::optional<Query> &query = std::nullopt) const;
    QCoro::Task<Json> _get(QString path, std::optional<Query> query = std::nullopt) const;
    QCoro::Task<Json> _post(QString path, Json body) const;
    static Json _decode(const http::Response &response);
    // An array answer read element by element; `what` names it in the error.
    template<typename Record>
    static QList<Record> readList(const Json &value, const char *what);

private:
    QString m_baseUrl;
    std::chrono::milliseconds m_timeout;
};

template<typename Record>
QList<Record> ApiService::readList(const Json &value, const char *what)
{
    if (!value.is_array())
        throw TypeError(std::string(what) + ": expected an array, got " + json::kindName(&value));
    QList<Record> records;
    records.reserve(static_cast<qsizetype>(value.size()));
    for (const auto &item : value)
        records.append(Record::fromJson(item));
    return records;
}

// Shared by both HTTP clients: the base URL without one trailing "/", then the path, parsed.
QUrl joinBaseAndPath(const QString &baseUrl, const QString &path);

} // namespace brevenor
