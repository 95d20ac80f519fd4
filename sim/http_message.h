// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QUrlQuery>

#include <nlohmann/json.hpp>

namespace sim {

using Json = nlohmann::ordered_json;

// One parsed HTTP request. Header names are stored in lower case.
struct HttpRequest
{
    QByteArray method;
    QByteArray path; // the target before any "?", still percent-encoded
    QUrlQuery query; // never logged: it may carry secrets
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QHostAddress peer;

    QByteArray header(const QByteArray &lowerCaseName) const;
    // The path split at "/", each part percent-decoded; "/a/b" gives {"a", "b"}.
    QStringList segments() const;
};

struct HttpResponse
{
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;
};

// A JSON answer; nlohmann writes reals with a fraction ("10000.0") and integers without.
HttpResponse jsonResponse(int status, const Json &value);
// The Python web-API error shape: {"detail": "..."}.
HttpResponse errorResponse(int status, const QString &detail);

// One entry of a 422 answer's "detail" array.
struct ValidationIssue
{
    Json loc; // e.g. ["body", "password"]
    std::string msg;
    std::string type;
};
HttpResponse validationResponse(const QList<ValidationIssue> &issues);

QByteArray reasonPhrase(int status);

} // namespace sim
