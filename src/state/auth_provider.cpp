// SPDX-License-Identifier: MIT
#include "state/auth_provider.h"

#include "services/api_exception.h"
#include "state/qml_outcome.h"

#include <QPointer>
#include <QVariantMap>

#include <exception>

namespace brevenor {
namespace {

// Runs a step that nobody waits for. With no caller to take its errors, they end the step.
QCoro::Task<> unattended(QCoro::Task<> step)
{
    try {
        co_await std::move(step);
    } catch (const std::exception &error) {
        qWarning("sign-in: %s", qUtf8Printable(errorText(error)));
    }
}

} // namespace

AuthProvider::AuthProvider(std::shared_ptr<TokenStore> storage, std::shared_ptr<TimerSource> timers,
                           SettingsHolder *settings, QObject *parent)
    : QObject(parent),
      m_storage(std::move(storage)),
      m_timers(std::move(timers)),
      m_settings(settings ? settings : new SettingsHolder(this)),
      m_baseUrl(AppSettings::defaults.centralApiUrl),
      m_api(m_baseUrl),
      m_startupRetry(m_timers)
{
    connect(m_settings, &SettingsHolder::changed, this, &AuthProvider::followSettings);
}

AuthProvider::~AuthProvider()
{
    dispose();
}

QString AuthProvider::email() const
{
    return m_user ? m_user->email : QString();
}

QString AuthProvider::startupCertificateError() const
{
    return !startupUnreachableUrl().isEmpty() && m_startupFailure.certificateRefused ? m_startupFailure.reason
                                                                                     : QString();
}

bool AuthProvider::answerWanted(quint64 signOutsThen) const
{
    return !m_disposed && m_signOuts == signOutsThen;
}

void AuthProvider::notify()
{
    if (m_disposed)
        return;
    if (m_status != m_announcedStatus) {
        m_announcedStatus = m_status;
        Q_EMIT statusChanged();
    }
    if (m_user != m_announcedUser) {
        m_announcedUser = m_user;
        Q_EMIT userChanged();
    }
    if (m_signOutError != m_announcedSignOutError) {
        m_announcedSignOutError = m_signOutError;
        Q_EMIT signOutErrorChanged();
    }
    if (m_restoreError != m_announcedRestoreError) {
        m_announcedRestoreError = m_restoreError;
        Q_EMIT restoreErrorChanged();
    }
    if (m_sessionOnlyReason != m_announcedSessionOnlyReason) {
        m_announcedSessionOnlyReason = m_sessionOnlyReason;
        Q_EMIT sessionOnlyReasonChanged();
    }
    if (m_status != AuthStatus::unknown)
        m_startupRetry.finish();
    if (startupUnreachableUrl() != m_announcedStartupUnreachableUrl
        || startupRetrySeconds() != m_announcedStartupRetrySeconds
        || startupCertificateError() != m_announcedStartupCertificateError) {
        m_announcedStartupUnreachableUrl = startupUnreachableUrl();
        m_announcedStartupRetrySeconds = startupRetrySeconds();
        m_announcedStartupCertificateError = startupCertificateError();
        Q_EMIT startupRetryChanged();
    }
    if (m_loginReason != m_announcedLoginReason) {
        m_announcedLoginReason = m_loginReason;
        Q_EMIT loginReasonChanged();
    }
    Q_EMIT changed();
}

void AuthProvider::setBaseUrl(QString url)
{
    m_baseUrl = std::move(url);
    m_api = CentralApiService(m_baseUrl);
}

void AuthProvider::followSettings()
{
    // Until the stored settings are in, the address in force is the default one, which is
    // nobody's choice; init() takes the stored one.
    if (m_settings->ready() && m_settings->settings().centralApiUrl != m_baseUrl)
        unattended(updateBaseUrl(m_settings->settings().centralApiUrl));
}

QCoro::Task<> AuthProvider::init()
{
    const QPointer<AuthProvider> guard(this);
    co_await m_settings->load();
    if (!guard || m_disposed)
        co_return;
    setBaseUrl(m_settings->settings().centralApiUrl);

    const std::shared_ptr<TokenStore> storage = m_storage;
    std::optional<QString> token;
    QString unreadable;
    try {
        token = co_await storage->readToken();
    } catch (const std::exception &error) {
        // No keyring service, a locked one that cannot ask, access denied: no token can be had,
        // and the login screen beats a splash that never ends. It says why, since the user
        // never signed out.
        unreadable = errorText(error);
    }
    if (!guard || m_disposed)
        co_return;
    m_token = std::move(token);
    if (!unreadable.isEmpty())
        m_restoreError = QStringLiteral("Could not restore your sign-in: the system keyring is not available (%1). "
                                        "Sign in to continue.")
                             .arg(unreadable);
    if (!m_token) {
        m_status = AuthStatus::loggedOut;
        notify();
        co_return;
    }
    co_await startupAttempt();
}

void AuthProvider::startInit()
{
    unattended(initOrGiveUp());
}

QCoro::Task<> AuthProvider::initOrGiveUp()
{
    const QPointer<AuthProvider> guard(this);
    std::exception_ptr failure;
    try {
        co_await init();
    } catch (const std::exception &) {
        failure = std::current_exception();
    }
    if (failure && guard && m_status == AuthStatus::unknown) {
        m_status = AuthStatus::loggedOut;
        notify();
    }
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> AuthProvider::startupAttempt()
{
    const QPointer<AuthProvider> guard(this);
    const quint64 signOuts = m_signOuts;
    if (m_startupRetry.tryStarted())
        notify();
    try {
        co_await refreshMe();
    } catch (const std::exception &error) {
        // A malformed answer is one more reason the current user is unknown; it is retried
        // like an unreachable server.
        if (guard)
            m_startupFailure = {errorText(error)};
    }
    if (!guard || !answerWanted(signOuts) || m_status != AuthStatus::unknown || !m_token)
        co_return;
    if (m_startupRetry.failed(m_baseUrl, [this] { unattended(startupAttempt()); }))
        notify();
    else
        giveUpStartup();
}

void AuthProvider::giveUpStartup()
{
    // The token stays, in memory and in the store: a restart can still resume the session.
    m_loginReason = tr("The account server at %1 did not answer (%2). You can sign in once it is reachable.")
                        .arg(m_baseUrl, m_startupFailure.reason);
    m_status = AuthStatus::loggedOut;
    notify();
}

void AuthProvider::retryStartupNow()
{
    if (m_status == AuthStatus::unknown)
        m_startupRetry.tryNow();
}

void AuthProvider::leaveStartupForLogin()
{
    if (m_status != AuthStatus::unknown || startupUnreachableUrl().isEmpty())
        return;
    m_startupRetry.stop();
    // Counted like a sign-out, so that the answer of a try under way is dropped.
    ++m_signOuts;
    giveUpStartup();
}

QCoro::Task<> AuthProvider::refreshMe()
{
    if (!m_token)
        co_return;
    const QPointer<AuthProvider> guard(this);
    std::optional<AuthUser> user = co_await fetchMe();
    if (!guard || !user)
        co_return;
    m_user = std::move(user);
    m_status = AuthStatus::loggedIn;
    m_signOutError.clear();
    m_restoreError.clear();
    m_loginReason.clear();
    m_startupRetry.stop();
    startPingTimer();
    notify();
}

QCoro::Task<std::optional<AuthUser>> AuthProvider::fetchMe()
{
    const QPointer<AuthProvider> guard(this);
    const quint64 signOuts = m_signOuts;
    const CentralApiService api = m_api;
    bool unauthorized = false;
    try {
        AuthUser user = co_await api.me(*m_token);
        if (!guard || !answerWanted(signOuts))
            co_return std::nullopt;
        co_return user;
    } catch (const ApiException &error) {
        if (!guard || !answerWanted(signOuts))
            co_return std::nullopt;
        unauthorized = error.statusCode() == 401;
        if (!unauthorized) {
            // Unreachable or failing server: the sign-in stays as it is until the next try.
            m_startupFailure = error.unreached().value_or(Unreached{error.detail()});
            notify();
            co_return std::nullopt;
        }
    }
    Q_EMIT signInRefused();
    std::exception_ptr signOutFailure;
    try {
        co_await logout();
    } catch (const std::exception &) {
        signOutFailure = std::current_exception();
    }
    if (guard) {
        m_loginReason = tr("The account server no longer accepts your sign-in. Sign in again to continue.");
        notify();
    }
    if (signOutFailure)
        std::rethrow_exception(signOutFailure);
    co_return std::nullopt;
}

void AuthProvider::startPingTimer()
{
    if (m_disposed)
        return;
    m_pingTimer = m_timers->start(pingInterval, true, [this] { unattended(ping()); });
    unattended(ping());
}

QCoro::Task<> AuthProvider::ping()
{
    if (!m_token)
        co_return;
    const QPointer<AuthProvider> guard(this);
    const quint64 signOuts = m_signOuts;
    co_await CentralApiService(m_api).ping(*m_token);
    // Signed out while the ping was under way: this tick has nothing left to do.
    if (!guard || !answerWanted(signOuts) || !m_token)
        co_return;

    std::optional<AuthUser> user = co_await fetchMe();
    if (!guard || !user)
        co_return;
    m_user = std::move(user);
    notify();
}

QCoro::Task<> AuthProvider::login(QString email, QString password)
{
    return signIn(CentralApiService(m_api).login(std::move(email), std::move(password)));
}

QCoro::Task<> AuthProvider::registerUser(QString email, QString password)
{
    return signIn(CentralApiService(m_api).registerUser(std::move(email), std::move(password)));
}

QCoro::Task<> AuthProvider::signIn(QCoro::Task<QString> tokenRequest)
{
    const QPointer<AuthProvider> guard(this);
    QString token;
    try {
        token = co_await std::move(tokenRequest);
    } catch (const ApiException &) {
        if (guard)
            notify();
        throw;
    }
    if (!guard || m_disposed)
        co_return;

    // The account server has signed the user in, and an account made by a registration exists
    // from now on. A credential store that cannot keep the token (no keyring service, a locked
    // one that cannot ask, a prompt the user cancelled) must not undo that: the token then lives
    // in memory alone, for this session, and the screens say so.
    const std::shared_ptr<TokenStore> storage = m_storage;
    QString notStored;
    try {
        co_await storage->saveToken(token);
    } catch (const CredentialStoreError &error) {
        notStored = errorText(error);
    }
    if (!guard || m_disposed)
        co_return;
    m_token = std::move(token);
    m_sessionOnlyReason = notStored;
    co_await refreshMe();
}

QCoro::Task<> AuthProvider::logout()
{
    const QPointer<AuthProvider> guard(this);
    ++m_signOuts;
    m_pingTimer.reset();
    m_startupRetry.stop();

    // A sign-in for this session only stored nothing, yet the store is still asked to forget:
    // a keyring that was only locked at the sign-in may still hold the token of an earlier run,
    // which the next start would resume. If it cannot be asked now either, that is what the user
    // was told at the sign-in, not a failure of this sign-out.
    const bool sessionOnly = !m_sessionOnlyReason.isEmpty();
    const std::shared_ptr<TokenStore> storage = m_storage;
    std::exception_ptr storeFailure;
    QString storeFailureText;
    try {
        co_await storage->clearToken();
    } catch (const std::exception &error) {
        if (!sessionOnly) {
            storeFailure = std::current_exception();
            storeFailureText = tr("Could not remove the sign-in token from the system keyring: %1. You are signed "
                                  "out now, but the next start may sign you in again.")
                                   .arg(errorText(error));
        }
    }
    if (guard) {
        m_token.reset();
        m_user.reset();
        m_status = AuthStatus::loggedOut;
        m_signOutError = storeFailureText;
        m_restoreError.clear();
        m_loginReason.clear();
        m_sessionOnlyReason.clear();
        notify();
    }
    if (storeFailure)
        std::rethrow_exception(storeFailure);
}

QCoro::Task<> AuthProvider::updateBaseUrl(QString url)
{
    if (url == m_baseUrl)
        co_return;
    setBaseUrl(std::move(url));
    if (m_token)
        co_await refreshMe();
}

void AuthProvider::dispose()
{
    m_pingTimer.reset();
    m_startupRetry.stop();
    m_disposed = true;
}

QCoro::QmlTask QmlAuthProvider::qmlLogin(const QString &email, const QString &password)
{
    return qml::outcomeOf(login(email, password));
}

QCoro::QmlTask QmlAuthProvider::qmlRegisterUser(const QString &email, const QString &password)
{
    return qml::outcomeOf(registerUser(email, password));
}

QCoro::QmlTask QmlAuthProvider::qmlLogout()
{
    return qml::outcomeOf(logout());
}

} // namespace brevenor
