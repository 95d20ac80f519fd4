// SPDX-License-Identifier: MIT
#include "services/api_service.h"

#include "format/format.h"
#include "models/json_reader.h"

#include <QByteArrayView>

namespace brevenor {
namespace {

using Json = ApiService::Json;

bool isAscii(const QByteArray &bytes)
{
    for (const char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// Bytes that are valid UTF-8 under a UTF-8 charset, or plain ASCII under Latin-1, would come
// back unchanged from the trip through text: parse them directly and skip the copies.
bool readsAsUtf8Unchanged(const http::Response &response)
{
    switch (http::bodyEncoding(response)) {
    case QStringConverter::Utf8:
        return QByteArrayView(response.body).isValidUtf8();
    case QStringConverter::Latin1:
        return isAscii(response.body);
    default:
        return false;
    }
}

QByteArray formEncode(const QString &text)
{
    // application/x-www-form-urlencoded: space as "+", everything outside the unreserved set escaped.
    QByteArray encoded = QUrl::toPercentEncoding(text, QByteArray(" "), QByteArray("~"));
    encoded.replace(' ', '+');
    return encoded;
}

ApiException unreachable(const QString &baseUrl, const std::exception &cause)
{
    return ApiException(QStringLiteral("Could not reach backend at %1 (%2)").arg(baseUrl, QString::fromUtf8(cause.what())));
}

bool successOf(const Json &value)
{
    json::expectObject(value, "answer");
    return json::optionalBool(value, "success").value_or(false);
}

QCoro::Task<AccountInfo> accountOf(ApiService api)
{
    co_return AccountInfo::fromJson(co_await api._get(QStringLiteral("/account")));
}

QCoro::Task<AnalysisResult> analysisOf(ApiService api, QString symbol)
{
    co_return AnalysisResult::fromJson(co_await api._get(QStringLiteral("/analysis/") + symbol));
}

QCoro::Task<QList<Candle>> candlesOf(ApiService api, QString symbol)
{
    co_return ApiService::readList<Candle>(co_await api._get(QStringLiteral("/candles/") + symbol), "candles");
}

QCoro::Task<QList<Position>> positionsOf(ApiService api, QString symbol)
{
    const ApiService::Query query{{QStringLiteral("symbol"), symbol}};
    co_return ApiService::readList<Position>(co_await api._get(QStringLiteral("/positions"), query), "positions");
}

QCoro::Task<QList<PendingOrder>> pendingOrdersOf(ApiService api, QString symbol)
{
    const ApiService::Query query{{QStringLiteral("symbol"), symbol}};
    co_return ApiService::readList<PendingOrder>(co_await api._get(QStringLiteral("/pending-orders"), query), "pending orders");
}

QCoro::Task<QList<HistoryTrade>> historyOf(ApiService api)
{
    const ApiService::Query query{{QStringLiteral("hours"), QStringLiteral("168")}};
    co_return ApiService::readList<HistoryTrade>(co_await api._get(QStringLiteral("/history"), query), "history");
}

QCoro::Task<TradeResponse> placeTradeOf(ApiService api, Json body)
{
    co_return TradeResponse::fromJson(co_await api._post(QStringLiteral("/trade"), std::move(body)));
}

QCoro::Task<bool> closePositionOf(ApiService api, qint64 ticket)
{
    co_return successOf(co_await api._post(QStringLiteral("/positions/%1/close").arg(ticket), Json::object()));
}

QCoro::Task<bool> cancelPendingOrderOf(ApiService api, qint64 ticket)
{
    http::Request request;
    request.method = "DELETE";
    request.url = api._uri(QStringLiteral("/pending-orders/%1").arg(ticket));
    // Not covered by the GET/POST conversion, but still bounded: a peer that accepts the
    // connection and never answers must not hold the caller for ever.
    request.timeout = api.timeout();
    const http::Response response = co_await http::send(std::move(request));
    co_return successOf(ApiService::_decode(response));
}

QCoro::Task<Json> createElitePendingOrderOf(ApiService api, QString symbol)
{
    Json body = Json::object();
    body["symbol"] = symbol.toStdString();
    Json answer = co_await api._post(QStringLiteral("/elite/pending-order"), std::move(body));
    json::expectObject(answer, "elite pending order answer");
    co_return answer;
}

QCoro::Task<Json> sendGuarded(QString baseUrl, http::Request request)
{
    http::Response response;
    try {
        response = co_await http::send(std::move(request));
    } catch (const ConnectionError &error) {
        throw unreachable(baseUrl, error);
    }
    co_return ApiService::_decode(response);
}

} // namespace

QUrl joinBaseAndPath(const QString &baseUrl, const QString &path)
{
    QString base = baseUrl;
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return QUrl(base + path, QUrl::TolerantMode);
}

ApiService::ApiService(QString baseUrl, std::chrono::milliseconds timeout)
    : m_baseUrl(std::move(baseUrl)), m_timeout(timeout)
{}

QUrl ApiService::_uri(const QString &path, const std::optional<Query> &query) const
{
    QUrl url = joinBaseAndPath(m_baseUrl, path);
    if (query) {
        QByteArray text;
        for (const auto &[name, value] : *query) {
            if (!text.isEmpty())
                text += '&';
            text += formEncode(name) + '=' + formEncode(value);
        }
        url.setQuery(QString::fromLatin1(text), QUrl::StrictMode);
    }
    return url;
}

QCoro::Task<Json> ApiService::_get(QString path, std::optional<Query> query) const
{
    http::Request request;
    request.method = "GET";
    request.url = _uri(path, query);
    request.timeout = m_timeout;
    return sendGuarded(m_baseUrl, std::move(request));
}

QCoro::Task<Json> ApiService::_post(QString path, Json body) const
{
    http::Request request;
    request.method = "POST";
    request.url = _uri(path);
    request.headers = {{"Content-Type", "application/json; charset=utf-8"}};
    request.body = QByteArray::fromStdString(body.dump());
    request.timeout = m_timeout;
    return sendGuarded(m_baseUrl, std::move(request));
}

Json ApiService::_decode(const http::Response &response)
{
    const bool success = response.status >= 200 && response.status <= 299;
    if (success) {
        if (response.body.isEmpty())
            return Json();
        if (readsAsUtf8Unchanged(response))
            return Json::parse(response.body.constBegin(), response.body.constEnd());
        const QByteArray utf8 = http::decodeBodyText(response).toUtf8();
        if (utf8.isEmpty())
            return Json();
        return Json::parse(utf8.constBegin(), utf8.constEnd());
    }

    const QString text = http::decodeBodyText(response);
    QString detail = text;
    const QByteArray utf8 = text.toUtf8();
    const Json parsed = Json::parse(utf8.constBegin(), utf8.constEnd(), nullptr, false);
    if (parsed.is_object()) {
        const auto it = parsed.find("detail");
        if (it != parsed.end() && !it->is_null())
            detail = format::jsonTextForm(*it);
    }
    throw ApiException(detail, response.status);
}

QCoro::Task<AccountInfo> ApiService::account() const { return accountOf(*this); }
QCoro::Task<AnalysisResult> ApiService::analysis(QString symbol) const { return analysisOf(*this, std::move(symbol)); }
QCoro::Task<QList<Candle>> ApiService::candles(QString symbol) const { return candlesOf(*this, std::move(symbol)); }
QCoro::Task<QList<Position>> ApiService::positions(QString symbol) const { return positionsOf(*this, std::move(symbol)); }
QCoro::Task<QList<PendingOrder>> ApiService::pendingOrders(QString symbol) const
{
    return pendingOrdersOf(*this, std::move(symbol));
}
QCoro::Task<QList<HistoryTrade>> ApiService::history() const { return historyOf(*this); }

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
    return placeTradeOf(*this, std::move(body));
}

QCoro::Task<bool> ApiService::closePosition(qint64 ticket) const { return closePositionOf(*this, ticket); }
QCoro::Task<bool> ApiService::cancelPendingOrder(qint64 ticket) const { return cancelPendingOrderOf(*this, ticket); }
QCoro::Task<Json> ApiService::createElitePendingOrder(QString symbol) const
{
    return createElitePendingOrderOf(*this, std::move(symbol));
}

} // namespace brevenor
