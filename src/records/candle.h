// SPDX-License-Identifier: MIT
#pragma once

#include <nlohmann/json.hpp>

namespace brevenor {

// Holds the four prices of one bar; bars with equal prices compare equal whatever their times
// were.
struct Candle
{
    double open = 0;
    double high = 0;
    double low = 0;
    double close = 0;

    static Candle fromJson(const nlohmann::ordered_json &json);
    bool operator==(const Candle &) const = default;
};

} // namespace brevenor
