// SPDX-License-Identifier: MIT
#include "http_message.h"

#include <QUrl>

namespace sim {

// Gives handlers read access to a parsed request and builds the answers they send back. Header
// lookup compares names exactly, so callers must pass lower case; the first match wins and a
// missing header reads as empty. Both error builders go through jsonResponse, which turns a JSON
// value into the body.
QByteArray HttpRequest::header(const QByteArray &lowerCaseName) const
{
    for (const auto &[name, value] : headers) {
        if (name == lowerCaseName)
            return value;
    }
    return {};
}

QStringList HttpRequest::segments() const
{
    QStringList parts;
    // Splitting comes before decoding, so an encoded slash stays inside its part: "/a//x%2Fy/"
    // gives {"a", "x/y"}, with the empty parts skipped.
    for (const QByteArray &raw : path.split('/')) {
        if (!raw.isEmpty())
            parts << QUrl::fromPercentEncoding(raw);
    }
    return parts;
}

HttpResponse jsonResponse(int status, const Json &value)
{
    HttpResponse response;
    response.status = status;
    // dump() throws on a string that is not valid UTF-8, so text must be converted before it gets
    // here.
    response.body = QByteArray::fromStdString(value.dump());
    return response;
}

HttpResponse errorResponse(int status, const QString &detail)
{
    return jsonResponse(status, Json{{"detail", detail.toStdString()}});
}

HttpResponse validationResponse(const QList<ValidationIssue> &issues)
{
    // Starting from an explicit array makes an empty issue list come out as [] and not null.
    Json detail = Json::array();
    for (const ValidationIssue &issue : issues)
        detail.push_back(Json{{"loc", issue.loc}, {"msg", issue.msg}, {"type", issue.type}});
    return jsonResponse(422, Json{{"detail", detail}});
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 413:
        return "Payload Too Large";
    case 422:
        return "Unprocessable Entity";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        // Keeps the status line complete for codes not listed: 418 is sent as "418 Status".
        return "Status";
    }
}

} // namespace sim
