// SPDX-License-Identifier: MIT
#pragma once

#include "models/auth.h"
#include "models/type_error.h"
#include "services/http_transport.h"

#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <optional>

namespace brevenor {

// The account server's HTTP client. It keeps no sign-in state: the caller hands the token to
// every call that needs one. A small value: every call works on its own copy, so a client that
// is replaced while its requests are in flight lets them finish normally.
class CentralApiService
{
public:
    using Json = nlohmann::ordered_json;

    static constexpr std::chrono::milliseconds defaultTimeout{15000};

    // The time-out bounds the whole answer of every request. The program always uses the
    // default; tests shorten it to see a silent server fail without waiting for it.
    explicit CentralApiService(QString baseUrl, std::chrono::milliseconds timeout = defaultTimeout);

    const QString &baseUrl() const { return m_baseUrl; }
    std::chrono::milliseconds timeout() const { return m_timeout; }

    // Both give the access token of the new session.
    QCoro::Task<QString> login(QString email, QString password) const;
    // The account server's "register" ("register" is a C++ keyword).
    QCoro::Task<QString> registerUser(QString email, QString password) const;
    QCoro::Task<AuthUser> me(QString token) const;
    // The usage ping. Completes normally whatever happens: a lost ping must never sign anyone out.
    QCoro::Task<> ping(QString token) const;

    // Transport steps; public so that tests can reach them.
    QUrl _uri(const QString &path) const;
    static http::Headers _headers(const std::optional<QString> &token = std::nullopt);
    static Json _decode(const http::Response &response);

    // One request: any failure before a complete answer becomes an ApiException without status,
    // and the answer goes through _decode.
    QCoro::Task<Json> _send(QByteArray method, QString path, std::optional<QString> token,
                            std::optional<Json> body) const;

private:
    QString m_baseUrl;
    std::chrono::milliseconds m_timeout;
};

} // namespace brevenor
