// SPDX-License-Identifier: MIT
#include "services/api_service.h"
#include "services/central_api_service.h"
#include "state/trading_feeds.h"
#include "support/fake_http_server.h"
#include "support/refused_port.h"
#include "support/test_main.h"

using namespace brevenor;
using namespace std::chrono_literals;
using brevenor::test::await;
using brevenor::test::FakeHttpServer;
using brevenor::test::FakeReply;
using brevenor::test::RefusedPort;
using Json = nlohmann::ordered_json;
using brevenor::feeds::fetch;

namespace {

// Checks how ApiService turns calls into HTTP requests, and answers into values or exceptions. The
// decoding tests hand a response built here straight to detail::decodeAnswer; the others start a
// FakeHttpServer or take a refused port, point a service at its address and await the call.
// apiErrorOf turns an ApiException into its text, so that a test can compare one string. An answer
// that is not JSON is expected as UnreadableAnswer, and JSON of the wrong shape as TypeError.
http::Response response(int status, QByteArray body, QByteArray contentType = "application/json")
{
    return http::Response{
        .status = status, .contentType = std::move(contentType), .body = std::move(body), .location = {}};
}

// Awaits the task and gives the detail text of the ApiException it throws. A task that completes
// gives a marker text instead, so a comparison with the expected detail fails readably. Exceptions
// of other types pass through to the test. `status` is written only when an ApiException was
// caught, so a caller that uses one variable twice has to reset it in between.
template<typename T>
QString apiErrorOf(QCoro::Task<T> task, std::optional<int> *status = nullptr)
{
    try {
        await(std::move(task));
    } catch (const ApiException &e) {
        if (status)
            *status = e.statusCode();
        return e.detail();
    }
    return QStringLiteral("<no ApiException>");
}

} // namespace

// QTest can hold a FakeReply in a data column only once the type is known to the meta-type system.
Q_DECLARE_METATYPE(brevenor::test::FakeReply)

class ApiServiceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A single trailing slash of the base is dropped before the path is added, and no more than
    // one: a base ending in "8000//" gives "8000//account". A path that is part of the base stays
    // in front of the endpoint's own.
    void uriJoinsBaseAndPath_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no slash") << "http://127.0.0.1:8000"
                                  << "http://127.0.0.1:8000/account";
        QTest::newRow("one slash dropped") << "http://127.0.0.1:8000/"
                                           << "http://127.0.0.1:8000/account";
        QTest::newRow("second slash kept") << "http://127.0.0.1:8000//"
                                           << "http://127.0.0.1:8000//account";
        QTest::newRow("base path kept") << "http://127.0.0.1:8000/api/"
                                        << "http://127.0.0.1:8000/api/account";
    }
    void uriJoinsBaseAndPath()
    {
        QFETCH(QString, base);
        QFETCH(QString, expected);
        // The address is only built here; no request is sent, so nothing has to listen on the
        // port.
        QCOMPARE(ApiService(base).client().url(QStringLiteral("/account")).toString(), expected);
    }

    // Query and path are encoded by different rules. In the query a space becomes "+", and the "&"
    // and "=" inside the value become %26 and %3D, so "XAU USD&x=1" stays one value and does not
    // add a parameter x. In the path a space becomes %20, because "+" would be read there as a
    // plus sign.
    void uriQueryIsFormEncodedAndSymbolsPercentEncoded()
    {
        const ApiService api(QStringLiteral("http://127.0.0.1:1"));
        QCOMPARE(api.client().url(QStringLiteral("/positions"), HttpCall::Query{{"symbol", "XAU USD&x=1"}}).toEncoded(),
                 QByteArray("http://127.0.0.1:1/positions?symbol=XAU+USD%26x%3D1"));
        QCOMPARE(api.client().url(QStringLiteral("/candles/XAU USD")).toEncoded(),
                 QByteArray("http://127.0.0.1:1/candles/XAU%20USD"));
        QVERIFY(!api.client().url(QStringLiteral("/account")).hasQuery());
        // The time limit in force when the constructor is given none.
        QCOMPARE(api.timeout(), 12000ms);
    }

    // The rows follow one order of choice. A `detail` that is a string is shown as it is, and one
    // that is a list or a number is written out as text. Where `detail` is null or absent, or the
    // body is not an object, the whole body is shown. 199 and 300 are the nearest statuses on
    // either side of the success range.
    void decodeErrorDetails_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("detail");
        QTest::newRow("199") << 199 << QByteArray("{}") << QByteArray("application/json") << "{}";
        QTest::newRow("300") << 300 << QByteArray("moved") << QByteArray("text/plain")
                             << "The backend answered with a redirect (HTTP 300) without saying where (no Location). "
                                "Brevenor does not follow redirects, so check the Backend URL in Settings.";
        QTest::newRow("404 string detail") << 404 << QByteArray(R"({"detail": "Symbol not found"})")
                                           << QByteArray("application/json") << "Symbol not found";
        // A structured detail is written without quotes around keys and strings, so the JSON text
        // itself is not what the user sees.
        QTest::newRow("422 list detail") << 422
                                         << QByteArray(
                                                R"({"detail": [{"loc": ["body", "volume"], "msg": "must be > 0"}]})")
                                         << QByteArray("application/json")
                                         << "[{loc: [body, volume], msg: must be > 0}]";
        // The number keeps its fraction: 2.0 is not shortened to 2.
        QTest::newRow("number detail") << 400 << QByteArray(R"({"detail": 2.0})") << QByteArray("application/json")
                                       << "2.0";
        // A null detail counts as no detail, so the body is shown with its original quotes and
        // spacing.
        QTest::newRow("500 null detail") << 500 << QByteArray(R"({"detail": null})") << QByteArray("application/json")
                                         << R"({"detail": null})";
        QTest::newRow("500 no detail") << 500 << QByteArray(R"({"error": "x"})") << QByteArray("application/json")
                                       << R"({"error": "x"})";
        // The word "detail" as an array element is not a member of that name, so the body is shown
        // whole.
        QTest::newRow("500 array body") << 500 << QByteArray(R"(["detail"])") << QByteArray("application/json")
                                        << R"(["detail"])";
        QTest::newRow("500 plain text") << 500 << QByteArray("Internal Server Error") << QByteArray("text/plain")
                                        << "Internal Server Error";
        QTest::newRow("502 empty") << 502 << QByteArray() << QByteArray() << "";
        // The byte e9 is "é" in Latin-1 but no complete character in UTF-8, so this row fails if
        // plain text without a charset is read as UTF-8.
        QTest::newRow("latin-1 without charset")
            << 500 << QByteArray("caf\xe9") << QByteArray("text/plain") << QStringLiteral("caf\u00e9");
        QTest::newRow("utf-8 charset") << 500 << QByteArray("caf\xc3\xa9") << QByteArray("text/plain; charset=UTF-8")
                                       << QStringLiteral("caf\u00e9");
        // Covers both ways to write a character in JSON: an escape sequence for "é" and the raw
        // UTF-8 bytes e2 82 ac for the euro sign. Read as Latin-1, those three bytes would become
        // three characters.
        QTest::newRow("json defaults to utf-8") << 500 << QByteArray("{\"detail\": \"caf\\u00e9 \xe2\x82\xac\"}")
                                                << QByteArray("application/json") << QStringLiteral("caf\u00e9 \u20ac");
        // The same two bytes that gave one "é" under UTF-8 give two characters here, c3 and a9
        // each read as one Latin-1 character.
        QTest::newRow("unknown charset is latin-1")
            << 500 << QByteArray("caf\xc3\xa9") << QByteArray("text/plain; charset=x-klingon")
            << QStringLiteral("caf\u00c3\u00a9");
        // The length 8 is needed because the text contains zero bytes; without it the array would
        // end after the first "c".
        QTest::newRow("utf-16 charset") << 500 << QByteArray("c\0a\0f\0\xe9\0", 8)
                                        << QByteArray("text/plain; charset=utf-16le") << QStringLiteral("caf\u00e9");
        // What the peer wrote is shown as it reads, but without the invisible characters that
        // would reorder or hide it; markup stays text.
        QTest::newRow("format characters out of a json detail")
            << 400 << QByteArray(R"({"detail": "Symbol XAU\u202eDSU <b>unknown</b> &amp;\u2066x\u2069"})")
            << QByteArray("application/json") << QStringLiteral("Symbol XAUDSU <b>unknown</b> &amp;x");
        // The invisible characters are taken out of member names as well as values: the name loses
        // its U+200F and the value its U+200B.
        QTest::newRow("format characters out of a structured detail")
            << 422 << QByteArray(R"({"detail": [{"loc\u200f": "a\u200bb"}]})") << QByteArray("application/json")
            << QStringLiteral("[{loc: ab}]");
        // The literal is split because a hex escape takes in all hex digits that follow; joined
        // up, the "e" of "evah" would become part of the escape before it.
        QTest::newRow("format characters out of a plain text body")
            << 503
            << QByteArray("down\xe2\x80\xae"
                          "evah")
            << QByteArray("text/plain; charset=utf-8") << QStringLiteral("downevah");
    }
    // The local QString `detail` does not hide the namespace of the same name, since a name in
    // front of "::" is looked up among namespaces and types only. Each row is checked through both
    // detail() and what(), which have to carry the same text, and the status has to survive in the
    // exception.
    void decodeErrorDetails()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QString, detail);
        try {
            detail::decodeAnswer(response(status, body, contentType));
            QFAIL("no ApiException");
        } catch (const ApiException &e) {
            QCOMPARE(e.detail(), detail);
            QCOMPARE(e.statusCode(), std::optional<int>(status));
            QCOMPARE(QString::fromUtf8(e.what()), detail);
        }
    }

    // Both ends of the success range, 200 and 299, decode their body. A 204 with no body gives a
    // JSON null instead of a parse error, so it is left to the caller to decide whether null is
    // acceptable.
    void decodeSuccess()
    {
        QVERIFY(detail::decodeAnswer(response(200, R"({"a": 1})")) == Json::parse(R"({"a": 1})"));
        QVERIFY(detail::decodeAnswer(response(299, "[1]")) == Json::parse("[1]"));
        QVERIFY(detail::decodeAnswer(response(204, "")).is_null());
        // The same answer in Latin-1 and UTF-8 reads the same.
        QVERIFY(detail::decodeAnswer(response(200, "[\"caf\xe9\"]", "application/json; charset=latin1"))
                == Json::parse("[\"caf\xc3\xa9\"]"));
    }

    // An answer that is not JSON is said in the program's words, with where it breaks; the JSON
    // library's own message never reaches a user.
    void decodeUnreadable_data()
    {
        // Positions count from 1. The cut-short text is 14 bytes long, so the parser breaks at
        // byte 15, one past its end, while the HTML page already breaks at its first byte.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        QTest::newRow("cut short") << QByteArray("{\"truncated\": ")
                                   << "The backend's answer for /account is not valid JSON (at byte 15).";
        QTest::newRow("HTML") << QByteArray("<html>")
                              << "The backend's answer for /account is not valid JSON (at byte 1).";
        // 1e999 is well-formed JSON but lies beyond the largest double, about 1.8e308, so it gets
        // a message of its own without a position.
        QTest::newRow("number beyond a double")
            << QByteArray("[1e999]") << "The backend's answer for /account holds a number too large to read.";
    }
    void decodeUnreadable()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        try {
            // The two extra arguments supply the words "backend" and "/account" that the expected
            // message contains.
            detail::decodeAnswer(response(200, body), QStringLiteral("backend"), QStringLiteral("/account"));
            QFAIL("an unreadable answer was decoded");
        } catch (const UnreadableAnswer &error) {
            QCOMPARE(QString::fromUtf8(error.what()), text);
        }
    }

    // Calls ten endpoints once each, in a fixed order, and then checks what the server recorded.
    // The indices used further down are the positions of these calls, so a call added or moved
    // here shifts the checks after it.
    void endpointsSendTheExactRequests()
    {
        FakeHttpServer server;
        server.route(
            "GET", "/account",
            FakeReply::json(200,
                            R"({"login": 1, "balance": 1, "equity": 1, "margin": 0, "margin_free": 1, "profit": 0})"));
        server.route("GET", "/analysis/XAUUSD",
                     FakeReply::json(200, R"({"action": "HOLD", "confidence": 0.5, "price": 1})"));
        server.route("GET", "/candles/XAUUSD",
                     FakeReply::json(200, R"([{"time": 1, "open": 1, "high": 1, "low": 1, "close": 1}])"));
        server.route("GET", "/positions", FakeReply::json(200, "[]"));
        server.route("GET", "/pending-orders", FakeReply::json(200, "[]"));
        server.route("GET", "/history", FakeReply::json(200, "[]"));
        server.route("POST", "/trade", FakeReply::json(200, R"({"success": true, "ticket": 123, "price": 2345.6})"));
        server.route("POST", "/positions/123/close", FakeReply::json(200, R"({"success": true})"));
        server.route("DELETE", "/pending-orders/7", FakeReply::json(200, R"({"success": false})"));
        server.route("POST", "/elite/pending-order",
                     FakeReply::json(200, R"({"success": false, "message": "No high-confluence setup"})"));
        // The trailing slash is deliberate input: the routes match only if it is dropped when the
        // path is joined.
        const ApiService api(server.baseUrl() + QLatin1Char('/'));

        QCOMPARE(await(fetch<feeds::Account>(api)).login, 1);
        QCOMPARE(await(fetch<feeds::Analysis>(api, QStringLiteral("XAUUSD"))).action, SignalAction::hold);
        QCOMPARE(await(fetch<feeds::Candles>(api, QStringLiteral("XAUUSD"))).size(), 1);
        QVERIFY(await(fetch<feeds::Positions>(api, QStringLiteral("XAUUSD"))).isEmpty());
        QVERIFY(await(fetch<feeds::PendingOrders>(api, QStringLiteral("XAUUSD"))).isEmpty());
        // Called without an argument, history asks for 168 hours, as the sixth query below shows.
        QVERIFY(await(api.history()).isEmpty());
        const TradeResponse trade =
            await(api.placeTrade(QStringLiteral("BUY"), QStringLiteral("manual"), QStringLiteral("manual"),
                                 QStringLiteral("XAUUSD"), 300.0, 600.0, 0.01));
        QCOMPARE(trade.ticket, std::optional<std::int64_t>(123));
        QVERIFY(await(api.closePosition(123)));
        // A "success": false from the server is an ordinary false result and not an exception.
        QVERIFY(!await(api.cancelPendingOrder(7)));
        // This call hands the server's JSON object on, so a refusal can be read from its message.
        QVERIFY(await(api.createElitePendingOrder(QStringLiteral("XAUUSD")))["message"] == "No high-confluence setup");

        const auto requests = server.requests();
        QCOMPARE(requests.size(), 10);
        // The queries of the six GET requests, in call order. Account, analysis and candles have
        // none; the last two carry the symbol in the path.
        const QStringList queries = {"", "", "", "symbol=XAUUSD", "symbol=XAUUSD", "hours=168"};
        for (int i = 0; i < 6; ++i) {
            QCOMPARE(requests[i].method, QByteArray("GET"));
            QCOMPARE(requests[i].query, queries[i]);
            // Tells a missing query from an empty one, which would leave a bare "?" at the end of
            // the address.
            QCOMPARE(requests[i].hasQuery, !queries[i].isEmpty());
            QVERIFY(!requests[i].hasHeader("Content-Type"));
            // The requests ask the server to close the connection after the answer.
            QCOMPARE(requests[i].header("Connection").toLower(), QByteArray("close"));
        }
        // Compared byte for byte, so the order of the members and the form of the numbers count
        // too: 300.0 keeps its fraction. The volume comes before the two distances here, although
        // placeTrade takes it last.
        QCOMPARE(
            requests[6].body,
            QByteArray(
                R"({"action":"BUY","source":"manual","comment":"manual","symbol":"XAUUSD","volume":0.01,"sl_pips":300.0,"tp_pips":600.0})"));
        QCOMPARE(requests[6].header("Content-Type"), QByteArray("application/json; charset=utf-8"));
        // Closing a position needs no parameters but still sends an empty JSON object.
        QCOMPARE(requests[7].body, QByteArray("{}"));
        QCOMPARE(requests[8].method, QByteArray("DELETE"));
        // A DELETE goes out without a body, and so without a Content-Type.
        QVERIFY(requests[8].body.isEmpty());
        QVERIFY(!requests[8].hasHeader("Content-Type"));
        QCOMPARE(requests[9].body, QByteArray(R"({"symbol":"XAUUSD"})"));
    }

    // Sets the first and last success status against the first one after them. The detail column
    // stays empty for the successes, because it is not compared there.
    void statusBoundariesOverTheWire_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("detail");
        QTest::newRow("200") << 200 << true << QString();
        QTest::newRow("299") << 299 << true << QString();
        // A redirect's own text wins over its body's: it says what to check.
        QTest::newRow("300") << 300 << false
                             << "The backend answered with a redirect (HTTP 300) without saying where (no Location). "
                                "Brevenor does not follow redirects, so check the Backend URL in Settings.";
        QTest::newRow("404") << 404 << false << "nope";
        QTest::newRow("502") << 502 << false << "nope";
    }
    void statusBoundariesOverTheWire()
    {
        QFETCH(int, status);
        QFETCH(bool, success);
        QFETCH(QString, detail);
        FakeHttpServer server;
        // Every status gets the same body, with both "success": true and a detail. The outcome
        // therefore depends on the status alone: 404 has to fail although its body claims success.
        server.route("POST", "/positions/1/close", FakeReply::json(status, R"({"success": true, "detail": "nope"})"));
        const ApiService api(server.baseUrl());
        if (success) {
            QVERIFY(await(api.closePosition(1)));
        } else {
            std::optional<int> code;
            QCOMPARE(apiErrorOf(api.closePosition(1), &code), detail);
            QCOMPARE(code, std::optional<int>(status));
        }
    }

    // Qt flags many statuses as reply errors, 401 and 407 even with codes of the network's own
    // failures; every answer that has a status line still reaches the caller as that status.
    void everyStatusLineIsAnAnswer_data()
    {
        QTest::addColumn<FakeReply>("reply");
        // The status is written into the body's detail, so an error text that was made up locally
        // cannot pass for the server's answer.
        const auto refusal = [](int status, QByteArray header = {}, QByteArray value = {}) {
            FakeReply reply =
                FakeReply::json(status, QStringLiteral(R"({"detail": "refused with %1"})").arg(status).toUtf8());
            if (!header.isEmpty())
                reply.headers.append({header, value});
            return reply;
        };
        QTest::newRow("401") << refusal(401);
        // The challenge header invites the network library to ask for credentials; the row shows
        // that the answer still comes through as a plain 401.
        QTest::newRow("401 with a Basic challenge") << refusal(401, "WWW-Authenticate", R"(Basic realm="x")");
        QTest::newRow("403") << refusal(403);
        QTest::newRow("405") << refusal(405);
        QTest::newRow("407") << refusal(407);
        QTest::newRow("407 with a Basic challenge") << refusal(407, "Proxy-Authenticate", R"(Basic realm="x")");
        QTest::newRow("409") << refusal(409);
        QTest::newRow("410") << refusal(410);
        QTest::newRow("418") << refusal(418);
        QTest::newRow("500") << refusal(500);
        QTest::newRow("501") << refusal(501);
        QTest::newRow("503") << refusal(503);
    }
    void everyStatusLineIsAnAnswer()
    {
        QFETCH(FakeReply, reply);
        FakeHttpServer server;
        // One handler serves both the GET and the POST of this test, whatever their paths are.
        server.setHandler([reply](const auto &) { return reply; });
        // Well inside the test's own limit: a challenge that waits for credentials fails here.
        const ApiService api(server.baseUrl(), 5s);
        const QString expected = QStringLiteral("refused with %1").arg(reply.status);
        std::optional<int> code;
        QCOMPARE(apiErrorOf(fetch<feeds::Account>(api), &code), expected);
        QCOMPARE(code, std::optional<int>(reply.status));
        // Without the reset, the second comparison could pass on the status left by the first
        // call.
        code.reset();
        QCOMPARE(apiErrorOf(api.closePosition(1), &code), expected);
        QCOMPARE(code, std::optional<int>(reply.status));
        // One request for each call: a challenge must not make the client send the request again.
        QCOMPARE(server.requests().size(), 2);
    }

    // Cookies match on the host and not on the port: one that the account server set would
    // otherwise go to a trading backend on the same machine.
    void noCookieOutlivesItsAnswer()
    {
        FakeHttpServer accountServer;
        FakeReply login = FakeReply::json(200, R"({"access_token": "tok"})");
        // "Path=/" makes the cookie apply to every path of its host, so only a client that drops
        // cookies passes the checks below.
        login.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("session=abc; Path=/")));
        accountServer.setHandler([login](const auto &) { return login; });
        FakeHttpServer backend;
        backend.route(
            "GET", "/account",
            FakeReply::json(200,
                            R"({"login": 1, "balance": 1, "equity": 1, "margin": 0, "margin_free": 1, "profit": 0})"));

        const CentralApiService central(accountServer.baseUrl());
        QCOMPARE(await(central.login(QStringLiteral("a@b.c"), QStringLiteral("pw"))), QStringLiteral("tok"));
        // The second login is the one that would send the cookie back to the server that set it.
        QCOMPARE(await(central.login(QStringLiteral("a@b.c"), QStringLiteral("pw"))), QStringLiteral("tok"));
        QCOMPARE(await(fetch<feeds::Account>(ApiService(backend.baseUrl()))).login, 1);

        QCOMPARE(accountServer.requests().size(), 2);
        // Index 1 is the second login. The first could not have had a cookie yet, so checking it
        // would show nothing.
        QVERIFY(!accountServer.requests().at(1).hasHeader("Cookie"));
        QCOMPARE(backend.requests().size(), 1);
        QVERIFY(!backend.requests().at(0).hasHeader("Cookie"));
    }

    // A missing or null `success` counts as false. Anything else that is not a boolean is a
    // TypeError: neither the text "true" nor the number 1 is converted. Each new route for the
    // same method and path replaces the one before it, so the steps depend on their order.
    void successMemberRules()
    {
        FakeHttpServer server;
        const ApiService api(server.baseUrl());
        server.route("POST", "/positions/1/close", FakeReply::json(200, "{}"));
        QVERIFY(!await(api.closePosition(1)));
        server.route("POST", "/positions/1/close", FakeReply::json(200, R"({"success": null})"));
        QVERIFY(!await(api.closePosition(1)));
        server.route("POST", "/positions/1/close", FakeReply::json(200, R"({"success": "true"})"));
        QVERIFY_THROWS_EXCEPTION(TypeError, await(api.closePosition(1)));
        server.route("DELETE", "/pending-orders/1", FakeReply::json(200, R"({"success": 1})"));
        QVERIFY_THROWS_EXCEPTION(TypeError, await(api.cancelPendingOrder(1)));
    }

    // All of these answers have status 200, so only the shape of the body can fail them.
    void wrongAnswerKindsAreTypeErrors()
    {
        FakeHttpServer server;
        const ApiService api(server.baseUrl());
        // An empty body is read as null, and an account has to be an object.
        server.route("GET", "/account", FakeReply::json(200, ""));
        QVERIFY_THROWS_EXCEPTION(TypeError, await(fetch<feeds::Account>(api)));
        server.route("GET", "/positions", FakeReply::json(200, R"({"ticket": 1})"));
        QVERIFY_THROWS_EXCEPTION(TypeError, await(fetch<feeds::Positions>(api, QStringLiteral("XAUUSD"))));
        // The outer list is right here and its element is wrong, which shows that the elements are
        // checked too.
        server.route("GET", "/history", FakeReply::json(200, "[1]"));
        QVERIFY_THROWS_EXCEPTION(TypeError, await(api.history()));
        server.route("POST", "/elite/pending-order", FakeReply::json(200, "[]"));
        QVERIFY_THROWS_EXCEPTION(TypeError, await(api.createElitePendingOrder(QStringLiteral("XAUUSD"))));
        // Broken JSON is told apart from JSON of the wrong kind by the type of the exception.
        server.route("GET", "/candles/XAUUSD", FakeReply::json(200, "[{\"time\": 1"));
        QVERIFY_THROWS_EXCEPTION(UnreadableAnswer, await(fetch<feeds::Candles>(api, QStringLiteral("XAUUSD"))));
    }

    // The message repeats the address exactly as it was configured, with its trailing slash, so
    // that a user recognises the setting. The reason in brackets comes from the network layer, so
    // only its place in the text is checked.
    void unreachableBackendsNameTheConfiguredUrl()
    {
        const RefusedPort refused;
        const QString base = refused.url() + QLatin1Char('/');
        const ApiService api(base);
        const QString get = apiErrorOf(fetch<feeds::Account>(api));
        QVERIFY2(get.startsWith(QStringLiteral("Could not reach backend at ") + base + QStringLiteral(" (")),
                 qPrintable(get));
        QVERIFY(get.endsWith(QLatin1Char(')')));
        QVERIFY(apiErrorOf(api.closePosition(1)).startsWith(QStringLiteral("Could not reach backend at ") + base));
        // Text that is no address at all fails with the same wording as a server that cannot be
        // reached.
        const QString bad = apiErrorOf(fetch<feeds::Account>(ApiService(QStringLiteral("not a url"))));
        QVERIFY2(bad.startsWith(QStringLiteral("Could not reach backend at not a url (")), qPrintable(bad));
        // The DELETE hands the connection failure on as it is.
        QVERIFY_THROWS_EXCEPTION(ConnectionError, await(api.cancelPendingOrder(7)));
    }

    // The two rows fail in different ways: one server sends nothing, the other keeps sending. A
    // limit that started again with every byte would catch the first and miss the second.
    void theTimeOutBoundsTheWholeAnswer_data()
    {
        QTest::addColumn<FakeReply>("reply");
        FakeReply silent;
        silent.neverAnswer = true;
        // The leading spaces are valid JSON whitespace, so given enough time this body would
        // decode. The gaps of 20 ms between its pieces stay far below the 400 ms limit.
        FakeReply trickle = FakeReply::json(200, QByteArray(200, ' ') + "{}");
        trickle.trickleInterval = 20ms;
        QTest::newRow("never answers") << silent;
        QTest::newRow("trickles bytes") << trickle;
    }
    void theTimeOutBoundsTheWholeAnswer()
    {
        QFETCH(FakeReply, reply);
        FakeHttpServer server;
        server.setHandler([reply](const auto &) { return reply; });
        // A limit of 400 ms keeps the three calls below short: together they wait a little over a
        // second.
        const ApiService api(server.baseUrl(), 400ms);
        QVERIFY(apiErrorOf(fetch<feeds::Account>(api)).startsWith(QStringLiteral("Could not reach backend at ")));
        QVERIFY(apiErrorOf(api.placeTrade("BUY", "manual", "manual", "XAUUSD", 1, 2, 0.01))
                    .startsWith(QStringLiteral("Could not reach backend at ")));
        // The DELETE reports its time-out as a ConnectionError, as it does for a refused
        // connection.
        QVERIFY_THROWS_EXCEPTION(ConnectionError, await(api.cancelPendingOrder(1)));
    }

    // Qt unpacks a compressed answer; the announced length counted the packed bytes.
    void aCompressedAnswerReadsWhole()
    {
        const QByteArray body =
            R"({"login": 1, "balance": 1, "equity": 1, "margin": 0, "margin_free": 1, "profit": 0})";
        FakeReply packed = FakeReply::json(200, qCompress(body).mid(4)); // a zlib stream, without Qt's size prefix
        // In HTTP, "deflate" names the zlib format, which is what remains once the four size bytes
        // are cut off.
        packed.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("deflate")));
        FakeHttpServer server;
        server.setHandler([packed](const auto &) { return packed; });
        QCOMPARE(await(fetch<feeds::Account>(ApiService(server.baseUrl()))).login, 1);
    }

    // A status line alone is not an answer: the body must arrive whole, whatever the status.
    void aConnectionClosedMidBodyIsUnreachable_data()
    {
        QTest::addColumn<FakeReply>("reply");
        // The body is a complete account and also has a detail. If a cut-off answer were accepted
        // after all, the test would see either a success or the text "x", and both differ from the
        // expected message.
        const QByteArray body =
            R"({"login": 1, "balance": 1, "equity": 1, "margin": 0, "margin_free": 1, "profit": 0, "detail": "x"})";
        FakeReply challenge = FakeReply::json(401, body);
        challenge.headers.append(qMakePair(QByteArray("WWW-Authenticate"), QByteArray(R"(Basic realm="x")")));
        QTest::newRow("200") << FakeReply::json(200, body);
        QTest::newRow("401 with a Basic challenge") << challenge;
        QTest::newRow("407") << FakeReply::json(407, body);
        QTest::newRow("503") << FakeReply::json(503, body);
    }
    void aConnectionClosedMidBodyIsUnreachable()
    {
        QFETCH(FakeReply, reply);
        // Set here for all rows, so the data function only has to describe the answers.
        reply.closeMidBody = true;
        FakeHttpServer server;
        server.setHandler([reply](const auto &) { return reply; });
        // The limit of 5 seconds is there so that a connection left waiting ends inside the test.
        const QString error = apiErrorOf(fetch<feeds::Account>(ApiService(server.baseUrl(), 5s)));
        QVERIFY2(error.startsWith(QStringLiteral("Could not reach backend at ")), qPrintable(error));
    }
};

BREVENOR_TEST_MAIN(ApiServiceTest)
#include "test_api_service.moc"
