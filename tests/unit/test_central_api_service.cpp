// SPDX-License-Identifier: MIT
#include "services/central_api_service.h"
#include "support/fake_http_server.h"
#include "support/refused_port.h"
#include "support/test_main.h"

#include <functional>

using brevenor::ApiException;
using brevenor::AuthUser;
using brevenor::CentralApiService;
using brevenor::TypeError;
using brevenor::UnreadableAnswer;
using brevenor::test::await;
using brevenor::test::FakeHttpServer;
using brevenor::test::FakeReply;
using brevenor::test::RefusedPort;
using namespace std::chrono_literals;

// Drives an account client against a local fake HTTP server and checks both the requests it sends
// and the way each kind of answer ends a call. A _data slot fills a table of canned replies, and
// the slot of the same name fetches a row, installs the reply as the server's handler, builds a
// client on an address and awaits the call. FakeReply is declared a metatype so that it can be a
// column of those tables. Outcomes are kept apart: an HTTP error is an ApiException with a status,
// a failed connection is one without, and a success answer that cannot be used is another
// exception type.
Q_DECLARE_METATYPE(FakeReply)

namespace {

const QString loginPath = QStringLiteral("/api/v1/auth/login");
const QString registerPath = QStringLiteral("/api/v1/auth/register");
const QString mePath = QStringLiteral("/api/v1/auth/me");
const QString pingPath = QStringLiteral("/api/v1/usage/ping");
const QByteArray userJson = R"({"id": 7, "email": "ada@example.com", "is_admin": false})";

// A call that gets this reply can end only by the client's own time limit, so the tests that use
// it pass a short one.
FakeReply silent()
{
    FakeReply reply;
    reply.neverAnswer = true;
    return reply;
}

// The uncut body would be a valid login answer, so a login that fails on this reply fails because
// of the cut and not because of the content.
FakeReply cutOff()
{
    FakeReply reply = FakeReply::json(200, R"({"access_token": "abcdefghijklmnop"})");
    reply.closeMidBody = true;
    return reply;
}

// One call of the client whose result is not needed, only how it ends.
using Call = std::function<QCoro::Task<>(const CentralApiService &)>;

// The client is taken by value because a coroutine keeps its parameters in its own frame: the copy
// lives until the task is done, whatever happens to the object the caller passed by reference
// through Call.
QCoro::Task<> callLogin(CentralApiService api)
{
    co_await api.login(QStringLiteral("ada@example.com"), QStringLiteral("secret-pw"));
}

QCoro::Task<> callMe(CentralApiService api)
{
    co_await api.me(QStringLiteral("tok"));
}

} // namespace

