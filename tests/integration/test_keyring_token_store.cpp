// SPDX-License-Identifier: MIT
#include "services/keyring_token_store.h"
#include "services/preference_store.h"
#include "services/settings_service.h"
#include "services/single_instance.h"
#include "state/auth_provider.h"
#include "support/fake_http_server.h"
#include "support/test_main.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDirIterator>
#include <QProcess>
#include <QUuid>

#include <algorithm>

using brevenor::AppSettings;
using brevenor::AuthProvider;
using brevenor::AuthStatus;
using brevenor::KeyringTokenStore;
using brevenor::SettingsService;
using brevenor::test::await;
using brevenor::test::FakeHttpServer;
using brevenor::test::FakeReply;
using brevenor::test::RecordedRequest;

namespace {

using Token = std::optional<QString>;

// An entry as the Secret Service itself holds it, read with its own tool rather than ours.
Token secretServiceEntry(const QString &entry)
{
    // Runs `secret-tool lookup` with the attributes `user` and `server`, so an entry is found only
    // if the store filed it under exactly these two. That checks the store's layout from outside,
    // where a read through KeyringTokenStore would only agree with itself.
    QProcess lookup;
    lookup.start(QStringLiteral("secret-tool"),
                 {QStringLiteral("lookup"), QStringLiteral("user"), entry, QStringLiteral("server"),
                  QString::fromLatin1(KeyringTokenStore::serviceName)});
    // A tool that is missing, hangs for ten seconds or crashes aborts the run. Returning an empty
    // result instead would pass for "no entry", and the checks after a clear would succeed without
    // having looked.
    if (!lookup.waitForFinished(10000) || lookup.exitStatus() != QProcess::NormalExit)
        qFatal("secret-tool (libsecret-tools) did not run: %s", qPrintable(lookup.errorString()));
    if (lookup.exitCode() != 0)
        return std::nullopt;
    // The output is taken untrimmed, so the comparisons in the tests hold for the exact stored
    // text.
    return QString::fromUtf8(lookup.readAllStandardOutput());
}

QStringList filesUnder(const QString &root)
{
    QStringList files;
    // QDir::Hidden also makes the iterator descend into dot directories. Without it everything
    // below folders such as ~/.local or ~/.config would be left out of the search.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

// Looks for the raw bytes of `needle` in each file, read whole into memory. A file that cannot be
// opened is passed over.
QStringList filesContaining(const QStringList &files, const QByteArray &needle)
{
    QStringList found;
    for (const QString &path : files) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle))
            found << path;
    }
    return found;
}

} // namespace

