// SPDX-License-Identifier: MIT
// Fault scripting of brevenor-sim as end-to-end tests use it: failing some or all of the five
// GETs of a refresh, delays, never answering, and closing the connection.
#include "services/api_service.h"
#include "sim_process.h"
#include "state/trading_feeds.h"
#include "support/test_main.h"

#include <QElapsedTimer>
#include <QSet>
#include <QTemporaryDir>

using namespace brevenor;
using namespace brevenor::test;
using namespace std::chrono_literals;
using brevenor::feeds::fetch;

namespace {

// How many of the client's five refresh loads succeed.
int fiveGetsThatSucceed(const ApiService &api)
{
    // The loads run one after another, and a failed one does not stop the rest. Only ApiException
    // counts as a failed load; another exception leaves the function and fails the test.
    int ok = 0;
    // The parameter is auto because each feed's task has its own result type.
    auto attempt = [&ok](auto task) {
        try {
            finish(std::move(task));
            ++ok;
        } catch (const ApiException &) { }
    };
    attempt(fetch<feeds::Account>(api));
    attempt(fetch<feeds::Analysis>(api, QStringLiteral("XAUUSD")));
    attempt(fetch<feeds::Candles>(api, QStringLiteral("XAUUSD")));
    attempt(fetch<feeds::Positions>(api, QStringLiteral("XAUUSD")));
    attempt(fetch<feeds::PendingOrders>(api, QStringLiteral("XAUUSD")));
    return ok;
}

// Turns a failing load into a value, so that a test can check its status and detail without a try
// block of its own.
template<typename T>
ApiException apiErrorOf(QCoro::Task<T> task)
{
    try {
        finish(std::move(task));
    } catch (const ApiException &e) {
        return e;
    }
    // Reached when the load succeeded. The marker text then shows up in the message of a check on
    // the detail.
    return ApiException(QStringLiteral("<no ApiException>"));
}

} // namespace

