// SPDX-License-Identifier: MIT
#include "services/keyring_token_store.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QMap>
#include <QUrl>

#include <qt6keychain/keychain.h>

#include <qcoro/qcorodbus.h>
#include <qcoro/qcorosignal.h>

#include <memory>

namespace brevenor {

namespace token_entry {

QString origin(const QString &serverUrl)
{
    const QUrl url(serverUrl.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return serverUrl;
    const QString scheme = url.scheme().toLower();
    const int defaultPort = scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1;
    QString host = url.host(QUrl::FullyEncoded).toLower();
    if (host.contains(QLatin1Char(':')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    const int port = url.port(defaultPort);
    return port < 0 ? scheme + QStringLiteral("://") + host : QStringLiteral("%1://%2:%3").arg(scheme, host).arg(port);
}

QString name(const QString &serverUrl, const QString &profile)
{
    return QStringLiteral("%1:%2:%3").arg(QLatin1String(legacyName), profile, origin(serverUrl));
}

} // namespace token_entry

namespace {

using Kind = CredentialStoreError::Kind;

// A job may still be unwinding from the backend's callback when its waiter resumes, so it is
// deleted from the event loop.
struct JobDeleter
{
    void operator()(QKeychain::Job *job) const { job->deleteLater(); }
};

template<typename JobType>
std::unique_ptr<JobType, JobDeleter> makeJob(const QString &entry)
{
    std::unique_ptr<JobType, JobDeleter> job(new JobType(QString::fromLatin1(KeyringTokenStore::serviceName)));
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(entry);
    return job;
}

// Starts the job and waits for its end. A backend may report a failure from inside start(),
// before any waiting has begun, so the end is watched from before the start.
QCoro::Task<> run(QKeychain::Job *job)
{
    const auto ended = std::make_shared<bool>(false);
    const QMetaObject::Connection watch =
        QObject::connect(job, &QKeychain::Job::finished, job, [ended] { *ended = true; });
    job->start();
    if (!*ended)
        co_await qCoro(job, &QKeychain::Job::finished);
    QObject::disconnect(watch);
}

// What the Secret Service itself holds for an entry. The keychain library cannot say why an
// entry is out of reach: a lookup in a locked collection whose unlock prompt cannot be shown
// reads as "not found", and a removal there as done. The service's own search lists locked and
// unlocked items apart, without unlocking anything.
struct Holding
{
    // The service answered (it does not under another backend, or without a session bus).
    bool answered = false;
    bool unlocked = false;
    bool locked = false;
    QString failure;
};

QCoro::Task<Holding> holdingOf(QString entry)
{
    using Attributes = QMap<QString, QString>;
    static const QMetaType registered = qDBusRegisterMetaType<Attributes>();
    Q_UNUSED(registered);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        co_return Holding{.failure = QStringLiteral("no session bus")};
    QDBusMessage search = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("SearchItems"));
    search << QVariant::fromValue(
        Attributes{{QStringLiteral("user"), entry},
                   {QStringLiteral("server"), QString::fromLatin1(KeyringTokenStore::serviceName)}});
    const QDBusMessage reply = co_await bus.asyncCall(search, 10000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2)
        co_return Holding{.failure = reply.errorMessage()};
    const auto paths = [&](int index) { return qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(index)); };
    co_return Holding{
        .answered = true, .unlocked = !paths(0).isEmpty(), .locked = !paths(1).isEmpty(), .failure = QString()};
}

CredentialStoreError lockedError()
{
    return CredentialStoreError("the keyring is locked", Kind::locked);
}

// A failed job, told apart by what the service holds: a locked entry, no service at all, or
// any other refusal.
CredentialStoreError failure(const QKeychain::Job &job, const Holding &holding)
{
    const QString reason =
        job.errorString().isEmpty() ? QStringLiteral("error %1").arg(int(job.error())) : job.errorString();
    if (holding.locked)
        return CredentialStoreError(reason.toStdString(), Kind::locked);
    if (job.error() == QKeychain::NoBackendAvailable || (!holding.answered && !holding.failure.isEmpty()))
        return CredentialStoreError(reason.toStdString(), Kind::unavailable);
    return CredentialStoreError(reason.toStdString(), Kind::failed);
}

} // namespace

QCoro::Task<std::optional<QString>> KeyringTokenStore::readToken(QString entry)
{
    const auto job = makeJob<QKeychain::ReadPasswordJob>(entry);
    co_await run(job.get());
    if (job->error() == QKeychain::NoError)
        co_return job->textData();
    const Holding holding = co_await holdingOf(entry);
    if (job->error() != QKeychain::EntryNotFound)
        throw failure(*job, holding);
    // Not found may only mean that the entry sits in a collection nobody could unlock.
    if (holding.locked && !holding.unlocked)
        throw lockedError();
    co_return std::nullopt;
}

QCoro::Task<> KeyringTokenStore::saveToken(QString entry, QString token)
{
    const auto job = makeJob<QKeychain::WritePasswordJob>(entry);
    job->setTextData(token);
    co_await run(job.get());
    if (job->error() == QKeychain::NoError)
        co_return;
    const Holding holding = co_await holdingOf(entry);
    throw failure(*job, holding);
}

QCoro::Task<> KeyringTokenStore::clearToken(QString entry)
{
    const auto job = makeJob<QKeychain::DeletePasswordJob>(entry);
    co_await run(job.get());
    // A removal is done when the entry is gone, whatever the job said: a locked collection
    // reports success and keeps the entry.
    const Holding holding = co_await holdingOf(entry);
    if (holding.locked)
        throw lockedError();
    if (holding.unlocked)
        throw job->error() != QKeychain::NoError ? failure(*job, holding)
                                                 : CredentialStoreError("the entry is still there after its removal");
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound && !holding.answered)
        throw failure(*job, holding);
}

} // namespace brevenor
