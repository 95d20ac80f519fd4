// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace brevenor {

// The backend's answer to a request to stage a breakout pending order.
struct EliteOrderAnswer
{
    // Only the JSON value true counts: "true" or 1 stage nothing.
    bool staged = false;
    // The order's members in the text form of JSON values, "null" when missing; kept for the log.
    QString orderType;
    QString ticket;
    QString price;
    QString riskReward;
    // Why nothing was staged; none when the member is missing or null, and for a staged order.
    std::optional<QString> message;

    // Raises TypeError for a value that is not an object, and for a refusal whose "message" is
    // neither a string nor null.
    static EliteOrderAnswer fromJson(const nlohmann::ordered_json &json);
    bool operator==(const EliteOrderAnswer &) const = default;
};

} // namespace brevenor
