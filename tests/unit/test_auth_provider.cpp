// SPDX-License-Identifier: MIT
#include "services/preference_store.h"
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
#include <map>
#include <utility>
#include <vector>

using brevenor::ApiException;
using brevenor::AppSettings;
using brevenor::AuthProvider;
using brevenor::AuthStatus;
using brevenor::CredentialStoreError;
using brevenor::QmlAuthProvider;
using brevenor::SettingsHolder;
using brevenor::SettingsService;
using brevenor::TimerSource;
using brevenor::TokenStore;
using brevenor::TypeError;
namespace token_entry = brevenor::token_entry;
using brevenor::test::await;
using brevenor::test::FakeHttpServer;
using brevenor::test::FakeReply;
using brevenor::test::FakeTimers;
using brevenor::test::RecordedRequest;
using namespace std::chrono_literals;
using std::chrono::milliseconds;

// Drives AuthProvider through start-up, sign-in, periodic refresh, sign-out and a change of
// account server, against a fake server, an in-memory credential store and timers advanced by
// hand. Harness ties these parts together: a test gives it a stored token or none, sets routes and
// failures, awaits an operation and compares the status, the stored entry, the recorded requests
// and the running timers. Where the provider works on after the awaited call has returned, the
// checks poll with QTRY macros. What outlives a run is checked by building further providers on
// the same store and preferences.
Q_DECLARE_METATYPE(FakeReply)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(brevenor::CredentialStoreError::Kind)

namespace {

// The paths name routes on the fake server. The constants ending in "Line" are the same paths with
// their method in front, in the form that lines() gives recorded requests. They are built from the
// path constants, so they have to stay below them: globals of one source file are initialised from
// top to bottom.
const QString loginPath = QStringLiteral("/api/v1/auth/login");
const QString registerPath = QStringLiteral("/api/v1/auth/register");
const QString mePath = QStringLiteral("/api/v1/auth/me");
const QString pingPath = QStringLiteral("/api/v1/usage/ping");
const QString meLine = QStringLiteral("GET ") + mePath;
const QString pingLine = QStringLiteral("POST ") + pingPath;
const QString loginLine = QStringLiteral("POST ") + loginPath;
const QString registerLine = QStringLiteral("POST ") + registerPath;

// A complete user record. The address is pasted into the JSON without escaping, so it must not
// contain quotes or backslashes.
FakeReply userReply(const QByteArray &email = "ada@example.com")
{
    return FakeReply::json(200, R"({"id": 7, "email": ")" + email + R"(", "is_admin": false})");
}

// A sign-in answer; login and registration share this form. The token is pasted in unescaped as
// well.
FakeReply tokenReply(const QByteArray &token)
{
    return FakeReply::json(200, R"({"access_token": ")" + token + R"(", "token_type": "bearer"})");
}

// The credential store in memory, one for any number of profiles and servers, as the user's
// keyring is. A set reason makes that operation fail with it, as a failure of `failureKind`.
class MemoryTokenStore final : public TokenStore
{
public:
    // Open to the tests, which place entries here without going through saveToken, and so also
    // while a save failure is set.
    std::map<QString, QString> entries;
    QString readFailure;
    QString saveFailure;
    QString clearFailure;
    // Shared by all three operations. It matters only while one of the reasons above is set, which
    // is why rows without a failure can leave it at `failed`.
    CredentialStoreError::Kind failureKind = CredentialStoreError::Kind::failed;

    // Tells an absent entry from one that holds an empty string, which a plain default value would
    // not.
    std::optional<QString> at(const QString &entry) const
    {
        const auto found = entries.find(entry);
        return found == entries.end() ? std::nullopt : std::optional<QString>(found->second);
    }

    // As this is a coroutine, the exception comes out where the task is awaited. The entry is
    // taken by value because a reference could dangle once the coroutine has been suspended.
    QCoro::Task<std::optional<QString>> readToken(QString entry) override
    {
        if (!readFailure.isEmpty())
            throw CredentialStoreError(readFailure.toStdString(), failureKind);
        co_return at(entry);
    }
    QCoro::Task<> saveToken(QString entry, QString value) override
    {
        // The failure is checked before the map is touched, so a failed save leaves an older token
        // in place. sessionOnlySignOutStillForgetsAnEarlierToken relies on that.
        if (!saveFailure.isEmpty())
            throw CredentialStoreError(saveFailure.toStdString(), failureKind);
        entries[entry] = std::move(value);
        co_return;
    }
    QCoro::Task<> clearToken(QString entry) override
    {
        if (!clearFailure.isEmpty())
            throw CredentialStoreError(clearFailure.toStdString(), failureKind);
        // Erasing an entry that does not exist does nothing, so clearing twice is no error.
        entries.erase(entry);
        co_return;
    }
};

// The profile that Harness uses. Tests that start a second provider pass the same one to reach the
// same entry, or another one to show that it is not shared.
const QString profileA = QStringLiteral("profile-a");

// A fresh preference store naming `accountServer`, as a first start after the user chose it.
void resetPreferences(const QString &accountServer)
{
    // The tests of this program share one preference store, so whatever an earlier test left there
    // has to go before the new address is saved.
    brevenor::openPreferenceStore()->clear();
    await(SettingsService().save(AppSettings::defaults.copyWith({.centralApiUrl = accountServer})));
}

// Writes each request as method, space and path, such as "GET /api/v1/auth/me", so that a whole
// exchange can be compared as one list.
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
    // Comes first because the constructor needs its address for the entry name and for the
    // preferences.
    FakeHttpServer server;
    std::shared_ptr<MemoryTokenStore> store = std::make_shared<MemoryTokenStore>();
    std::shared_ptr<FakeTimers> timers = std::make_shared<FakeTimers>();
    // Declared before the provider, which is given a pointer to it. Members are destroyed in
    // reverse order, so the provider goes first and its pointer stays valid until then.
    SettingsHolder settings;
    std::unique_ptr<AuthProvider> provider;
    std::unique_ptr<QSignalSpy> changes;

    // Prepares everything that init will read and leaves calling it to the test, so that routes
    // and failures can still be set. Without a token the store starts empty. The ping route is
    // always there, since a signed-in provider sends pings unasked; the route for the user is left
    // to each test.
    explicit Harness(std::optional<QString> storedToken = std::nullopt)
    {
        if (storedToken)
            store->entries[entry()] = *storedToken;
        server.route("POST", pingPath, FakeReply::json(200, R"({"ok": true})"));
        // init reads the account server's address from the settings: never the default one.
        resetPreferences(server.baseUrl());
        provider = std::make_unique<AuthProvider>(store, timers, &settings, profileA);
        // Created with the provider, so it also counts the changes that init makes.
        changes = std::make_unique<QSignalSpy>(provider.get(), &AuthProvider::changed);
    }

    // An entry belongs to one server and one profile, so the name is worked out from both.
    QString entry() const { return token_entry::name(server.baseUrl(), profileA); }
    std::optional<QString> stored() const { return store->at(entry()); }

    QStringList requestLines() const { return lines(server.requests()); }

