// SPDX-License-Identifier: MIT
#include "records/position.h"

#include "records/json_reader.h"

namespace brevenor {

Position Position::fromJson(const nlohmann::ordered_json &json)
{
    json::expectObject(json, "position");
    Position position;
    position.ticket = json::requireInteger(json, "ticket");
    position.symbol = json::requireString(json, "symbol");
    position.type = signalActionFromString(json::requireString(json, "type"));
    position.volume = json::requireNumber(json, "volume");
    position.priceOpen = json::requireNumber(json, "price_open");
    position.priceCurrent = json::requireNumber(json, "price_current");
    json::requireNumber(json, "sl");
    json::requireNumber(json, "tp");
    position.profit = json::requireNumber(json, "profit");
    json::requireNumber(json, "open_time");
    json::requireNumber(json, "magic");
    json::optionalString(json, "comment");
    return position;
}

PendingOrder PendingOrder::fromJson(const nlohmann::ordered_json &json)
{
    json::expectObject(json, "pending order");
    PendingOrder order;
    order.ticket = json::requireInteger(json, "ticket");
    order.symbol = json::requireString(json, "symbol");
    order.type = json::requireString(json, "type");
    json::requireNumber(json, "volume");
    order.priceOpen = json::requireNumber(json, "price_open");
    order.sl = json::requireNumber(json, "sl");
    order.tp = json::requireNumber(json, "tp");
    json::requireNumber(json, "time_setup");
    json::requireNumber(json, "magic");
    json::optionalString(json, "comment");
    return order;
}

HistoryTrade HistoryTrade::fromJson(const nlohmann::ordered_json &json)
{
    json::expectObject(json, "history trade");
    HistoryTrade trade;
    trade.ticket = json::requireNumber(json, "ticket");
    trade.symbol = json::requireString(json, "symbol");
    trade.type = signalActionFromString(json::requireString(json, "type"));
    trade.volume = json::requireNumber(json, "volume");
    trade.price = json::requireNumber(json, "price");
    trade.profit = json::requireNumber(json, "profit");
    trade.time = json::requireInteger(json, "time");
    json::optionalString(json, "comment");
    return trade;
}

TradeResponse TradeResponse::fromJson(const nlohmann::ordered_json &json)
{
    json::expectObject(json, "trade answer");
    TradeResponse response;
    response.success = json::optionalBool(json, "success").value_or(false);
    response.ticket = json::optionalInteger(json, "ticket");
    json::optionalNumber(json, "volume");
    response.price = json::optionalNumber(json, "price");
    json::optionalNumber(json, "retcode");
    response.message = json::optionalString(json, "message").value_or(QString());
    return response;
}

} // namespace brevenor
