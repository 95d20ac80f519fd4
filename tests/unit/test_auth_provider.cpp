// SPDX-License-Identifier: MIT
#include "services/settings_service.h"
#include "state/auth_provider.h"
#include "support/fake_http_server.h"
#include "support/fake_timers.h"
#include "support/refused_port.h"
#include "support/test_main.h"

#include <QJSEngine>
#include <QSignalSpy>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

using brevenor::ApiException;
using brevenor::AppSettings;
using brevenor::AuthProvider;
using brevenor::AuthStatus;
using brevenor::CredentialStoreError;
using brevenor::QmlAuthProvider;
using brevenor::SettingsService;
using brevenor::TimerSource;
using brevenor::TokenStore;
using brevenor::TypeError;
using brevenor::test::await;
using brevenor::test::FakeHttpServer;
using brevenor::test::FakeReply;
using brevenor::test::FakeTimers;
using brevenor::test::RecordedRequest;
using namespace std::chrono_literals;
using std::chrono::milliseconds;

Q_DECLARE_METATYPE(FakeReply)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

const QString loginPath = QStringLiteral("/api/v1/auth/login");
const QString registerPath = QStringLiteral("/api/v1/auth/register");
const QString mePath = QStringLiteral("/api/v1/auth/me");
const QString pingPath = QStringLiteral("/api/v1/usage/ping");
const QString meLine = QStringLiteral("GET ") + mePath;
const QString pingLine = QStringLiteral("POST ") + pingPath;
const QString loginLine = QStringLiteral("POST ") + loginPath;
const QString registerLine = QStringLiteral("POST ") + registerPath;

FakeReply userReply(const QByteArray &email = "ada@example.com")
{
    return FakeReply::json(200, R"({"id": 7, "email": ")" + email + R"(", "is_admin": false})");
}

FakeReply tokenReply(const QByteArray &token)
{
    return FakeReply::json(200, R"({"access_token": ")" + token + R"(", "token_type": "bearer"})");
}

// The credential store in memory. A set reason makes that operation fail with it.
class MemoryTokenStore final : public TokenStore
{
public:
    std::optional<QString> token;
    QString readFailure;
    QString saveFailure;
    QString clearFailure;

    QCoro::Task<std::optional<QString>> readToken() override
    {
        if (!readFailure.isEmpty())
            throw CredentialStoreError(readFailure.toStdString());
        // A copy: QCoro 0.8 moves from a non-const lvalue that is co_returned.
        co_return std::optional<QString>(token);
    }
    QCoro::Task<> saveToken(QString value) override
    {
        if (!saveFailure.isEmpty())
            throw CredentialStoreError(saveFailure.toStdString());
        token = std::move(value);
        co_return;
    }
    QCoro::Task<> clearToken() override
    {
        if (!clearFailure.isEmpty())
            throw CredentialStoreError(clearFailure.toStdString());
        token.reset();
        co_return;
    }
};

QStringList lines(const QList<RecordedRequest> &requests)
{
    QStringList result;
    for (const auto &request : requests)
        result << QString::fromLatin1(request.method) + ' ' + request.path;
    return result;
}

// One holder against one fake account server, with the store and the timers in the test's hands.
struct Harness
{
    FakeHttpServer server;
    std::shared_ptr<MemoryTokenStore> store = std::make_shared<MemoryTokenStore>();
    std::shared_ptr<FakeTimers> timers = std::make_shared<FakeTimers>();
    std::unique_ptr<AuthProvider> provider;
    std::unique_ptr<QSignalSpy> changes;

    explicit Harness(std::optional<QString> storedToken = std::nullopt)
    {
        store->token = std::move(storedToken);
        server.route("POST", pingPath, FakeReply::json(200, R"({"ok": true})"));
        // init reads the account server's address from the settings: never the default one.
        await(SettingsService().save(AppSettings::defaults.copyWith({.centralApiUrl = server.baseUrl()})));
        provider = std::make_unique<AuthProvider>(store, timers);
        changes = std::make_unique<QSignalSpy>(provider.get(), &AuthProvider::changed);
    }

    QStringList requestLines() const { return lines(server.requests()); }

