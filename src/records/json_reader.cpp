// SPDX-License-Identifier: MIT
#include "records/json_reader.h"

#include "format/format.h"
#include "format/plain_text.h"

#include <cmath>
#include <limits>
#include <string>

namespace brevenor::json {

// Supplies the text cleaning, integer conversion and error wording behind the header's inline
// readers. Those find a member and test its kind, then call textOf or toInteger for the value, or
// fail with kindName's description of what was there. textOf and toInteger rely on that test: for
// another kind the library throws its own exception, not a TypeError.
QString textOf(const Json &stringValue)
{
    return format::withoutFormatCharacters(QString::fromStdString(stringValue.get_ref<const std::string &>()));
}

const char *kindName(const Json *value)
{
    // A missing member and a JSON null are described differently, so the error tells which one it
    // was.
    if (value == nullptr)
        return "nothing (the member is missing)";
    switch (value->type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return "a boolean";
    case Json::value_t::string:
        return "a string";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        return "a number";
    case Json::value_t::array:
        return "an array";
    case Json::value_t::object:
        return "an object";
    case Json::value_t::binary:
    case Json::value_t::discarded:
        break;
    }
    return "an unknown value";
}

void fail(const char *member, const char *expected, const Json *got)
{
    throw TypeError(std::string("\"") + member + "\": expected " + expected + ", got " + kindName(got));
}

void expectObject(const Json &value, const char *what)
{
    if (!value.is_object())
        throw TypeError(std::string(what) + ": expected an object, got " + kindName(&value));
}

std::int64_t toInteger(const char *member, const Json &value)
{
    // is_number_integer is true for unsigned values as well, so they are excluded here and get
    // their own range test.
    if (value.is_number_integer() && !value.is_number_unsigned())
        return value.get<std::int64_t>();
    if (value.is_number_unsigned()) {
        const auto unsignedValue = value.get<std::uint64_t>();
        // Compared while still unsigned: 9223372036854775808 falls through to the throw instead of
        // becoming negative in the cast.
        if (unsignedValue <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return static_cast<std::int64_t>(unsignedValue);
    } else {
        // 7.9 becomes 7 and -7.9 becomes -7. NaN fails both comparisons below, so it is refused
        // like a number out of range.
        const double truncated = std::trunc(value.get<double>());
        // 2^63 is exact as a double; the valid range is [-2^63, 2^63).
        if (truncated >= -9223372036854775808.0 && truncated < 9223372036854775808.0)
            return static_cast<std::int64_t>(truncated);
    }
    throw TypeError(std::string("\"") + member + "\": expected a number within the integer range, got "
                    + format::jsonTextForm(value).toStdString());
}

} // namespace brevenor::json
