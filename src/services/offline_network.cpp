// SPDX-License-Identifier: MIT
#include "services/offline_network.h"

#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QQmlEngine>
#include <QSet>
#include <QUrl>

namespace brevenor {

struct OfflineNetworkFactory::Refusals
{
    // A hostile text can name any number of hosts; past this many, one last line says so and
    // the rest are refused without a word, so the log and the memory stay bounded.
    static constexpr qsizetype maxReported = 64;

    enum class Report { nothing, host, hostAndSilence };

    Report onRefusal(const QString &host)
    {
        const QMutexLocker lock(&mutex);
        if (silenced || reported.contains(host))
            return Report::nothing;
        if (reported.size() == maxReported) {
            silenced = true;
            return Report::hostAndSilence;
        }
        reported.insert(host);
        return Report::host;
    }

    QMutex mutex;
    QSet<QString> reported;
    bool silenced = false;
};

namespace {

// The answer to a refused request: finished at once, with no body and an error, as a reply
// that the network refused would be. Its signals come from the event loop, after the caller
// has connected to them.
class RefusedReply final : public QNetworkReply
{
public:
    RefusedReply(QNetworkAccessManager::Operation operation, const QNetworkRequest &request, QObject *parent)
        : QNetworkReply(parent)
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(operation);
        // Opening clears the error text, so the error comes after.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        setError(ContentAccessDenied, QStringLiteral("Brevenor fetches nothing from outside the program"));
        setFinished(true);
        QMetaObject::invokeMethod(
            this,
            [this] {
                Q_EMIT errorOccurred(ContentAccessDenied);
                Q_EMIT finished();
            },
            Qt::QueuedConnection);
    }

    void abort() override { }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return 0; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
};

class OfflineNetworkAccessManager final : public QNetworkAccessManager
{
public:
    OfflineNetworkAccessManager(std::shared_ptr<OfflineNetworkFactory::Refusals> refusals, QObject *parent)
        : QNetworkAccessManager(parent), m_refusals(std::move(refusals))
    { }

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request, QIODevice *outgoingData) override
    {
        const QUrl url = request.url();
        if (url.scheme() == QLatin1String("qrc"))
            return QNetworkAccessManager::createRequest(operation, request, outgoingData);
        // A URL without a host (data:, file:) is reported by its scheme.
        const QString where = url.host().isEmpty() ? url.scheme() + QLatin1Char(':') : url.host();
        switch (m_refusals->onRefusal(where)) {
        case OfflineNetworkFactory::Refusals::Report::host:
            qWarning("Refused to fetch for a view from %s: views load nothing from outside the program",
                     qUtf8Printable(where));
            break;
        case OfflineNetworkFactory::Refusals::Report::hostAndSilence:
            qWarning("Refused to fetch for a view from %s, and from any further host without saying so",
                     qUtf8Printable(where));
            break;
        case OfflineNetworkFactory::Refusals::Report::nothing:
            break;
        }
        return new RefusedReply(operation, request, this);
    }

private:
    std::shared_ptr<OfflineNetworkFactory::Refusals> m_refusals;
};

} // namespace

OfflineNetworkFactory::OfflineNetworkFactory() : m_refusals(std::make_shared<Refusals>())
{ }

OfflineNetworkFactory::~OfflineNetworkFactory() = default;

QNetworkAccessManager *OfflineNetworkFactory::create(QObject *parent)
{
    return new OfflineNetworkAccessManager(m_refusals, parent);
}

void keepEngineOffline(QQmlEngine &engine)
{
    // Lives as long as the process: the engine keeps a plain pointer, and image threads may ask
    // for a manager until the engine is gone.
    static OfflineNetworkFactory factory;
    engine.setNetworkAccessManagerFactory(&factory);
}

} // namespace brevenor
