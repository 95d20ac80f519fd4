// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <exception>
#include <optional>
#include <string>

namespace brevenor {

// The one error of both HTTP clients. Its text form is the detail alone, because users read it.
class ApiException : public std::exception
{
public:
    explicit ApiException(QString detail, std::optional<int> statusCode = std::nullopt)
        : m_detail(std::move(detail)), m_statusCode(statusCode), m_what(m_detail.toStdString())
    { }

    const QString &detail() const noexcept { return m_detail; }
    std::optional<int> statusCode() const noexcept { return m_statusCode; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    QString m_detail;
    std::optional<int> m_statusCode;
    std::string m_what;
};

// A failure to reach a peer, as the HTTP layer describes it. The backend's DELETE hands it on
// unconverted, so callers can tell "could not ask" apart from "asked and was refused".
class ConnectionError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The text form of any error a caller shows: the detail of an ApiException, else what() as UTF-8.
QString errorText(const std::exception &error);

} // namespace brevenor
