// SPDX-License-Identifier: MIT
#include "services/api_service.h"
#include "services/http_client.h"
#include "state/trading_feeds.h"
#include "support/fake_http_server.h"
#include "support/refused_port.h"
#include "support/test_main.h"

#include <QThread>

using brevenor::ApiException;
using brevenor::ApiService;
using brevenor::Candle;
using brevenor::ConnectionError;
using brevenor::HttpCall;
using brevenor::HttpClient;
using brevenor::TypeError;
using brevenor::Unreachable;
using brevenor::UnreadableAnswer;
using brevenor::feeds::fetch;
namespace feeds = brevenor::feeds;
using brevenor::test::await;
using brevenor::test::FakeHttpServer;
using brevenor::test::FakeReply;
using namespace std::chrono_literals;

// Lets a whole prepared reply, with status, headers and body, be one column of a test table.
Q_DECLARE_METATYPE(brevenor::test::FakeReply)

namespace {

// What a caller can observe of one candle load: the list, or the error's class, status and text.
struct Outcome
{
    QList<Candle> candles;
    // Empty means that the load succeeded. An empty candle list is also a success, so this has to
    // be checked and not the list.
    QString error;
    bool operator==(const Outcome &) const = default;
};

// QCOMPARE finds this by the argument's type and frees the returned text itself, so it has to come
// from QTest::toString. Two lists of the same length print alike even where they differ.
char *toString(const Outcome &outcome)
{
    return QTest::toString(outcome.error.isEmpty() ? QStringLiteral("%1 candles").arg(outcome.candles.size())
                                                   : outcome.error);
}

// Turns each way a load can end into a comparable value. The handler for std::exception has to
// stay last: placed higher, it would take the more specific errors derived from it and lose their
// class.
Outcome outcomeOf(QCoro::Task<QList<Candle>> task)
{
    try {
        return {await(std::move(task)), {}};
    } catch (const ApiException &error) {
        // An error without a status shows as 0, so it cannot be mixed up with one that came from
        // an HTTP answer.
        return {{}, QStringLiteral("ApiException %1: %2").arg(error.statusCode().value_or(0)).arg(error.detail())};
    } catch (const TypeError &error) {
        return {{}, QStringLiteral("TypeError: ") + QString::fromUtf8(error.what())};
    } catch (const nlohmann::ordered_json::exception &error) {
        return {{}, QStringLiteral("JSON: ") + QString::fromUtf8(error.what())};
    } catch (const std::exception &error) {
        return {{}, QStringLiteral("other: ") + QString::fromUtf8(error.what())};
    }
}

// The space in the path is left unescaped on purpose: the test's server only has a route for the
// %20 form, so the client has to do the escaping.
HttpCall candlesCall()
{
    HttpCall call;
    call.path = QStringLiteral("/candles/XAU USD");
    return call;
}

// The reader the backend client uses for candles, noting the thread it ran on.
HttpClient::Reader<QList<Candle>> candlesReader(QThread **ranOn)
{
    // The reader keeps the pointer and writes through it when it runs, so the caller's variable
    // has to outlive the load and should be read only after it has been awaited.
    return [ranOn](const HttpClient::Json &value) {
        *ranOn = QThread::currentThread();
        return brevenor::detail::readList<Candle>(value, "candles");
    };
}

// What the reader makes of `reply` when it is decoded right here, with no client in between.
Outcome readInPlace(const FakeReply &reply)
{
    brevenor::http::Response response;
    response.status = reply.status;
    for (const auto &[name, value] : reply.headers) {
        // Of the headers only the content type is carried over; the decoder gets that, the status
        // and the body.
        if (name == "Content-Type")
            response.contentType = value;
    }
    response.body = reply.body;
    QThread *ignored = nullptr;
    // Decoding happens inside a coroutine so that a throw comes out at the await, within the try
    // block of outcomeOf, just as it does for a real call. The answer is a parameter and not a
    // capture because parameters are copied into the coroutine's own frame.
    return outcomeOf([](brevenor::http::Response answer, QThread **ranOn) -> QCoro::Task<QList<Candle>> {
        co_return candlesReader(ranOn)(
            brevenor::detail::decodeAnswer(answer, QStringLiteral("backend"), QStringLiteral("/candles/XAU USD")));
    }(response, &ignored));
}

} // namespace

class HttpClientTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Every answer is read on a worker thread, which changes where it is parsed, never what a
    // caller sees.
    void answersAreReadOffTheCallerThread_data()
    {
        QTest::addColumn<FakeReply>("reply");
        // Stated apart from the comparison of outcomes: without it, a row in which all three ways
        // of loading failed alike would pass even if it was meant to load.
        QTest::addColumn<bool>("loads");

        QTest::newRow("candles") << FakeReply::json(
            200, R"([{"time":1,"open":1.5,"high":2,"low":1,"close":1.75,"volume":null}])")
                                 << true;
        QTest::newRow("empty list") << FakeReply::json(200, "[]") << true;
        // JSON sent as text/plain without a charset still loads, so the content type does not
        // decide whether the body is parsed. The candle has no volume at all, which is accepted
        // too.
        QTest::newRow("Latin-1 body") << FakeReply::withContentType(
            200, "text/plain", R"([{"time":1,"open":1,"high":2,"low":1,"close":1}])")
                                      << true;
        QTest::newRow("HTTP error with detail") << FakeReply::json(503, R"({"detail":"terminal offline"})") << false;
        QTest::newRow("HTTP error, plain body") << FakeReply::json(500, "boom") << false;
        QTest::newRow("object instead of list") << FakeReply::json(200, R"({"candles":[]})") << false;
        QTest::newRow("empty body") << FakeReply::json(200, "") << false;
        QTest::newRow("not JSON") << FakeReply::json(200, "[{") << false;
        // Volume is missing here as well, but the text/plain row loads without one, so it is the
        // missing close that makes this fail.
        QTest::newRow("candle without close")
            << FakeReply::json(200, R"([{"time":1,"open":1,"high":2,"low":1}])") << false;
        // A number in quotes is not converted, though null and a missing member are both accepted
        // for volume.
        QTest::newRow("volume as text") << FakeReply::json(
            200, R"([{"time":1,"open":1,"high":2,"low":1,"close":1,"volume":"9"}])")
                                        << false;
    }

    void answersAreReadOffTheCallerThread()
    {
        QFETCH(FakeReply, reply);
        QFETCH(bool, loads);

        FakeHttpServer server;
        server.route("GET", QStringLiteral("/candles/XAU%20USD"), reply);
        // The base ends in a slash and the path begins with one. The request paths checked at the
        // end show that they are joined with a single slash.
        const HttpClient client(QStringLiteral("backend"), server.baseUrl() + QLatin1Char('/'), 5s);
        // Stays null unless the reader runs, which is how the checks below tell a reader that was
        // not called from one that ran on some thread.
        QThread *readOn = nullptr;

        const Outcome inPlace = readInPlace(reply);
        const Outcome sent = outcomeOf(client.send<QList<Candle>>(candlesCall(), candlesReader(&readOn)));
        // The same reply again, this time through the service and feed that the application uses,
        // so that the hand-built call above cannot drift away from the real one.
        const Outcome product = outcomeOf(
            fetch<feeds::Candles>(ApiService(server.baseUrl() + QLatin1Char('/')), QStringLiteral("XAU USD")));

        QCOMPARE(sent, inPlace);
        QCOMPARE(product, inPlace);
        QCOMPARE(inPlace.error.isEmpty(), loads);
        // An answer with an error status never reaches the reader; every one that loads does, off
        // the caller's thread.
        if (reply.status != 200)
            QCOMPARE(readOn, nullptr);
        if (loads)
            QVERIFY(readOn != nullptr);
        // Holds for the failing rows too: the pointer is then either null or another thread, so a
        // reader that throws must also have run away from the caller.
        QVERIFY(readOn != QThread::currentThread());
        // One request for the bare client and one for the service. A retry after the 503 or 500
        // would show up here as a third.
        QCOMPARE(server.requests().size(), 2);
        for (const auto &request : server.requests()) {
            QCOMPARE(request.method, "GET");
            QCOMPARE(request.path, QStringLiteral("/candles/XAU%20USD"));
            QCOMPARE(request.hasQuery, false);
        }
    }

    // No answer is read past the bound, announced or not: the call fails with a text that names
    // the resource and the bound, and the reader never sees any of it. One at the bound is read.
    void answersPastTheBoundAreNotRead_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("announced");
        QTest::addColumn<bool>("loads");
        // Taken from the client's own constant, but the message expected below spells out 32 MiB,
        // so changing the bound means changing that text as well.
        constexpr qint64 bound = brevenor::http::largestAnswerBytes;
        QTest::newRow("at the bound") << bound << true << true;
        QTest::newRow("one byte past, announced") << bound + 1 << true << false;
        // With no length in the headers the excess can only be noticed while the body comes in,
        // unlike the row above, where the announced size is enough.
        QTest::newRow("one byte past, not announced") << bound + 1 << false << false;
        QTest::newRow("far past, not announced") << 3 * bound << false << false;
    }
    void answersPastTheBoundAreNotRead()
    {
        QFETCH(qint64, size);
        QFETCH(bool, announced);
        QFETCH(bool, loads);

        // A JSON string of exactly `size` bytes.
        FakeReply reply = FakeReply::json(200, '"' + QByteArray(size - 2, 'a') + '"');
        reply.announceLength = announced;
        FakeHttpServer server;
        server.route("GET", QStringLiteral("/account"), reply);
        // Drops this function's hold on the large body before the request is made. The route has
        // to have its own by now, since it is served from there.
        reply = {};
        const HttpClient client(QStringLiteral("backend"), server.baseUrl(), 20s);
        bool read = false;
        // Measures the string in place: get_ref gives a reference, where get would copy many
        // megabytes. The flag proves whether an answer reached the reader at all.
        const HttpClient::Reader<qsizetype> length = [&read](const HttpClient::Json &answer) {
            read = true;
            return qsizetype(answer.get_ref<const std::string &>().size());
        };

        try {
            const qsizetype got = await(client.send<qsizetype>({.path = QStringLiteral("/account")}, length));
            QVERIFY(loads);
            // The body is `size` bytes with its two quotes, so the string inside is two shorter.
            QCOMPARE(got, size - 2);
        } catch (const UnreadableAnswer &error) {
            // Only UnreadableAnswer counts as the expected refusal; another kind of exception is
            // not caught here and fails the test.
            QVERIFY2(!loads, error.what());
            QVERIFY(!read);
            QCOMPARE(QString::fromUtf8(error.what()),
                     QStringLiteral("The backend's answer for /account is larger than 32 MiB, the most Brevenor "
                                    "reads; it was not read."));
        }
    }

    // The error names the server as the user configured it, and the cause; the peer's name is
    // the only difference between the two clients.
    void unreachablePeerNamesItsServer_data()
    {
        QTest::addColumn<QString>("peer");
        QTest::newRow("backend") << "backend";
        QTest::newRow("account server") << "account server";
    }
    void unreachablePeerNamesItsServer()
    {
        QFETCH(QString, peer);
        const brevenor::test::RefusedPort refused;
        // The error has to repeat this address as it was given, with its path and the slash at the
        // end, and not a tidied form.
        const QString base = refused.url() + QStringLiteral("/api/");
        const HttpClient client(peer, base, 5s);
        HttpCall call;
        call.path = QStringLiteral("/account");
        try {
            await(client.exchange(call));
            QFAIL("no error");
        } catch (const ApiException &error) {
            // Only the frame around the cause is compared. The words between the brackets come
            // from the network layer and may differ between systems.
            QVERIFY2(error.detail().startsWith(QStringLiteral("Could not reach %1 at %2 (").arg(peer, base)),
                     qPrintable(error.detail()));
            QVERIFY(error.detail().endsWith(QLatin1Char(')')));
            // No HTTP answer arrived, so there is no status at all, as opposed to a status of 0.
            QCOMPARE(error.statusCode(), std::nullopt);
        }

        // The same call to the same address, with only this choice changed, now gives
        // ConnectionError in place of ApiException.
        call.unreachable = Unreachable::AsConnectionError;
        QVERIFY_THROWS_EXCEPTION(ConnectionError, await(client.exchange(call)));
    }
};

BREVENOR_TEST_MAIN(HttpClientTest)
#include "test_http_client.moc"
