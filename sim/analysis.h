// SPDX-License-Identifier: MIT
#pragma once

#include "http_message.h"
#include "market.h"

#include <optional>
#include <string>
#include <vector>

namespace sim {

// One indicator's vote: "BUY", "SELL" or "HOLD", with its weight and a sentence for people.
struct Vote
{
    std::string name;
    std::string action;
    std::string detail;
    double weight = 0.0;
};

struct Analysis
{
    std::string symbol;
    std::string action; // the weighted majority; ties give "HOLD"
    double confidence = 0.0; // weight of the winning side over all weight, 0..1
    double price = 0.0;
    std::vector<Vote> votes;
    Json indicators; // raw values in a fixed member order
    qint64 generatedAt = 0;
};

// SMA 20/50 cross, RSI 14, MACD 12/26/9 and support/resistance from swing highs and lows of the
// given bars (oldest first; the last may be forming). `forced` ("BUY", "SELL" or "HOLD", set
// through the admin endpoint) replaces the verdict and adds a vote that says so.
Analysis analyze(const std::vector<Candle> &candles, double price, qint64 now,
                 const std::optional<std::string> &forced = std::nullopt);

Json analysisToJson(const Analysis &analysis);

} // namespace sim
