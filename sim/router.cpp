// SPDX-License-Identifier: MIT
#include "router.h"

namespace sim {

// Keeps routes in the order they were added and hands a request to the first whose segments and
// method both fit. Patterns are split once here, and empty parts are dropped, so "/a//{}/" equals
// "/a/{}". Where two patterns overlap, the one added first wins.
void Router::add(const QByteArray &method, const QString &pattern, Handler handler)
{
    m_routes.push_back(Route{method, pattern.split(QLatin1Char('/'), Qt::SkipEmptyParts), std::move(handler)});
}

void Router::route(const HttpRequest &request, const Reply &reply) const
{
    const QStringList segments = request.segments();
    bool pathMatched = false;
    for (const Route &route : m_routes) {
        if (route.segments.size() != segments.size())
            continue;
        QStringList params;
        bool match = true;
        for (qsizetype i = 0; i < segments.size() && match; ++i) {
            if (route.segments[i] == QStringLiteral("{}"))
                params << segments[i];
            else
                match = route.segments[i] == segments[i];
        }
        if (!match)
            continue;
        // Remembered while the search goes on, since a later route may have the same path with the
        // right method.
        pathMatched = true;
        if (route.method == request.method) {
            route.handler(request, params, reply);
            return;
        }
    }
    reply.send(pathMatched ? errorResponse(405, QStringLiteral("Method Not Allowed"))
                           : errorResponse(404, QStringLiteral("Not Found")));
}

// When this gives nothing, the reply has already been sent, so the caller just returns. A body of
// "null" is a value, not a failure.
std::optional<Json> parseJsonBody(const HttpRequest &request, const Reply &reply)
{
    // The final false makes a parse error return a discarded value instead of throwing.
    Json value = Json::parse(request.body.constData(), request.body.constData() + request.body.size(), nullptr, false);
    if (value.is_discarded()) {
        reply.send(validationResponse({ValidationIssue{
            Json::array({"body", 0}), "Expecting value: the body is not valid JSON", "value_error.jsondecode"}}));
        return std::nullopt;
    }
    return value;
}

} // namespace sim
