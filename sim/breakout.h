// SPDX-License-Identifier: MIT
#pragma once

#include "analysis.h"
#include "market.h"

#include <string>
#include <vector>

namespace sim {

// A breakout stop order beyond the recent range, staged only when the analysis agrees.
struct BreakoutPlan
{
    bool ok = false;
    std::string message; // why not, when !ok (contains "No high-confluence" for no setup)
    std::string orderType; // "BUY_STOP" or "SELL_STOP", upper case like every type the backend sends
    double price = 0, sl = 0, tp = 0, volume = 0, riskReward = 0;
};

// Needs a BUY or SELL verdict with confidence of at least kMinConfidence. The entry is a
// buffer beyond the last hour's high (buy) or low (sell), at least one dollar from the
// market; the stop is one range width (at least three dollars) behind the entry and the
// target twice that ahead. The size risks 1 % of the balance, from 0.01 to 1 lot.
BreakoutPlan planBreakout(const Analysis &analysis, const std::vector<Candle> &candles, double bid, double ask,
                          double balance);

inline constexpr double kMinConfidence = 0.6;

} // namespace sim
