// SPDX-License-Identifier: MIT
#pragma once

#include "records/type_error.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>

// Typed access to the members of one JSON object for the record readers. Every failure is a
// TypeError naming the member and what was expected, e.g. "margin": expected a number, got null.
namespace brevenor::json {

using Json = nlohmann::ordered_json;

// The text of a JSON string as views may show it: without the invisible format characters that
// reorder or hide what is shown (format::withoutFormatCharacters). Every text a reader takes
// from the backend or the account server comes through here.
QString textOf(const Json &stringValue);

// A short description of a value's JSON kind, for error texts.
const char *kindName(const Json *value);

[[noreturn]] void fail(const char *member, const char *expected, const Json *got);

// The object itself must be an object; `what` names it in the error ("account", "candle").
void expectObject(const Json &value, const char *what);

// nullptr when the member is missing; present-but-null is returned as a null value.
inline const Json *find(const Json &object, const char *member)
{
    const auto it = object.find(member);
    return it == object.end() ? nullptr : &*it;
}

inline bool isAbsent(const Json *value)
{
    return value == nullptr || value->is_null();
}

inline double requireNumber(const Json &object, const char *member)
{
    const Json *value = find(object, member);
    if (value == nullptr || !value->is_number())
        fail(member, "a number", value);
    return value->get<double>();
}

inline std::optional<double> optionalNumber(const Json &object, const char *member)
{
    const Json *value = find(object, member);
    if (isAbsent(value))
        return std::nullopt;
    if (!value->is_number())
        fail(member, "a number", value);
    return value->get<double>();
}

// An integer field: a number whose fraction is dropped towards zero. A number outside the
// 64-bit range is refused instead of being converted with undefined results.
std::int64_t toInteger(const char *member, const Json &value);

inline std::int64_t requireInteger(const Json &object, const char *member)
{
    const Json *value = find(object, member);
    if (value == nullptr || !value->is_number())
        fail(member, "a number", value);
    return toInteger(member, *value);
}

inline std::optional<std::int64_t> optionalInteger(const Json &object, const char *member)
{
    const Json *value = find(object, member);
    if (isAbsent(value))
        return std::nullopt;
    if (!value->is_number())
        fail(member, "a number", value);
    return toInteger(member, *value);
}

inline QString requireString(const Json &object, const char *member)
{
    const Json *value = find(object, member);
    if (value == nullptr || !value->is_string())
        fail(member, "a string", value);
    return textOf(*value);
}

inline std::optional<QString> optionalString(const Json &object, const char *member)
{
    const Json *value = find(object, member);
    if (isAbsent(value))
        return std::nullopt;
    if (!value->is_string())
        fail(member, "a string", value);
    return textOf(*value);
}

inline std::optional<bool> optionalBool(const Json &object, const char *member)
{
    const Json *value = find(object, member);
    if (isAbsent(value))
        return std::nullopt;
    if (!value->is_boolean())
        fail(member, "a boolean", value);
    return value->get<bool>();
}

} // namespace brevenor::json