// Scripts faults into a running simulator over its /__sim/faults endpoints and watches what
// ApiService makes of them. Rules hit chosen paths a set number of times, while settings apply
// latency or a failure rate to requests in general. Most slots end by loading all five feeds
// again, which shows that no fault is left over. The rules are cleared after each slot, but a slot
// that changes the latency or the failure rate has to set it back itself.
class SimFaultsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_data.isValid());
        QVERIFY(m_sim.start(m_data.path()));
        // The 1500 ms limit how long the client waits for an answer. The delays of 400 and 300 ms
        // below have to stay well under it, and the hang step measures it.
        m_api = std::make_unique<ApiService>(m_sim.backendUrl(), 1500ms);
    }

    // Qt Test calls this after each test function and each data row. Without it, a rule with count
    // -1 would go on failing requests in the following slots.
    void cleanup() { QCOMPARE(admin("DELETE", "/__sim/faults").status, 200); }

    void degradedErrorAndBack()
    {
        QCOMPARE(fiveGetsThatSucceed(*m_api), 5);
        // A count of -1 does not run out. The pattern matches one of the five loads, so four still
        // succeed.
        addRule(Json{{"path", "/candles/*"}, {"count", -1}, {"status", 500}, {"body", {{"detail", "candles down"}}}});
        QCOMPARE(fiveGetsThatSucceed(*m_api), 4);
        // The candles rule is still in place, but whichever of the two applies to that path, the
        // load fails, so the result is zero.
        addRule(Json{{"path", "*"}, {"count", -1}, {"status", 503}});
        QCOMPARE(fiveGetsThatSucceed(*m_api), 0);
        QCOMPARE(admin("DELETE", "/__sim/faults").status, 200);
        QCOMPARE(fiveGetsThatSucceed(*m_api), 5);
    }

    void statusRuleCountsDownAndCarriesItsBody()
    {
        // With a count of 2 the first two loads get the 502 and the third gets the real account.
        // The body is a plain string here, and the client takes it as the detail unchanged.
        addRule(Json{{"path", "/account"}, {"method", "GET"}, {"count", 2}, {"status", 502}, {"body", "bad gateway"}});
        const ApiException first = apiErrorOf(fetch<feeds::Account>(*m_api));
        QCOMPARE(first.statusCode(), std::optional<int>(502));
        QCOMPARE(first.detail(), QStringLiteral("bad gateway"));
        QCOMPARE(apiErrorOf(fetch<feeds::Account>(*m_api)).statusCode(), std::optional<int>(502));
        QCOMPARE(finish(fetch<feeds::Account>(*m_api)).balance, 10000.0);
    }

    void delayHangCloseAndTruncate()
    {
        // A rule without a count serves one request, so it is used up before the next step adds
        // its own.
        addRule(Json{{"path", "/account"}, {"action", "delay"}, {"delay_ms", 400}});
        QElapsedTimer clock;
        clock.start();
        finish(fetch<feeds::Account>(*m_api));
        // The time checks have lower bounds only, so a slow machine cannot break them.
        QVERIFY(clock.elapsed() >= 400);

        addRule(Json{{"path", "/account"}, {"action", "hang"}});
        clock.restart();
        const ApiException hung = apiErrorOf(fetch<feeds::Account>(*m_api));
        QVERIFY(!hung.statusCode());
        QVERIFY(hung.detail().startsWith(QStringLiteral("Could not reach backend at ")));
        // Leaves 100 ms of slack below the client's 1500 ms limit.
        QVERIFY(clock.elapsed() >= 1400);

        // Qt's HTTP client sends a request again once when the connection closes before any
        // answer, so a connection fault must catch both tries.
        addRule(Json{{"path", "/account"}, {"action", "close"}, {"count", 2}});
        const ApiException closed = apiErrorOf(fetch<feeds::Account>(*m_api));
        QVERIFY(!closed.statusCode());
        QVERIFY(closed.detail().startsWith(QStringLiteral("Could not reach backend at ")));

        // Here the answer has begun before the connection ends, so a single use is enough. The
        // client reports the cut body without a status code, like a connection that failed.
        addRule(Json{{"path", "/candles/XAUUSD"}, {"action", "truncate"}});
        const ApiException cut = apiErrorOf(fetch<feeds::Candles>(*m_api, QStringLiteral("XAUUSD")));
        QVERIFY(!cut.statusCode());

        // Fails if one of the rules above has uses left, since account and candles are among the
        // five loads.
        QCOMPARE(fiveGetsThatSucceed(*m_api), 5);
    }

    void latencyAndBadRules()
    {
        QCOMPARE(admin("PUT", "/__sim/faults/settings", Json{{"latency_ms", 300}}).status, 200);
        QElapsedTimer clock;
        clock.start();
        finish(fetch<feeds::Positions>(*m_api, QStringLiteral("XAUUSD")));
        QVERIFY(clock.elapsed() >= 300);
        // Clearing the rules is not relied on to undo settings, so the latency goes back to 0
        // here.
        QCOMPARE(admin("PUT", "/__sim/faults/settings", Json{{"latency_ms", 0}}).status, 200);

        // Both rules are refused with 400: the first has an unknown action, the second has no
        // path.
        QCOMPARE(admin("POST", "/__sim/faults", Json{{"path", "*"}, {"action", "explode"}}).status, 400);
        QCOMPARE(admin("POST", "/__sim/faults", Json{{"count", 1}}).status, 400);
    }

    void randomFailuresTakeTheChosenKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("status"); // 0: no answer the client could read
        QTest::addColumn<QString>("logged"); // what the sim's line for the failed request tells

        QTest::newRow("status") << "status" << 503 << "503";
        QTest::newRow("hang") << "hang" << 0 << "never answered; peer left";
        QTest::newRow("close") << "close" << 0 << "closed without answer";
        QTest::newRow("truncate") << "truncate" << 0 << "cut mid-body";
    }

    void randomFailuresTakeTheChosenKind()
    {
        QFETCH(QString, kind);
        QFETCH(int, status);
        QFETCH(QString, logged);
        // A rate of 1.0 makes the failure certain, and a list of one kind fixes which it is. The
        // admin endpoints still answer at that rate, or the rate could not be set back below.
        QCOMPARE(admin("PUT", "/__sim/faults/settings",
                       Json{{"failure_rate", 1.0}, {"failure_kinds", Json::array({kind.toStdString()})}})
                     .status,
                 200);
        const ApiException failed = apiErrorOf(fetch<feeds::Candles>(*m_api, QStringLiteral("XAUUSD")));
        // A missing status code is folded into 0, the value the data rows use for it.
        QCOMPARE(failed.statusCode().value_or(0), status);
        QCOMPARE(admin("PUT", "/__sim/faults/settings", Json{{"failure_rate", 0.0}}).status, 200);

        // The line comes from another process, and for a hang it is written only after the client
        // has left, so the check is repeated until it appears. It has to precede the five loads
        // below, which add a newer line for the same path.
        QTRY_VERIFY(lastLineFor("/candles/XAUUSD").contains(QLatin1Char(' ') + logged));
        QCOMPARE(fiveGetsThatSucceed(*m_api), 5);
    }

    void randomFailuresMixTheirKinds()
    {
        const Json settings = Json{{"failure_rate", 1.0}, {"failure_kinds", Json::array({"status", "truncate"})}};
        const auto answer = admin("PUT", "/__sim/faults/settings", settings);
        QCOMPARE(answer.status, 200);
        QVERIFY(bodyJson(answer)["failure_kinds"] == settings["failure_kinds"]);
        QSet<int> statuses;
        // If both kinds are equally likely, 40 failures of one kind alone have a chance of 2 ×
        // 0.5^40, about 2 in a trillion.
        for (int i = 0; i < 40; ++i)
            statuses.insert(apiErrorOf(fetch<feeds::Account>(*m_api)).statusCode().value_or(0));
        QCOMPARE(statuses, (QSet<int>{0, 503}));

        // A bad list changes nothing, the rate included.
        for (const Json &bad : {Json::array(), Json{"status", "explode"}, Json("hang"), Json{503}}) {
            // The four lists are an empty array, an array with an unknown kind, a bare string and
            // an array holding a number. Each comes with a rate of 0.0, so reading 1.0 afterwards
            // proves that nothing was applied in part.
            QCOMPARE(admin("PUT", "/__sim/faults/settings", Json{{"failure_rate", 0.0}, {"failure_kinds", bad}}).status,
                     400);
        }
        QVERIFY(bodyJson(admin("GET", "/__sim/faults"))["failure_rate"] == 1.0);
        // The list of kinds is a setting too, so it is put back along with the rate.
        QCOMPARE(admin("PUT", "/__sim/faults/settings",
                       Json{{"failure_rate", 0.0}, {"failure_kinds", Json::array({"status"})}})
                     .status,
                 200);
        QCOMPARE(fiveGetsThatSucceed(*m_api), 5);
    }

    void accountServerHasItsOwnFaults()
    {
        // addRule and cleanup reach the trading backend only, so this rule is posted directly and
        // must be used up within the slot. The first request gets its 500; the second, sent
        // without credentials, gets the server's own 401.
        const auto added = call("POST", m_sim.accountUrl() + QStringLiteral("/__sim/faults"),
                                QByteArray::fromStdString(Json{{"path", "/api/v1/auth/me"}, {"status", 500}}.dump()));
        QCOMPARE(added.status, 201);
        QCOMPARE(call("GET", m_sim.accountUrl() + QStringLiteral("/api/v1/auth/me")).status, 500);
        QCOMPARE(call("GET", m_sim.accountUrl() + QStringLiteral("/api/v1/auth/me")).status, 401);
        QCOMPARE(fiveGetsThatSucceed(*m_api), 5);
    }

    void cleanupTestCase() { QVERIFY(m_sim.stop()); }

private:
    http::Response admin(const QByteArray &method, const char *path, const Json &body = nullptr)
    {
        // A null body is sent as no bytes at all; dumping it would send the text "null".
        return call(method, m_sim.backendUrl() + QLatin1String(path),
                    body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump()));
    }
    void addRule(const Json &rule) { QCOMPARE(admin("POST", "/__sim/faults", rule).status, 201); }
    // The sim's last request line for a path, as it printed it.
    QString lastLineFor(const char *path)
    {
        // Searches from the end, so the newest match wins. The space after the path in the pattern
        // keeps /account from matching a longer path that starts the same way.
        const QStringList lines = m_sim.output().split(QLatin1Char('\n'));
        for (auto line = lines.crbegin(); line != lines.crend(); ++line) {
            if (line->startsWith(QStringLiteral("[backend] GET %1 ").arg(QLatin1String(path))))
                return *line;
        }
        // An empty result means that the line has not been printed yet, and the caller's repeated
        // check tries again.
        return {};
    }

    QTemporaryDir m_data;
    SimProcess m_sim;
    std::unique_ptr<ApiService> m_api;
};

BREVENOR_TEST_MAIN(SimFaultsTest)
#include "test_sim_faults.moc"
