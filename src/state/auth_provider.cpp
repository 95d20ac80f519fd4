// SPDX-License-Identifier: MIT
#include "state/auth_provider.h"

#include "records/settings_fields.h"
#include "services/api_exception.h"
#include "services/preference_store.h"
#include "services/single_instance.h"
#include "state/qml_outcome.h"

#include <QPointer>
#include <QVariantMap>

#include <exception>
#include <type_traits>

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

using StoreKind = CredentialStoreError::Kind;

StoreKind kindOf(const std::exception &error)
{
    const auto *store = dynamic_cast<const CredentialStoreError *>(&error);
    return store ? store->kind() : StoreKind::failed;
}

// Sign-outs whose token the credential store could not remove, by entry, in the preference
// store of the profile (the entry's name, never the token): no start resumes them, and each
// start tries the removal again.
const QString pendingRemovalsKey = QStringLiteral("signed_out_token_entries");

bool removalPending(const QString &entry)
{
    return openPreferenceStore()->value(pendingRemovalsKey).toStringList().contains(entry);
}

// Gives the preference store's file when the record could not be written, empty otherwise.
QString recordRemovalPending(const QString &entry)
{
    const auto store = openPreferenceStore();
    QStringList entries = store->value(pendingRemovalsKey).toStringList();
    if (!entries.contains(entry))
        entries << entry;
    store->setValue(pendingRemovalsKey, entries);
    store->sync();
    return store->status() == QSettings::NoError ? QString() : store->fileName();
}

void forgetRemovalPending(const QString &entry)
{
    const auto store = openPreferenceStore();
    QStringList entries = store->value(pendingRemovalsKey).toStringList();
    if (!entries.removeAll(entry))
        return;
    if (entries.isEmpty())
        store->remove(pendingRemovalsKey);
    else
        store->setValue(pendingRemovalsKey, entries);
    store->sync();
    if (store->status() != QSettings::NoError)
        qWarning("sign-in: the preference store %s could not be written", qUtf8Printable(store->fileName()));
}

// Whether the preference store was read and itself names `url` as the account server, rather
// than the defaults being in force for want of a readable store.
bool storeNamesAccountServer(const QString &url)
{
    QString key;
    forEachStoredSetting([&key](const char *name, const auto &slot) {
        if constexpr (std::is_same_v<std::decay_t<decltype(slot.member)>, QString AppSettings::*>) {
            if (slot.member == &AppSettings::centralApiUrl)
                key = QLatin1String(name);
        }
    });
    const auto store = openPreferenceStore();
    const QVariant stored = store->value(key);
    return store->status() == QSettings::NoError && stored.isValid() && stored.toString() == url;
}

// The token of `entry`, or else one of the form before entries had an owner, which is then
// moved to `entry` for good: only when the stored settings name this server, as the old entry
// can only have come from the server they named.
QCoro::Task<std::optional<QString>> readStored(std::shared_ptr<TokenStore> storage, QString entry, bool takeOverLegacy)
{
    std::optional<QString> token = co_await storage->readToken(entry);
    if (token || !takeOverLegacy)
        co_return token;
    const QString legacy = QString::fromLatin1(token_entry::legacyName);
    std::optional<QString> old = co_await storage->readToken(legacy);
    if (!old)
        co_return std::nullopt;
    co_await storage->saveToken(entry, *old);
    try {
        co_await storage->clearToken(legacy);
    } catch (const std::exception &error) {
        qWarning("sign-in: the token was moved to its own entry, but the old one could not be removed: %s",
                 qUtf8Printable(errorText(error)));
    }
    co_return old;
}

QString unrestoredText(const std::exception &error)
{
    switch (kindOf(error)) {
    case StoreKind::locked:
        return AuthProvider::tr("The system keyring is locked, so your sign-in could not be restored. Unlock the "
                                "login keyring (for example in your desktop's Passwords and Keys), then sign in.");
    case StoreKind::unavailable:
        // The bus's own words ("The name org.freedesktop.secrets was not provided by any .service
        // files") tell a person nothing they can act on.
        return AuthProvider::tr("The system keyring is not available, so Brevenor cannot keep your sign-in. "
                                "Sign in to continue; it will last for this session only.");
    case StoreKind::failed:
        break;
    }
    return AuthProvider::tr("Could not read your sign-in from the system keyring (%1). Sign in to continue.")
        .arg(errorText(error));
}

// At a start that finds a recorded sign-out whose token the store still cannot remove.
QString stillStoredText(const std::exception &error)
{
    switch (kindOf(error)) {
    case StoreKind::locked:
        return AuthProvider::tr("You signed out, but the system keyring is locked and still holds that sign-in. "
                                "Brevenor will not use it. Unlock the login keyring, then sign in.");
    case StoreKind::unavailable:
        return unrestoredText(error);
    case StoreKind::failed:
        break;
    }
    return AuthProvider::tr("You signed out, but that sign-in could not be removed from the system keyring (%1). "
                            "Brevenor will not use it. Sign in to continue.")
        .arg(errorText(error));
}

