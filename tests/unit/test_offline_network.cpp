// SPDX-License-Identifier: MIT
#include "services/offline_network.h"
#include "support/foreign_listener.h"
#include "support/test_main.h"

#include <QFile>
#include <QNetworkReply>
#include <QSignalSpy>

#include <memory>

using brevenor::OfflineNetworkFactory;
using brevenor::test::ForeignListener;

namespace {

// The warnings logged while one of these lives, in order.
class CapturedWarnings
{
public:
    CapturedWarnings() { m_previous = qInstallMessageHandler(&CapturedWarnings::capture); }
    ~CapturedWarnings()
    {
        qInstallMessageHandler(m_previous);
        lines().clear();
    }
    CapturedWarnings(const CapturedWarnings &) = delete;
    CapturedWarnings &operator=(const CapturedWarnings &) = delete;

    static QStringList &lines()
    {
        static QStringList captured;
        return captured;
    }

private:
    static void capture(QtMsgType type, const QMessageLogContext &, const QString &message)
    {
        if (type == QtWarningMsg)
            lines().append(message);
    }

    QtMessageHandler m_previous = nullptr;
};

std::unique_ptr<QNetworkAccessManager> managerOf(OfflineNetworkFactory &factory)
{
    return std::unique_ptr<QNetworkAccessManager>(factory.create(nullptr));
}

// Sends one request and waits for its reply to finish.
std::unique_ptr<QNetworkReply> fetch(QNetworkAccessManager &manager, const QUrl &url)
{
    std::unique_ptr<QNetworkReply> reply(manager.get(QNetworkRequest(url)));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    finished.wait(5000);
    return reply;
}

} // namespace

class OfflineNetworkTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refusesEveryUrlOutsideTheResources_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QByteArray>("method");
        const QString foreign = m_listener.url();
        QTest::newRow("image over http") << foreign + "/x.png" << QByteArray("GET");
        QTest::newRow("request with a token in its query") << foreign + "/a?token=secret" << QByteArray("GET");
        QTest::newRow("post, as a script's request would") << foreign + "/orders" << QByteArray("POST");
        QTest::newRow("https") << QStringLiteral("https://127.0.0.2:%1/font.ttf").arg(port()) << QByteArray("GET");
        QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.2:%1/x").arg(port()) << QByteArray("GET");
        QTest::newRow("local file") << QStringLiteral("file:///etc/hostname") << QByteArray("GET");
        QTest::newRow("data url") << QStringLiteral("data:text/plain,hello") << QByteArray("GET");
    }

    void refusesEveryUrlOutsideTheResources()
    {
        QFETCH(QString, url);
        QFETCH(QByteArray, method);
        const CapturedWarnings warnings;
        OfflineNetworkFactory factory;
        const auto manager = managerOf(factory);

        const QNetworkRequest request{QUrl(url)};
        QNetworkReply *const raw =
            method == "POST" ? manager->post(request, QByteArray("payload")) : manager->get(request);
        const std::unique_ptr<QNetworkReply> reply(raw);
        QSignalSpy errors(raw, &QNetworkReply::errorOccurred);
        QSignalSpy finished(raw, &QNetworkReply::finished);
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(errors.size(), 1);
        QCOMPARE(reply->error(), QNetworkReply::ContentAccessDenied);
        QCOMPARE(reply->errorString(), QStringLiteral("Brevenor fetches nothing from outside the program"));
        QCOMPARE(reply->url(), QUrl(url));
        QVERIFY(reply->readAll().isEmpty());
        QVERIFY(!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid());

        // Long enough for a connection that was made after all to have reached the listener.
        QTest::qWait(200);
        QCOMPARE(m_listener.connections(), 0);
    }

    // The engine reads its own resources without a manager; one that asks this manager for them
    // is served all the same.
    void servesTheProgramsResources()
    {
        QFile resource(QStringLiteral(":/Brevenor/Main.qml"));
        QVERIFY2(resource.open(QIODevice::ReadOnly), "the QML module's resources are linked into every test");
        OfflineNetworkFactory factory;
        const auto manager = managerOf(factory);
        const auto reply = fetch(*manager, QUrl(QStringLiteral("qrc:/Brevenor/Main.qml")));
        QVERIFY(reply->isFinished());
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(reply->readAll(), resource.readAll());
    }

    // One line per host, naming the host alone: a path or query may hold a token. Every manager
    // of one factory (one per thread that loads) shares what was already said.
    void logsEachHostOnceWithoutPathOrQuery()
    {
        const CapturedWarnings warnings;
        OfflineNetworkFactory factory;
        const auto first = managerOf(factory);
        const auto second = managerOf(factory);
        fetch(*first, QUrl(m_listener.url() + "/a.png?token=secret"));
        fetch(*first, QUrl(m_listener.url() + "/b.png"));
        fetch(*second, QUrl(QStringLiteral("https://127.0.0.2/c.png")));
        fetch(*second, QUrl(QStringLiteral("http://user:password@elsewhere.invalid/d.png#frag")));
        fetch(*first, QUrl(QStringLiteral("data:image/png;base64,AAAA")));
        fetch(*first, QUrl(QStringLiteral("data:text/plain,again")));

        const QStringList expected = {
            QStringLiteral("Refused to fetch for a view from 127.0.0.2: views load nothing from outside the program"),
            QStringLiteral(
                "Refused to fetch for a view from elsewhere.invalid: views load nothing from outside the program"),
            QStringLiteral("Refused to fetch for a view from data:: views load nothing from outside the program"),
        };
        QCOMPARE(CapturedWarnings::lines(), expected);
    }

    // However many hosts a hostile text names, the log stays short: after the first 64, one line
    // says that the rest go unreported.
    void logIsBoundedAgainstManyHosts()
    {
        const CapturedWarnings warnings;
        OfflineNetworkFactory factory;
        const auto manager = managerOf(factory);
        for (int i = 0; i < 70; ++i)
            fetch(*manager, QUrl(QStringLiteral("http://host%1.invalid/x.png").arg(i)));
        const QStringList &lines = CapturedWarnings::lines();
        QCOMPARE(lines.size(), 65);
        QCOMPARE(lines.at(63),
                 QStringLiteral("Refused to fetch for a view from host63.invalid: views load nothing from outside "
                                "the program"));
        QCOMPARE(lines.at(64),
                 QStringLiteral("Refused to fetch for a view from host64.invalid, and from any "
                                "further host without saying so"));
    }

private:
    quint16 port() const { return QUrl(m_listener.url()).port(); }

    ForeignListener m_listener;
};

BREVENOR_TEST_MAIN(OfflineNetworkTest)
#include "test_offline_network.moc"
