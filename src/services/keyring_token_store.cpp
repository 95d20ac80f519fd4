// SPDX-License-Identifier: MIT
#include "services/keyring_token_store.h"

#include <qt6keychain/keychain.h>

#include <qcoro/qcorosignal.h>

#include <memory>

namespace brevenor {
namespace {

// A job may still be unwinding from the backend's callback when its waiter resumes, so it is
// deleted from the event loop.
struct JobDeleter
{
    void operator()(QKeychain::Job *job) const { job->deleteLater(); }
};

template<typename JobType>
std::unique_ptr<JobType, JobDeleter> makeJob()
{
    std::unique_ptr<JobType, JobDeleter> job(new JobType(QString::fromLatin1(KeyringTokenStore::serviceName)));
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(QString::fromLatin1(KeyringTokenStore::entryName));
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

CredentialStoreError failure(const QKeychain::Job &job)
{
    const QString reason =
        job.errorString().isEmpty() ? QStringLiteral("error %1").arg(int(job.error())) : job.errorString();
    return CredentialStoreError(reason.toStdString());
}

} // namespace

QCoro::Task<std::optional<QString>> KeyringTokenStore::readToken()
{
    const auto job = makeJob<QKeychain::ReadPasswordJob>();
    co_await run(job.get());
    switch (job->error()) {
    case QKeychain::NoError:
        co_return job->textData();
    case QKeychain::EntryNotFound:
        co_return std::nullopt;
    default:
        throw failure(*job);
    }
}

QCoro::Task<> KeyringTokenStore::saveToken(QString token)
{
    const auto job = makeJob<QKeychain::WritePasswordJob>();
    job->setTextData(token);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError)
        throw failure(*job);
}

QCoro::Task<> KeyringTokenStore::clearToken()
{
    const auto job = makeJob<QKeychain::DeletePasswordJob>();
    co_await run(job.get());
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw failure(*job);
}

} // namespace brevenor