// At a sign-out whose token the store could not remove; `unrecordedIn` names the preference
// store when the sign-out could not be recorded either.
QString signOutFailureText(const std::exception &error, const QString &unrecordedIn)
{
    if (!unrecordedIn.isEmpty())
        return AuthProvider::tr("Could not remove your sign-in from the system keyring (%1), nor record the sign-out "
                                "in %2. The next start may sign you in again: unlock the keyring, then sign in and "
                                "out once more.")
            .arg(errorText(error), unrecordedIn);
    if (kindOf(error) == StoreKind::locked)
        return AuthProvider::tr("The system keyring is locked, so your sign-in could not be removed from it. You are "
                                "signed out, and Brevenor will not sign you in with it again; it removes it once the "
                                "keyring is unlocked.");
    return AuthProvider::tr("Could not remove your sign-in from the system keyring (%1). You are signed out, and "
                            "Brevenor will not sign you in with it again; it tries to remove it at the next start.")
        .arg(errorText(error));
}

} // namespace

AuthProvider::AuthProvider(std::shared_ptr<TokenStore> storage, std::shared_ptr<TimerSource> timers,
                           SettingsHolder *settings, QString profile, QObject *parent)
    : QObject(parent),
      m_storage(std::move(storage)),
      m_timers(std::move(timers)),
      m_settings(settings ? settings : new SettingsHolder(this)),
      m_profile(std::move(profile)),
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

QString AuthProvider::loginMessage() const
{
    return !m_signOutError.isEmpty() ? m_signOutError : !m_restoreError.isEmpty() ? m_restoreError : m_loginReason;
}

const QString &AuthProvider::profile()
{
    if (m_profile.isEmpty())
        m_profile = SingleInstance::profileDigest(SingleInstance::preferenceFolder());
    return m_profile;
}

QString AuthProvider::currentEntry()
{
    return token_entry::name(m_baseUrl, profile());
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
    if (loginMessage() != m_announcedLoginMessage) {
        m_announcedLoginMessage = loginMessage();
        Q_EMIT loginMessageChanged();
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
    const QString entry = currentEntry();
    std::optional<QString> token;
    QString unrestored;
    if (removalPending(entry)) {
        // The user signed out of this sign-in, but the store kept its token: it is never resumed,
        // whatever the store can do now, and its removal is tried again.
        try {
            co_await storage->clearToken(entry);
            forgetRemovalPending(entry);
        } catch (const std::exception &error) {
            unrestored = stillStoredText(error);
        }
    } else {
        try {
            token = co_await readStored(storage, entry, storeNamesAccountServer(m_baseUrl));
        } catch (const std::exception &error) {
            // No keyring service, a locked one that cannot ask, access denied: no token can be
            // had, and the login screen beats a splash that never ends. It says why, since the
            // user never signed out.
            unrestored = unrestoredText(error);
        }
    }
    if (!guard || m_disposed)
        co_return;
    m_token = std::move(token);
    m_tokenEntry = m_token ? entry : QString();
    m_restoreError = unrestored;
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
    // The server that is asked is the one in force now, and its token is for its entry alone.
    const QString entry = currentEntry();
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
    if (entry != currentEntry()) {
        // Another account server was chosen meanwhile: this token is not for it.
        notify();
        throw ApiException(tr("The account server changed during the sign-in. Sign in again."));
    }

    // The account server has signed the user in, and an account made by a registration exists
    // from now on. A credential store that cannot keep the token (no keyring service, a locked
    // one that cannot ask, a prompt the user cancelled) must not undo that: the token then lives
    // in memory alone, for this session, and the screens say so.
    const std::shared_ptr<TokenStore> storage = m_storage;
    QString notStored;
    try {
        co_await storage->saveToken(entry, token);
        // A sign-out that could not remove the entry's earlier token is over: that token is gone.
        forgetRemovalPending(entry);
    } catch (const CredentialStoreError &error) {
        notStored = errorText(error);
    }
    if (!guard || m_disposed)
        co_return;
    m_token = std::move(token);
    m_tokenEntry = entry;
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
    // which the next start would resume. When the store cannot remove it, the sign-out is
    // recorded instead, so that no start resumes it. A missing keyring is what the user was told
    // at a sign-in for this session only, not news of this sign-out.
    const bool sessionOnly = !m_sessionOnlyReason.isEmpty();
    const QString entry = m_tokenEntry.isEmpty() ? currentEntry() : m_tokenEntry;
    const std::shared_ptr<TokenStore> storage = m_storage;
    std::exception_ptr storeFailure;
    QString storeFailureText;
    try {
        co_await storage->clearToken(entry);
        forgetRemovalPending(entry);
    } catch (const std::exception &error) {
        const QString unrecordedIn = recordRemovalPending(entry);
        if (!sessionOnly)
            storeFailure = std::current_exception();
        if (!sessionOnly || kindOf(error) != StoreKind::unavailable || !unrecordedIn.isEmpty())
            storeFailureText = signOutFailureText(error, unrecordedIn);
    }
    if (guard) {
        m_token.reset();
        m_tokenEntry.clear();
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
    if (!m_token)
        co_return;
    if (m_tokenEntry != currentEntry()) {
        endSessionForNewServer();
        co_return;
    }
    // The same server under another spelling: the token is its own.
    co_await refreshMe();
}

void AuthProvider::endSessionForNewServer()
{
    // Like a sign-out, an answer of the old server still under way is dropped; unlike one, the
    // token stays in its entry, which belongs to the old server.
    ++m_signOuts;
    m_pingTimer.reset();
    m_startupRetry.stop();
    m_token.reset();
    m_tokenEntry.clear();
    m_user.reset();
    m_status = AuthStatus::loggedOut;
    m_sessionOnlyReason.clear();
    m_signOutError.clear();
    m_restoreError.clear();
    m_loginReason = tr("The account server is now %1. Sign in there to continue; your sign-in with the previous "
                       "server is not sent to it.")
                        .arg(m_baseUrl);
    notify();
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
