// SPDX-License-Identifier: MIT
#include "records/account_info.h"

#include "records/answer_checks.h"
#include "records/json_reader.h"

namespace brevenor {

// Turns the backend's account answer into an AccountInfo in two passes: each member is read and
// its kind checked first, then the five amounts go through checks::amount, so a wrong kind raises
// TypeError and an implausible figure RefusedAnswer.
AccountInfo AccountInfo::fromJson(const nlohmann::ordered_json &json)
{
    json::expectObject(json, "account");
    AccountInfo account;
    account.login = json::requireInteger(json, "login");
    json::optionalString(json, "server");
    // A missing or null flag counts as a demo account.
    account.isDemo = json::optionalBool(json, "is_demo").value_or(true);
    account.balance = json::requireNumber(json, "balance");
    account.equity = json::requireNumber(json, "equity");
    // Not kept in the record, but a bad margin still refuses the answer.
    const double margin = json::requireNumber(json, "margin");
    const double marginFree = json::requireNumber(json, "margin_free");
    account.profit = json::requireNumber(json, "profit");
    account.currency = json::optionalString(json, "currency").value_or(QString());
    json::optionalNumber(json, "leverage");

    checks::amount({}, "balance", account.balance);
    checks::amount({}, "equity", account.equity);
    checks::amount({}, "margin", margin);
    checks::amount({}, "margin_free", marginFree);
    checks::amount({}, "profit", account.profit);
    return account;
}

} // namespace brevenor