    // Signs in through the stored token and waits until the ping and user refresh that follow
    // have been answered, so that the test starts from a quiet holder.
    [[nodiscard]] bool startSignedIn()
    {
        server.route("GET", mePath, userReply());
        await(provider->init());
        // A resumed sign-in makes three requests: the user, a ping and the user again. The two
        // changes are the sign-in and the refreshed user. Waiting for both counts keeps a late
        // answer out of the lists that are cleared next. If the wait runs out, the result is false
        // and the calling test fails at its QVERIFY.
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
    // Each row sets what the store holds, how reading it fails and what the server says about the
    // token. The last column shows that the server is asked only when a token could be read.
    void startUp_data()
    {
        QTest::addColumn<std::optional<QString>>("stored");
        QTest::addColumn<QString>("readFailure");
        QTest::addColumn<CredentialStoreError::Kind>("failureKind");
        // What the login screen says; none on a first start with a working keyring.
        QTest::addColumn<QString>("restoreError");
        QTest::addColumn<FakeReply>("meReply");
        QTest::addColumn<AuthStatus>("expectedStatus");
        QTest::addColumn<std::optional<QString>>("storedAfter");
        QTest::addColumn<QStringList>("expectedRequests");

        const std::optional<QString> none;
        const std::optional<QString> token = QStringLiteral("tok-stored");
        using Kind = CredentialStoreError::Kind;
        const QString noService = QStringLiteral("The name org.freedesktop.secrets was not provided");
        QTest::newRow("nothing stored") << none << "" << Kind::failed << "" << userReply() << AuthStatus::loggedOut
                                        << none << QStringList();
        // Not "could not restore" where nothing may ever have been stored.
        QTest::newRow("no keyring service") << none << noService << Kind::unavailable
                                            << "The system keyring is not available, so Brevenor cannot keep your "
                                               "sign-in. Sign in to continue; it will last for this session only."
                                            << userReply() << AuthStatus::loggedOut << none << QStringList();
        // The token is still in the store afterwards: a failed read says nothing about whether it
        // is valid.
        QTest::newRow("keyring locked: says what to do")
            << token << "the keyring is locked" << Kind::locked
            << "The system keyring is locked, so your sign-in could not be restored. Unlock the login keyring (for "
               "example in your desktop's Passwords and Keys), then sign in."
            << userReply() << AuthStatus::loggedOut << token << QStringList();
        // A failure of the general kind quotes the keyring's own reason in brackets, while the
        // unavailable and the locked keyring have fixed sentences.
        QTest::newRow("access denied") << token << "Access to keychain denied" << Kind::failed
                                       << "Could not read your sign-in from the system keyring (Access to keychain "
                                          "denied). Sign in to continue."
                                       << userReply() << AuthStatus::loggedOut << token << QStringList();
        // The first request checks the token; the ping and the second user request are the first
        // round of the periodic work.
        QTest::newRow("valid token") << token << "" << Kind::failed << "" << userReply() << AuthStatus::loggedIn
                                     << token << QStringList{meLine, pingLine, meLine};
        // A 401 is the server's own word that the token is no good, so it is removed from the
        // store. There is no restore error, because the keyring did its part.
        QTest::newRow("token rejected with 401")
            << token << "" << Kind::failed << ""
            << FakeReply::json(401, R"({"detail": "Could not validate credentials"})") << AuthStatus::loggedOut << none
            << QStringList{meLine};
    }
    // Runs a start-up with the row's store and server, and compares the outcome inside the
    // provider and outside it.
    void startUp()
    {
        QFETCH(std::optional<QString>, stored);
        QFETCH(QString, readFailure);
        QFETCH(CredentialStoreError::Kind, failureKind);
        QFETCH(QString, restoreError);
        QFETCH(FakeReply, meReply);
        QFETCH(AuthStatus, expectedStatus);
        QFETCH(std::optional<QString>, storedAfter);
        QFETCH(QStringList, expectedRequests);

        Harness h(stored);
        h.store->readFailure = readFailure;
        h.store->failureKind = failureKind;
        h.server.route("GET", mePath, meReply);
        // Until init has run the status is neither signed in nor signed out.
        QCOMPARE(h.provider->status(), AuthStatus::unknown);
        await(h.provider->init());

        QCOMPARE(h.provider->status(), expectedStatus);
        QCOMPARE(h.stored(), storedAfter);
        QCOMPARE(h.provider->restoreError(), restoreError);
        if (!restoreError.isEmpty())
            QCOMPARE(h.provider->loginMessage(), restoreError);
        // Polled, because the ping and the second user request go out after init has returned.
        QTRY_COMPARE(h.requestLines(), expectedRequests);
        QVERIFY(h.changes->size() >= 1);
        // All requests have to carry the stored token, the ping included.
        for (const auto &request : h.server.requests())
            QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok-stored"));
        if (expectedStatus == AuthStatus::loggedIn) {
            QCOMPARE(h.provider->email(), QStringLiteral("ada@example.com"));
            // The next round is due in five minutes; signed out, no timer may be left.
            QCOMPARE(h.timers->nextIn(), std::optional<milliseconds>(300s));
        } else {
            QVERIFY(!h.provider->user());
            QCOMPARE(h.provider->email(), QString());
            QCOMPARE(h.timers->running(), 0);
        }
    }

    // The number is how many user requests fail before one is answered. There are at most five, so
    // 99 means that the server never recovers.
    void startUpRetriesAnUnreachableServer_data()
    {
        QTest::addColumn<FakeReply>("failure");
        QTest::addColumn<int>("failuresBeforeAnswer");
        // What the login screen gives as the reason, after the last try.
        QTest::addColumn<QString>("reason");
        QTest::newRow("server error throughout")
            << FakeReply::json(503, R"({"detail": "maintenance"})") << 99 << "maintenance";
        // A 200 without the user's id counts as a failed try and not as a refusal, so the token
        // survives it. The empty reason makes the test check only the start and the end of the
        // message.
        QTest::newRow("malformed answer throughout") << FakeReply::json(200, R"({"email": "a@b.c"})") << 99 << "";
        // Three failures put the good answer at the fourth request, which is the third try after
        // the first one: the waits are 2, 4 and 8 seconds.
        QTest::newRow("server back on the third try") << FakeReply::json(503, "") << 3 << "";
    }
    // Steps through the waits by hand. Each one is checked just before and just after it ends, and
    // then the two possible outcomes are checked apart.
    void startUpRetriesAnUnreachableServer()
    {
        QFETCH(FakeReply, failure);
        QFETCH(int, failuresBeforeAnswer);
        QFETCH(QString, reason);
        Harness h(QStringLiteral("tok-stored"));
        // Counts user requests only, as pings return from the handler before the increment.
        int asked = 0;
        h.server.setHandler([&](const RecordedRequest &request) {
            if (request.path == pingPath)
                return FakeReply::json(200, "{}");
            // The count goes up before it is compared. With 3 failures, requests 1 to 3 give 1, 2
            // and 3, which are not above 3; the fourth is and gets the user.
            return ++asked > failuresBeforeAnswer ? userReply() : failure;
        });

        // init returns after the first try and leaves the later ones to the timer, so the test can
        // control each of them.
        await(h.provider->init());
        QCOMPARE(asked, 1);
        // The splash stays while the waits before each new try double.
        for (const milliseconds wait : {2s, 4s, 8s, 16s}) {
            // The last try was answered, so there is no further wait to look at.
            if (asked > failuresBeforeAnswer)
                break;
            QCOMPARE(h.provider->status(), AuthStatus::unknown);
            QCOMPARE(h.timers->nextIn(), std::optional<milliseconds>(wait));
            const int before = asked;
            // One millisecond short of the wait no new request may have been counted; the next
            // millisecond ends it.
            h.timers->advance(wait - 1ms);
            QCOMPARE(asked, before);
            h.timers->advance(1ms);
            // Seeing the request is not enough: its answer has to be handled too. That shows
            // either as a timer running again for the next wait or as a status that is no longer
            // unknown. Otherwise the next round could look at nextIn too early.
            QTRY_VERIFY((asked == before + 1 && h.timers->running() > 0)
                        || h.provider->status() != AuthStatus::unknown);
        }

        // More than four failures use up the first try and all four waits, which makes five
        // requests.
        if (failuresBeforeAnswer > 4) {
            // After the last try the login screen is offered, and the token stays for a restart.
            QTRY_COMPARE(h.provider->status(), AuthStatus::loggedOut);
            QCOMPARE(asked, 5);
            QCOMPARE(h.stored(), std::optional<QString>(QStringLiteral("tok-stored")));
            QCOMPARE(h.timers->running(), 0);
            const QString said = h.provider->loginReason();
            const QString opening = QStringLiteral("The account server at %1 did not answer (").arg(h.server.baseUrl());
            // The opening names the address, and the ending tells the user what to do; the part
            // between depends on the kind of failure.
            QVERIFY2(said.startsWith(opening)
                         && said.endsWith(QLatin1String("). You can sign in once it is reachable.")),
                     qPrintable(said));
            if (!reason.isEmpty())
                QCOMPARE(said, opening + reason + QStringLiteral("). You can sign in once it is reachable."));
        } else {
            QCOMPARE(h.provider->loginReason(), QString());
            QTRY_COMPARE(h.provider->status(), AuthStatus::loggedIn);
            // The retry timer has given way to the periodic one, so there is one timer and not
            // two.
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
        // Separate from the `changes` spy, because the splash's retry texts have a signal of their
        // own.
        QSignalSpy retryChanges(h.provider.get(), &AuthProvider::startupRetryChanged);

        await(h.provider->init());
        QCOMPARE(asked, 1);
        QCOMPARE(h.provider->startupUnreachableUrl(), h.server.baseUrl());
        // The wait before the second try, in whole seconds as the splash shows it.
        QCOMPARE(h.provider->startupRetrySeconds(), 2);
        QCOMPARE(retryChanges.size(), 1);

        // "Try now" asks at once; the wait after it is the next in the schedule, not the first.
        h.provider->retryStartupNow();
        QTRY_COMPARE(asked, 2);
        // Pressing the button does not start the schedule over: the wait goes from 2 to 4 seconds.
        QTRY_COMPARE(h.provider->startupRetrySeconds(), 4);
        QCOMPARE(h.timers->nextIn(), std::optional<milliseconds>(4s));
        QCOMPARE(h.provider->status(), AuthStatus::unknown);

        // A try under way when the user leaves is dropped, whatever it answers.
        h.server.setHandler([&](const RecordedRequest &request) {
            ++asked;
            return request.path == mePath ? userReply() : FakeReply::json(200, "{}");
        });
        // The two calls follow each other without a turn of the event loop, so the request is
        // still unanswered when the user leaves. Its answer would now sign the user in, which
        // makes a wrongly used answer visible.
        h.provider->retryStartupNow();
        h.provider->leaveStartupForLogin();
        QCOMPARE(h.provider->status(), AuthStatus::loggedOut);
        QCOMPARE(h.provider->startupUnreachableUrl(), QString());
        QCOMPARE(h.provider->startupRetrySeconds(), 0);
        // The request may still reach the server; only its result is dropped.
        QTRY_COMPARE(asked, 3);
        // Nothing signals that an answer was ignored, so the test gives it a fixed time to arrive
        // before looking at the status again.
        QTest::qWait(50);
        QCOMPARE(h.provider->status(), AuthStatus::loggedOut);
        QCOMPARE(h.timers->running(), 0);
        // Leaving for the login screen is not a sign-out, so the token stays for the next start.
        QCOMPARE(h.stored(), std::optional<QString>(QStringLiteral("tok-stored")));

        // Neither works outside the start-up.
        h.provider->retryStartupNow();
        h.provider->leaveStartupForLogin();
        QTest::qWait(50);
        QCOMPARE(asked, 3);
        QCOMPARE(h.provider->status(), AuthStatus::loggedOut);
    }

    // Login and registration differ only in the endpoint, so one test covers both.
    void signInSucceeds_data()
    {
        QTest::addColumn<bool>("registering");
        QTest::newRow("login") << false;
        QTest::newRow("register") << true;
    }
    // Follows a new sign-in from the empty store to the second periodic round.
    void signInSucceeds()
    {
        QFETCH(bool, registering);
        Harness h;
        // The two endpoints give different tokens, so the stored token also shows which of them
        // was asked.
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
        QCOMPARE(h.stored(), std::optional<QString>(token));
        // Sign-in, the user, then at once a usage ping and the user again.
        QTRY_COMPARE(h.requestLines(), (QStringList{registering ? registerLine : loginLine, meLine, pingLine, meLine}));
        // Index 1 is the user request right after the sign-in, which already has to use the new
        // token.
        QCOMPARE(h.server.requests()[1].header("Authorization"), "Bearer " + token.toUtf8());

        // Then one ping and one user request every 300 seconds, from a single timer.
        h.server.clearRequests();
        // One second short of the period; the running count shows that the sign-in started one
        // timer and not one for each request.
        h.timers->advance(299s);
        QCOMPARE(h.timers->running(), 1);
        h.timers->advance(1s);
        QTRY_COMPARE(h.requestLines(), (QStringList{pingLine, meLine}));
        // The list is not cleared between the rounds, so after the second one it holds four lines.
        h.timers->advance(300s);
        QTRY_COMPARE(h.requestLines(), (QStringList{pingLine, meLine, pingLine, meLine}));
        QCOMPARE(h.server.requests().last().header("Authorization"), "Bearer " + token.toUtf8());
    }

    // Covers the two places where a sign-in can fail: at the sign-in itself, and at the user
    // request that follows it. Only the second leaves a token behind.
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
        // The server has issued a token, so login completes and the token is kept for the next
        // start. Without a user record the status still stays signed out.
        QTest::newRow("token kept when the user cannot be fetched")
            << tokenReply("tok-login") << FakeReply::json(500, "boom") << "" << true
            << std::optional<QString>(QStringLiteral("tok-login")) << QStringList{loginLine, meLine};
        // A 204 has no body, which decodes to null. The provider throws a TypeError for it and
        // sends no change signal, unlike for a refusal by the server.
        QTest::newRow("unusable sign-in answer")
            << FakeReply::json(204, "") << userReply() << "sign-in answer: expected an object, got null" << false
            << none << QStringList{loginLine};
    }
    // Runs a login that does not end signed in, and checks what the caller, the listeners and the
    // store get to see of it.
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
        // init has sent its own change by now; clearing the spy leaves only those of the login.
        h.changes->clear();

        // Stays empty when login returns normally, which is what the row with the failing user
        // request expects.
        QString error;
        try {
            await(h.provider->login(QStringLiteral("ada@example.com"), QStringLiteral("wrong")));
        } catch (const ApiException &e) {
            error = e.detail();
            // A status means that the server answered; a connection failure would have none.
            QVERIFY(e.statusCode());
        } catch (const TypeError &e) {
            error = QString::fromUtf8(e.what());
        }
        QCOMPARE(error, expectedError);
        QCOMPARE(h.provider->status(), AuthStatus::loggedOut);
        QVERIFY(!h.provider->user());
        QCOMPARE(h.stored(), storedAfter);
        QCOMPARE(h.changes->size() > 0, expectNotify);
        QCOMPARE(h.requestLines(), expectedRequests);
        // The periodic work must not start for a token whose user was never fetched.
        QCOMPARE(h.timers->running(), 0);
    }

