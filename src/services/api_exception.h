// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <exception>
#include <optional>
#include <string>

namespace brevenor {

// Why a peer could not be asked at all.
struct Unreached
{
    // The network layer's own words: "Connection refused", a timeout, the certificate's fault.
    QString reason;
    // The peer's certificate did not check out, which waiting will not mend.
    bool certificateRefused = false;
};

// The one error of both HTTP clients. Its text form is the detail alone, because users read it.
class ApiException : public std::exception
{
public:
    explicit ApiException(QString detail, std::optional<int> statusCode = std::nullopt,
                          std::optional<Unreached> unreached = std::nullopt)
        : m_detail(std::move(detail)),
          m_statusCode(statusCode),
          m_unreached(std::move(unreached)),
          m_what(m_detail.toStdString())
    { }

    const QString &detail() const noexcept { return m_detail; }
    std::optional<int> statusCode() const noexcept { return m_statusCode; }
    // Set when the peer could not be asked, as opposed to having answered with an error.
    const std::optional<Unreached> &unreached() const noexcept { return m_unreached; }
    const char *what() const noexcept override { return m_what.c_str(); }

private:
    QString m_detail;
    std::optional<int> m_statusCode;
    std::optional<Unreached> m_unreached;
    std::string m_what;
};

// A failure to reach a peer, as the HTTP layer describes it. The backend's DELETE hands it on
// unconverted, so callers can tell "could not ask" apart from "asked and was refused".
class ConnectionError : public std::runtime_error
{
public:
    explicit ConnectionError(const std::string &what, bool certificateRefused = false)
        : std::runtime_error(what), m_certificateRefused(certificateRefused)
    { }

    bool certificateRefused() const noexcept { return m_certificateRefused; }

private:
    bool m_certificateRefused;
};

// An answer that arrived but cannot be read at all (not JSON, or a number too large to hold).
// Its text says so in words a user can act on; the JSON library's own message stays out of it.
class UnreadableAnswer : public std::runtime_error
{
public:
    explicit UnreadableAnswer(const QString &text) : std::runtime_error(text.toStdString()) { }
};

// The text form of any error a caller shows: the detail of an ApiException, else what() as UTF-8.
QString errorText(const std::exception &error);

} // namespace brevenor
