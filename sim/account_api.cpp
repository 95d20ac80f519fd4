// SPDX-License-Identifier: MIT
#include "account_api.h"

#include "accounts.h"
#include "body_fields.h"
#include "credentials.h"

#include <QDateTime>
#include <QPointer>
#include <QRegularExpression>
#include <QThreadPool>

namespace sim {
namespace {

// Both limits count Unicode code points. The texts sent with the 422 repeat 8 and 256 as words, so
// a changed limit needs its message changed too.
constexpr int kMinPasswordLength = 8;
constexpr int kMaxPasswordLength = 256;

// Every 401 of this interface is built here, so each one carries the Bearer challenge that HTTP
// expects beside that status.
HttpResponse unauthorized(const QString &detail)
{
    HttpResponse response = errorResponse(401, detail);
    response.headers.append(qMakePair(QByteArray("WWW-Authenticate"), QByteArray("Bearer")));
    return response;
}

// Runs work on a worker thread, then done(result) on the receiver's thread, if it still exists.
template<typename Work, typename Done>
void offThread(QObject *receiver, Work work, Done done)
{
    // The pool thread must not use the receiver's members or the database, so work gets copies of
    // what it needs and only done may capture the receiver.
    QPointer<QObject> guard(receiver);
    QThreadPool::globalInstance()->start([guard, work = std::move(work), done = std::move(done)]() mutable {
        auto result = work();
        if (guard) {
            // The queued call waits for the receiver's event loop, which puts done back on the
            // thread that owns the database connection. The result is moved through, not copied.
            QMetaObject::invokeMethod(
                guard.data(),
                [result = std::move(result), done = std::move(done)]() mutable { done(std::move(result)); },
                Qt::QueuedConnection);
        }
    });
}

struct Credentials
{
    QString email;
    QString password;
};

// Reads {"email", "password"}; on a problem sends the 422 and gives nothing.
std::optional<Credentials> readCredentials(const HttpRequest &request, const Reply &reply, bool checkRules)
{
    // parseJsonBody is handed the reply to answer a bad body, so nothing more is sent here; a
    // second answer to one request must not follow.
    const std::optional<Json> body = parseJsonBody(request, reply);
    if (!body)
        return std::nullopt;
    BodyFields fields(*body);
    const QString email = QString::fromStdString(fields.text("email"));
    const QString password = QString::fromStdString(fields.text("password"));
    // Each rule first asks fields.ok(), so only the first broken rule is reported and a missing
    // field does not also fail the e-mail or length test.
    if (fields.ok() && normalisedEmail(email).isEmpty())
        fields.reject("email", "value is not a valid email address", "value_error.email");
    // Counting UCS-4 units makes a character outside the basic plane count once: eight emoji are
    // 16 QChars but have length 8, which meets the minimum.
    const qsizetype length = password.toUcs4().size();
    // Only registration sets checkRules. A five-character password gets a 422 there, while at
    // login it goes on to verification and ends in the ordinary 401.
    if (fields.ok() && checkRules && length < kMinPasswordLength)
        fields.reject("password", "ensure this value has at least 8 characters", "value_error.any_str.min_length");
    // The upper limit holds for login as well, since it bounds the text handed to the password
    // hashing.
    if (fields.ok() && length > kMaxPasswordLength)
        fields.reject("password", "ensure this value has at most 256 characters", "value_error.any_str.max_length");
    if (!fields.ok()) {
        reply.send(fields.errorResponse());
        return std::nullopt;
    }
    // The e-mail goes on in normalised form, so register and login look up the same spelling. The
    // password is kept exactly as sent, spaces included.
    return Credentials{normalisedEmail(email), password};
}

} // namespace

QString normalisedEmail(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[^@\\s]+@[^@\\s.]+(\\.[^@\\s.]+)+$"));
    const QString email = text.trimmed().toLower();
    // The length is tested after trimming and before the pattern, so overlong text never reaches
    // the regular expression.
    if (email.size() > 254 || !pattern.match(email).hasMatch())
        return {};
    return email;
}

// The store is kept by reference and must outlive this object. Minutes are widened to 64 bits
// before the multiplication, so a large setting cannot overflow int; 60 minutes become 3600
// seconds.
AccountApi::AccountApi(AccountStore &store, int tokenTtlMinutes, QObject *parent)
    : QObject(parent), m_store(store), m_tokenTtlSeconds(qint64(tokenTtlMinutes) * 60)
{
    m_router.add("GET", QStringLiteral("/"), [](const HttpRequest &, const QStringList &, const Reply &reply) {
        reply.send(jsonResponse(200, Json{{"service", "brevenor-sim account server"}}));
    });
    m_router.add("POST", QStringLiteral("/api/v1/auth/register"),
                 [this](const HttpRequest &r, const QStringList &, const Reply &reply) { registerUser(r, reply); });
    m_router.add("POST", QStringLiteral("/api/v1/auth/login"),
                 [this](const HttpRequest &r, const QStringList &, const Reply &reply) { login(r, reply); });
    m_router.add("GET", QStringLiteral("/api/v1/auth/me"),
                 [this](const HttpRequest &r, const QStringList &, const Reply &reply) { me(r, reply); });
    m_router.add("POST", QStringLiteral("/api/v1/usage/ping"),
                 [this](const HttpRequest &r, const QStringList &, const Reply &reply) { ping(r, reply); });
}

// The work is split in two: checks now, then account creation once a worker has the hash. Other
// requests are served in between, so what was true before hashing is tested again after it.
void AccountApi::registerUser(const HttpRequest &request, const Reply &reply)
{
    const std::optional<Credentials> credentials = readCredentials(request, reply, true);
    if (!credentials)
        return;
    // This early look spares the cost of hashing for a known e-mail. It does not settle the
    // matter: two requests for one address can both pass here, and createUser then refuses the
    // later one.
    if (m_store.userByEmail(credentials->email)) {
        reply.send(errorResponse(409, QStringLiteral("Email already registered")));
        return;
    }
    const QString email = credentials->email;
    offThread(
        this, [password = credentials->password] { return credentials::hashPassword(password); },
        [this, email, reply](QByteArray hash) {
            // An empty hash means hashing failed, and no account may be stored with it.
            if (hash.isEmpty()) {
                reply.send(errorResponse(500, QStringLiteral("Could not hash the password")));
                return;
            }
            qint64 id = 0;
            switch (m_store.createUser(email, hash, false, &id)) {
            case AccountStore::Created::Duplicate:
                reply.send(errorResponse(409, QStringLiteral("Email already registered")));
                return;
            case AccountStore::Created::Failed:
                reply.send(errorResponse(500, QStringLiteral("Could not store the account")));
                return;
            case AccountStore::Created::Ok:
                // A new account is signed in at once. If the token cannot be stored the answer is
                // 500 but the account stays, so the client goes on with login, not with a second
                // registration.
                issueToken(User{id, email, hash, false}, 201, reply);
                return;
            }
        });
}

// The user row is read before verification and copied into the callback, so the token is issued
// for the account as it was at that moment.
void AccountApi::login(const HttpRequest &request, const Reply &reply)
{
    const std::optional<Credentials> credentials = readCredentials(request, reply, false);
    if (!credentials)
        return;
    const std::optional<User> user = m_store.userByEmail(credentials->email);
    // Unknown e-mails are checked against a decoy hash, so both failures take as long.
    const QByteArray hash = user ? user->passwordHash : credentials::decoyHash();
    offThread(
        this, [hash, password = credentials->password] { return credentials::verifyPassword(hash, password); },
        [this, user, reply](bool verified) {
            // The test for a user is needed besides the verdict, because an unknown e-mail has no
            // row to issue a token for. Both cases share one text, so the answer does not tell
            // whether the address is registered.
            if (!verified || !user) {
                reply.send(unauthorized(QStringLiteral("Incorrect email or password")));
                return;
            }
            issueToken(*user, 200, reply);
        });
}

// Only the digest of the token is stored. The token itself appears once, in this answer, and
// cannot be read back from the database.
void AccountApi::issueToken(const User &user, int status, const Reply &reply)
{
    const QString token = credentials::newToken();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // Storing comes before sending, so a client never holds a token that the database failed to
    // record.
    if (!m_store.storeToken(user.id, credentials::tokenDigest(token), now, now + m_tokenTtlSeconds)) {
        reply.send(errorResponse(500, QStringLiteral("Could not store the session")));
        return;
    }
    reply.send(jsonResponse(status, Json{{"access_token", token.toStdString()}, {"token_type", "bearer"}}));
}

std::optional<User> AccountApi::authenticate(const HttpRequest &request, const Reply &reply) const
{
    const QByteArray header = request.header("authorization");
    const qsizetype space = header.indexOf(' ');
    // The scheme is compared in lower case, so "BEARER abc" yields the token "abc". A header
    // without a space has no token part and is refused here.
    if (header.isEmpty() || space < 0 || header.left(space).toLower() != "bearer") {
        reply.send(unauthorized(QStringLiteral("Not authenticated")));
        return std::nullopt;
    }
    const QString token = QString::fromLatin1(header.mid(space + 1).trimmed());
    std::optional<User> user;
    // An empty token or one over 512 characters skips the digest and the query, and gets the same
    // 401 as an unknown or expired one.
    if (!token.isEmpty() && token.size() <= 512)
        user = m_store.userForToken(credentials::tokenDigest(token), QDateTime::currentSecsSinceEpoch());
    if (!user)
        reply.send(unauthorized(QStringLiteral("Could not validate credentials")));
    return user;
}

void AccountApi::me(const HttpRequest &request, const Reply &reply)
{
    const std::optional<User> user = authenticate(request, reply);
    if (!user)
        return;
    // The password hash is part of User but is deliberately not among the members sent.
    reply.send(
        jsonResponse(200, Json{{"id", user->id}, {"email", user->email.toStdString()}, {"is_admin", user->isAdmin}}));
}

void AccountApi::ping(const HttpRequest &request, const Reply &reply)
{
    const std::optional<User> user = authenticate(request, reply);
    if (!user)
        return;
    // The client name is whatever the User-Agent header says; recordPing shortens it.
    const QString client = QString::fromUtf8(request.header("user-agent"));
    if (!m_store.recordPing(user->id, QDateTime::currentSecsSinceEpoch(), client)) {
        reply.send(errorResponse(500, QStringLiteral("Could not record the ping")));
        return;
    }
    // The count is taken after the insert, so it includes this ping: the first one answers 1.
    reply.send(jsonResponse(200, Json{{"status", "ok"}, {"pings", m_store.pingCount(user->id)}}));
}

} // namespace sim
