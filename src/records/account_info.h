// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>

namespace brevenor {

struct AccountInfo
{
    std::int64_t login = 0;
    bool isDemo = true;
    double balance = 0;
    double equity = 0;
    double profit = 0; // floating profit of the open positions
    QString currency;

    static AccountInfo fromJson(const nlohmann::ordered_json &json);
    bool operator==(const AccountInfo &) const = default;
};

} // namespace brevenor