    // Signs in through the stored token and waits until the ping and user refresh that follow
    // have been answered, so that the test starts from a quiet holder.
    [[nodiscard]] bool startSignedIn()
    {
        server.route("GET", mePath, userReply());
        await(provider->init());
        const bool settled = QTest::qWaitFor([this] { return server.requests().size() == 3 && changes->size() == 2; });
        server.clearRequests();
        changes->clear();
        return settled && provider->status() == AuthStatus::loggedIn;
    }
};

} // namespace

class AuthProviderTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void startUp_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<QString>("readFailure");
        QTest::addColumn<FakeReply>("meReply");
        QTest::addColumn<AuthStatus>("expectedStatus");
        QTest::addColumn<std::optional<QString>>("storedAfter");
        QTest::addColumn<QStringList>("expectedRequests");

        const std::optional<QString> none;
        const std::optional<QString> token = QStringLiteral("tok-stored");
        QTest::newRow("nothing stored") << none << "" << userReply() << AuthStatus::loggedOut << none << QStringList();
        QTest::newRow("unreadable store: the login screen says why")
            << token << "The name org.freedesktop.secrets was not provided" << userReply() << AuthStatus::loggedOut
            << token << QStringList();
        QTest::newRow("valid token") << token << "" << userReply() << AuthStatus::loggedIn << token
                                     << QStringList{meLine, pingLine, meLine};
        QTest::newRow("token rejected with 401")
            << token << "" << FakeReply::json(401, R"({"detail": "Could not validate credentials"})")
            << AuthStatus::loggedOut << none << QStringList{meLine};
    }
    void startUp()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(QString, readFailure);
        QFETCH(FakeReply, meReply);
        QFETCH(AuthStatus, expectedStatus);
        QFETCH(std::optional<QString>, storedAfter);
        QFETCH(QStringList, expectedRequests);

        Harness h(stored);
        h.store->readFailure = readFailure;
        h.server.route("GET", mePath, meReply);
        QCOMPARE(h.provider->status(), AuthStatus::unknown);
        await(h.provider->init());

        QCOMPARE(h.provider->status(), expectedStatus);
        QCOMPARE(h.store->token, storedAfter);
        QCOMPARE(h.provider->restoreError(),
                 readFailure.isEmpty() ? QString()
                                       : "Could not restore your sign-in: the system keyring is not available ("
                         + readFailure + "). Sign in to continue.");
        QTRY_COMPARE(h.requestLines(), expectedRequests);
        QVERIFY(h.changes->size() >= 1);
        for (const auto &request : h.server.requests())
            QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok-stored"));
        if (expectedStatus == AuthStatus::loggedIn) {
            QCOMPARE(h.provider->email(), QStringLiteral("ada@example.com"));
            QCOMPARE(h.timers->nextIn(), std::optional<milliseconds>(300s));
        } else {
            QVERIFY(!h.provider->user());
            QCOMPARE(h.provider->email(), QString());
            QCOMPARE(h.timers->running(), 0);
        }
    }

    void startUpRetriesAnUnreachableServer_data()
    {
        QTest::addColumn<FakeReply>("failure");
        QTest::addColumn<int>("failuresBeforeAnswer");
        // What the login screen gives as the reason, after the last try.
        QTest::addColumn<QString>("reason");
        QTest::newRow("server error throughout")
            << FakeReply::json(503, R"({"detail": "maintenance"})") << 99 << "maintenance";
        QTest::newRow("malformed answer throughout") << FakeReply::json(200, R"({"email": "a@b.c"})") << 99 << "";
        QTest::newRow("server back on the third try") << FakeReply::json(503, "") << 3 << "";
    }
    void startUpRetriesAnUnreachableServer()
    {
        QFETCH(FakeReply, failure);
        QFETCH(int, failuresBeforeAnswer);
        QFETCH(QString, reason);
        Harness h(QStringLiteral("tok-stored"));
        int asked = 0;
        h.server.setHandler([&](const RecordedRequest &request) {
            if (request.path == pingPath)
                return FakeReply::json(200, "{}");
            return ++asked > failuresBeforeAnswer ? userReply() : failure;
        });

        await(h.provider->init());
        QCOMPARE(asked, 1);
        // The splash stays while the waits before each new try double.
        for (const milliseconds wait : {2s, 4s, 8s, 16s}) {
            if (asked > failuresBeforeAnswer)
                break;
            QCOMPARE(h.provider->status(), AuthStatus::unknown);
            QCOMPARE(h.timers->nextIn(), std::optional<milliseconds>(wait));
            const int before = asked;
            h.timers->advance(wait - 1ms);
            QCOMPARE(asked, before);
            h.timers->advance(1ms);
            QTRY_VERIFY((asked == before + 1 && h.timers->running() > 0)
                        || h.provider->status() != AuthStatus::unknown);
        }

        if (failuresBeforeAnswer > 4) {
            // After the last try the login screen is offered, and the token stays for a restart.
            QTRY_COMPARE(h.provider->status(), AuthStatus::loggedOut);
            QCOMPARE(asked, 5);
            QCOMPARE(h.store->token, std::optional<QString>(QStringLiteral("tok-stored")));
            QCOMPARE(h.timers->running(), 0);
            const QString said = h.provider->loginReason();
            const QString opening = QStringLiteral("The account server at %1 did not answer (").arg(h.server.baseUrl());
            QVERIFY2(said.startsWith(opening)
                         && said.endsWith(QLatin1String("). You can sign in once it is reachable.")),
                     qPrintable(said));
            if (!reason.isEmpty())
                QCOMPARE(said, opening + reason + QStringLiteral("). You can sign in once it is reachable."));
        } else {
            QCOMPARE(h.provider->loginReason(), QString());
            QTRY_COMPARE(h.provider->status(), AuthStatus::loggedIn);
            QCOMPARE(h.timers->running(), 1);
            QCOMPARE(h.timers->nextIn(), std::optional<milliseconds>(300s));
        }
    }

    // After the first failed try the splash can say why it stays and offer two ways on: ask
    // now, or go to the login screen keeping the stored token.
    void startUpThatCannotReachTheServerSaysSoAndOffersAWayOut()
    {
        Harness h(QStringLiteral("tok-stored"));
        int asked = 0;
        h.server.setHandler([&](const RecordedRequest &) {
            ++asked;
            return FakeReply::json(503, R"({"detail": "maintenance"})");
        });
        QSignalSpy retryChanges(h.provider.get(), &AuthProvider::startupRetryChanged);

        await(h.provider->init());
        QCOMPARE(asked, 1);
        QCOMPARE(h.provider->startupUnreachableUrl(), h.server.baseUrl());
        QCOMPARE(h.provider->startupRetrySeconds(), 2);
        QCOMPARE(retryChanges.size(), 1);

        // "Try now" asks at once; the wait after it is the next in the schedule, not the first.
        h.provider->retryStartupNow();
        QTRY_COMPARE(asked, 2);
        QTRY_COMPARE(h.provider->startupRetrySeconds(), 4);
        QCOMPARE(h.timers->nextIn(), std::optional<milliseconds>(4s));
        QCOMPARE(h.provider->status(), AuthStatus::unknown);

        // A try under way when the user leaves is dropped, whatever it answers.
        h.server.setHandler([&](const RecordedRequest &request) {
            ++asked;
            return request.path == mePath ? userReply() : FakeReply::json(200, "{}");
        });
        h.provider->retryStartupNow();
        h.provider->leaveStartupForLogin();
        QCOMPARE(h.provider->status(), AuthStatus::loggedOut);
        QCOMPARE(h.provider->startupUnreachableUrl(), QString());
        QCOMPARE(h.provider->startupRetrySeconds(), 0);
        QTRY_COMPARE(asked, 3);
        QTest::qWait(50);
        QCOMPARE(h.provider->status(), AuthStatus::loggedOut);
        QCOMPARE(h.timers->running(), 0);
        QCOMPARE(h.store->token, std::optional<QString>(QStringLiteral("tok-stored")));

        // Neither works outside the start-up.
        h.provider->retryStartupNow();
        h.provider->leaveStartupForLogin();
        QTest::qWait(50);
        QCOMPARE(asked, 3);
        QCOMPARE(h.provider->status(), AuthStatus::loggedOut);
    }

    void signInSucceeds_data()
    {
        QTest::addColumn<bool>("registering");
        QTest::newRow("login") << false;
        QTest::newRow("register") << true;
    }
    void signInSucceeds()
    {
        QFETCH(bool, registering);
        Harness h;
        h.server.route("POST", loginPath, tokenReply("tok-login"));
        h.server.route("POST", registerPath, tokenReply("tok-new"));
        h.server.route("GET", mePath, userReply());
        await(h.provider->init());
        QCOMPARE(h.provider->status(), AuthStatus::loggedOut);

        if (registering)
            await(h.provider->registerUser(QStringLiteral("ada@example.com"), QStringLiteral("password1")));
        else
            await(h.provider->login(QStringLiteral("ada@example.com"), QStringLiteral("password1")));
        const QString token = registering ? QStringLiteral("tok-new") : QStringLiteral("tok-login");

        QCOMPARE(h.provider->status(), AuthStatus::loggedIn);
        QCOMPARE(h.provider->email(), QStringLiteral("ada@example.com"));
        QCOMPARE(h.provider->email(), QStringLiteral("ada@example.com"));
        QCOMPARE(h.store->token, std::optional<QString>(token));
        // Sign-in, the user, then at once a usage ping and the user again.
        QTRY_COMPARE(h.requestLines(), (QStringList{registering ? registerLine : loginLine, meLine, pingLine, meLine}));
        QCOMPARE(h.server.requests()[1].header("Authorization"), "Bearer " + token.toUtf8());

        // Then one ping and one user request every 300 seconds, from a single timer.
        h.server.clearRequests();
        h.timers->advance(299s);
        QCOMPARE(h.timers->running(), 1);
        h.timers->advance(1s);
        QTRY_COMPARE(h.requestLines(), (QStringList{pingLine, meLine}));
        h.timers->advance(300s);
        QTRY_COMPARE(h.requestLines(), (QStringList{pingLine, meLine, pingLine, meLine}));
        QCOMPARE(h.server.requests().last().header("Authorization"), "Bearer " + token.toUtf8());
    }

    void signInFailures_data()
    {
        QTest::addColumn<FakeReply>("loginReply");
        QTest::addColumn<FakeReply>("meReply");
        QTest::addColumn<QString>("expectedError"); // empty: login completes without error
        QTest::addColumn<bool>("expectNotify");
        QTest::addColumn<std::optional<QString>>("storedAfter");
        QTest::addColumn<QStringList>("expectedRequests");

        const std::optional<QString> none;
        QTest::newRow("wrong credentials")
            << FakeReply::json(401, R"({"detail": "Invalid credentials"})") << userReply() << "Invalid credentials"
            << true << none << QStringList{loginLine};
        QTest::newRow("email taken") << FakeReply::json(400, R"({"detail": "Email already registered"})") << userReply()
                                     << "Email already registered" << true << none << QStringList{loginLine};
        QTest::newRow("token kept when the user cannot be fetched")
            << tokenReply("tok-login") << FakeReply::json(500, "boom") << "" << true
            << std::optional<QString>(QStringLiteral("tok-login")) << QStringList{loginLine, meLine};
        QTest::newRow("unusable sign-in answer")
            << FakeReply::json(204, "") << userReply() << "sign-in answer: expected an object, got null" << false
            << none << QStringList{loginLine};
    }
    void signInFailures()
    {
        QFETCH(FakeReply, loginReply);
        QFETCH(FakeReply, meReply);
        QFETCH(QString, expectedError);
        QFETCH(bool, expectNotify);
        QFETCH(std::optional<QString>, storedAfter);
        QFETCH(QStringList, expectedRequests);

        Harness h;
        h.server.route("POST", loginPath, loginReply);
        h.server.route("GET", mePath, meReply);
        await(h.provider->init());
        h.changes->clear();

        QString error;
        try {
            await(h.provider->login(QStringLiteral("ada@example.com"), QStringLiteral("wrong")));
        } catch (const ApiException &e) {
            error = e.detail();
            QVERIFY(e.statusCode());
        } catch (const TypeError &e) {
            error = QString::fromUtf8(e.what());
        }
        QCOMPARE(error, expectedError);
        QCOMPARE(h.provider->status(), AuthStatus::loggedOut);
        QVERIFY(!h.provider->user());
        QCOMPARE(h.store->token, storedAfter);
        QCOMPARE(h.changes->size() > 0, expectNotify);
        QCOMPARE(h.requestLines(), expectedRequests);
        QCOMPARE(h.timers->running(), 0);
    }

    // The account server has signed the user in, or made the account, but the keyring cannot
    // keep the token: signed in for this session all the same, with the keyring's own reason,
    // and a sign-out that the keyring still cannot serve is no failure.
    void keyringThatCannotKeepTheTokenSignsInForTheSession_data()
    {
        QTest::addColumn<bool>("registering");
        QTest::addColumn<QString>("reason");
        const std::array<std::pair<const char *, QString>, 3> failures{{
            {"unavailable", QStringLiteral("The name org.freedesktop.secrets was not provided by any .service files")},
            {"locked", QStringLiteral("Cannot create an item in a locked collection")},
            {"prompt cancelled", QStringLiteral("Access to keychain denied")},
        }};
        for (const auto &[kind, reason] : failures) {
            QTest::addRow("%s, login", kind) << false << reason;
            QTest::addRow("%s, register", kind) << true << reason;
        }
    }
    void keyringThatCannotKeepTheTokenSignsInForTheSession()
    {
        QFETCH(bool, registering);
        QFETCH(QString, reason);
        Harness h;
        h.server.route("POST", loginPath, tokenReply("tok-login"));
        h.server.route("POST", registerPath, tokenReply("tok-new"));
        h.server.route("GET", mePath, userReply());
        await(h.provider->init());
        h.store->saveFailure = reason;
        h.store->clearFailure = reason;
        QSignalSpy reasons(h.provider.get(), &AuthProvider::sessionOnlyReasonChanged);

        if (registering)
            await(h.provider->registerUser(QStringLiteral("ada@example.com"), QStringLiteral("password1")));
        else
            await(h.provider->login(QStringLiteral("ada@example.com"), QStringLiteral("password1")));

        QCOMPARE(h.provider->status(), AuthStatus::loggedIn);
        QCOMPARE(h.provider->email(), QStringLiteral("ada@example.com"));
        QCOMPARE(h.provider->sessionOnlyReason(), reason);
        QCOMPARE(reasons.size(), 1);
        QVERIFY(!h.store->token);
        // The token in memory is the one that talks to the server.
        QTRY_COMPARE(h.requestLines(), (QStringList{registering ? registerLine : loginLine, meLine, pingLine, meLine}));
        QCOMPARE(h.server.requests().last().header("Authorization"),
                 registering ? QByteArray("Bearer tok-new") : QByteArray("Bearer tok-login"));
        QCOMPARE(h.timers->running(), 1);

        await(h.provider->logout());
        QCOMPARE(h.provider->status(), AuthStatus::loggedOut);
        QVERIFY(!h.provider->user());
        QCOMPARE(h.provider->signOutError(), QString());
        QCOMPARE(h.provider->sessionOnlyReason(), QString());
        QCOMPARE(reasons.size(), 2);
        QCOMPARE(h.timers->running(), 0);
    }

    // A sign-in that the keyring keeps after one it could not: stored, and no longer for this
    // session only. The first one's user request failed, so it never left the login screen.
    void storedSignInEndsTheSessionOnlyState()
    {
        Harness h;
        h.server.route("POST", loginPath, tokenReply("tok-login"));
        h.server.route("GET", mePath, FakeReply::json(503, ""));
        await(h.provider->init());
        h.store->saveFailure = QStringLiteral("Keyring locked");
        await(h.provider->login(QStringLiteral("ada@example.com"), QStringLiteral("pw")));
        QCOMPARE(h.provider->status(), AuthStatus::loggedOut);
        QCOMPARE(h.provider->sessionOnlyReason(), QStringLiteral("Keyring locked"));
        QSignalSpy reasons(h.provider.get(), &AuthProvider::sessionOnlyReasonChanged);

        h.store->saveFailure.clear();
        h.server.route("GET", mePath, userReply());
        await(h.provider->login(QStringLiteral("ada@example.com"), QStringLiteral("pw")));
        QCOMPARE(h.provider->status(), AuthStatus::loggedIn);
        QCOMPARE(h.store->token, std::optional<QString>(QStringLiteral("tok-login")));
        QCOMPARE(h.provider->sessionOnlyReason(), QString());
        QCOMPARE(reasons.size(), 1);
    }

    // A keyring that was locked at the start and at the sign-in may still hold the token of an
    // earlier run. Once it can be reached again, a sign-out removes that token, so that the next
    // start does not resume the earlier session. The start's reason goes with the first sign-in.
    void sessionOnlySignOutStillForgetsAnEarlierToken()
    {
        Harness h(QStringLiteral("tok-earlier"));
        h.store->readFailure = QStringLiteral("Keyring locked");
        h.store->saveFailure = QStringLiteral("Keyring locked");
        h.server.route("POST", loginPath, tokenReply("tok-login"));
        h.server.route("GET", mePath, userReply());
        await(h.provider->init());
        QCOMPARE(h.provider->status(), AuthStatus::loggedOut);
        QVERIFY(!h.provider->restoreError().isEmpty());
        await(h.provider->login(QStringLiteral("ada@example.com"), QStringLiteral("pw")));
        QCOMPARE(h.provider->status(), AuthStatus::loggedIn);
        QCOMPARE(h.provider->restoreError(), QString());
        QCOMPARE(h.store->token, std::optional<QString>(QStringLiteral("tok-earlier")));

        h.store->readFailure.clear();
        h.store->saveFailure.clear();
        await(h.provider->logout());
        QVERIFY(!h.store->token);
        QCOMPARE(h.provider->signOutError(), QString());
    }

    void unreachableServerReachesTheCaller()
    {
        Harness h;
        await(h.provider->init());
        const brevenor::test::RefusedPort refused;
        const QString unreachable = refused.url() + QLatin1Char('/');
        await(h.provider->updateBaseUrl(unreachable));
        h.changes->clear();
        try {
            await(h.provider->login(QStringLiteral("ada@example.com"), QStringLiteral("pw")));
            QFAIL("login succeeded");
        } catch (const ApiException &e) {
            QVERIFY2(e.detail().startsWith("Could not reach account server at " + unreachable + " ("),
                     qPrintable(e.detail()));
        }
        QCOMPARE(h.changes->size(), 1);
    }

    void userRequestOnATick_data()
    {
        QTest::addColumn<FakeReply>("meReply");
        QTest::addColumn<AuthStatus>("expectedStatus");
        QTest::addColumn<QString>("expectedEmail");
        QTest::addColumn<bool>("expectNotify");
        QTest::newRow("new record") << userReply("ada@new.example") << AuthStatus::loggedIn << "ada@new.example"
                                    << true;
        QTest::newRow("401 signs out") << FakeReply::json(401, R"({"detail": "expired"})") << AuthStatus::loggedOut
                                       << "" << true;
        QTest::newRow("server error keeps the sign-in")
            << FakeReply::json(502, "") << AuthStatus::loggedIn << "ada@example.com" << true;
        QTest::newRow("malformed record ends the tick only")
            << FakeReply::json(200, R"({"id": "x"})") << AuthStatus::loggedIn << "ada@example.com" << false;
    }
    void userRequestOnATick()
    {
        QFETCH(FakeReply, meReply);
        QFETCH(AuthStatus, expectedStatus);
        QFETCH(QString, expectedEmail);
        QFETCH(bool, expectNotify);
        Harness h(QStringLiteral("tok-stored"));
        QVERIFY(h.startSignedIn());
        QSignalSpy refused(h.provider.get(), &AuthProvider::signInRefused);

        h.server.route("GET", mePath, meReply);
        h.timers->advance(300s);
        QTRY_COMPARE(h.requestLines(), (QStringList{pingLine, meLine}));
        QTRY_COMPARE(h.provider->status(), expectedStatus);
        QTRY_COMPARE(h.provider->email(), expectedEmail);
        const bool signedOut = expectedStatus == AuthStatus::loggedOut;
        QTRY_COMPARE(h.changes->size() > 0, expectNotify);
        QCOMPARE(h.store->token.has_value(), !signedOut);
        // Only the server's refusal is news for the desktop; an outage keeps the user signed in.
        QCOMPARE(refused.size(), signedOut ? 1 : 0);
        // The login screen says why the user finds themselves there.
        QCOMPARE(h.provider->loginReason(),
                 signedOut
                     ? QStringLiteral("The account server no longer accepts your sign-in. Sign in again to continue.")
                     : QString());

        // The timer runs on while signed in and is gone after a sign-out.
        QCOMPARE(h.timers->running(), signedOut ? 0 : 1);
        if (!signedOut) {
            h.timers->advance(300s);
            QTRY_COMPARE(h.server.requests().size(), 4);
        }
    }

    void signOutDuringATickDropsIt_data()
    {
        QTest::addColumn<QString>("slowPath");
        QTest::addColumn<bool>("signOut");
        QTest::addColumn<QStringList>("expectedRequests");
        QTest::newRow("control: slow ping, no sign-out") << pingPath << false << QStringList{pingLine, meLine};
        QTest::newRow("sign-out while the ping waits") << pingPath << true << QStringList{pingLine};
        QTest::newRow("control: slow user, no sign-out") << mePath << false << QStringList{pingLine, meLine};
        QTest::newRow("sign-out while the user request waits") << mePath << true << QStringList{pingLine, meLine};
    }
    void signOutDuringATickDropsIt()
    {
        QFETCH(QString, slowPath);
        QFETCH(bool, signOut);
        QFETCH(QStringList, expectedRequests);
        Harness h(QStringLiteral("tok-stored"));
        QVERIFY(h.startSignedIn());

        // The slow answer is a new user, so a dropped answer shows as an unchanged (empty) user.
        FakeReply slow = slowPath == pingPath ? FakeReply::json(200, "{}") : userReply("late@example.com");
        slow.delay = 150ms;
        h.server.route("POST", pingPath, slowPath == pingPath ? slow : FakeReply::json(200, "{}"));
        h.server.route("GET", mePath, slowPath == mePath ? slow : userReply("late@example.com"));
        h.timers->advance(300s);
        QTRY_VERIFY(!h.requestLines().isEmpty() && h.requestLines().last().endsWith(slowPath));
        if (signOut)
            await(h.provider->logout());

        QTest::qWait(400);
        QCOMPARE(h.requestLines(), expectedRequests);
        QCOMPARE(h.provider->email(), signOut ? QString() : QStringLiteral("late@example.com"));
        QCOMPARE(h.provider->status(), signOut ? AuthStatus::loggedOut : AuthStatus::loggedIn);
    }

    void logout_data()
    {
        QTest::addColumn<QString>("clearFailure");
        QTest::newRow("store cleared") << "";
        QTest::newRow("store cannot clear") << "Keyring locked";
    }
    void logout()
    {
        QFETCH(QString, clearFailure);
        Harness h(QStringLiteral("tok-stored"));
        QVERIFY(h.startSignedIn());
        h.store->clearFailure = clearFailure;

        QString error;
        try {
            await(h.provider->logout());
        } catch (const CredentialStoreError &e) {
            error = QString::fromUtf8(e.what());
        }
        QCOMPARE(error, clearFailure);
        // Signed out in memory either way; the timer is gone and no request was made.
        QCOMPARE(h.provider->status(), AuthStatus::loggedOut);
        QVERIFY(!h.provider->user());
        QCOMPARE(h.changes->size(), 1);
        QCOMPARE(h.store->token.has_value(), !clearFailure.isEmpty());
        QCOMPARE(h.timers->running(), 0);
        QVERIFY(h.server.requests().isEmpty());
        // The login screen warns that the token was left behind, until a sign-in succeeds.
        QCOMPARE(h.provider->signOutError(),
                 clearFailure.isEmpty()
                     ? QString()
                     : QStringLiteral("Could not remove the sign-in token from the system keyring: %1. You are "
                                      "signed out now, but the next start may sign you in again.")
                           .arg(clearFailure));
        h.server.route("POST", loginPath, FakeReply::json(200, R"({"access_token": "tok-next"})"));
        await(h.provider->login(QStringLiteral("ada@example.com"), QStringLiteral("pw")));
        QCOMPARE(h.provider->status(), AuthStatus::loggedIn);
        QCOMPARE(h.provider->signOutError(), QString());
    }

    void updateBaseUrl_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("sameAddress");
        QTest::addColumn<FakeReply>("newServerMe");
        QTest::addColumn<AuthStatus>("expectedStatus");
        QTest::addColumn<QStringList>("expectedOnNewServer");
        QTest::newRow("same address") << true << true << userReply() << AuthStatus::loggedIn << QStringList();
        QTest::newRow("new address while signed in") << true << false << userReply("ada@other.example")
                                                     << AuthStatus::loggedIn << QStringList{meLine, pingLine, meLine};
        QTest::newRow("new address rejects the token")
            << true << false << FakeReply::json(401, R"({"detail": "unknown token"})") << AuthStatus::loggedOut
            << QStringList{meLine};
        QTest::newRow("new address while signed out")
            << false << false << userReply() << AuthStatus::loggedOut << QStringList();
    }
    void updateBaseUrl()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, sameAddress);
        QFETCH(FakeReply, newServerMe);
        QFETCH(AuthStatus, expectedStatus);
        QFETCH(QStringList, expectedOnNewServer);
        Harness h(signedIn ? std::optional<QString>(QStringLiteral("tok-stored")) : std::nullopt);
        if (signedIn)
            QVERIFY(h.startSignedIn());
        else
            await(h.provider->init());
        FakeHttpServer other;
        other.route("GET", mePath, newServerMe);
        other.route("POST", pingPath, FakeReply::json(200, "{}"));
        const QString address = sameAddress ? h.server.baseUrl() : other.baseUrl() + "/";
        h.changes->clear();

        await(h.provider->updateBaseUrl(address));
        QCOMPARE(h.provider->baseUrl(), address);
        QCOMPARE(h.provider->status(), expectedStatus);
        QTRY_COMPARE(lines(other.requests()), expectedOnNewServer);
        QVERIFY(h.server.requests().isEmpty());
        QCOMPARE(h.changes->isEmpty(), sameAddress || !signedIn);

        // One timer at most, and it talks to the new server.
        QCOMPARE(h.timers->running(), expectedStatus == AuthStatus::loggedIn ? 1 : 0);
        if (expectedStatus == AuthStatus::loggedIn && !sameAddress) {
            other.clearRequests();
            h.timers->advance(300s);
            QTRY_COMPARE(lines(other.requests()), (QStringList{pingLine, meLine}));
            QVERIFY(h.server.requests().isEmpty());
        }
        if (!signedIn) {
            // The replaced client is the one a sign-in uses.
            other.route("POST", loginPath, tokenReply("tok-other"));
            await(h.provider->login(QStringLiteral("ada@example.com"), QStringLiteral("pw")));
            QCOMPARE(lines(other.requests()).value(0), loginLine);
        }
    }

    void disposeStopsTimersAndNotifications()
    {
        Harness h(QStringLiteral("tok-stored"));
        QVERIFY(h.startSignedIn());
        h.provider->dispose();
        QCOMPARE(h.timers->running(), 0);
        h.timers->advance(600s);
        await(h.provider->logout());
        QVERIFY(h.changes->isEmpty());
        QVERIFY(h.server.requests().isEmpty());
    }

    void qmlOperationsResolveWithTheErrorText()
    {
        FakeHttpServer server;
        server.route("POST", loginPath, FakeReply::json(401, R"({"detail": "Invalid credentials"})"));
        QmlAuthProvider provider(std::make_shared<MemoryTokenStore>(), std::make_shared<FakeTimers>());
        await(provider.AuthProvider::updateBaseUrl(server.baseUrl()));

        QJSEngine engine;
        QJSEngine::setObjectOwnership(&provider, QJSEngine::CppOwnership);
        engine.globalObject().setProperty(QStringLiteral("provider"), engine.newQObject(&provider));
        engine.evaluate(
            QStringLiteral("provider.qmlLogin('ada@example.com', 'wrong').then(function (r) { failed = r; });"
                           "provider.qmlLogout().then(function (r) { loggedOut = r; });"));
        QTRY_VERIFY(engine.globalObject().hasProperty(QStringLiteral("failed")));
        QTRY_VERIFY(engine.globalObject().hasProperty(QStringLiteral("loggedOut")));
        const QJSValue failed = engine.globalObject().property(QStringLiteral("failed"));
        QCOMPARE(failed.property(QStringLiteral("ok")).toBool(), false);
        QCOMPARE(failed.property(QStringLiteral("error")).toString(), QStringLiteral("Invalid credentials"));
        QVERIFY(failed.property(QStringLiteral("value")).isNull());
        const QJSValue loggedOut = engine.globalObject().property(QStringLiteral("loggedOut"));
        QCOMPARE(loggedOut.property(QStringLiteral("ok")).toBool(), true);
        QCOMPARE(engine.evaluate(QStringLiteral("provider.status")).toInt(), int(AuthStatus::LoggedOut));
    }
};

BREVENOR_TEST_MAIN(AuthProviderTest)
#include "test_auth_provider.moc"
