// SPDX-License-Identifier: MIT
// Both servers' clients over HTTPS: a certificate that does not check out ends the exchange in
// the handshake, before the request and whatever it carries is sent, and the error text says
// why; a certificate from a trusted CA works end to end.
#include "services/api_service.h"
#include "services/central_api_service.h"
#include "services/http_transport.h"
#include "state/trading_feeds.h"
#include "support/fake_http_server.h"
#include "support/test_main.h"

#include <QNetworkAccessManager>
#include <QSslConfiguration>
#include <QSslError>

#include <functional>

using brevenor::ApiException;
using brevenor::ApiService;
using brevenor::feeds::fetch;
namespace feeds = brevenor::feeds;
using brevenor::CentralApiService;
using brevenor::test::await;
using brevenor::test::FakeHttpServer;
using brevenor::test::FakeReply;
using brevenor::test::TlsIdentity;
using namespace std::chrono_literals;

namespace {

// A failed handshake ends at once; the bound only keeps a hang from stalling the suite.
constexpr auto timeout = 10s;

const QString email = QStringLiteral("ada@example.com");
const QString password = QStringLiteral("pw-never-sent-in-clear");
const QString token = QStringLiteral("tok-never-sent-in-clear");

// One request of one client: where the server answers it, what the client makes of the answer,
// and the secret it carries, which only a verified server may see.
struct Call
{
    QString peer; // as the client names it in "Could not reach <peer> at"
    QByteArray method;
    QString path;
    QByteArray answer;
    QString result;
    QByteArray secret; // empty when the request carries none
    std::function<QCoro::Task<QString>(QString baseUrl)> run;
};

QCoro::Task<QString> backendAccount(QString baseUrl)
{
    const ApiService api(std::move(baseUrl), timeout);
    const brevenor::AccountInfo account = co_await fetch<feeds::Account>(api);
    co_return QString::number(account.login);
}

QCoro::Task<QString> accountServerLogin(QString baseUrl)
{
    const CentralApiService api(std::move(baseUrl), timeout);
    co_return co_await api.login(email, password);
}

QCoro::Task<QString> accountServerMe(QString baseUrl)
{
    const CentralApiService api(std::move(baseUrl), timeout);
    const brevenor::AuthUser user = co_await api.me(token);
    co_return user.email;
}

Call callNamed(const QString &name)
{
    if (name == QLatin1String("backend")) {
        return {.peer = QStringLiteral("backend"),
                .method = "GET",
                .path = QStringLiteral("/account"),
                .answer = R"({"login": 42, "balance": 1, "equity": 1, "margin": 0, "margin_free": 1, "profit": 0})",
                .result = QStringLiteral("42"),
                .secret = {},
                .run = &backendAccount};
    }
    if (name == QLatin1String("account server login")) {
        return {.peer = QStringLiteral("account server"),
                .method = "POST",
                .path = QStringLiteral("/api/v1/auth/login"),
                .answer = R"({"access_token": "tok-new"})",
                .result = QStringLiteral("tok-new"),
                .secret = password.toUtf8(),
                .run = &accountServerLogin};
    }
    return {.peer = QStringLiteral("account server"),
            .method = "GET",
            .path = QStringLiteral("/api/v1/auth/me"),
            .answer = R"({"id": 7, "email": "ada@example.com", "is_admin": false})",
            .result = email,
            .secret = token.toUtf8(),
            .run = &accountServerMe};
}

bool carries(const brevenor::test::RecordedRequest &request, const QByteArray &secret)
{
    if (request.body.contains(secret))
        return true;
    for (const auto &[name, value] : request.headers) {
        if (value.contains(secret))
            return true;
    }
    return false;
}

} // namespace

class TlsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Qt reads only the system's CA store (it ignores SSL_CERT_FILE), so the test CA is
        // trusted through this process's default configuration, which every request starts from.
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.addCaCertificate(brevenor::test::testCaCertificate());
        QSslConfiguration::setDefaultConfiguration(configuration);
    }

    void cleanupTestCase()
    {
        // Qt keeps finished connections for a while and would otherwise close their TLS sockets
        // only while the process exits, when its TLS backend can no longer be reached.
        brevenor::http::networkManager().clearConnectionCache();
    }

    void certificates_data()
    {
        QTest::addColumn<QString>("client");
        QTest::addColumn<QString>("fixture");
        // The certificate error the client must name; NoError when the exchange goes through.
        QTest::addColumn<QSslError::SslError>("refusal");

        for (const char *client : {"backend", "account server login", "account server me"}) {
            const auto row = [client](const char *situation) -> QTestData & {
                return QTest::addRow("%s, %s", client, situation) << QString::fromLatin1(client);
            };
            row("CA not trusted") << QStringLiteral("untrusted") << QSslError::UnableToGetLocalIssuerCertificate;
            row("wrong host name") << QStringLiteral("wrong-host") << QSslError::HostNameMismatch;
            row("trusted") << QStringLiteral("localhost") << QSslError::NoError;
        }
    }

    void certificates()
    {
        QFETCH(QString, client);
        QFETCH(QString, fixture);
        QFETCH(QSslError::SslError, refusal);

        const Call call = callNamed(client);
        FakeHttpServer server(TlsIdentity::fromFixture(fixture));
        server.route(call.method, call.path, FakeReply::json(200, call.answer));
        const QString base = server.baseUrl();
        QVERIFY(base.startsWith(QLatin1String("https://")));

        if (refusal == QSslError::NoError) {
            QString result;
            try {
                result = await(call.run(base));
            } catch (const ApiException &e) {
                QFAIL(qPrintable(e.detail()));
            }
            QCOMPARE(result, call.result);
            const auto requests = server.requests();
            QCOMPARE(requests.size(), 1);
            QCOMPARE(requests[0].tlsProtocol, QSsl::TlsV1_3);
            if (!call.secret.isEmpty())
                QVERIFY(carries(requests[0], call.secret));
            return;
        }

        QString error;
        bool certificateRefused = false;
        try {
            await(call.run(base));
            QFAIL("an unverified server was answered");
        } catch (const ApiException &e) {
            error = e.detail();
            certificateRefused = e.unreached() && e.unreached()->certificateRefused;
        }
        // A certificate fault is told apart from a peer that is down: waiting will not mend it.
        QVERIFY(certificateRefused);
        // The server was reached, so the text does not say it could not be.
        const QString reach = QStringLiteral("The certificate of %1 at %2 was refused (").arg(call.peer, base);
        QVERIFY2(error.startsWith(reach), qPrintable(error));
        QVERIFY2(error.contains(QSslError(refusal).errorString()), qPrintable(error));
        QVERIFY(server.requests().isEmpty());
    }
};

BREVENOR_TEST_MAIN(TlsTest)
#include "test_tls.moc"