    // The account server has signed the user in, or made the account, but the keyring cannot
    // keep the token: signed in for this session all the same, with the keyring's own reason.
    // A sign-out that the keyring still cannot serve is no failure, but a keyring that answers
    // and may hold an earlier run's token (locked, refusing) is worth a word.
    void keyringThatCannotKeepTheTokenSignsInForTheSession_data()
    {
        using Kind = CredentialStoreError::Kind;
        // Each kind of failure is run for login and for registration, which makes six rows out of
        // three entries.
        QTest::addColumn<bool>("registering");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("signOutError");
        const QString refused = QStringLiteral("Access to keychain denied");
        // The last element is what a sign-out says later. It is empty for the unavailable keyring,
        // fixed for the locked one, and built around the keyring's reason for the refusing one.
        const std::array<std::tuple<const char *, QString, Kind, QString>, 3> failures{{
            {"unavailable", QStringLiteral("The name org.freedesktop.secrets was not provided by any .service files"),
             Kind::unavailable, QString()},
            {"locked", QStringLiteral("Cannot create an item in a locked collection"), Kind::locked,
             QStringLiteral("The system keyring is locked, so your sign-in could not be removed from it. You are "
                            "signed out, and Brevenor will not sign you in with it again; it removes it once the "
                            "keyring is unlocked.")},
            {"prompt cancelled", refused, Kind::failed,
             QStringLiteral("Could not remove your sign-in from the system keyring (%1). You are signed out, and "
                            "Brevenor will not sign you in with it again; it tries to remove it at the next start.")
                 .arg(refused)},
        }};
        // addRow formats its arguments as printf does, so the names become for example "locked,
        // login".
        for (const auto &[name, reason, kind, signOutError] : failures) {
            QTest::addRow("%s, login", name) << false << reason << kind << signOutError;
            QTest::addRow("%s, register", name) << true << reason << kind << signOutError;
        }
    }
    // Signs in while the store refuses to save, checks that the session works in full, and then
    // signs out while it refuses to clear.
    void keyringThatCannotKeepTheTokenSignsInForTheSession()
    {
        QFETCH(bool, registering);
        QFETCH(QString, reason);
        QFETCH(CredentialStoreError::Kind, kind);
        QFETCH(QString, signOutError);
        Harness h;
        h.server.route("POST", loginPath, tokenReply("tok-login"));
        h.server.route("POST", registerPath, tokenReply("tok-new"));
        h.server.route("GET", mePath, userReply());
        await(h.provider->init());
        // Set only after init, so that the start-up itself ran with a working store and left no
        // message behind.
        h.store->saveFailure = reason;
        h.store->clearFailure = reason;
        h.store->failureKind = kind;
        QSignalSpy reasons(h.provider.get(), &AuthProvider::sessionOnlyReasonChanged);

        if (registering)
            await(h.provider->registerUser(QStringLiteral("ada@example.com"), QStringLiteral("password1")));
        else
            await(h.provider->login(QStringLiteral("ada@example.com"), QStringLiteral("password1")));

        QCOMPARE(h.provider->status(), AuthStatus::loggedIn);
        QCOMPARE(h.provider->email(), QStringLiteral("ada@example.com"));
        // The reason is the keyring's own text, not one of the program's sentences.
        QCOMPARE(h.provider->sessionOnlyReason(), reason);
        QCOMPARE(reasons.size(), 1);
        // The sign-in holds although nothing was written to the store.
        QVERIFY(!h.stored());
        // The token in memory is the one that talks to the server.
        QTRY_COMPARE(h.requestLines(), (QStringList{registering ? registerLine : loginLine, meLine, pingLine, meLine}));
        QCOMPARE(h.server.requests().last().header("Authorization"),
                 registering ? QByteArray("Bearer tok-new") : QByteArray("Bearer tok-login"));
        QCOMPARE(h.timers->running(), 1);

        // Awaited without a catch: as this session stored nothing, the failing clear must not
        // throw. In logout(), where the token was stored, the same failure does.
        await(h.provider->logout());
        QCOMPARE(h.provider->status(), AuthStatus::loggedOut);
        QVERIFY(!h.provider->user());
        QCOMPARE(h.provider->signOutError(), signOutError);
        QCOMPARE(h.provider->loginMessage(), signOutError);
        QCOMPARE(h.provider->sessionOnlyReason(), QString());
        // One change when the reason was set at the sign-in, and one when the sign-out emptied it.
        QCOMPARE(reasons.size(), 2);
        QCOMPARE(h.timers->running(), 0);
    }

