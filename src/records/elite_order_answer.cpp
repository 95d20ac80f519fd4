// SPDX-License-Identifier: MIT
#include "records/elite_order_answer.h"

#include "format/format.h"
#include "records/json_reader.h"

#include <string>

namespace brevenor {
namespace {

using Json = nlohmann::ordered_json;

QString textForm(const Json &object, const char *member)
{
    // Takes a value of any kind, so an unexpected ticket or price is logged as it came instead of
    // refusing the answer.
    const Json *value = json::find(object, member);
    return value == nullptr ? QStringLiteral("null") : format::jsonTextForm(*value);
}

} // namespace

EliteOrderAnswer EliteOrderAnswer::fromJson(const Json &json)
{
    json::expectObject(json, "elite pending order answer");
    EliteOrderAnswer answer;
    const Json *success = json::find(json, "success");
    // The kind is tested before get<bool>, which would throw the library's own exception for a
    // number or a string instead of leaving staged false.
    answer.staged = success != nullptr && success->is_boolean() && success->get<bool>();
    answer.orderType = textForm(json, "order_type");
    answer.ticket = textForm(json, "ticket");
    answer.price = textForm(json, "price");
    answer.riskReward = textForm(json, "risk_reward");
    // A staged order's message is never read, so only a refusal's must be a text.
    const Json *message = answer.staged ? nullptr : json::find(json, "message");
    // A staged order arrives here with a null pointer, which isAbsent treats like a missing
    // member, so its message stays unset.
    if (!json::isAbsent(message)) {
        if (!message->is_string())
            throw TypeError(std::string("\"message\": expected a string, got ") + message->type_name());
        answer.message = json::textOf(*message);
    }
    return answer;
}

} // namespace brevenor
