// SPDX-License-Identifier: MIT
#pragma once

#include "records/analysis.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>

namespace brevenor {

struct Position
{
    std::int64_t ticket = 0;
    QString symbol;
    SignalAction type = SignalAction::hold;
    double volume = 0;
    double priceOpen = 0;
    double priceCurrent = 0;
    double profit = 0;

    static Position fromJson(const nlohmann::ordered_json &json);
    bool operator==(const Position &) const = default;
};

struct PendingOrder
{
    std::int64_t ticket = 0;
    QString symbol;
    QString type; // as received, e.g. "buy_stop"
    double priceOpen = 0;
    double sl = 0;
    double tp = 0;
    QString comment;

    static PendingOrder fromJson(const nlohmann::ordered_json &json);
    bool operator==(const PendingOrder &) const = default;
};

struct HistoryTrade
{
    double ticket = 0; // not shown; tells one trade's row from another's across loads
    QString symbol;
    SignalAction type = SignalAction::hold;
    double volume = 0;
    double price = 0;
    double profit = 0;
    std::int64_t time = 0; // seconds since 1970-01-01 00:00 UTC

    static HistoryTrade fromJson(const nlohmann::ordered_json &json);
    bool operator==(const HistoryTrade &) const = default;
};

struct TradeResponse
{
    bool success = false;
    std::optional<std::int64_t> ticket;
    std::optional<double> price;
    QString message;

    static TradeResponse fromJson(const nlohmann::ordered_json &json);
    bool operator==(const TradeResponse &) const = default;
};

} // namespace brevenor
