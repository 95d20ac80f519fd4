// SPDX-License-Identifier: MIT
#include "records/account_info.h"

#include "records/json_reader.h"

namespace brevenor {

AccountInfo AccountInfo::fromJson(const nlohmann::ordered_json &json)
{
    json::expectObject(json, "account");
    AccountInfo account;
    account.login = json::requireInteger(json, "login");
    json::optionalString(json, "server");
    account.isDemo = json::optionalBool(json, "is_demo").value_or(true);
    account.balance = json::requireNumber(json, "balance");
    account.equity = json::requireNumber(json, "equity");
    json::requireNumber(json, "margin");
    json::requireNumber(json, "margin_free");
    account.profit = json::requireNumber(json, "profit");
    account.currency = json::optionalString(json, "currency").value_or(QString());
    json::optionalNumber(json, "leverage");
    return account;
}

} // namespace brevenor