// Each slot creates its own FakeHttpServer, so the recorded requests start empty for each row and
// can be counted exactly. Only the refused port is shared between slots.
class CentralApiServiceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void requestsCarryExactHeadersAndBodies()
    {
        FakeHttpServer server;
        server.route("POST", loginPath,
                     FakeReply::json(200, R"({"access_token": "tok-login", "token_type": "bearer"})"));
        server.route("POST", registerPath, FakeReply::json(201, R"({"access_token": "tok-new"})"));
        server.route("GET", mePath, FakeReply::json(200, userJson));
        server.route("POST", pingPath, FakeReply::json(200, R"({"ok": true})"));
        const CentralApiService api(server.baseUrl());

        // The password goes as typed, spaces and non-ASCII included; members in this order.
        QCOMPARE(await(api.login(QStringLiteral("ada@example.com"), QStringLiteral(" pässword "))),
                 QStringLiteral("tok-login"));
        QCOMPARE(await(api.registerUser(QStringLiteral("bob@example.com"), QStringLiteral("12345678"))),
                 QStringLiteral("tok-new"));
        // The expected user is given by its email alone, although userJson also carries an id and
        // is_admin.
        QCOMPARE(await(api.me(QStringLiteral("tok-login"))), AuthUser{QStringLiteral("ada@example.com")});
        await(api.ping(QStringLiteral("tok-login")));

        // Each await ends before the next call starts, so the indexes follow the call order: 0
        // login, 1 register, 2 me, 3 ping. The size is compared first because a failed QCOMPARE
        // leaves the slot before a missing index is read.
        const auto requests = server.requests();
        QCOMPARE(requests.size(), 4);
        QCOMPARE(requests[0].method, "POST");
        QCOMPARE(requests[0].path, loginPath);
        QCOMPARE(requests[0].body, QStringLiteral(R"({"email":"ada@example.com","password":" pässword "})").toUtf8());
        QCOMPARE(requests[1].method, "POST");
        QCOMPARE(requests[1].path, registerPath);
        QCOMPARE(requests[1].body, QByteArray(R"({"email":"bob@example.com","password":"12345678"})"));
        QCOMPARE(requests[2].method, "GET");
        QCOMPARE(requests[2].path, mePath);
        QVERIFY(requests[2].body.isEmpty());
        QCOMPARE(requests[3].method, "POST");
        QCOMPARE(requests[3].path, pingPath);
        // Ping has nothing to say but still posts an empty JSON object, unlike me, whose GET has
        // no body at all.
        QCOMPARE(requests[3].body, QByteArray("{}"));

        for (const auto &request : requests)
            QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        // Login and registration happen before there is a token, so they must send no
        // Authorization header, not even an empty one.
        QVERIFY(!requests[0].hasHeader("Authorization"));
        QVERIFY(!requests[1].hasHeader("Authorization"));
        QCOMPARE(requests[2].header("Authorization"), QByteArray("Bearer tok-login"));
        QCOMPARE(requests[3].header("Authorization"), QByteArray("Bearer tok-login"));
    }

    // Exactly one trailing slash is dropped before the endpoint path is appended. For example
    // "/accounts//" becomes "/accounts/", and the request path is then
    // "/accounts//api/v1/auth/login".
    void baseAddressKeepsItsPathAndDropsOneSlash_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("expectedPath");
        QTest::newRow("bare host") << "" << loginPath;
        QTest::newRow("host with slash") << "/" << loginPath;
        QTest::newRow("base path") << "/accounts"
                                   << "/accounts" + loginPath;
        QTest::newRow("base path with slash") << "/accounts/"
                                              << "/accounts" + loginPath;
        QTest::newRow("two slashes keep one") << "/accounts//"
                                              << "/accounts/" + loginPath;
    }
    void baseAddressKeepsItsPathAndDropsOneSlash()
    {
        QFETCH(QString, suffix);
        QFETCH(QString, expectedPath);
        FakeHttpServer server;
        // The handler answers whatever path is asked, so a wrongly joined path still completes the
        // login and shows up in the path comparison.
        server.setHandler([](const auto &) { return FakeReply::json(200, R"({"access_token": "t"})"); });
        const CentralApiService api(server.baseUrl() + suffix);
        QCOMPARE(api.client().url(loginPath).path(), expectedPath);
        await(api.login(QStringLiteral("a@b.c"), QStringLiteral("pw")));
        // value(0) gives an empty request when none was recorded, so the comparison fails instead
        // of reading past the end.
        QCOMPARE(server.requests().value(0).path, expectedPath);
    }

    // The rows fix how the detail text is chosen. A string detail is taken as it is, and a list is
    // written out without quotes. A null detail or a body that is not JSON gives the whole body,
    // so an empty body gives an empty text. The 300 row is the exception: its own detail "moved"
    // gives way to a message about the missing Location.
    void errorAnswersBecomeApiExceptions_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("expectedDetail");
        QTest::newRow("400 string detail")
            << FakeReply::json(400, R"({"detail": "Email already registered"})") << "Email already registered";
        QTest::newRow("401 from the account server")
            << FakeReply::json(401, R"({"detail": "Invalid credentials"})") << "Invalid credentials";
        FakeReply challenge = FakeReply::json(401, R"({"detail": "Not authenticated"})");
        challenge.headers.append(qMakePair(QByteArray("WWW-Authenticate"), QByteArray("Bearer")));
        QTest::newRow("401 with a bearer challenge") << challenge << "Not authenticated";
        // Qt calls for credentials here; nobody gives any, and the answer still ends the call.
        FakeReply basicChallenge = FakeReply::json(401, R"({"detail": "Not authenticated"})");
        basicChallenge.headers.append(qMakePair(QByteArray("WWW-Authenticate"), QByteArray(R"(Basic realm="x")")));
        QTest::newRow("401 with a Basic challenge") << basicChallenge << "Not authenticated";
        // Qt gives 407 a proxy failure's code, yet a status line arrived.
        QTest::newRow("407") << FakeReply::json(407, R"({"detail": "Proxy says no"})") << "Proxy says no";
        QTest::newRow("503") << FakeReply::json(503, R"({"detail": "Down for upkeep"})") << "Down for upkeep";
        QTest::newRow("422 detail list in text form")
            << FakeReply::json(422, R"({"detail": [{"loc": ["body", "email"], "msg": "field required"}]})")
            << "[{loc: [body, email], msg: field required}]";
        QTest::newRow("500 plain text is the whole body")
            << FakeReply::withContentType(500, "text/plain", "Internal Server Error") << "Internal Server Error";
        QTest::newRow("500 null detail is the whole body")
            << FakeReply::json(500, R"({"detail": null})") << R"({"detail": null})";
        QTest::newRow("502 empty body") << FakeReply::json(502, "") << "";
        QTest::newRow("300 is not success")
            << FakeReply::json(300, R"({"detail": "moved"})")
            << "The account server answered with a redirect (HTTP 300) without saying where (no Location). Brevenor "
               "does not follow redirects, so check the Central API URL in Settings.";
    }
    void errorAnswersBecomeApiExceptions()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, expectedDetail);
        FakeHttpServer server;
        server.setHandler([reply](const auto &) { return reply; });
        const CentralApiService api(server.baseUrl());
        // Each row runs once without a token and once with one, so that a 401, for example, is
        // reported alike for login and for me.
        for (const Call &call : {Call(callLogin), Call(callMe)}) {
            try {
                await(call(api));
                QFAIL("the call succeeded");
            } catch (const ApiException &error) {
                QCOMPARE(error.detail(), expectedDetail);
                QCOMPARE(error.statusCode(), std::optional<int>(reply.status));
                QCOMPARE(QString::fromUtf8(error.what()), expectedDetail);
            }
        }
    }

    // An empty baseUrl stands for the fake server, whose address is known only once the test slot
    // has created it. Rows with an address of their own never reach that server, so their reply is
    // a mere filler.
    void unreachableServerNamesTheConfiguredAddress_data()
    {
        QTest::addColumn<QString>("baseUrl");
        QTest::addColumn<FakeReply>("reply"); // for the fake server when baseUrl is empty
        QTest::newRow("refused, trailing slash kept") << m_refused.url() + "/" << FakeReply();
        QTest::newRow("address that does not parse") << "not an address" << FakeReply();
        QTest::newRow("no answer within the bound") << "" << silent();
        QTest::newRow("connection closed mid-body") << "" << cutOff();
    }
    void unreachableServerNamesTheConfiguredAddress()
    {
        QFETCH(QString, baseUrl);
        QFETCH(FakeReply, reply);
        FakeHttpServer server;
        server.setHandler([reply](const auto &) { return reply; });
        // The slash is added so that the message can be checked for the address as configured.
        // Requests drop that slash, but the error text must keep it.
        if (baseUrl.isEmpty())
            baseUrl = server.baseUrl() + "/";
        // The silent row waits out this limit twice, once for each call.
        const CentralApiService api(baseUrl, 300ms);
        for (const Call &call : {Call(callLogin), Call(callMe)}) {
            try {
                await(call(api));
                QFAIL("the call succeeded");
            } catch (const ApiException &error) {
                const QString prefix = "Could not reach account server at " + baseUrl + " (";
                // The text between the parentheses is left open but must not be empty: a detail of
                // just the prefix and ")" has prefix.size() + 1 characters and fails.
                QVERIFY2(error.detail().startsWith(prefix) && error.detail().endsWith(')')
                             && error.detail().size() > prefix.size() + 1,
                         qPrintable(error.detail()));
                // This holds for the cut-off reply too: although it is set up as a 200, an
                // incomplete answer must not report a status.
                QVERIFY(!error.statusCode());
            }
        }
    }

    // All these replies have a success status, so only their content is at fault. toMe picks the
    // call that reads the answer: false for login, which needs a string access_token, true for me,
    // which needs a numeric id and an email.
    void unusableSuccessAnswersAreNotApiExceptions_data()
    {
        QTest::addColumn<bool>("toMe");
        QTest::addColumn<FakeReply>("reply");
        QTest::newRow("204 to login") << false << FakeReply::json(204, "");
        QTest::newRow("login answer without token") << false << FakeReply::json(200, R"({"token_type": "bearer"})");
        QTest::newRow("token not a string") << false << FakeReply::json(200, R"({"access_token": 42})");
        QTest::newRow("login answer an array") << false << FakeReply::json(200, R"(["tok"])");
        QTest::newRow("user without id") << true << FakeReply::json(200, R"({"email": "ada@example.com"})");
        QTest::newRow("id not a number") << true << FakeReply::json(200, R"({"id": "7", "email": "a@b.c"})");
        QTest::newRow("is_admin a string")
            << true << FakeReply::json(200, R"({"id": 7, "email": "a@b.c", "is_admin": "yes"})");
        QTest::newRow("email missing") << true << FakeReply::json(200, R"({"id": 7})");
        QTest::newRow("empty user answer") << true << FakeReply::json(200, "");
    }
    // The empty TypeError handler is the passing end. An ApiException would tell the caller that
    // the server refused or was unreachable, which is not what happened here.
    void unusableSuccessAnswersAreNotApiExceptions()
    {
        QFETCH(bool, toMe);
        QFETCH(FakeReply, reply);
        FakeHttpServer server;
        server.setHandler([reply](const auto &) { return reply; });
        const CentralApiService api(server.baseUrl());
        try {
            await((toMe ? Call(callMe) : Call(callLogin))(api));
            QFAIL("the call succeeded");
        } catch (const ApiException &error) {
            QFAIL(qPrintable("an ApiException: " + error.detail()));
        } catch (const TypeError &) { }
    }

    // Counted from one, byte 2 is the "a" after the brace, where JSON allows only a quoted name or
    // a closing brace. The message names the endpoint path, not the whole address.
    void malformedJsonIsSaidInWordsAUserCanAct()
    {
        FakeHttpServer server;
        server.setHandler([](const auto &) { return FakeReply::json(200, "{access_token"); });
        try {
            await(CentralApiService(server.baseUrl()).login("a@b.c", "pw"));
            QFAIL("an answer that is not JSON was read");
        } catch (const UnreadableAnswer &error) {
            QCOMPARE(
                QString::fromUtf8(error.what()),
                QStringLiteral("The account server's answer for /api/v1/auth/login is not valid JSON (at byte 2)."));
        }
    }

    // Counterpart to the refused user answers: a fractional id such as 7.9 is still a number, a
    // null is_admin passes where the string "yes" does not, and the unknown member "plan" is
    // ignored.
    void userRecordAcceptsWhatItMayIgnore()
    {
        FakeHttpServer server;
        server.setHandler([](const auto &) {
            return FakeReply::json(200, R"({"id": 7.9, "email": "ada@example.com", "is_admin": null, "plan": "pro"})");
        });
        QCOMPARE(await(CentralApiService(server.baseUrl()).me("tok")).email, QStringLiteral("ada@example.com"));
    }

    void pingSwallowsEveryFailure_data()
    {
        QTest::addColumn<QString>("baseUrl");
        QTest::addColumn<FakeReply>("reply");
        QTest::newRow("401") << "" << FakeReply::json(401, R"({"detail": "Not authenticated"})");
        QTest::newRow("500 text") << "" << FakeReply::withContentType(500, "text/plain", "boom");
        QTest::newRow("200 not JSON") << "" << FakeReply::json(200, "{oops");
        QTest::newRow("no answer") << "" << silent();
        QTest::newRow("cut off") << "" << cutOff();
        QTest::newRow("refused") << m_refused.url() + "/" << FakeReply();
        QTest::newRow("address that does not parse") << "::" << FakeReply();
    }
    // The bare await is itself a check, since an exception leaving ping would fail the row.
    void pingSwallowsEveryFailure()
    {
        QFETCH(QString, baseUrl);
        QFETCH(FakeReply, reply);
        FakeHttpServer server;
        server.setHandler([reply](const auto &) { return reply; });
        // Remembered before baseUrl is filled in, because afterwards the two kinds of row can no
        // longer be told apart.
        const bool toFakeServer = baseUrl.isEmpty();
        if (toFakeServer)
            baseUrl = server.baseUrl();
        await(CentralApiService(baseUrl, 300ms).ping(QStringLiteral("tok")));
        // One request shows that ping really was sent and was not repeated after the failure. Zero
        // shows that the refused and unparsable addresses did not end up at the fake server.
        QCOMPARE(server.requests().size(), toFakeServer ? 1 : 0);
    }

private:
    // Refuses connections for the whole run, so the rows that name it stay refused.
    const RefusedPort m_refused;
};

BREVENOR_TEST_MAIN(CentralApiServiceTest)
#include "test_central_api_service.moc"
