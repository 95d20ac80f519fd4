// SPDX-License-Identifier: MIT
#include "accounts.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

#include <cstdio>

namespace sim {
namespace {

// Schema steps; PRAGMA user_version says how many have run.
const char *const kMigrations[] = {
    "CREATE TABLE users ("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
    "  email TEXT NOT NULL UNIQUE,"
    "  password_hash TEXT NOT NULL,"
    "  is_admin INTEGER NOT NULL DEFAULT 0,"
    "  created_at INTEGER NOT NULL)",
    "CREATE TABLE tokens ("
    "  digest TEXT PRIMARY KEY,"
    "  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
    "  created_at INTEGER NOT NULL,"
    "  expires_at INTEGER NOT NULL)",
    "CREATE INDEX tokens_by_expiry ON tokens(expires_at)",
    "CREATE TABLE usage_pings ("
    "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
    "  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
    "  at INTEGER NOT NULL,"
    "  client TEXT NOT NULL)",
    "CREATE INDEX usage_pings_by_user ON usage_pings(user_id, at)",
};

// The database's own error text goes to stderr only; callers pass on a plain failure, which keeps
// SQL details out of the HTTP answers.
void report(const QSqlQuery &query)
{
    std::fprintf(stderr, "brevenor-sim: database: %s\n", qPrintable(query.lastError().text()));
}

// Runs a prepared query and reads at most one row. Columns are taken by position, so each SELECT
// that ends here must list id, email, password_hash, is_admin in that order. A failed query and an
// absent row both give nothing; only the failure is reported.
std::optional<User> readUser(QSqlQuery &query)
{
    if (!query.exec()) {
        report(query);
        return std::nullopt;
    }
    if (!query.next())
        return std::nullopt;
    return User{query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toByteArray(),
                query.value(3).toBool()};
}

} // namespace

// Closing an already closed or never opened store does nothing, so an earlier explicit close is
// fine.
AccountStore::~AccountStore()
{
    close();
}

// On false, *error holds the reason. A failure after the connection was registered leaves its name
// set, so close() still removes it.
bool AccountStore::open(const QString &dir, QString *error)
{
    if (!QDir().mkpath(dir)) {
        *error = QStringLiteral("cannot create the data folder %1").arg(dir);
        return false;
    }
    // The folder is limited to its owner before the database is created, because SQLite puts its
    // log and shared-memory files there too.
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString path = QDir(dir).filePath(QStringLiteral("accounts.sqlite3"));
    // Qt keeps connections in one process-wide table by name, and adding a name twice replaces the
    // first. The random part lets several stores exist side by side.
    m_connection = QStringLiteral("accounts-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(path);
    if (!db.open()) {
        *error = QStringLiteral("cannot open %1: %2").arg(path, db.lastError().text());
        return false;
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    // Sync level, foreign keys and the busy timeout belong to the connection, not to the file, so
    // they are set at every open. They come before migrate() because SQLite ignores a change of
    // foreign_keys inside a transaction.
    QSqlQuery pragma(db);
    // Write-ahead log with full syncs: a committed account survives a crash or a kill.
    for (const char *statement :
         {"PRAGMA journal_mode=WAL", "PRAGMA synchronous=FULL", "PRAGMA foreign_keys=ON", "PRAGMA busy_timeout=5000"}) {
        if (!pragma.exec(QString::fromLatin1(statement))) {
            *error = pragma.lastError().text();
            return false;
        }
    }
    return migrate(error);
}

// Brings the schema up to date by running the steps the file has not had yet. Since steps are
// counted, new ones may only be appended: an edited or reordered old step would not run again on
// existing databases.
bool AccountStore::migrate(QString *error)
{
    QSqlDatabase db = QSqlDatabase::database(m_connection);
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next()) {
        *error = query.lastError().text();
        return false;
    }
    // The stored count is also the index of the next step. A new file has 0 and runs all five; one
    // at 3 runs the steps at index 3 and 4.
    const int done = query.value(0).toInt();
    const int total = int(std::size(kMigrations));
    // A higher count means a schema this program does not know, so it is left untouched.
    if (done > total) {
        *error = QStringLiteral("the account database is from a newer brevenor-sim");
        return false;
    }
    if (done == total)
        return true;
    // The steps and the new user_version share one transaction. A failure midway rolls back to the
    // old schema with its old number, and the next open starts from the same step.
    db.transaction();
    for (int step = done; step < total; ++step) {
        if (!query.exec(QString::fromLatin1(kMigrations[step]))) {
            *error = query.lastError().text();
            db.rollback();
            return false;
        }
    }
    // PRAGMA takes no bound values; the number is ours, not input.
    if (!query.exec(QStringLiteral("PRAGMA user_version = %1").arg(total))) {
        *error = query.lastError().text();
        db.rollback();
        return false;
    }
    return db.commit();
}

void AccountStore::close()
{
    if (m_connection.isEmpty())
        return;
    {
        // The inner block ends the life of db and of the query before removeDatabase, which
        // requires that nothing still uses the connection. Passing false keeps the lookup from
        // opening a closed database.
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (db.isOpen()) {
            // Moves the write-ahead log into the main file and empties it. The result is not
            // needed: commits left in the log are picked up at the next open.
            QSqlQuery(db).exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(m_connection);
    // The empty name marks the store as closed and makes a second close() return at once.
    m_connection.clear();
}

std::optional<User> AccountStore::userByEmail(const QString &email) const
{
    QSqlQuery query(QSqlDatabase::database(m_connection));
    query.prepare(QStringLiteral("SELECT id, email, password_hash, is_admin FROM users WHERE email = ?"));
    query.addBindValue(email);
    return readUser(query);
}

std::optional<User> AccountStore::userById(qint64 id) const
{
    QSqlQuery query(QSqlDatabase::database(m_connection));
    query.prepare(QStringLiteral("SELECT id, email, password_hash, is_admin FROM users WHERE id = ?"));
    query.addBindValue(id);
    return readUser(query);
}

// One row is enough for the answer, so the table is not counted. A failed query also gives false.
bool AccountStore::hasUsers() const
{
    QSqlQuery query(QSqlDatabase::database(m_connection));
    query.prepare(QStringLiteral("SELECT 1 FROM users LIMIT ?"));
    query.addBindValue(1);
    return query.exec() && query.next();
}

// Writes *id only on Ok, so callers must not read it otherwise. The e-mail is stored as given and
// must already be normalised.
AccountStore::Created AccountStore::createUser(const QString &email, const QByteArray &passwordHash, bool isAdmin,
                                               qint64 *id)
{
    if (userByEmail(email))
        return Created::Duplicate;
    QSqlQuery query(QSqlDatabase::database(m_connection));
    query.prepare(QStringLiteral("INSERT INTO users (email, password_hash, is_admin, created_at) VALUES (?, ?, ?, ?)"));
    query.addBindValue(email);
    query.addBindValue(QString::fromLatin1(passwordHash));
    query.addBindValue(isAdmin ? 1 : 0);
    query.addBindValue(QDateTime::currentSecsSinceEpoch());
    if (!query.exec()) {
        report(query);
        // The UNIQUE column has the last word on duplicates. Looking again after a failed insert
        // tells an address that another connection added meanwhile from any other database error.
        return userByEmail(email) ? Created::Duplicate : Created::Failed;
    }
    *id = query.lastInsertId().toLongLong();
    return Created::Ok;
}

// True means the statement ran. An unknown id changes no row and still gives true.
bool AccountStore::setPasswordHash(qint64 userId, const QByteArray &passwordHash)
{
    QSqlQuery query(QSqlDatabase::database(m_connection));
    query.prepare(QStringLiteral("UPDATE users SET password_hash = ? WHERE id = ?"));
    query.addBindValue(QString::fromLatin1(passwordHash));
    query.addBindValue(userId);
    if (!query.exec()) {
        report(query);
        return false;
    }
    return true;
}

// The digest is the primary key and the user must exist, so a repeated digest or an unknown user
// id makes the insert fail and gives false.
bool AccountStore::storeToken(qint64 userId, const QByteArray &digest, qint64 createdAt, qint64 expiresAt)
{
    QSqlQuery query(QSqlDatabase::database(m_connection));
    query.prepare(QStringLiteral("INSERT INTO tokens (digest, user_id, created_at, expires_at) VALUES (?, ?, ?, ?)"));
    // Bound as text, not as bytes: SQLite never finds a blob equal to a text, so this and the
    // lookup in userForToken must use the same form.
    query.addBindValue(QString::fromLatin1(digest));
    query.addBindValue(userId);
    query.addBindValue(createdAt);
    query.addBindValue(expiresAt);
    if (!query.exec()) {
        report(query);
        return false;
    }
    return true;
}

// Expiry is tested in the query itself, so a stale token is refused even before it is purged. A
// token with expires_at 1000 works at 999 and no longer at 1000.
std::optional<User> AccountStore::userForToken(const QByteArray &digest, qint64 now) const
{
    QSqlQuery query(QSqlDatabase::database(m_connection));
    query.prepare(
        QStringLiteral("SELECT users.id, users.email, users.password_hash, users.is_admin FROM tokens "
                       "JOIN users ON users.id = tokens.user_id WHERE tokens.digest = ? AND tokens.expires_at > ?"));
    query.addBindValue(QString::fromLatin1(digest));
    query.addBindValue(now);
    return readUser(query);
}

// Uses the exact complement of the test in userForToken, so no token that still works is deleted.
// A result of 0 means nothing had expired or the query failed.
int AccountStore::purgeExpiredTokens(qint64 now)
{
    QSqlQuery query(QSqlDatabase::database(m_connection));
    query.prepare(QStringLiteral("DELETE FROM tokens WHERE expires_at <= ?"));
    query.addBindValue(now);
    if (!query.exec()) {
        report(query);
        return 0;
    }
    return query.numRowsAffected();
}

bool AccountStore::recordPing(qint64 userId, qint64 at, const QString &client)
{
    QSqlQuery query(QSqlDatabase::database(m_connection));
    query.prepare(QStringLiteral("INSERT INTO usage_pings (user_id, at, client) VALUES (?, ?, ?)"));
    query.addBindValue(userId);
    query.addBindValue(at);
    // Longer client names are cut to 200 UTF-16 units, not refused, which bounds the size of a
    // row.
    query.addBindValue(client.left(200));
    if (!query.exec()) {
        report(query);
        return false;
    }
    return true;
}

// The index on usage_pings starts with user_id, so counting need not scan other users' rows. A
// failed query counts as 0.
qint64 AccountStore::pingCount(qint64 userId) const
{
    QSqlQuery query(QSqlDatabase::database(m_connection));
    query.prepare(QStringLiteral("SELECT COUNT(*) FROM usage_pings WHERE user_id = ?"));
    query.addBindValue(userId);
    if (!query.exec() || !query.next())
        return 0;
    return query.value(0).toLongLong();
}

} // namespace sim
