// SPDX-License-Identifier: MIT
#include "body_fields.h"

#include <cmath>

namespace sim {

// Checks the members of one JSON request body and gathers problems in m_issues instead of stopping
// at the first. Both text and number look members up through find, and ok covers only the members
// read so far, so read them before asking it. A body that is not an object is reported once, here.
// m_body is a reference, so the Json must outlive this object.
BodyFields::BodyFields(const Json &body) : m_body(body)
{
    if (!m_body.is_object())
        m_issues.append({Json::array({"body"}), "value is not a valid dict", "type_error.dict"});
}

const Json *BodyFields::find(const char *name, bool required)
{
    // The constructor has already reported this, so no lookup adds a second issue.
    if (!m_body.is_object())
        return nullptr;
    const auto it = m_body.find(name);
    if (it == m_body.end() || it->is_null()) {
        if (required)
            m_issues.append({Json::array({"body", name}), "field required", "value_error.missing"});
        return nullptr;
    }
    return &*it;
}

std::string BodyFields::text(const char *name, std::optional<std::string> fallback)
{
    const Json *value = find(name, !fallback.has_value());
    if (!value)
        return fallback.value_or(std::string());
    if (!value->is_string()) {
        m_issues.append({Json::array({"body", name}), "str type expected", "type_error.str"});
        return {};
    }
    return value->get<std::string>();
}

double BodyFields::number(const char *name, std::optional<double> fallback)
{
    const Json *value = find(name, !fallback.has_value());
    if (!value)
        return fallback.value_or(0.0);
    // Integers pass too, but a numeric string does not. The 0.0 returned with an issue is only a
    // filler.
    if (!value->is_number() || !std::isfinite(value->get<double>())) {
        m_issues.append({Json::array({"body", name}), "value is not a valid float", "type_error.float"});
        return 0.0;
    }
    return value->get<double>();
}

void BodyFields::reject(const char *name, const std::string &message, const std::string &type)
{
    m_issues.append({Json::array({"body", name}), message, type});
}

} // namespace sim
