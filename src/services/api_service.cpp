// SPDX-License-Identifier: MIT
#include "services/api_service.h"

#include "records/json_reader.h"

namespace brevenor {
namespace {

using Json = ApiService::Json;

// The two request shapes of the backend: a GET with an optional query, and a POST of JSON.
HttpCall getCall(QString path, std::optional<HttpCall::Query> query = std::nullopt)
{
    HttpCall call;
    call.path = std::move(path);
    call.query = std::move(query);
    return call;
}

HttpCall postCall(QString path, const Json &body)
{
    HttpCall call;
    call.method = "POST";
    call.path = std::move(path);
    call.headers = {{"Content-Type", "application/json; charset=utf-8"}};
    call.body = QByteArray::fromStdString(body.dump());
    return call;
}

// Turns an answer into a verdict for closing and cancelling: an object that gives no success value
// counts as false, so a missing confirmation is not taken for success.
bool successOf(const Json &value)
{
    json::expectObject(value, "answer");
    return json::optionalBool(value, "success").value_or(false);
}

// The reader keeps only the pointer and runs later, on a worker thread, so callers must pass text
// that outlives the request, such as a string literal.
template<typename Record>
HttpClient::Reader<QList<Record>> listOf(const char *what)
{
    return [what](const Json &value) { return detail::readList<Record>(value, what); };
}

} // namespace

ApiService::ApiService(QString baseUrl, std::chrono::milliseconds timeout)
    : m_client(QStringLiteral("backend"), std::move(baseUrl), timeout)
{ }

QCoro::Task<QList<HistoryTrade>> ApiService::history() const
{
    // 168 hours are seven days; the request goes out as /history?hours=168.
    return m_client.send<QList<HistoryTrade>>(
        getCall(QStringLiteral("/history"), HttpCall::Query{{QStringLiteral("hours"), QStringLiteral("168")}}),
        listOf<HistoryTrade>("history"));
}

// The last three parameters are all doubles, so swapped arguments still compile: the order here is
// slPips, tpPips, volume, while the body puts volume first.
QCoro::Task<TradeResponse> ApiService::placeTrade(QString action, QString comment, QString source, QString symbol,
                                                  double slPips, double tpPips, double volume) const
{
    Json body = Json::object();
    body["action"] = action.toStdString();
    body["source"] = source.toStdString();
    body["comment"] = comment.toStdString();
    body["symbol"] = symbol.toStdString();
    body["volume"] = volume;
    body["sl_pips"] = slPips;
    body["tp_pips"] = tpPips;
    return m_client.send<TradeResponse>(postCall(QStringLiteral("/trade"), body), &TradeResponse::fromJson);
}

QCoro::Task<bool> ApiService::closePosition(qint64 ticket) const
{
    // Ticket 42 posts {} to /positions/42/close; a default-constructed Json would send null
    // instead.
    return m_client.send<bool>(postCall(QStringLiteral("/positions/%1/close").arg(ticket), Json::object()), &successOf);
}

QCoro::Task<bool> ApiService::cancelPendingOrder(qint64 ticket) const
{
    HttpCall call;
    call.method = "DELETE";
    call.path = QStringLiteral("/pending-orders/%1").arg(ticket);
    // Makes exchangeOf rethrow the ConnectionError as it is instead of wrapping it in an
    // ApiException.
    call.unreachable = Unreachable::AsConnectionError;
    return m_client.send<bool>(std::move(call), &successOf);
}

QCoro::Task<Json> ApiService::createElitePendingOrder(QString symbol) const
{
    Json body = Json::object();
    body["symbol"] = symbol.toStdString();
    return m_client.send<Json>(postCall(QStringLiteral("/elite/pending-order"), body), [](const Json &answer) {
        json::expectObject(answer, "elite pending order answer");
        // Returned by value, because the parsed answer is gone once the worker's job ends.
        return answer;
    });
}

} // namespace brevenor
