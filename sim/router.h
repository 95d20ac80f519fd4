// SPDX-License-Identifier: MIT
#pragma once

#include "http_connection.h"

#include <QStringList>

#include <functional>
#include <vector>

namespace sim {

// Maps method and path to a handler. Patterns are path segments where "{}" takes any one
// segment; the taken segments (percent-decoded) are handed to the handler in order.
// No match answers 404 and a path match with another method 405, both as {"detail": ...}.
class Router
{
public:
    using Handler = std::function<void(const HttpRequest &, const QStringList &params, const Reply &)>;

    void add(const QByteArray &method, const QString &pattern, Handler handler);
    void route(const HttpRequest &request, const Reply &reply) const;

private:
    struct Route
    {
        QByteArray method;
        QStringList segments;
        Handler handler;
    };
    std::vector<Route> m_routes;
};

// Reads the body as a JSON value; on failure sends the 422 a Python web API would send and
// gives nothing.
std::optional<Json> parseJsonBody(const HttpRequest &request, const Reply &reply);

} // namespace sim
