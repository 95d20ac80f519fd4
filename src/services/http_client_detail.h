// SPDX-License-Identifier: MIT
#pragma once

// The steps inside HttpClient that tests, benchmarks and the fuzz target reach on their own.
// None of them needs coroutines.

#include "records/json_reader.h"
#include "records/type_error.h"
#include "services/http_response.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

#include <string>

namespace brevenor::detail {

// An answer's JSON: a 2xx body parsed (an empty one is null), any other status raised as an
// ApiException whose detail is the body's "detail" member, or else its whole text. Both servers'
// answers read alike: the same charset rules and the same "detail" member.
nlohmann::ordered_json decodeAnswer(const http::Response &response);

// application/x-www-form-urlencoded: space as "+", everything outside the unreserved set escaped.
QByteArray formEncode(const QString &text);

// An array answer read element by element; `what` names it in the error.
template<typename Record>
QList<Record> readList(const nlohmann::ordered_json &value, const char *what)
{
    if (!value.is_array())
        throw TypeError(std::string(what) + ": expected an array, got " + json::kindName(&value));
    QList<Record> records;
    records.reserve(static_cast<qsizetype>(value.size()));
    for (const auto &item : value)
        records.append(Record::fromJson(item));
    return records;
}

} // namespace brevenor::detail
