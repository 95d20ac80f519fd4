// SPDX-License-Identifier: MIT
#include "records/candle.h"

#include "records/json_reader.h"

namespace brevenor {

// Reads the four prices of one bar. A numeric "time" is required and "volume" must be a number
// when present, but neither is kept.
Candle Candle::fromJson(const nlohmann::ordered_json &json)
{
    json::expectObject(json, "candle");
    json::requireNumber(json, "time");
    Candle candle;
    candle.open = json::requireNumber(json, "open");
    candle.high = json::requireNumber(json, "high");
    candle.low = json::requireNumber(json, "low");
    candle.close = json::requireNumber(json, "close");
    json::optionalNumber(json, "volume");
    return candle;
}

} // namespace brevenor
