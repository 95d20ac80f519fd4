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
// A redirect is not followed: its ApiException says where it points and what to check. A 2xx
// body that is not JSON raises UnreadableAnswer: "The backend's answer for /account is not valid
// JSON (at byte 39).", naming `peer` and `resource` (the request's path).
nlohmann::ordered_json decodeAnswer(const http::Response &response, const QString &peer = QStringLiteral("backend"),
                                    const QString &resource = {});

// "The backend's answer for /account is larger than 32 MiB, the most Brevenor reads; it was not
// read." The same words for every resource of both servers.
QString oversizedAnswerText(const QString &peer, const QString &resource, qint64 bound);

// application/x-www-form-urlencoded: space as "+", everything outside the unreserved set escaped.
QByteArray formEncode(const QString &text);

// An array answer read element by element; `what` names it in the error. A record type that
// checks a list as a whole (a ticket listed twice) refuses it here, before anyone keeps it.
template<typename Record>
QList<Record> readList(const nlohmann::ordered_json &value, const char *what)
{
    if (!value.is_array())
        throw TypeError(std::string(what) + ": expected an array, got " + json::kindName(&value));
    QList<Record> records;
    records.reserve(static_cast<qsizetype>(value.size()));
    for (const auto &item : value)
        records.append(Record::fromJson(item));
    if constexpr (requires { Record::checkList(records); })
        Record::checkList(records);
    return records;
}

} // namespace brevenor::detail
