// SPDX-License-Identifier: MIT
#pragma once

#include "records/auth.h"
#include "services/central_api_service.h"
#include "services/keyring_token_store.h"
#include "services/timer_source.h"
#include "state/settings_holder.h"
#include "state/startup_retry.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcoroqmltask.h>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace brevenor {

// The user's sign-in with the account server: whether a stored sign-in is still valid, sign-in
// and registration, the token in memory and in the credential store (in memory alone when the
// store cannot keep it), and the usage ping with a fresh user record every 300 seconds while
// signed in. It talks to the account server that the settings in force name, and follows them
// when they change. A token belongs to the server that issued it and to this profile: it is kept
// in that pair's own entry of the credential store and never sent anywhere else. One
// `changed()` follows every change of `status` or `user`.
class AuthProvider : public QObject
{
    Q_OBJECT
    // Known to QML's tooling as the base of the AuthProvider singleton, with its properties.
    QML_ANONYMOUS
    Q_PROPERTY(brevenor::auth::AuthStatus status READ status NOTIFY statusChanged)
    // The signed-in user's address; empty while nobody is signed in.
    Q_PROPERTY(QString email READ email NOTIFY userChanged)
    // Why the last sign-out left the token in the credential store; the sign-out holds all the
    // same, as it is recorded in the preference store. Empty otherwise.
    Q_PROPERTY(QString signOutError READ signOutError NOTIFY signOutErrorChanged)
    // Why the start could not resume a stored sign-in: the credential store is locked, missing
    // or refused, or still holds a sign-in the user signed out of. For the login screen, which
    // the user then meets without having signed out; empty otherwise, and from the next sign-in
    // or sign-out on.
    Q_PROPERTY(QString restoreError READ restoreError NOTIFY restoreErrorChanged)
    // The credential store's own reason why it could not keep the token of the last sign-in,
    // which then lives in memory alone and ends with the program; empty while the token is
    // stored and after a sign-out.
    Q_PROPERTY(QString sessionOnlyReason READ sessionOnlyReason NOTIFY sessionOnlyReasonChanged)
    // While the start-up cannot reach the account server: its address, for the splash to say
    // why it stays up; empty otherwise, and always once the status is known.
    Q_PROPERTY(QString startupUnreachableUrl READ startupUnreachableUrl NOTIFY startupRetryChanged)
    // The wait before the next start-up try, in whole seconds; 0 while a try is under way.
    Q_PROPERTY(int startupRetrySeconds READ startupRetrySeconds NOTIFY startupRetryChanged)
    // While the start-up waits because the account server's certificate was refused: why. Waiting
    // will not mend that, so the splash says it; empty otherwise.
    Q_PROPERTY(QString startupCertificateError READ startupCertificateError NOTIFY startupRetryChanged)
    // Why the login screen shows although the user did not sign out: the start-up gave up on the
    // account server, or the server stopped accepting the sign-in. Empty otherwise, and from the
    // next sign-in or sign-out on.
    Q_PROPERTY(QString loginReason READ loginReason NOTIFY loginReasonChanged)
    // What the login screen says about why it is shown: the first of signOutError, restoreError
    // and loginReason that is set; empty when the user simply has not signed in.
    Q_PROPERTY(QString loginMessage READ loginMessage NOTIFY loginMessageChanged)

public:
    static constexpr std::chrono::milliseconds pingInterval{std::chrono::seconds(300)};

    // Without a settings holder the sign-in holder makes its own, which init() loads. Without a
    // profile it is that of the preference store in use.
    explicit AuthProvider(std::shared_ptr<TokenStore> storage = std::make_shared<KeyringTokenStore>(),
                          std::shared_ptr<TimerSource> timers = TimerSource::system(),
                          SettingsHolder *settings = nullptr, QString profile = {}, QObject *parent = nullptr);
    ~AuthProvider() override;

    AuthStatus status() const { return m_status; }
    const std::optional<AuthUser> &user() const { return m_user; }
    QString email() const;
    const QString &signOutError() const { return m_signOutError; }
    const QString &restoreError() const { return m_restoreError; }
    const QString &sessionOnlyReason() const { return m_sessionOnlyReason; }
    const QString &startupUnreachableUrl() const { return m_startupRetry.unreachableUrl(); }
    int startupRetrySeconds() const { return m_startupRetry.secondsToNextTry(); }
    QString startupCertificateError() const;
    const QString &loginReason() const { return m_loginReason; }
    QString loginMessage() const;
    // The account server address the client was made for.
    const QString &baseUrl() const { return m_baseUrl; }

    // Reads the settings unless they are in, then the stored token of this profile and account
    // server, and settles the status. A token stored before entries had an owner is taken over
    // once, for the account server that the stored settings name. A sign-out recorded because the
    // store could not remove its token is never resumed; the removal is tried again. Called once
    // after construction; nobody waits for it.
    QCoro::Task<> init();
    // Starts init without waiting for it. Errors that init passes on cannot reach anyone, so
    // they end the start-up on the login screen instead of leaving the splash up for good.
    void startInit();

