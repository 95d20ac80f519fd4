// SPDX-License-Identifier: MIT
#include "test_trading_fixture.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>

using brevenor::TradingEventKind;
using brevenor::TradingProvider;
using brevenor::test::await;
using brevenor::test::FakeBackend;
using brevenor::test::FakeClock;
using brevenor::test::FakeReply;
using brevenor::test::startedProvider;
using brevenor::test::StoreOfANewProcess;
using brevenor::test::waitUntilIdle;
using Status = TradingProvider::ConnectionStatus;
using namespace std::chrono_literals;

// Checks when a trading provider sends its automatic pending-order request and what it makes of
// the answer, by driving refreshes against a fake HTTP backend. A rig owns the backend, a
// hand-moved clock and a started provider with auto-trade on. Tests set routes, advance the clock,
// await a refresh, then compare the number of POSTs the server received with the provider's
// stamps, activity log, connection status and reported events. Time passes only when a test moves
// the clock, while reply delays run in real time. Persistence tests also use the preference store,
// which carries the waiting times over to a second provider.
Q_DECLARE_METATYPE(QList<brevenor::TradingEvent>)

namespace {

const QString elitePath = QStringLiteral("/elite/pending-order");
// The order type, ticket, price and ratio come back in the expected log line "Elite buy_stop
// pending order #7 at 2350.5 · 2.5R target", so changing a value here means changing that text
// too.
const QByteArray staged = R"({"success":true,"order_type":"buy_stop","ticket":7,"price":2350.5,"risk_reward":2.5})";
// The message holds the phrase "No high-confluence", which the provider keeps out of its log.
// Tests that count log lines rely on that.
const QByteArray nothingFound = R"({"success":false,"message":"No high-confluence setup"})";

// A holder with auto-trade switched on against a healthy, flat backend whose breakout
// request answers with `eliteReply`.
struct AutoTradeRig
{
    // The elite route is in place before the provider starts, and auto-trade goes on only after
    // the start. The start's own loads therefore send no order request, and the first later
    // refresh makes attempt number one. Switching on also writes one log line, "Auto-trade
    // ENABLED".
    explicit AutoTradeRig(FakeReply eliteReply)
    {
        backend.server.route("POST", elitePath, std::move(eliteReply));
        provider = startedProvider(backend, clock);
        provider->setAutoTradeEnabled(true);
    }

    // Counts what reached the server, not what the provider believes it sent, so a refused or
    // malformed answer still counts as an attempt.
    int attempts() const { return backend.count("POST", elitePath); }
    // The step is relative to the clock's present time, not to the start: 59s followed by 1s lands
    // on 60s. With 0s it refreshes without moving time. It returns once the refresh has finished,
    // so counts and logs can be compared straight away.
    void refreshAt(std::chrono::seconds later)
    {
        clock->advance(later);
        await(provider->refresh());
    }

    // Members are destroyed in reverse order, so the provider goes before the clock and the
    // backend it works with. Keep the provider last.
    FakeBackend backend;
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::unique_ptr<TradingProvider> provider;
};

} // namespace

class TradingAutoTradeTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void gates_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QByteArray>("positions");
        QTest::addColumn<QByteArray>("pendingOrders");
        QTest::addColumn<bool>("candlesFail");
        QTest::addColumn<int>("attempts");

        using namespace brevenor::test::body;
        // The only row that expects a request. The rows below each change one condition from it,
        // so a failure points at the gate concerned.
        QTest::newRow("flat and switched on") << true << noItems << noItems << false << 1;
        QTest::newRow("switched off") << false << noItems << noItems << false << 0;
        QTest::newRow("a position is open") << true << onePosition << noItems << false << 0;
        QTest::newRow("a pending order is open") << true << noItems << onePendingOrder << false << 0;
        QTest::newRow("a load failed") << true << noItems << noItems << true << 0;
    }

    void gates()
    {
        QFETCH(bool, enabled);
        QFETCH(QByteArray, positions);
        QFETCH(QByteArray, pendingOrders);
        QFETCH(bool, candlesFail);
        QFETCH(int, attempts);

        AutoTradeRig rig(FakeReply::json(200, nothingFound));
        rig.provider->setAutoTradeEnabled(enabled);
        // These routes replace the healthy ones after the provider has started, so the decision
        // must rest on what the coming refresh loads, not on the lists from the start.
        rig.backend.server.route("GET", "/positions", FakeReply::json(200, positions));
        rig.backend.server.route("GET", "/pending-orders", FakeReply::json(200, pendingOrders));
        if (candlesFail)
            rig.backend.server.route("GET", "/candles/XAUUSD", FakeReply::json(500, "down"));
        rig.refreshAt(0s);

        QCOMPARE(rig.attempts(), attempts);
        // A closed gate must leave no attempt stamp either, or a refresh that asked nothing would
        // start the one-minute wait.
        QCOMPARE(rig.provider->lastEliteAttemptAt().has_value(), attempts > 0);
        if (attempts > 0) {
            // Taking the last request relies on the order request going out after the refresh's
            // loads. The whole body is compared, so an extra field would fail the test.
            const auto request = rig.backend.server.requests().constLast();
            QCOMPARE(QJsonDocument::fromJson(request.body).object(), QJsonObject({{"symbol", "XAUUSD"}}));
        }
    }

    void asksAtMostOnceAMinute()
    {
        // Polling every 5 s for two minutes against a backend that never finds a setup.
        AutoTradeRig rig(FakeReply::json(200, nothingFound));
        const QDateTime start = rig.clock->now();
        rig.refreshAt(0s);
        // With the refresh at 0 s this makes 25 refreshes, the last at 24 × 5 = 120 s. Requests go
        // out at 0, 60 and 120 s, hence three attempts: a wait of exactly 60 s is enough.
        for (int tick = 0; tick < 24; ++tick)
            rig.refreshAt(5s);
        QCOMPARE(rig.attempts(), 3);
        QCOMPARE(*rig.provider->lastEliteAttemptAt(), start.addSecs(120));
        QVERIFY(!rig.provider->lastAutoTradeAt());
        QCOMPARE(rig.provider->activityLog().size(), 1); // only the switch: "No high-confluence" is silent
    }

    void failedAttemptHoldsTheNextOneBackForAMinute()
    {
        AutoTradeRig rig(FakeReply::json(503, R"({"detail":"terminal offline"})"));
        rig.refreshAt(0s);
        QCOMPARE(rig.attempts(), 1);
        // The log is newest first, so first() is the failure and the "ENABLED" line lies below it.
        // The text after the colon is the answer's "detail".
        QCOMPARE(rig.provider->activityLog().first(),
                 QStringLiteral("09:05:03  Elite pending order failed: terminal offline"));
        // An HTTP error on the order request is logged but does not count against the connection,
        // unlike a malformed answer.
        QCOMPARE(rig.provider->connectionStatus(), Status::connected);
        rig.refreshAt(59s);
        QCOMPARE(rig.attempts(), 1);
        rig.refreshAt(1s);
        QCOMPARE(rig.attempts(), 2);
        QVERIFY(!rig.provider->lastAutoTradeAt());
    }

    void attemptIsStampedBeforeTheRequestGoesOut()
    {
        FakeReply slow = FakeReply::json(200, nothingFound);
        // Holds the answer back in real time, which leaves a window to look at the provider while
        // its request is still open. The fake clock stands still meanwhile.
        slow.delay = 300ms;
        AutoTradeRig rig(slow);
        auto running = rig.provider->refresh();
        // Runs the event loop until the server has the request. The stamp is then compared before
        // the answer arrives, and isRefreshing() confirms that the refresh is still under way.
        QTRY_COMPARE(rig.attempts(), 1);
        QCOMPARE(rig.provider->lastEliteAttemptAt(), std::optional(rig.clock->now()));
        QVERIFY(rig.provider->isRefreshing());
        // Lets the refresh finish before the rig and its backend are destroyed.
        await(std::move(running));
    }

    void cooldownRunsFromTheStagedOrder()
    {
        // Default cool-down: 15 minutes.
        AutoTradeRig rig(FakeReply::json(200, staged));
        const QDateTime stagedAt = rig.clock->now();
        rig.refreshAt(0s);
        QCOMPARE(rig.attempts(), 1);
        QCOMPARE(rig.provider->lastAutoTradeAt(), std::optional(stagedAt));

        // Switching off and on again does not reset the cool-down.
        rig.clock->advance(5min);
        rig.provider->setAutoTradeEnabled(false);
        rig.provider->setAutoTradeEnabled(true);
        // 5 min + 10 min - 1 s is 14:59 after the order. The one-minute throttle ran out long ago,
        // so only the cool-down can hold this request back; one second later, at 15:00 exactly, it
        // goes out.
        rig.refreshAt(10min - 1s);
        QCOMPARE(rig.attempts(), 1);
        rig.refreshAt(1s);
        QCOMPARE(rig.attempts(), 2);
        QCOMPARE(rig.provider->lastAutoTradeAt(), std::optional(stagedAt.addSecs(15 * 60)));
    }

    // A program started afresh over the same preference store keeps the cool-down of a staged
    // order and the throttle of any request, though auto-trade starts off and is switched on again.
    void restartKeepsTheWait_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("waitSeconds");
        QTest::newRow("cool-down after a staged order") << staged << 15 * 60;
        QTest::newRow("throttle after a refusal") << nothingFound << 60;
    }

    void restartKeepsTheWait()
    {
        QFETCH(QByteArray, answer);
        QFETCH(int, waitSeconds);

        AutoTradeRig rig(FakeReply::json(200, answer));
        rig.refreshAt(0s);
        QCOMPARE(rig.attempts(), 1);
        // The first provider must be gone before the store is reopened as a new process would, so
        // that the second one can know the stamps only from what was stored.
        rig.provider.reset();

        const StoreOfANewProcess restarted;
        QVERIFY(restarted.isReady());
        // Starts at the rig's present time, so the stored stamps are zero seconds old. The rig's
        // backend lives on, and its count includes the second provider's requests.
        const auto clock = std::make_shared<FakeClock>(rig.clock->now());
        const auto provider = std::make_unique<TradingProvider>(clock);
        await(provider->init());
        QVERIFY(waitUntilIdle(*provider));
        // The switch itself is not carried over a restart, only the stamps are. Without switching
        // on again below, the missing requests would prove nothing.
        QVERIFY(!provider->autoTradeEnabled());
        provider->setAutoTradeEnabled(true);
        const auto refreshAt = [&](std::chrono::seconds later) {
            clock->advance(later);
            await(provider->refresh());
        };
        refreshAt(0s);
        // One second short of the wait: 899 s after a staged order, 59 s after a refusal. The
        // connected status shows that the loads succeeded, so a failed load is not what held the
        // request back.
        refreshAt(std::chrono::seconds(waitSeconds - 1));
        QCOMPARE(rig.attempts(), 1);
        QCOMPARE(provider->connectionStatus(), Status::connected);
        refreshAt(1s);
        QCOMPARE(rig.attempts(), 2);
    }

    // Settings that name another backend or symbol bring that pair's stamps; going back finds the
    // first pair's cool-down where it was.
    void eachBackendAndSymbolHasItsOwnCooldown_data()
    {
        QTest::addColumn<bool>("otherBackend");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("another symbol") << false << QStringLiteral("EURUSD");
        QTest::newRow("another backend") << true << QStringLiteral("XAUUSD");
    }

    void eachBackendAndSymbolHasItsOwnCooldown()
    {
        QFETCH(bool, otherBackend);
        QFETCH(QString, symbol);

        AutoTradeRig rig(FakeReply::json(200, staged));
        FakeBackend other;
        other.server.route("POST", elitePath, FakeReply::json(200, staged));
        // Both backends need the EURUSD routes, since a failed load would itself keep the order
        // request from going out.
        for (FakeBackend *backend : {&rig.backend, &other}) {
            backend->server.route("GET", "/analysis/EURUSD", FakeReply::json(200, brevenor::test::body::analysis()));
            backend->server.route("GET", "/candles/EURUSD", FakeReply::json(200, brevenor::test::body::candles));
        }
        rig.refreshAt(0s);
        QCOMPARE(rig.attempts(), 1);

        const brevenor::AppSettings first = rig.provider->settings();
        FakeBackend &target = otherBackend ? other : rig.backend;
        // Taken before the switch, as the starting counts differ: 1 for another symbol on the same
        // backend, 0 for the other backend.
        const int targetAttempts = target.count("POST", elitePath);
        rig.clock->advance(2min);
        await(rig.provider->updateSettings(first.copyWith({.backendUrl = target.server.baseUrl(), .symbol = symbol})));
        QVERIFY(waitUntilIdle(*rig.provider));
        // Two minutes after the first order its cool-down still runs, so this request shows that
        // the new pair does not inherit it.
        QCOMPARE(target.count("POST", elitePath), targetAttempts + 1);
        QCOMPARE(QJsonDocument::fromJson(target.server.requests().constLast().body).object(),
                 QJsonObject({{"symbol", symbol}}));

        rig.clock->advance(2min);
        await(rig.provider->updateSettings(first));
        QVERIFY(waitUntilIdle(*rig.provider));
        // Back on the first pair at 4 minutes, nothing new is sent. The first backend's count is 2
        // in the symbol row (1 + 1) and 1 in the backend row (0 + 1), so one formula fits both. At
        // 15 minutes each is one higher.
        QCOMPARE(rig.backend.count("POST", elitePath), targetAttempts + 1);
        rig.refreshAt(11min); // 15 minutes after the first order
        QCOMPARE(rig.backend.count("POST", elitePath), targetAttempts + 2);
    }

    // Without its stamps in the store the throttle and the cool-down would not survive a
    // restart, so auto-trade switches itself off, and says why in the log and in a notice: when
    // the attempt cannot be stamped, no request goes out; when an order was staged and its
    // stamp cannot be stored, the order is told and then the switch-off. The connection is no
    // worse for it.
    void unstorableStampSwitchesAutoTradeOff_data()
    {
        QTest::addColumn<bool>("whileStaging");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<QList<TradingEventKind>>("events");
        QTest::newRow("before the request")
            << false << 0 << QList<TradingEventKind>{TradingEventKind::autoTradeStopped};
        QTest::newRow("while an order is staged")
            << true << 1
            << QList<TradingEventKind>{TradingEventKind::autoTradeStaged, TradingEventKind::autoTradeStopped};
    }

    void unstorableStampSwitchesAutoTradeOff()
    {
        QFETCH(bool, whileStaging);
        QFETCH(int, attempts);
        QFETCH(QList<TradingEventKind>, events);
        FakeReply reply = FakeReply::json(200, staged);
        reply.delay = 300ms;
        AutoTradeRig rig(reply);
        // The path is also part of the expected message, so it is read while the store is still
        // intact.
        const QString file = brevenor::openPreferenceStore()->fileName();
        // A folder in the place of the file: every write fails, for root too.
        const auto breakStore = [file] {
            QFile::remove(file);
            QDir().mkpath(file);
        };
        // A failed QCOMPARE returns from the function at once. The guard removes the folder on
        // that path too, so it does not stay behind in the store's place.
        const auto repair = qScopeGuard([&] { QDir(file).removeRecursively(); });
        // The break at 100 ms falls between the attempt's stamp, written before the request
        // leaves, and the answer at 300 ms. The first stamp is thus stored and the order's stamp
        // is not. Keep the delay well above the timer.
        if (whileStaging)
            QTimer::singleShot(100ms, breakStore);
        else
            breakStore();
        QSignalSpy reported(rig.provider.get(), &TradingProvider::tradingEvents);
        rig.refreshAt(0s);

        QCOMPARE(rig.attempts(), attempts);
        QVERIFY(!rig.provider->autoTradeEnabled());
        QCOMPARE(rig.provider->connectionStatus(), Status::connected);
        const QString why = QStringLiteral("its cool-down could not be stored, as the preference store %1 could not "
                                           "be written: it is a folder, not a file.")
                                .arg(file);
        const QString line = QStringLiteral("09:05:03  Auto-trade switched off: ") + why;
        QCOMPARE(rig.provider->activityLog().constFirst(), line);
        // Both kinds must arrive in a single signal, in the order in which they happened: staged
        // first, then stopped.
        QCOMPARE(reported.size(), 1);
        const auto told = reported.constFirst().value(0).value<QList<brevenor::TradingEvent>>();
        QList<TradingEventKind> kinds;
        for (const brevenor::TradingEvent &event : told)
            kinds << event.kind;
        QCOMPARE(kinds, events);
        QCOMPARE(told.constLast().title, QStringLiteral("Auto-trade switched off"));
        QCOMPARE(told.constLast().body, QStringLiteral("It switched itself off: ") + why);
        // One place below the switch-off in a newest-first log means that the order was logged
        // before it.
        if (whileStaging)
            QCOMPARE(rig.provider->activityLog().at(1),
                     QStringLiteral("09:05:03  Elite buy_stop pending order #7 at 2350.5 \u00B7 2.5R target"));

        // Switched off, it stays quiet: no request and no second line.
        rig.refreshAt(2min);
        QCOMPARE(rig.attempts(), attempts);
        QCOMPARE(rig.provider->activityLog().constFirst(), line);
    }

    void answers_data()
    {
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("logLine"); // empty: nothing logged
        QTest::addColumn<bool>("isStaged");

        // Carries its own spaces. In the rows, + binds tighter than <<, so each joined text fills
        // a single column.
        const QString middleDot = QString::fromUtf8(" \u00B7 ");
        QTest::newRow("staged") << 200 << staged
                                << "Elite buy_stop pending order #7 at 2350.5" + middleDot + "2.5R target" << true;
        // A missing ratio does not undo a staged order: the log prints "null" in its place and the
        // cool-down still starts.
        QTest::newRow("staged without ratio")
            << 200 << QByteArray(R"({"success":true,"order_type":"sell_stop","ticket":8,"price":2300})")
            << "Elite sell_stop pending order #8 at 2300" + middleDot + "nullR target" << true;
        // Only a JSON true counts as staged. The text "true" and the number 1 are treated as
        // refusals, so they log the message, or "null" without one, and set no cool-down.
        QTest::newRow("success as text") << 200 << QByteArray(R"({"success":"true","message":"Spread too wide"})")
                                         << "Elite setup: Spread too wide" << false;
        QTest::newRow("success as 1") << 200 << QByteArray(R"({"success":1})") << "Elite setup: null" << false;
        QTest::newRow("no message") << 200 << QByteArray(R"({"success":false})") << "Elite setup: null" << false;
        QTest::newRow("null message") << 200 << QByteArray(R"({"success":false,"message":null})") << "Elite setup: null"
                                      << false;
        // The silent phrase is looked for anywhere in the message but with its exact case, so the
        // lower-case row below is logged.
        QTest::newRow("phrase inside other text")
            << 200 << QByteArray(R"({"success":false,"message":"Scan 14:00: No high-confluence setup, waiting"})")
            << QString() << false;
        QTest::newRow("phrase in lower case")
            << 200 << QByteArray(R"({"success":false,"message":"no high-confluence setup"})")
            << "Elite setup: no high-confluence setup" << false;
        QTest::newRow("HTTP error") << 422 << QByteArray(R"({"detail":"symbol not tradable"})")
                                    << "Elite pending order failed: symbol not tradable" << false;
    }

    void answers()
    {
        QFETCH(int, httpStatus);
        QFETCH(QByteArray, answer);
        QFETCH(QString, logLine);
        QFETCH(bool, isStaged);

        AutoTradeRig rig(FakeReply::json(httpStatus, answer));
        rig.refreshAt(0s);

        QCOMPARE(rig.attempts(), 1);
        // The whole log is compared, newest first, so a stray extra line fails as well as a
        // missing one.
        const QStringList expectedLog = logLine.isEmpty()
            ? QStringList{"09:05:03  Auto-trade ENABLED"}
            : QStringList{"09:05:03  " + logLine, "09:05:03  Auto-trade ENABLED"};
        QCOMPARE(rig.provider->activityLog(), expectedLog);
        QCOMPARE(rig.provider->lastAutoTradeAt().has_value(), isStaged);
        QCOMPARE(rig.provider->connectionStatus(), Status::connected);
    }

    void malformedAnswerFailsTheRefresh_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("statusText");
        QTest::newRow("not an object") << QByteArray(R"(["staged"])")
                                       << "elite pending order answer: expected an object, got an array";
        // A missing or null message is accepted as "null", but a value of another type is an error
        // and fails the refresh.
        QTest::newRow("message of another type")
            << QByteArray(R"({"success":false,"message":42})") << R"("message": expected a string, got number)";
    }

    void malformedAnswerFailsTheRefresh()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, statusText);

        AutoTradeRig rig(FakeReply::json(200, answer));
        rig.refreshAt(0s);

        QCOMPARE(rig.provider->connectionStatus(), Status::error);
        QCOMPARE(rig.provider->statusMessage(), std::optional(statusText));
        // The failure must still end the refresh; a flag left set would make the provider look
        // busy for good.
        QVERIFY(!rig.provider->isRefreshing());
        // What the loads fetched stays stored, and nothing was logged.
        QCOMPARE(rig.provider->candles().size(), 2);
        // errors() stays empty because the loads themselves succeeded; the fault shows only in the
        // status and its message.
        QVERIFY(rig.provider->errors().isEmpty());
        QCOMPARE(rig.provider->activityLog().size(), 1);
    }
};

BREVENOR_TEST_MAIN(TradingAutoTradeTest)
#include "test_trading_provider_autotrade.moc"
