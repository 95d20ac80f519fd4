// SPDX-License-Identifier: MIT
#include "breakout.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace sim {
namespace {

// Turns an analysis verdict and recent candles into a plan for one stop order, or a message saying
// why there is none. Verdict and bar count are checked first; then the range of the closed bars
// gives the risk, and entry, stop, target and size follow from it. Nothing is placed here, and ok
// is set only once the plan is complete.
constexpr std::size_t kRangeBars = 12; // one hour of M5 bars, the forming one excluded
constexpr double kMinDistance = 1.0; // ten pips from the market
constexpr double kMinRisk = 3.0;
constexpr double kRewardToRisk = 2.0;
constexpr double kRiskFraction = 0.01;

double round2(double value)
{
    return std::round(value * 100.0) / 100.0;
}

} // namespace

BreakoutPlan planBreakout(const Analysis &analysis, const std::vector<Candle> &candles, double bid, double ask,
                          double balance)
{
    BreakoutPlan plan;
    const bool buy = analysis.action == "BUY";
    if ((!buy && analysis.action != "SELL") || analysis.confidence < kMinConfidence) {
        plan.message = "No high-confluence setup: analysis says " + analysis.action + " at "
            + std::to_string(int(std::lround(analysis.confidence * 100))) + "% confidence";
        return plan;
    }
    if (candles.size() < kRangeBars + 1) {
        plan.message = "No high-confluence setup: not enough bars for a range";
        return plan;
    }
    // The last candle is left out: with 13 candles the loop covers indexes 0 to 11.
    double high = candles[candles.size() - 2].high, low = candles[candles.size() - 2].low;
    for (std::size_t i = candles.size() - 1 - kRangeBars; i + 1 < candles.size(); ++i) {
        high = std::max(high, candles[i].high);
        low = std::min(low, candles[i].low);
    }
    const double range = high - low;
    const double buffer = std::max(0.5, 0.1 * range);
    const double risk = std::max(range, kMinRisk);

    plan.orderType = buy ? "BUY_STOP" : "SELL_STOP";
    // Buy example: a range of 2000 to 2008 gives buffer 0.8 and risk 8. With ask 2008.50 the entry
    // is max(2008.80, 2009.50) = 2009.50, the stop 2001.50 and the target 2025.50.
    plan.price = round2(buy ? std::max(high + buffer, ask + kMinDistance) : std::min(low - buffer, bid - kMinDistance));
    plan.sl = round2(buy ? plan.price - risk : plan.price + risk);
    plan.tp = round2(buy ? plan.price + kRewardToRisk * risk : plan.price - kRewardToRisk * risk);
    plan.riskReward = round2(std::abs(plan.tp - plan.price) / std::abs(plan.price - plan.sl));
    // Rounded down so that the step of 0.01 adds no risk: balance 10000 and risk 8 give 100 / 800
    // = 0.125, so 0.12 lot. A result of 0 is lifted to 0.01, which risks more than 1 %.
    const double lots = std::floor(balance * kRiskFraction / (risk * 100.0) * 100.0) / 100.0;
    plan.volume = std::clamp(lots, 0.01, 1.0);
    plan.ok = true;
    plan.message = "Staged " + plan.orderType + (buy ? " above" : " below") + " the last hour's range "
        + QString::number(low, 'f', 2).toStdString() + " to " + QString::number(high, 'f', 2).toStdString();
    return plan;
}

} // namespace sim
