// SPDX-License-Identifier: MIT
#include "records/position.h"

#include "records/answer_checks.h"
#include "records/json_reader.h"

namespace brevenor {

// Reads open positions, pending orders, past trades and the answer to a trade request. Each row
// reader takes its members first and then checks the figures under the row's ticket, so a refusal
// names the row at fault. The checkList functions need the complete list, since a repeated ticket
// cannot be seen from one row. A trade answer is read more loosely: all its members may be
// missing.
Position Position::fromJson(const nlohmann::ordered_json &json)
{
    json::expectObject(json, "position");
    Position position;
    position.ticket = json::requireInteger(json, "ticket");
    position.symbol = json::requireString(json, "symbol");
    position.type = json::requireString(json, "type");
    // The side is derived from the text kept in type, so the two must be set together.
    position.side = tradeSideFromText(position.type);
    position.volume = json::requireNumber(json, "volume");
    position.priceOpen = json::requireNumber(json, "price_open");
    position.priceCurrent = json::requireNumber(json, "price_current");
    // Both levels are required and checked below, although the position does not keep them.
    const double sl = json::requireNumber(json, "sl");
    const double tp = json::requireNumber(json, "tp");
    position.profit = json::requireNumber(json, "profit");
    json::requireNumber(json, "open_time");
    json::requireNumber(json, "magic");
    json::optionalString(json, "comment");

    const QString row = checks::ticketRow(double(position.ticket));
    checks::volume(row, position.volume);
    checks::amount(row, "price_open", position.priceOpen);
    checks::amount(row, "price_current", position.priceCurrent);
    checks::amount(row, "sl", sl);
    checks::amount(row, "tp", tp);
    checks::amount(row, "profit", position.profit);
    return position;
}

void Position::checkList(const QList<Position> &positions)
{
    // Tickets are compared as doubles, which hold whole numbers exactly up to 2^53.
    checks::uniqueTickets(positions, [](const Position &position) { return position.ticket; });
}

PendingOrder PendingOrder::fromJson(const nlohmann::ordered_json &json)
{
    json::expectObject(json, "pending order");
    PendingOrder order;
    order.ticket = json::requireInteger(json, "ticket");
    order.symbol = json::requireString(json, "symbol");
    order.type = json::requireString(json, "type");
    // One text gives both the side and the kind of the order, so it is parsed once and split.
    const OrderType type = orderTypeFromText(order.type);
    order.side = type.side;
    order.kind = type.kind;
    // Not kept, but an order whose volume is zero or less is still refused.
    const double volume = json::requireNumber(json, "volume");
    order.priceOpen = json::requireNumber(json, "price_open");
    order.sl = json::requireNumber(json, "sl");
    order.tp = json::requireNumber(json, "tp");
    json::requireNumber(json, "time_setup");
    json::requireNumber(json, "magic");
    json::optionalString(json, "comment");

    const QString row = checks::ticketRow(double(order.ticket));
    checks::volume(row, volume);
    checks::amount(row, "price_open", order.priceOpen);
    // Zero passes, since amount limits only the magnitude; the same holds for tp.
    checks::amount(row, "sl", order.sl);
    checks::amount(row, "tp", order.tp);
    return order;
}

void PendingOrder::checkList(const QList<PendingOrder> &orders)
{
    checks::uniqueTickets(orders, [](const PendingOrder &order) { return order.ticket; });
}

HistoryTrade HistoryTrade::fromJson(const nlohmann::ordered_json &json)
{
    json::expectObject(json, "history trade");
    HistoryTrade trade;
    // Read with requireNumber, so unlike the tickets above it goes through no integer conversion
    // or 64-bit range test.
    trade.ticket = json::requireNumber(json, "ticket");
    trade.symbol = json::requireString(json, "symbol");
    trade.type = json::requireString(json, "type");
    trade.side = tradeSideFromText(trade.type);
    trade.volume = json::requireNumber(json, "volume");
    trade.price = json::requireNumber(json, "price");
    trade.profit = json::requireNumber(json, "profit");
    // A fraction is dropped: 1700000000.5 is kept as 1700000000.
    trade.time = json::requireInteger(json, "time");
    json::optionalString(json, "comment");

    const QString row = checks::ticketRow(trade.ticket);
    checks::volume(row, trade.volume);
    checks::amount(row, "price", trade.price);
    checks::amount(row, "profit", trade.profit);
    return trade;
}

void HistoryTrade::checkList(const QList<HistoryTrade> &trades)
{
    checks::uniqueTickets(trades, [](const HistoryTrade &trade) { return trade.ticket; });
}

TradeResponse TradeResponse::fromJson(const nlohmann::ordered_json &json)
{
    json::expectObject(json, "trade answer");
    TradeResponse response;
    // An answer that does not state its success counts as failed.
    response.success = json::optionalBool(json, "success").value_or(false);
    // Stays empty when missing or null, so that toQml can pass on null and an absent ticket is not
    // mistaken for ticket 0; price works the same way.
    response.ticket = json::optionalInteger(json, "ticket");
    json::optionalNumber(json, "volume");
    response.price = json::optionalNumber(json, "price");
    // Like "volume", read only so that a value of the wrong kind refuses the answer.
    json::optionalNumber(json, "retcode");
    response.message = json::optionalString(json, "message").value_or(QString());
    return response;
}

} // namespace brevenor
