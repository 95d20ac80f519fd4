// SPDX-License-Identifier: MIT
#include "backend_api.h"

#include "analysis.h"
#include "body_fields.h"
#include "breakout.h"
#include "broker.h"
#include "market.h"

#include <QDateTime>

namespace sim {
namespace {

// Answers the trading backend's HTTP requests from the market and the broker. The router picks a
// handler, which checks its path, query or body, calls the broker or the analysis and sends one
// JSON reply. Malformed input gets an error response, whereas a trade, close, cancel or breakout
// that does not go through is a 200 with "success" false. The analysis and candle replies are kept
// until the market's revision changes, and the analysis also until the forced signal changes. That
// signal steers the breakout endpoint as well.
constexpr std::size_t kCandleCount = 300;
// Passed to the broker with each order from /trade; breakout orders carry kEliteMagic, so the two
// kinds can be told apart.
constexpr qint64 kManualMagic = 0;
constexpr qint64 kEliteMagic = 770001;
constexpr int kMaxCommentLength = 31; // as MetaTrader keeps it

// The two-argument arg() fills both places in one pass, so a "%2" inside the requested symbol is
// not expanded. The echo is cut to 40 characters.
HttpResponse unknownSymbol(const QString &symbol)
{
    return errorResponse(
        404,
        QStringLiteral("Symbol %1 not found; the simulator trades %2 only").arg(symbol.left(40), Market::symbol()));
}

// Reads a ticket from the path. On text that is no integer, or one too large for 64 bits, it sends
// the validation reply itself and returns null, so the caller must return without replying.
std::optional<qint64> ticketFrom(const QString &text, const Reply &reply)
{
    bool ok = false;
    const qint64 ticket = text.toLongLong(&ok);
    if (!ok) {
        reply.send(validationResponse(
            {ValidationIssue{Json::array({"path", "ticket"}), "value is not a valid integer", "type_error.integer"}}));
        return std::nullopt;
    }
    return ticket;
}

} // namespace

// Registers every route. The handlers capture this, so the object must not move once it is built,
// and p[0] is the text that matched the {} in the pattern.
BackendApi::BackendApi(Market &market, Broker &broker) : m_market(market), m_broker(broker)
{
    m_router.add("GET", QStringLiteral("/"), [](const HttpRequest &, const QStringList &, const Reply &reply) {
        reply.send(jsonResponse(200, Json{{"service", "brevenor-sim trading backend"}, {"symbol", "XAUUSD"}}));
    });
    m_router.add("GET", QStringLiteral("/account"),
                 [this](const HttpRequest &, const QStringList &, const Reply &reply) { account(reply); });
    m_router.add("GET", QStringLiteral("/analysis/{}"),
                 [this](const HttpRequest &, const QStringList &p, const Reply &reply) { analysis(p[0], reply); });
    m_router.add("GET", QStringLiteral("/candles/{}"),
                 [this](const HttpRequest &, const QStringList &p, const Reply &reply) { candles(p[0], reply); });
    m_router.add("GET", QStringLiteral("/positions"),
                 [this](const HttpRequest &request, const QStringList &, const Reply &reply) {
                     // FullyDecoded resolves all percent escapes in the filter. A request without
                     // a symbol passes an empty string on to the broker, here and for the pending
                     // orders.
                     reply.send(jsonResponse(200,
                                             m_broker.positionsJson(request.query.queryItemValue(
                                                 QStringLiteral("symbol"), QUrl::FullyDecoded))));
                 });
    m_router.add("GET", QStringLiteral("/pending-orders"),
                 [this](const HttpRequest &request, const QStringList &, const Reply &reply) {
                     reply.send(jsonResponse(200,
                                             m_broker.pendingOrdersJson(request.query.queryItemValue(
                                                 QStringLiteral("symbol"), QUrl::FullyDecoded))));
                 });
    m_router.add(
        "GET", QStringLiteral("/history"),
        [this](const HttpRequest &request, const QStringList &, const Reply &reply) { history(request, reply); });
    m_router.add(
        "POST", QStringLiteral("/trade"),
        [this](const HttpRequest &request, const QStringList &, const Reply &reply) { trade(request, reply); });
    m_router.add("POST", QStringLiteral("/positions/{}/close"),
                 [this](const HttpRequest &, const QStringList &p, const Reply &reply) { closePosition(p[0], reply); });
    m_router.add("DELETE", QStringLiteral("/pending-orders/{}"),
                 [this](const HttpRequest &, const QStringList &p, const Reply &reply) { cancelOrder(p[0], reply); });
    m_router.add("POST", QStringLiteral("/elite/pending-order"),
                 [this](const HttpRequest &request, const QStringList &, const Reply &reply) {
                     elitePendingOrder(request, reply);
                 });
}

void BackendApi::account(const Reply &reply) const
{
    reply.send(jsonResponse(200, m_broker.accountJson()));
}

// Sends the verdict on the latest bars at the current bid, computing it only when the cached reply
// no longer fits.
void BackendApi::analysis(const QString &symbol, const Reply &reply) const
{
    if (!Market::isSymbol(symbol)) {
        reply.send(unknownSymbol(symbol));
        return;
    }
    // Both parts of the key are needed: forcing or clearing a signal must show in the next reply
    // even if the market has not moved. On a hit the whole response is reused, so its
    // "generated_at" is the time of the computation, not of the request.
    if (m_analysisCache.revision != m_market.revision() || m_analysisCache.forced != m_forcedSignal) {
        const Analysis result = analyze(m_market.lastCandles(kCandleCount), m_market.bid(),
                                        QDateTime::currentSecsSinceEpoch(), m_forcedSignal);
        m_analysisCache = CachedBody{m_market.revision(), m_forcedSignal, jsonResponse(200, analysisToJson(result))};
    }
    reply.send(m_analysisCache.response);
}

// Sends the latest bars as an array, rebuilt only after the market's revision has changed.
void BackendApi::candles(const QString &symbol, const Reply &reply) const
{
    if (!Market::isSymbol(symbol)) {
        reply.send(unknownSymbol(symbol));
        return;
    }
    if (m_candlesCache.revision != m_market.revision()) {
        Json list = Json::array();
        for (const Candle &candle : m_market.lastCandles(kCandleCount)) {
            list.push_back(Json{{"time", candle.time},
                                {"open", candle.open},
                                {"high", candle.high},
                                {"low", candle.low},
                                {"close", candle.close},
                                {"volume", candle.volume}});
        }
        // The forced signal has no influence on the bars, so that part of the key stays empty and
        // is not compared above.
        m_candlesCache = CachedBody{m_market.revision(), std::nullopt, jsonResponse(200, list)};
    }
    reply.send(m_candlesCache.response);
}

// Reports the last 24 hours unless the query says otherwise. A present but unreadable value, such
// as "hours=abc", is an error and does not fall back to the default.
void BackendApi::history(const HttpRequest &request, const Reply &reply) const
{
    int hours = 24;
    if (request.query.hasQueryItem(QStringLiteral("hours"))) {
        bool ok = false;
        hours = request.query.queryItemValue(QStringLiteral("hours")).toInt(&ok);
        // The limit is 24 * 366 = 8784 hours, one leap year; the message below spells out the
        // number and has to change with it.
        if (!ok || hours < 1 || hours > 24 * 366) {
            reply.send(validationResponse({ValidationIssue{Json::array({"query", "hours"}),
                                                           "hours must be an integer from 1 to 8784", "value_error"}}));
            return;
        }
    }
    reply.send(jsonResponse(200, m_broker.historyJson(hours)));
}

// Opens a market order from the JSON body. Field problems gather in fields and are answered
// together, before the broker is called, so a rejected body never trades.
void BackendApi::trade(const HttpRequest &request, const Reply &reply) const
{
    const std::optional<Json> body = parseJsonBody(request, reply);
    if (!body)
        return;
    BodyFields fields(*body);
    // Upper-casing accepts "buy" as well as "BUY", and the broker receives the upper-case form.
    const QString action = QString::fromStdString(fields.text("action")).toUpper();
    const std::string symbol = fields.text("symbol", std::string("XAUUSD"));
    const double volume = fields.number("volume");
    const double slPips = fields.number("sl_pips", 0.0);
    const double tpPips = fields.number("tp_pips", 0.0);
    // The result is dropped: the source does not reach the broker.
    fields.text("source", std::string("api"));
    const std::string comment = fields.text("comment", std::string());
    // Checked only while all fields have read well, so an action that already failed to read is
    // not reported a second time.
    if (fields.ok() && action != QStringLiteral("BUY") && action != QStringLiteral("SELL"))
        fields.reject("action", "action must be BUY or SELL");
    if (!fields.ok()) {
        reply.send(fields.errorResponse());
        return;
    }

    // The comment is shortened as a QString, which counts UTF-16 units and not bytes, so an
    // accented letter is not cut in the middle of its UTF-8 form.
    const TradeResult result =
        m_broker.openMarket(action.toStdString(), symbol, volume, slPips, tpPips,
                            QString::fromStdString(comment).left(kMaxCommentLength).toStdString(), kManualMagic);
    // A refused order is a 200 too, so clients must look at "success" and "retcode". Ticket and
    // price are null when the broker gave none.
    reply.send(jsonResponse(200,
                            Json{
                                {"success", result.success},
                                {"ticket", result.ticket ? Json(*result.ticket) : Json(nullptr)},
                                {"volume", result.volume},
                                {"price", result.price ? Json(*result.price) : Json(nullptr)},
                                {"retcode", result.retcode},
                                {"message", result.message},
                            }));
}

// An unknown ticket is no HTTP error: the reply is a 200 with "success" false and a message. Only
// a ticket that is not an integer gets the validation reply from ticketFrom().
void BackendApi::closePosition(const QString &text, const Reply &reply) const
{
    const std::optional<qint64> ticket = ticketFrom(text, reply);
    if (!ticket)
        return;
    const bool closed = m_broker.close(*ticket);
    const std::string id = "#" + std::to_string(*ticket);
    reply.send(
        jsonResponse(200,
                     Json{{"success", closed},
                          {"ticket", *ticket},
                          {"message", closed ? "Position " + id + " closed" : "Position " + id + " not found"}}));
}

// Works like closePosition(), but for an order that is still pending.
void BackendApi::cancelOrder(const QString &text, const Reply &reply) const
{
    const std::optional<qint64> ticket = ticketFrom(text, reply);
    if (!ticket)
        return;
    const bool cancelled = m_broker.cancel(*ticket);
    const std::string id = "#" + std::to_string(*ticket);
    reply.send(jsonResponse(
        200,
        Json{{"success", cancelled},
             {"ticket", *ticket},
             {"message", cancelled ? "Pending order " + id + " cancelled" : "Pending order " + id + " not found"}}));
}

// Stages a breakout stop order from the current verdict. The steps run from cheap to costly: body,
// symbol, open exposure, analysis, plan, and only then the order. Each earlier step can end the
// request, and none of them places anything.
void BackendApi::elitePendingOrder(const HttpRequest &request, const Reply &reply) const
{
    const std::optional<Json> body = parseJsonBody(request, reply);
    if (!body)
        return;
    BodyFields fields(*body);
    const QString symbol = QString::fromStdString(fields.text("symbol", std::string("XAUUSD")));
    if (!fields.ok()) {
        reply.send(fields.errorResponse());
        return;
    }
    if (!Market::isSymbol(symbol)) {
        reply.send(unknownSymbol(symbol));
        return;
    }
    // Keeps a repeated request from stacking orders: while a position or pending order is open,
    // nothing more is staged.
    if (m_broker.hasExposure()) {
        reply.send(jsonResponse(
            200,
            Json{{"success", false}, {"message", "A position or pending order is already open; no breakout staged"}}));
        return;
    }
    // The same bars go to the analysis and the planner, so both judge one state of the market. The
    // verdict is computed afresh because the cache of analysis() holds a finished response, not
    // the Analysis that planBreakout() takes.
    const std::vector<Candle> bars = m_market.lastCandles(kCandleCount);
    const Analysis verdict = analyze(bars, m_market.bid(), QDateTime::currentSecsSinceEpoch(), m_forcedSignal);
    const BreakoutPlan plan = planBreakout(verdict, bars, m_market.bid(), m_market.ask(), m_broker.balance());
    // No workable plan is an ordinary outcome: the planner's message explains it, and no order is
    // placed.
    if (!plan.ok) {
        reply.send(jsonResponse(200, Json{{"success", false}, {"message", plan.message}}));
        return;
    }
    const qint64 ticket = m_broker.placeStopOrder(plan.orderType, plan.volume, plan.price, plan.sl, plan.tp,
                                                  kEliteMagic, "elite breakout");
    // Echoes the plan's levels next to the new ticket, with the confidence taken from the verdict.
    // Under a forced signal that confidence is the fixed 0.9 from analyze().
    reply.send(jsonResponse(200,
                            Json{
                                {"success", true},
                                {"order_type", plan.orderType},
                                {"ticket", ticket},
                                {"symbol", Market::symbol().toStdString()},
                                {"volume", plan.volume},
                                {"price", plan.price},
                                {"sl", plan.sl},
                                {"tp", plan.tp},
                                {"risk_reward", plan.riskReward},
                                {"confidence", verdict.confidence},
                                {"message", plan.message},
                            }));
}

} // namespace sim