// Qt Test runs the slots in declaration order, and they share one keyring. Each test therefore
// works with entry names of its own, and the test that locks the keyring has to stay at the end.
class KeyringTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // An unset variable reads as an empty string, which never equals the home path, so a plain
        // run stops here. A failure in initTestCase keeps the other slots from running, and with
        // them any write to the user's own keyring.
        if (qEnvironmentVariable("BREVENOR_PRIVATE_KEYRING_HOME") != QDir::homePath())
            QFAIL("run this test through run_with_keyring.sh: it writes to the keyring of the session");
    }

    void saveReadAndClear()
    {
        // Two profiles of one server, and one profile of another: three entries of their own.
        const QString entry = brevenor::token_entry::name(QStringLiteral("https://Accounts.Example.com/api/"),
                                                          QStringLiteral("3fa2c1d09e8b7a65"));
        // The name is built from the profile digest and the server's origin: the host goes to
        // lower case, the path /api/ is dropped and the default port of https is written out as
        // 443. Different spellings of one server thus lead to one entry.
        QCOMPARE(entry, QStringLiteral("central_api_token:3fa2c1d09e8b7a65:https://accounts.example.com:443"));
        const QString otherProfile = brevenor::token_entry::name(QStringLiteral("https://accounts.example.com"),
                                                                 QStringLiteral("0011223344556677"));
        // Same digest as `entry` but another server, while `otherProfile` has the same server and
        // another digest. Each differs in one part only, so a name that ignored either part would
        // make two entries collide below.
        const QString otherServer =
            brevenor::token_entry::name(QStringLiteral("http://127.0.0.2:8001"), QStringLiteral("3fa2c1d09e8b7a65"));

        KeyringTokenStore first;
        // An absent entry reads as an empty optional and is not reported as an error.
        QCOMPARE(await(first.readToken(entry)), Token());
        await(first.saveToken(entry, QStringLiteral("tok-first")));
        await(first.saveToken(otherProfile, QStringLiteral("tok-other-profile")));
        await(first.saveToken(otherServer, QStringLiteral("tok-other-server")));
        QCOMPARE(await(first.readToken(entry)), Token(QStringLiteral("tok-first")));
        QCOMPARE(secretServiceEntry(entry), Token(QStringLiteral("tok-first")));

        // A second store, as after a restart, reads what the first saved; saving replaces.
        KeyringTokenStore second;
        QCOMPARE(await(second.readToken(entry)), Token(QStringLiteral("tok-first")));
        await(second.saveToken(entry, QStringLiteral("tok-second")));
        // `first` has already read "tok-first"; it would return that again here if it answered
        // from a copy of its own instead of the keyring.
        QCOMPARE(await(first.readToken(entry)), Token(QStringLiteral("tok-second")));

        await(first.clearToken(entry));
        QCOMPARE(await(second.readToken(entry)), Token());
        QCOMPARE(secretServiceEntry(entry), Token());
        // The others are untouched.
        QCOMPARE(secretServiceEntry(otherProfile), Token(QStringLiteral("tok-other-profile")));
        QCOMPARE(secretServiceEntry(otherServer), Token(QStringLiteral("tok-other-server")));
        // Clearing an absent entry is not an error.
        await(second.clearToken(entry));
        await(second.clearToken(otherProfile));
        await(second.clearToken(otherServer));
    }

    void restartResumesTheSessionFromTheKeyringAlone()
    {
        // A fresh token for each run: a hit in the file search below can then only come from this
        // run.
        const QString token = QStringLiteral("itest-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        FakeHttpServer server;
        // The login path is answered before the Authorization check because no token exists yet at
        // that point. Everything after it needs the exact token, so a restart that sent a
        // different one would get 401.
        server.setHandler([token](const RecordedRequest &request) {
            if (request.path == QLatin1String("/api/v1/auth/login"))
                return FakeReply::json(200, R"({"access_token": ")" + token.toUtf8() + R"("})");
            if (request.header("Authorization") != "Bearer " + token.toUtf8())
                return FakeReply::json(401, R"({"detail": "Not authenticated"})");
            if (request.path == QLatin1String("/api/v1/auth/me"))
                return FakeReply::json(200, R"({"id": 1, "email": "ada@example.com", "is_admin": false})");
            return FakeReply::json(200, "{}");
        });
        // Has to be saved before a provider starts: the providers below are constructed without a
        // URL and find the server through the settings.
        await(SettingsService().save(AppSettings::defaults.copyWith({.centralApiUrl = server.baseUrl()})));
        // Rebuilds the name under which the provider files its token, from the same URL and the
        // digest of the preference folder, so that the entry can be looked up from outside.
        const QString entry = brevenor::token_entry::name(
            server.baseUrl(), brevenor::SingleInstance::profileDigest(brevenor::SingleInstance::preferenceFolder()));

        {
            AuthProvider first;
            await(first.init());
            QCOMPARE(first.status(), AuthStatus::loggedOut);
            await(first.login(QStringLiteral("ada@example.com"), QStringLiteral("password1")));
            QCOMPARE(first.status(), AuthStatus::loggedIn);
            // Waits for the requests that follow the login. One still under way could otherwise
            // arrive after clearRequests() and be taken for the restarted provider's first.
            QTRY_COMPARE(server.requests().size(), 4); // login, user, ping, user
        }
        QCOMPARE(secretServiceEntry(entry), Token(token));

        // The token is in the keyring and in no file: not the preference store, not the keyring's
        // own file (encrypted), nothing else under the test's HOME and user folders.
        const QStringList files =
            filesUnder(QDir::homePath()) + filesUnder(brevenor::test::isolateUserDirectories().path());
        QVERIFY2(files.contains(brevenor::openPreferenceStore()->fileName()),
                 "the preference store was not written, so the search proves nothing");
        QVERIFY2(std::any_of(files.cbegin(), files.cend(), [](const QString &f) { return f.endsWith(".keyring"); }),
                 "the keyring file was not found, so the search proves nothing");
        QCOMPARE(filesContaining(files, token.toUtf8()), QStringList());

        server.clearRequests();
        AuthProvider restarted;
        await(restarted.init());
        QCOMPARE(restarted.status(), AuthStatus::loggedIn);
        QCOMPARE(restarted.email(), QStringLiteral("ada@example.com"));
        // The first request is for the user, not a login, so the session came from the stored
        // token. With no request at all, value(0) gives a default one and the comparison fails
        // cleanly.
        QCOMPARE(server.requests().value(0).path, QStringLiteral("/api/v1/auth/me"));

        await(restarted.logout());
        QCOMPARE(secretServiceEntry(entry), Token());
        AuthProvider afterSignOut;
        await(afterSignOut.init());
        QCOMPARE(afterSignOut.status(), AuthStatus::loggedOut);
    }

    // Runs last, as the private keyring stays locked: a locked keyring is named as such at the
    // start, and a sign-out it cannot serve still holds at the next start.
    void lockedKeyringIsNamedAndASignOutHolds()
    {
        FakeHttpServer server;
        // This server accepts any token. A provider that ends up signed out below was therefore
        // not turned away by the server; it had no token to send.
        server.setHandler([](const RecordedRequest &request) {
            if (request.path == QLatin1String("/api/v1/auth/login"))
                return FakeReply::json(200, R"({"access_token": "tok-session"})");
            if (request.path == QLatin1String("/api/v1/auth/me"))
                return FakeReply::json(200, R"({"id": 1, "email": "ada@example.com", "is_admin": false})");
            return FakeReply::json(200, "{}");
        });
        await(SettingsService().save(AppSettings::defaults.copyWith({.centralApiUrl = server.baseUrl()})));
        const QString entry = brevenor::token_entry::name(
            server.baseUrl(), brevenor::SingleInstance::profileDigest(brevenor::SingleInstance::preferenceFolder()));
        // Must come before the lock: it leaves an entry that the keyring holds but can neither
        // hand out nor remove later.
        await(KeyringTokenStore().saveToken(entry, QStringLiteral("tok-earlier")));

        QDBusMessage lock = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
            QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("Lock"));
        // Lock takes an array of object paths; the list names the whole collection, not the single
        // entry.
        lock << QVariant::fromValue(
            QList<QDBusObjectPath>{QDBusObjectPath(QStringLiteral("/org/freedesktop/secrets/collection/login"))});
        const QDBusMessage locked = QDBusConnection::sessionBus().call(lock);
        // A reply only shows that the service accepted the call. That the entry is really locked
        // is proved by the read that follows.
        QVERIFY2(locked.type() == QDBusMessage::ReplyMessage, qPrintable(locked.errorMessage()));

        // A locked entry must throw, with its own kind. Read as absent, it would look the same as
        // never having signed in, and the message at start could not name the lock.
        try {
            await(KeyringTokenStore().readToken(entry));
            QFAIL("a locked entry was read as absent or present");
        } catch (const brevenor::CredentialStoreError &error) {
            QCOMPARE(error.kind(), brevenor::CredentialStoreError::Kind::locked);
        }

        AuthProvider start;
        await(start.init());
        QCOMPARE(start.status(), AuthStatus::loggedOut);
        QVERIFY2(start.loginMessage().startsWith(QLatin1String("The system keyring is locked")),
                 qPrintable(start.loginMessage()));
        // No token could be read, so the start made no attempt to reach the server.
        QVERIFY(server.requests().isEmpty());

        // Signed in for this session, then out: the earlier token cannot be removed.
        await(start.login(QStringLiteral("ada@example.com"), QStringLiteral("password1")));
        QCOMPARE(start.status(), AuthStatus::loggedIn);
        // The login succeeds although its token cannot be stored; the reason is kept for the user
        // instead of failing the sign-in.
        QVERIFY(!start.sessionOnlyReason().isEmpty());
        await(start.logout());
        QVERIFY2(start.signOutError().startsWith(
                     QLatin1String("The system keyring is locked, so your sign-in could not be removed from it.")),
                 qPrintable(start.signOutError()));

        server.clearRequests();
        // A new provider knows nothing of what `start` held in memory, and "tok-earlier" is still
        // in the keyring. Its message differs from the one at the first start, so the sign-out
        // itself was remembered.
        AuthProvider next;
        await(next.init());
        QCOMPARE(next.status(), AuthStatus::loggedOut);
        QVERIFY2(next.loginMessage().startsWith(QLatin1String("You signed out, but the system keyring is locked")),
                 qPrintable(next.loginMessage()));
        // Runs the event loop for a moment, so that a request sent late would be recorded before
        // the check for none.
        QTest::qWait(100);
        QVERIFY(server.requests().isEmpty());
    }
};

BREVENOR_TEST_MAIN(KeyringTest)
#include "test_keyring_token_store.moc"