    // A sign-in that the keyring keeps after one it could not: stored, and no longer for this
    // session only. The first one's user request failed, so it never left the login screen.
    void storedSignInEndsTheSessionOnlyState()
    {
        Harness h;
        h.server.route("POST", loginPath, tokenReply("tok-login"));
        // The failing user request keeps the status at signed out, yet the failed save has already
        // set the reason.
        h.server.route("GET", mePath, FakeReply::json(503, ""));
        await(h.provider->init());
        h.store->saveFailure = QStringLiteral("Keyring locked");
        await(h.provider->login(QStringLiteral("ada@example.com"), QStringLiteral("pw")));
        QCOMPARE(h.provider->status(), AuthStatus::loggedOut);
        QCOMPARE(h.provider->sessionOnlyReason(), QStringLiteral("Keyring locked"));
        // Made after the first login, so it counts only the change that empties the reason.
        QSignalSpy reasons(h.provider.get(), &AuthProvider::sessionOnlyReasonChanged);

        // From here on both the store and the server work, and the same login goes through
        // completely.
        h.store->saveFailure.clear();
        h.server.route("GET", mePath, userReply());
        await(h.provider->login(QStringLiteral("ada@example.com"), QStringLiteral("pw")));
        QCOMPARE(h.provider->status(), AuthStatus::loggedIn);
        QCOMPARE(h.stored(), std::optional<QString>(QStringLiteral("tok-login")));
        QCOMPARE(h.provider->sessionOnlyReason(), QString());
        QCOMPARE(reasons.size(), 1);
    }

