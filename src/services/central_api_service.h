// SPDX-License-Identifier: MIT
#pragma once

#include "records/auth.h"
#include "services/http_client.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <chrono>

namespace brevenor {

// The account server's HTTP client. It keeps no sign-in state: the caller hands the token to
// every call that needs one. A small value: every call works on its own copy, so a client that
// is replaced while its requests are in flight lets them finish normally.
class CentralApiService
{
public:
    static constexpr std::chrono::milliseconds defaultTimeout{15000};

    // The time-out bounds the whole answer of every request. The program always uses the
    // default; tests shorten it to see a silent server fail without waiting for it.
    explicit CentralApiService(QString baseUrl, std::chrono::milliseconds timeout = defaultTimeout);

    const QString &baseUrl() const { return m_client.baseUrl(); }
    std::chrono::milliseconds timeout() const { return m_client.timeout(); }
    const HttpClient &client() const { return m_client; }

    // Both give the access token of the new session.
    QCoro::Task<QString> login(QString email, QString password) const;
    // The account server's "register" ("register" is a C++ keyword).
    QCoro::Task<QString> registerUser(QString email, QString password) const;
    QCoro::Task<AuthUser> me(QString token) const;
    // The usage ping. Completes normally whatever happens: a lost ping must never sign anyone out.
    QCoro::Task<> ping(QString token) const;

private:
    HttpClient m_client;
};

} // namespace brevenor
