// SPDX-License-Identifier: MIT
#include "providers/trading_candles.h"
#include "support/fake_http_server.h"
#include "support/refused_port.h"
#include "support/test_main.h"

using brevenor::ApiException;
using brevenor::ApiService;
using brevenor::Candle;
using brevenor::TypeError;
using brevenor::test::await;
using brevenor::test::FakeHttpServer;
using brevenor::test::FakeReply;

// Runs the same candle request through ApiService::candles and through trading::fetchCandles and
// requires the two to end alike. outcomeOf waits for either task and folds its list or its
// exception into an Outcome, which can be compared and printed. One test does this for a range of
// replies from a fake server and also compares the requests that arrived; the other does it for a
// port that refuses connections.
Q_DECLARE_METATYPE(brevenor::test::FakeReply)

namespace {

// What a caller can observe of one candle load: the list, or the error's class, status and text.
struct Outcome
{
    // Empty after an error, but also after a successful load of an empty list, so success is read
    // from the error field.
    QList<Candle> candles;
    QString error;
    bool operator==(const Outcome &) const = default;
};

// QCOMPARE finds this overload through the argument's namespace and uses it to print a mismatch.
// It takes ownership of the returned buffer.
char *toString(const Outcome &outcome)
{
    return QTest::toString(outcome.error.isEmpty() ? QStringLiteral("%1 candles").arg(outcome.candles.size())
                                                   : outcome.error);
}

// The prefix records which handler caught the exception, so equal texts from different classes
// still compare as different. It also keeps the error non-empty on failure. std::exception has to
// stay last, since the JSON exception derives from it and would otherwise be caught there.
Outcome outcomeOf(QCoro::Task<QList<Candle>> task)
{
    try {
        return {await(std::move(task)), {}};
    } catch (const ApiException &error) {
        // An exception without a status is written as 0, the form
        // unreachableBackendGivesTheSameError expects.
        return {{}, QStringLiteral("ApiException %1: %2").arg(error.statusCode().value_or(0)).arg(error.detail())};
    } catch (const TypeError &error) {
        return {{}, QStringLiteral("TypeError: ") + QString::fromUtf8(error.what())};
    } catch (const nlohmann::ordered_json::exception &error) {
        return {{}, QStringLiteral("JSON: ") + QString::fromUtf8(error.what())};
    } catch (const std::exception &error) {
        return {{}, QStringLiteral("other: ") + QString::fromUtf8(error.what())};
    }
}

} // namespace

// The holder reads candles on a worker thread; everything a caller sees must stay exactly what
// ApiService::candles gives.
class TradingCandlesTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sameOutcomeAsTheBackendClient_data()
    {
        QTest::addColumn<FakeReply>("reply");
        // States whether the reply should load at all. Comparing the two outcomes alone would also
        // pass if both calls failed in the same way.
        QTest::addColumn<bool>("loads");

        QTest::newRow("candles") << FakeReply::json(200, R"([{"time":1,"open":1.5,"high":2,"low":1,"close":1.75,"volume":null}])")
                                 << true;
        QTest::newRow("empty list") << FakeReply::json(200, "[]") << true;
        QTest::newRow("Latin-1 body") << FakeReply::withContentType(200, "text/plain", R"([{"time":1,"open":1,"high":2,"low":1,"close":1}])")
                                      << true;
        QTest::newRow("HTTP error with detail") << FakeReply::json(503, R"({"detail":"terminal offline"})") << false;
        QTest::newRow("HTTP error, plain body") << FakeReply::json(500, "boom") << false;
        QTest::newRow("object instead of list") << FakeReply::json(200, R"({"candles":[]})") << false;
        QTest::newRow("empty body") << FakeReply::json(200, "") << false;
        QTest::newRow("not JSON") << FakeReply::json(200, "[{") << false;
        QTest::newRow("candle without close") << FakeReply::json(200, R"([{"time":1,"open":1,"high":2,"low":1}])") << false;
        QTest::newRow("volume as text") << FakeReply::json(200, R"([{"time":1,"open":1,"high":2,"low":1,"close":1,"volume":"9"}])")
                                        << false;
    }

    void sameOutcomeAsTheBackendClient()
    {
        QFETCH(FakeReply, reply);
        QFETCH(bool, loads);

        FakeHttpServer server;
        // The symbol is requested as "XAU USD", so the route matches only if the space is sent as
        // %20. The base URL below ends in a slash, which must not turn into a doubled one in the
        // path.
        server.route("GET", QStringLiteral("/candles/XAU%20USD"), reply);
        const ApiService api(server.baseUrl() + QLatin1Char('/'));
        // The direct call has to come first: the checks below take request 0 as its request and
        // request 1 as that of fetchCandles.
        const Outcome direct = outcomeOf(api.candles(QStringLiteral("XAU USD")));
        const Outcome offThread = outcomeOf(brevenor::trading::fetchCandles(api, QStringLiteral("XAU USD")));

        QCOMPARE(offThread, direct);
        QCOMPARE(direct.error.isEmpty(), loads);
        // Two requests in total means one per call, with no retry. It also guards the at(1)
        // lookups, as QCOMPARE leaves the test on a mismatch.
        QCOMPARE(server.requests().size(), 2);
        QCOMPARE(server.requests().at(1).method, server.requests().at(0).method);
        QCOMPARE(server.requests().at(1).path, server.requests().at(0).path);
        QCOMPARE(server.requests().at(1).hasQuery, false);
    }

    void unreachableBackendGivesTheSameError()
    {
        const brevenor::test::RefusedPort refused;
        const ApiService api(refused.url() + QLatin1Char('/'));

        const Outcome direct = outcomeOf(api.candles(QStringLiteral("XAUUSD")));
        // Pins the direct error's class, missing status and opening words first, so that the
        // comparison after it cannot pass on two equal but unrelated errors.
        QVERIFY2(direct.error.startsWith(QStringLiteral("ApiException 0: Could not reach backend at ") + api.baseUrl()),
                 qPrintable(direct.error));
        QCOMPARE(outcomeOf(brevenor::trading::fetchCandles(api, QStringLiteral("XAUUSD"))), direct);
    }
};

BREVENOR_TEST_MAIN(TradingCandlesTest)
#include "test_trading_candles.moc"