    // A keyring that was locked at the start and at the sign-in may still hold the token of an
    // earlier run. Once it can be reached again, a sign-out removes that token, so that the next
    // start does not resume the earlier session. The start's reason goes with the first sign-in.
    void sessionOnlySignOutStillForgetsAnEarlierToken()
    {
        Harness h(QStringLiteral("tok-earlier"));
        // Reading and saving fail while clearing works, so the sign-out below can reach the entry
        // that this session could not read.
        h.store->readFailure = QStringLiteral("Keyring locked");
        h.store->saveFailure = QStringLiteral("Keyring locked");
        h.server.route("POST", loginPath, tokenReply("tok-login"));
        h.server.route("GET", mePath, userReply());
        await(h.provider->init());
        QCOMPARE(h.provider->status(), AuthStatus::loggedOut);
        QVERIFY(!h.provider->restoreError().isEmpty());
        await(h.provider->login(QStringLiteral("ada@example.com"), QStringLiteral("pw")));
        QCOMPARE(h.provider->status(), AuthStatus::loggedIn);
        // A successful sign-in makes the message from the start pointless, so it is gone.
        QCOMPARE(h.provider->restoreError(), QString());
        // The failed save has not overwritten the older token.
        QCOMPARE(h.stored(), std::optional<QString>(QStringLiteral("tok-earlier")));

        h.store->readFailure.clear();
        h.store->saveFailure.clear();
        // Clears the entry although this session never wrote to it. If the sign-out skipped the
        // store for a session-only sign-in, the older token would be used at the next start.
        await(h.provider->logout());
        QVERIFY(!h.stored());
        QCOMPARE(h.provider->signOutError(), QString());
    }

    // A server that cannot be reached is reported to whoever called login, and listeners hear of
    // it once.
    void unreachableServerReachesTheCaller()
    {
        Harness h;
        await(h.provider->init());
        const brevenor::test::RefusedPort refused;
        const QString unreachable = refused.url() + QLatin1Char('/');
        // Sets the address directly on the provider, without going through the settings. It ends
        // in a slash to show that the message repeats it as written.
        await(h.provider->updateBaseUrl(unreachable));
        // Drops the changes made by init and by the new address, so that the count at the end
        // belongs to the failed login alone.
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

    // Four answers to the periodic user request. Only the 401 ends the session; the others keep
    // the user signed in, with the new record if there is a usable one.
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
        // The old record stays, but listeners are still notified, unlike after a malformed record.
        QTest::newRow("server error keeps the sign-in")
            << FakeReply::json(502, "") << AuthStatus::loggedIn << "ada@example.com" << true;
        QTest::newRow("malformed record ends the tick only")
            << FakeReply::json(200, R"({"id": "x"})") << AuthStatus::loggedIn << "ada@example.com" << false;
    }
    // Starts from a signed-in, quiet provider and lets one period pass with the row's answer in
    // place.
    void userRequestOnATick()
    {
        QFETCH(FakeReply, meReply);
        QFETCH(AuthStatus, expectedStatus);
        QFETCH(QString, expectedEmail);
        QFETCH(bool, expectNotify);
        Harness h(QStringLiteral("tok-stored"));
        QVERIFY(h.startSignedIn());
        QSignalSpy refused(h.provider.get(), &AuthProvider::signInRefused);

        // Replaces the route that startSignedIn set, so the new answer applies from the next tick
        // on.
        h.server.route("GET", mePath, meReply);
        h.timers->advance(300s);
        // The ping goes first and the user request follows it, whatever the user request then
        // brings.
        QTRY_COMPARE(h.requestLines(), (QStringList{pingLine, meLine}));
        QTRY_COMPARE(h.provider->status(), expectedStatus);
        QTRY_COMPARE(h.provider->email(), expectedEmail);
        const bool signedOut = expectedStatus == AuthStatus::loggedOut;
        QTRY_COMPARE(h.changes->size() > 0, expectNotify);
        // A refusal takes the token out of the store; an outage or a bad record leaves it there.
        QCOMPARE(h.stored().has_value(), !signedOut);
        // Only the server's refusal is news for the desktop; an outage keeps the user signed in.
        QCOMPARE(refused.size(), signedOut ? 1 : 0);
        // The login screen says why the user finds themselves there.
        QCOMPARE(h.provider->loginReason(),
                 signedOut
                     ? QStringLiteral("The account server no longer accepts your sign-in. Sign in again to continue.")
                     : QString());

        // The timer runs on while signed in and is gone after a sign-out.
        QCOMPARE(h.timers->running(), signedOut ? 0 : 1);
        // Another period brings the total to four requests, which shows that a failed round does
        // not stop the ones after it.
        if (!signedOut) {
            h.timers->advance(300s);
            QTRY_COMPARE(h.server.requests().size(), 4);
        }
    }

    // Every sign-out row has a control with the same slow answer and no sign-out. The controls
    // show that the answer does arrive within the waiting time, so that its absence in the other
    // rows means it was dropped.
    void signOutDuringATickDropsIt_data()
    {
        QTest::addColumn<QString>("slowPath");
        QTest::addColumn<bool>("signOut");
        QTest::addColumn<QStringList>("expectedRequests");
        QTest::newRow("control: slow ping, no sign-out") << pingPath << false << QStringList{pingLine, meLine};
        // The sign-out comes between the two requests, so the user request is never sent.
        QTest::newRow("sign-out while the ping waits") << pingPath << true << QStringList{pingLine};
        QTest::newRow("control: slow user, no sign-out") << mePath << false << QStringList{pingLine, meLine};
        // Here the user request has gone out already, so it is in the list, and only its answer is
        // ignored.
        QTest::newRow("sign-out while the user request waits") << mePath << true << QStringList{pingLine, meLine};
    }
    // Signs out in the middle of a round, at the request that the row makes slow.
    void signOutDuringATickDropsIt()
    {
        QFETCH(QString, slowPath);
        QFETCH(bool, signOut);
        QFETCH(QStringList, expectedRequests);
        Harness h(QStringLiteral("tok-stored"));
        QVERIFY(h.startSignedIn());

        // The slow answer is a new user, so a dropped answer shows as an unchanged (empty) user.
        FakeReply slow = slowPath == pingPath ? FakeReply::json(200, "{}") : userReply("late@example.com");
        // Long enough for the sign-out to come before the answer, and well below the wait of 400
        // ms further down.
        slow.delay = 150ms;
        h.server.route("POST", pingPath, slowPath == pingPath ? slow : FakeReply::json(200, "{}"));
        h.server.route("GET", mePath, slowPath == mePath ? slow : userReply("late@example.com"));
        h.timers->advance(300s);
        // The slow request has to have reached the server before the sign-out; otherwise the test
        // would only show that a request was not started.
        QTRY_VERIFY(!h.requestLines().isEmpty() && h.requestLines().last().endsWith(slowPath));
        if (signOut)
            await(h.provider->logout());

        QTest::qWait(400);
        QCOMPARE(h.requestLines(), expectedRequests);
        QCOMPARE(h.provider->email(), signOut ? QString() : QStringLiteral("late@example.com"));
        QCOMPARE(h.provider->status(), signOut ? AuthStatus::loggedOut : AuthStatus::loggedIn);
    }