    // Raise the account server's ApiException on a refused sign-in, and then nothing is signed
    // in. A token that the credential store cannot keep signs in for this session only, with
    // the store's reason in sessionOnlyReason.
    QCoro::Task<> login(QString email, QString password);
    // The account server's "register" ("register" is a C++ keyword).
    QCoro::Task<> registerUser(QString email, QString password);
    // Makes no request. A credential store that cannot remove the token is reported after the
    // sign-out has happened in memory, in signOutError and, unless the sign-in was for this
    // session only, as the raised error. The sign-out is then recorded in the preference store,
    // so that no later start resumes the session.
    QCoro::Task<> logout();
    // Talks to the account server at `url` from now on. A token in hand that another server
    // issued ends the session there and then, with the reason in loginReason: it is never sent
    // to the new address, and stays in its own entry. The holder does this itself when the
    // settings in force name a new address.
    QCoro::Task<> updateBaseUrl(QString url);
    // While the start-up waits to ask the account server again: ask now. The waits after this
    // try stay as they were.
    Q_INVOKABLE void retryStartupNow();
    // Gives up the start-up for the login screen, as the last failed try does: the stored token
    // stays for a later start, and a try still under way is dropped.
    Q_INVOKABLE void leaveStartupForLogin();
    // Stops the timers and the notifications; answers still under way change nothing afterwards.
    void dispose();

Q_SIGNALS:
    // Once for every notification, changed or not.
    void changed();
    // With changed(), each when its own value really changed.
    void statusChanged();
    void userChanged();
    void signOutErrorChanged();
    void restoreErrorChanged();
    void sessionOnlyReasonChanged();
    void startupRetryChanged();
    void loginReasonChanged();
    void loginMessageChanged();
    // The account server refused the sign-in (HTTP 401); a sign-out follows at once. The user
    // did not ask for it, so it is worth telling them where they may not be looking.
    void signInRefused();

private:
    void setBaseUrl(QString url);
    QCoro::Task<> refreshMe();
    // The current user, when the answer is still wanted. A 401 signs out and another
    // ApiException only notifies; both give none, as does a sign-out meanwhile.
    QCoro::Task<std::optional<AuthUser>> fetchMe();
    void startPingTimer();
    QCoro::Task<> ping();

    QCoro::Task<> signIn(QCoro::Task<QString> tokenRequest);
    const QString &profile();
    // The entry of a token that the account server in force would issue to this profile.
    QString currentEntry();
    // The token in hand came from another server than the one in force.
    void endSessionForNewServer();
    QCoro::Task<> startupAttempt();
    // Leaves the start-up for the login screen, which says why.
    void giveUpStartup();
    void followSettings();
    QCoro::Task<> initOrGiveUp();
    // Whether an answer that was asked for before `signOutsThen` sign-outs is still of use:
    // not after a sign-out or dispose. Check the holder's guard first.
    bool answerWanted(quint64 signOutsThen) const;
    void notify();

    std::shared_ptr<TokenStore> m_storage;
    std::shared_ptr<TimerSource> m_timers;
    // A parent's or the caller's.
    SettingsHolder *m_settings;
    AuthStatus m_status = AuthStatus::unknown;
    std::optional<AuthUser> m_user;
    std::optional<QString> m_token;
    // The credential-store entry of the token in hand, which names the server that issued it.
    QString m_tokenEntry;
    QString m_profile;
    QString m_baseUrl;
    QString m_signOutError;
    QString m_restoreError;
    QString m_sessionOnlyReason;
    CentralApiService m_api;
    std::unique_ptr<TimerSource::Timer> m_pingTimer;
    StartupRetry m_startupRetry;
    // Why the last start-up try could not learn the current user.
    Unreached m_startupFailure;
    QString m_loginReason;
    // Counts sign-outs, so that an answer which outlives one is recognised and dropped.
    quint64 m_signOuts = 0;
    bool m_disposed = false;

    // What listeners were last told.
    AuthStatus m_announcedStatus = AuthStatus::unknown;
    std::optional<AuthUser> m_announcedUser;
    QString m_announcedSignOutError;
    QString m_announcedRestoreError;
    QString m_announcedSessionOnlyReason;
    QString m_announcedStartupUnreachableUrl;
    int m_announcedStartupRetrySeconds = 0;
    QString m_announcedStartupCertificateError;
    QString m_announcedLoginReason;
    QString m_announcedLoginMessage;
};

// The holder as QML sees it: the same object, whose operations QML can wait for, each resolving
// in the shape of qml_outcome.h. The base is named in full so that QML's type registrar links
// the two.
class QmlAuthProvider final : public brevenor::AuthProvider
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AuthProvider)
    QML_SINGLETON

public:
    // The store has no default: Qt 6.4 makes a default-constructible QML singleton with plain
    // `new` and never calls create(), which would leave init unstarted.
    explicit QmlAuthProvider(std::shared_ptr<TokenStore> storage,
                             std::shared_ptr<TimerSource> timers = TimerSource::system(),
                             SettingsHolder *settings = nullptr, QString profile = {}, QObject *parent = nullptr)
        : AuthProvider(std::move(storage), std::move(timers), settings, std::move(profile), parent)
    { }

    // The first lookup makes the holder, wires it (holder_wiring.cpp) and starts its init.
    static QmlAuthProvider *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE QCoro::QmlTask qmlLogin(const QString &email, const QString &password);
    Q_INVOKABLE QCoro::QmlTask qmlRegisterUser(const QString &email, const QString &password);
    Q_INVOKABLE QCoro::QmlTask qmlLogout();
};

// The status enumeration under its own name in QML: AuthStatus.LoggedIn.
namespace qml_auth_status {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(brevenor::auth)
QML_NAMED_ELEMENT(AuthStatus)
} // namespace qml_auth_status

} // namespace brevenor
