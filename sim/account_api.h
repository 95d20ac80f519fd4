// SPDX-License-Identifier: MIT
#pragma once

#include "router.h"

#include <QObject>

namespace sim {

class AccountStore;
struct User;

// The account server's HTTP interface, seen from the server: register, login,
// current user and usage ping. Password hashing runs on worker threads; the database is
// touched only on the event loop's thread.
class AccountApi : public QObject
{
    Q_OBJECT
public:
    AccountApi(AccountStore &store, int tokenTtlMinutes, QObject *parent = nullptr);

    void handle(const HttpRequest &request, const Reply &reply) const { m_router.route(request, reply); }

private:
    void registerUser(const HttpRequest &request, const Reply &reply);
    void login(const HttpRequest &request, const Reply &reply);
    void me(const HttpRequest &request, const Reply &reply);
    void ping(const HttpRequest &request, const Reply &reply);

    // The signed-in user of a request, or the 401 answer already sent.
    std::optional<User> authenticate(const HttpRequest &request, const Reply &reply) const;
    void issueToken(const User &user, int status, const Reply &reply);

    AccountStore &m_store;
    qint64 m_tokenTtlSeconds;
    Router m_router;
};

// Normalised e-mail (trimmed, lower case), or empty when the text is not an e-mail address.
QString normalisedEmail(const QString &text);

} // namespace sim