    // The two failures have their own sentences at the sign-out and at the next start, because the
    // user can do something about a locked keyring.
    void logout_data()
    {
        using Kind = CredentialStoreError::Kind;
        QTest::addColumn<QString>("clearFailure");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("signOutError");
        // What the next start says while the store still cannot remove the token.
        QTest::addColumn<QString>("nextStartSays");
        QTest::newRow("store cleared") << "" << Kind::failed << ""
                                       << "";
        QTest::newRow("keyring locked")
            << "the keyring is locked" << Kind::locked
            << "The system keyring is locked, so your sign-in could not be removed from it. You are signed out, and "
               "Brevenor will not sign you in with it again; it removes it once the keyring is unlocked."
            << "You signed out, but the system keyring is locked and still holds that sign-in. Brevenor will not use "
               "it. Unlock the login keyring, then sign in.";
        QTest::newRow("store refuses")
            << "Access to keychain denied" << Kind::failed
            << "Could not remove your sign-in from the system keyring (Access to keychain denied). You are signed out, "
               "and Brevenor will not sign you in with it again; it tries to remove it at the next start."
            << "You signed out, but that sign-in could not be removed from the system keyring (Access to keychain "
               "denied). Brevenor will not use it. Sign in to continue.";
    }
    // Follows one sign-out through the runs after it: one start while the store still fails, one
    // when it works again, one with a token put back, and at last a new sign-in.
    void logout()
    {
        QFETCH(QString, clearFailure);
        QFETCH(CredentialStoreError::Kind, kind);
        QFETCH(QString, signOutError);
        QFETCH(QString, nextStartSays);
        Harness h(QStringLiteral("tok-stored"));
        QVERIFY(h.startSignedIn());
        h.store->clearFailure = clearFailure;
        h.store->failureKind = kind;

        // Unlike in a session-only sign-in, the failed clear is thrown to the caller here, because
        // this token was in the store.
        QString error;
        try {
            await(h.provider->logout());
        } catch (const CredentialStoreError &e) {
            error = QString::fromUtf8(e.what());
        }
        QCOMPARE(error, clearFailure);
        // Signed out in memory either way; the timer is gone and no request was made.
        QCOMPARE(h.provider->status(), AuthStatus::loggedOut);
        // The session ends in memory even though the store threw, so the user is never left signed
        // in by a keyring failure.
        QVERIFY(!h.provider->user());
        QCOMPARE(h.changes->size(), 1);
        // The token is still in the store exactly when clearing it failed.
        QCOMPARE(h.stored().has_value(), !clearFailure.isEmpty());
        QCOMPARE(h.timers->running(), 0);
        QVERIFY(h.server.requests().isEmpty());
        QCOMPARE(h.provider->signOutError(), signOutError);
        QCOMPARE(h.provider->loginMessage(), signOutError);

        // The next starts, in the same profile with the same keyring: the session the user left
        // is not resumed, whether the keyring can remove its token by then or not.
        for (const bool storeMended : {false, true}) {
            if (storeMended)
                h.store->clearFailure.clear();
            // Given no settings holder, it takes the account server from the preference store,
            // where Harness saved it. The timers are its own, so those of `h` stay untouched.
            AuthProvider next(h.store, std::make_shared<FakeTimers>(), nullptr, profileA);
            await(next.init());
            QCOMPARE(next.status(), AuthStatus::loggedOut);
            // The token left behind is not even tried against the server.
            QVERIFY(h.server.requests().isEmpty());
            // The first pass repeats the warning, as the token is still there. In the second the
            // store works again, the token is removed and there is nothing to report.
            QCOMPARE(next.restoreError(), storeMended ? QString() : nextStartSays);
            QCOMPARE(h.stored().has_value(), !storeMended && !clearFailure.isEmpty());
        }
        // Once removed, nothing is left to say or to remove.
        h.store->entries[h.entry()] = QStringLiteral("tok-stored");
        AuthProvider later(h.store, std::make_shared<FakeTimers>(), nullptr, profileA);
        await(later.init());
        // The token put back is used again, so the record of the sign-out ended with the removal
        // and does not block later tokens.
        QCOMPARE(later.status(), AuthStatus::loggedIn);

        // A sign-in stores its own token over the one left behind, and ends the warning.
        h.server.route("POST", loginPath, FakeReply::json(200, R"({"access_token": "tok-next"})"));
        // The clear failure was lifted in the loop above, so the store works for this sign-in.
        await(h.provider->login(QStringLiteral("ada@example.com"), QStringLiteral("pw")));
        QCOMPARE(h.provider->status(), AuthStatus::loggedIn);
        QCOMPARE(h.provider->signOutError(), QString());
    }

    // The sign-out was left to the store at the last run and it fails once more: the next start
    // records it again rather than resuming; a sign-in that stores its token ends the record.
    void signInEndsARecordedSignOut()
    {
        Harness h(QStringLiteral("tok-stored"));
        QVERIFY(h.startSignedIn());
        h.store->clearFailure = QStringLiteral("the keyring is locked");
        h.store->failureKind = CredentialStoreError::Kind::locked;
        // The session was stored, so the failure is thrown, and the old token stays in the store.
        QVERIFY_THROWS_EXCEPTION(CredentialStoreError, await(h.provider->logout()));
        h.server.route("POST", loginPath, FakeReply::json(200, R"({"access_token": "tok-next"})"));
        // Only clearing is set to fail, so the save goes through and replaces the old token.
        await(h.provider->login(QStringLiteral("ada@example.com"), QStringLiteral("pw")));
        QCOMPARE(h.stored(), std::optional<QString>(QStringLiteral("tok-next")));

        // Leaves only the requests of the next provider, so that the first one in the list is its
        // own.
        h.server.clearRequests();
        AuthProvider next(h.store, std::make_shared<FakeTimers>(), nullptr, profileA);
        await(next.init());
        QCOMPARE(next.status(), AuthStatus::loggedIn);
        // value(0) gives an empty request if there is none, so a missing request shows as a failed
        // comparison and not as a crash.
        QCOMPARE(h.server.requests().value(0).header("Authorization"), QByteArray("Bearer tok-next"));
    }

