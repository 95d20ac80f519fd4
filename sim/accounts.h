// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace sim {

struct User
{
    qint64 id = 0;
    QString email;
    QByteArray passwordHash;
    bool isAdmin = false;
};

// The account database: users with argon2id password hashes, access-token digests with an
// expiry, and usage pings. SQLite through Qt SQL, on the event loop's thread only; every
// statement binds its values, and each write commits at once, so a stop loses nothing.
class AccountStore
{
public:
    AccountStore() = default;
    ~AccountStore();
    AccountStore(const AccountStore &) = delete;
    AccountStore &operator=(const AccountStore &) = delete;

    // Opens (and creates or upgrades) dir/accounts.sqlite3.
    bool open(const QString &dir, QString *error);
    void close();

    std::optional<User> userByEmail(const QString &email) const;
    std::optional<User> userById(qint64 id) const;
    bool hasUsers() const;

    enum class Created { Ok, Duplicate, Failed };
    Created createUser(const QString &email, const QByteArray &passwordHash, bool isAdmin, qint64 *id);
    bool setPasswordHash(qint64 userId, const QByteArray &passwordHash);

    bool storeToken(qint64 userId, const QByteArray &digest, qint64 createdAt, qint64 expiresAt);
    // The user whose unexpired token has this digest.
    std::optional<User> userForToken(const QByteArray &digest, qint64 now) const;
    int purgeExpiredTokens(qint64 now);

    bool recordPing(qint64 userId, qint64 at, const QString &client);
    qint64 pingCount(qint64 userId) const;

private:
    bool migrate(QString *error);

    QString m_connection;
};

} // namespace sim
