// SPDX-License-Identifier: MIT
#pragma once

#include "http_message.h"

#include <QList>

#include <optional>
#include <string>

namespace sim {

// Reads members of a JSON request body the way a Python web API validates a model: every
// problem is collected, then answered at once as a 422 with one entry per member.
class BodyFields
{
public:
    explicit BodyFields(const Json &body);

    // A missing or null member gives the fallback, or an issue when there is none.
    std::string text(const char *name, std::optional<std::string> fallback = std::nullopt);
    double number(const char *name, std::optional<double> fallback = std::nullopt);
    // An extra rule about a member that was read.
    void reject(const char *name, const std::string &message, const std::string &type = "value_error");

    bool ok() const { return m_issues.isEmpty(); }
    HttpResponse errorResponse() const { return validationResponse(m_issues); }

private:
    const Json *find(const char *name, bool required);

    const Json &m_body;
    QList<ValidationIssue> m_issues;
};

} // namespace sim