    // A newly saved account-server address: the token in hand belongs to the server that issued
    // it, so another server gets nothing, and the session ends there with a reason. The same
    // server written another way keeps the session.
    void newAccountServerAddress_data()
    {
        // The spelling column is a word and not an address, because the servers get their ports
        // only when the test runs.
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("spelling"); // "same", "same server", or "other server"
        QTest::addColumn<AuthStatus>("expectedStatus");
        QTest::addColumn<QStringList>("expectedOnOldServer");
        QTest::newRow("same address") << true << "same" << AuthStatus::loggedIn << QStringList();
        // The address is new as text but means the same server, so the session is kept and starts
        // a fresh round: the user, a ping and the user again.
        QTest::newRow("same server written otherwise")
            << true << "same server" << AuthStatus::loggedIn << QStringList{meLine, pingLine, meLine};
        QTest::newRow("other server while signed in")
            << true << "other server" << AuthStatus::loggedOut << QStringList();
        QTest::newRow("other server while signed out")
            << false << "other server" << AuthStatus::loggedOut << QStringList();
    }
    // Saves a new address in the settings and checks which server hears what, and whether the
    // session survives.
    void newAccountServerAddress()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, spelling);
        QFETCH(AuthStatus, expectedStatus);
        QFETCH(QStringList, expectedOnOldServer);
        Harness h(signedIn ? std::optional<QString>(QStringLiteral("tok-stored")) : std::nullopt);
        if (signedIn)
            QVERIFY(h.startSignedIn());
        else
            await(h.provider->init());
        // Has all its routes, so a token sent to it by mistake would be accepted and show up as a
        // sign-in.
        FakeHttpServer other;
        other.route("GET", mePath, userReply("ada@other.example"));
        other.route("POST", pingPath, FakeReply::json(200, "{}"));
        other.route("POST", loginPath, tokenReply("tok-other"));
        // "Same server" changes the scheme to upper case and adds a slash, two differences that do
        // not make it another server. "Other server" ends in a slash as well.
        const QString address = spelling == "same" ? h.server.baseUrl()
            : spelling == "same server"            ? h.server.baseUrl().replace("http://", "HTTP://") + "/"
                                                   : other.baseUrl() + "/";
        h.changes->clear();

        // Saved as the user saves it on the Settings screen; the holder follows by itself.
        await(h.settings.save(h.settings.settings().copyWith({.centralApiUrl = address})));
        QTRY_COMPARE(h.provider->baseUrl(), address);
        QTRY_COMPARE(h.provider->status(), expectedStatus);
        QTRY_COMPARE(h.requestLines(), expectedOnOldServer);
        // Leaves time for a request that must not come; its absence cannot be polled for.
        QTest::qWait(50);
        QVERIFY2(other.requests().isEmpty(), qPrintable(lines(other.requests()).join(", ")));
        const bool ended = signedIn && spelling == "other server";
        QCOMPARE(h.provider->loginReason(),
                 ended ? QStringLiteral("The account server is now %1. Sign in there to continue; your sign-in with "
                                        "the previous server is not sent to it.")
                             .arg(address)
                       : QString());
        // No change is expected in two cases: the same address again, and another server while
        // signed out. The respelled address does send one, since its fresh round reaches the user
        // again.
        QCOMPARE(h.changes->isEmpty(), !ended && spelling != "same server");
        // The old server's token stays in its own entry, for the old server alone.
        QCOMPARE(h.stored(), signedIn ? std::optional<QString>(QStringLiteral("tok-stored")) : std::nullopt);
        QCOMPARE(h.timers->running(), expectedStatus == AuthStatus::loggedIn ? 1 : 0);
        // Two full periods go by without a request, so no timer is left that could still take the
        // old token to the new server.
        if (ended) {
            h.timers->advance(600s);
            QTest::qWait(50);
            QVERIFY(other.requests().isEmpty());
        }
        if (spelling == "other server") {
            // A sign-in there is the new server's, with its own entry.
            await(h.provider->login(QStringLiteral("ada@example.com"), QStringLiteral("pw")));
            QCOMPARE(h.provider->status(), AuthStatus::loggedIn);
            QCOMPARE(lines(other.requests()).value(0), loginLine);
            // The first request is the login, which has no token yet, so the check starts after
            // it.
            for (const auto &request : other.requests().mid(1))
                QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok-other"));
            // The new token is stored under the new server's name, next to the entry of the old
            // one.
            QCOMPARE(h.store->at(token_entry::name(address, profileA)), std::optional<QString>("tok-other"));
            QCOMPARE(h.provider->loginReason(), QString());
        }
    }

    // Two profiles and two account servers on one keyring: each server hears only its own
    // tokens, and a refusal removes only the entry of the server that refused.
    void tokenReachesOnlyTheServerThatIssuedIt_data()
    {
        // A row names the profile that starts and the server in its preferences. It then lists the
        // tokens that each server may hear and what the store holds at the end.
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("server"); // "A" or "B": the one the preference store names
        // Entries as "profile@server=token"; "legacy=token" is the form before entries had an owner.
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<int>("meStatus");
        QTest::addColumn<QByteArrayList>("heardByA");
        QTest::addColumn<QByteArrayList>("heardByB");
        QTest::addColumn<QStringList>("storedAfter");
        // Two profiles with a server each; starting one of them must leave the other's entry
        // alone.
        const QStringList both{"p1@A=tok-1a", "p2@B=tok-2b"};
        QTest::newRow("own entry") << "p1"
                                   << "A" << both << 200 << QByteArrayList{"Bearer tok-1a"} << QByteArrayList{} << both;
        QTest::newRow("another profile's entry for the same server is not read")
            << "p2"
            << "A" << QStringList{"p1@A=tok-1a"} << 200 << QByteArrayList{} << QByteArrayList{}
            << QStringList{"p1@A=tok-1a"};
        QTest::newRow("an entry of another server is not read")
            << "p1"
            << "B" << QStringList{"p1@A=tok-1a"} << 200 << QByteArrayList{} << QByteArrayList{}
            << QStringList{"p1@A=tok-1a"};
        // Three entries share either the profile or the server with the refused one. Only the
        // entry that matches in both is removed.
        QTest::newRow("a refusal removes that server's entry of that profile alone")
            << "p1"
            << "A" << QStringList{"p1@A=tok-1a", "p2@A=tok-2a", "p1@B=tok-1b"} << 401 << QByteArrayList{"Bearer tok-1a"}
            << QByteArrayList{} << QStringList{"p1@B=tok-1b", "p2@A=tok-2a"};
        // The old entry is moved, not copied: afterwards the token stands under the profile and
        // server, and the old name is gone.
        QTest::newRow("the old form is taken over for the named server")
            << "p1"
            << "B" << QStringList{"legacy=tok-old"} << 200 << QByteArrayList{} << QByteArrayList{"Bearer tok-old"}
            << QStringList{"p1@B=tok-old"};
        // With an entry of its own the profile has no use for the old one, which stays as it is.
        QTest::newRow("the old form is not taken over over an own entry")
            << "p1"
            << "A" << QStringList{"legacy=tok-old", "p1@A=tok-1a"} << 200 << QByteArrayList{"Bearer tok-1a"}
            << QByteArrayList{} << QStringList{"legacy=tok-old", "p1@A=tok-1a"};
    }
    // Turns the short notation of the rows into real entry names, starts one provider, and
    // compares what both servers heard and the whole store.
    void tokenReachesOnlyTheServerThatIssuedIt()
    {
        QFETCH(QString, profile);
        QFETCH(QString, server);
        QFETCH(QStringList, stored);
        QFETCH(int, meStatus);
        QFETCH(QByteArrayList, heardByA);
        QFETCH(QByteArrayList, heardByB);
        QFETCH(QStringList, storedAfter);

        // The map builds each server in place on first use, so the servers are neither copied nor
        // moved.
        std::map<QString, FakeHttpServer> servers;
        for (const QString &name : {QStringLiteral("A"), QStringLiteral("B")}) {
            servers[name].route("GET", mePath,
                                meStatus == 200 ? userReply() : FakeReply::json(meStatus, R"({"detail": "no"})"));
            servers[name].route("POST", pingPath, FakeReply::json(200, "{}"));
        }
        // Splits the notation at its separators. "p1@A=tok-1a" has the owner "p1@A", of which "A"
        // picks the server and "p1" is the profile. The word "legacy" stands for the fixed name
        // without an owner.
        const auto entryOf = [&](const QString &line) {
            const QString owner = line.section(QLatin1Char('='), 0, 0);
            if (owner == QLatin1String("legacy"))
                return QString::fromLatin1(token_entry::legacyName);
            return token_entry::name(servers[owner.section('@', 1)].baseUrl(), owner.section('@', 0, 0));
        };
        const auto store = std::make_shared<MemoryTokenStore>();
        for (const QString &line : stored)
            store->entries[entryOf(line)] = line.section(QLatin1Char('='), 1);
        resetPreferences(servers[server].baseUrl());

        AuthProvider provider(store, std::make_shared<FakeTimers>(), nullptr, profile);
        await(provider.init());
        // A fixed wait, because a request to the wrong server would come at no known moment.
        QTest::qWait(100);
        // The expected status follows from the other columns: if no server heard a token there was
        // nothing to resume; otherwise the server's answer decides.
        QCOMPARE(provider.status(),
                 heardByA.isEmpty() && heardByB.isEmpty() ? AuthStatus::loggedOut
                     : meStatus == 200                    ? AuthStatus::loggedIn
                                                          : AuthStatus::loggedOut);
        // Lists each token once, in the order of arrival, so the three requests of a resumed
        // sign-in count as one entry.
        const auto heard = [](const FakeHttpServer &s) {
            QByteArrayList tokens;
            for (const auto &request : s.requests())
                if (!tokens.contains(request.header("Authorization")))
                    tokens << request.header("Authorization");
            return tokens;
        };
        QCOMPARE(heard(servers["A"]), heardByA);
        QCOMPARE(heard(servers["B"]), heardByB);
        std::map<QString, QString> expected;
        for (const QString &line : storedAfter)
            expected[entryOf(line)] = line.section(QLatin1Char('='), 1);
        // Comparing the whole maps also catches entries that were added or lost elsewhere. A map
        // is sorted by key, so the order in the rows does not matter.
        QCOMPARE(store->entries, expected);
    }

    // The old form is taken over only when the preference store was read and itself names the
    // server: never for the defaults in force for want of a readable store, and only once.
    void oldFormIsTakenOverOnceForTheNamedServerOnly_data()
    {
        QTest::addColumn<QByteArray>("preferenceFile"); // what the file holds; "-" for no file
        QTest::newRow("no file") << QByteArray("-");
        // The length is given because the bytes include a zero, at which the array would otherwise
        // end.
        QTest::newRow("random bytes") << QByteArray("\x8f\x01\xfe[=\x00\x13\xc7garbage\xff\n\x02", 16);
    }
    // First starts a provider without a readable choice of server, then two providers with one,
    // all on the same credential store.
    void oldFormIsTakenOverOnceForTheNamedServerOnly()
    {
        QFETCH(QByteArray, preferenceFile);
        const auto store = std::make_shared<MemoryTokenStore>();
        const QString legacy = QString::fromLatin1(token_entry::legacyName);
        store->entries[legacy] = QStringLiteral("tok-old");
        const QString file = brevenor::openPreferenceStore()->fileName();
        // Removed in both rows, so that the second one writes into a new file.
        QFile::remove(file);
        if (preferenceFile != "-") {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(preferenceFile);
        }
        // The defaults in force are nobody's choice.
        AuthProvider provider(store, std::make_shared<FakeTimers>(), nullptr, profileA);
        await(provider.init());
        QCOMPARE(provider.status(), AuthStatus::loggedOut);
        // The old entry is neither used nor moved, and no second one appears beside it.
        QCOMPARE(store->entries.size(), size_t(1));
        QCOMPARE(store->at(legacy), std::optional<QString>("tok-old"));

        // Named in the store: taken over once, by the first profile that names it.
        FakeHttpServer server;
        server.route("GET", mePath, userReply());
        server.route("POST", pingPath, FakeReply::json(200, "{}"));
        resetPreferences(server.baseUrl());
        AuthProvider first(store, std::make_shared<FakeTimers>(), nullptr, profileA);
        await(first.init());
        QCOMPARE(first.status(), AuthStatus::loggedIn);
        // The entry without an owner is gone after the first provider has taken it over, which is
        // why the second profile finds nothing to resume.
        QCOMPARE(store->at(legacy), std::nullopt);
        QCOMPARE(store->at(token_entry::name(server.baseUrl(), profileA)), std::optional<QString>("tok-old"));
        AuthProvider second(store, std::make_shared<FakeTimers>(), nullptr, QStringLiteral("profile-b"));
        await(second.init());
        QCOMPARE(second.status(), AuthStatus::loggedOut);
        // Waits for at least one request, so that the loop below does not pass on an empty list.
        QTRY_VERIFY(!server.requests().isEmpty());
        for (const auto &request : server.requests())
            QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok-old"));
    }

    // After dispose the provider starts nothing and tells nobody. A call to logout still
    // completes, but without a change signal or a request.
    void disposeStopsTimersAndNotifications()
    {
        Harness h(QStringLiteral("tok-stored"));
        QVERIFY(h.startSignedIn());
        h.provider->dispose();
        QCOMPARE(h.timers->running(), 0);
        // Two periods, in which a timer that survived would have sent its ping.
        h.timers->advance(600s);
        await(h.provider->logout());
        QVERIFY(h.changes->isEmpty());
        QVERIFY(h.server.requests().isEmpty());
    }

    // Looks at the provider from script code, where an operation gives a promise and never an
    // exception.
    void qmlOperationsResolveWithTheErrorText()
    {
        FakeHttpServer server;
        server.route("POST", loginPath, FakeReply::json(401, R"({"detail": "Invalid credentials"})"));
        QmlAuthProvider provider(std::make_shared<MemoryTokenStore>(), std::make_shared<FakeTimers>());
        // Calls the base class version by its full name; it gives a task that can be awaited here.
        await(provider.AuthProvider::updateBaseUrl(server.baseUrl()));

        QJSEngine engine;
        // The provider lives on the stack. Without this the engine would own it, having no parent,
        // and could delete it when collecting garbage.
        QJSEngine::setObjectOwnership(&provider, QJSEngine::CppOwnership);
        engine.globalObject().setProperty(QStringLiteral("provider"), engine.newQObject(&provider));
        // Both operations are started without waiting for each other. Each callback assigns to a
        // name that was not declared, which in sloppy mode makes a property of the global object
        // for the test to read.
        engine.evaluate(
            QStringLiteral("provider.qmlLogin('ada@example.com', 'wrong').then(function (r) { failed = r; });"
                           "provider.qmlLogout().then(function (r) { loggedOut = r; });"));
        // The property appears only once the promise has been resolved, so its presence is what
        // the test waits for.
        QTRY_VERIFY(engine.globalObject().hasProperty(QStringLiteral("failed")));
        QTRY_VERIFY(engine.globalObject().hasProperty(QStringLiteral("loggedOut")));
        const QJSValue failed = engine.globalObject().property(QStringLiteral("failed"));
        // A failed login resolves the promise too: `ok` is false, `error` holds the text and
        // `value` is null. The script therefore needs no handler for a rejection.
        QCOMPARE(failed.property(QStringLiteral("ok")).toBool(), false);
        QCOMPARE(failed.property(QStringLiteral("error")).toString(), QStringLiteral("Invalid credentials"));
        QVERIFY(failed.property(QStringLiteral("value")).isNull());
        const QJSValue loggedOut = engine.globalObject().property(QStringLiteral("loggedOut"));
        QCOMPARE(loggedOut.property(QStringLiteral("ok")).toBool(), true);
        // Reads the status through the property, as a number, so it is compared with the number
        // behind the enumerator.
        QCOMPARE(engine.evaluate(QStringLiteral("provider.status")).toInt(), int(AuthStatus::LoggedOut));
    }
};

BREVENOR_TEST_MAIN(AuthProviderTest)
#include "test_auth_provider.moc"
