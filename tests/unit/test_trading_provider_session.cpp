// SPDX-License-Identifier: MIT
#include "test_trading_fixture.h"

#include <QSignalSpy>

using brevenor::TradingProvider;
using brevenor::test::await;
using brevenor::test::FakeBackend;
using brevenor::test::FakeClock;
using brevenor::test::FakeReply;
using brevenor::test::startedProvider;
using brevenor::test::waitUntilIdle;
using Status = TradingProvider::ConnectionStatus;
using namespace std::chrono_literals;

namespace {

// Served as the /history answer: a non-empty list, so a stored history can be told apart from an
// empty one.
const QByteArray oneTrade =
    R"([{"ticket":9,"symbol":"XAUUSD","type":"BUY","volume":0.01,"price":2360.0,"profit":4.5,"time":1700000000}])";

// The reply is taken by value, so the caller's own copy keeps its delay. The 400 ms hold an answer
// back long enough for a test to act while the request is still open.
FakeReply slow(FakeReply reply)
{
    reply.delay = 400ms;
    return reply;
}

} // namespace

// Everything the holder knows belongs to the signed-in user: a sign-out ends the session.
class TradingSessionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void endingForgetsEverything_data()
    {
        QTest::addColumn<bool>("autoTrade");
        QTest::addColumn<QStringList>("logAfter");
        // Only the lines that ending the session adds are listed here. Auto-trade that was on is
        // switched off and logged; when it was already off there is nothing to log.
        QTest::newRow("auto-trade on") << true << QStringList{QStringLiteral("09:05:03  Auto-trade disabled")};
        QTest::newRow("auto-trade off") << false << QStringList();
    }
    void endingForgetsEverything()
    {
        QFETCH(bool, autoTrade);
        QFETCH(QStringList, logAfter);
        FakeBackend backend;
        backend.server.route("GET", "/positions", FakeReply::json(200, brevenor::test::body::onePosition));
        backend.server.route("GET", "/pending-orders", FakeReply::json(200, brevenor::test::body::onePendingOrder));
        backend.server.route("GET", "/history", FakeReply::json(200, oneTrade));
        auto provider = startedProvider(backend);
        // Loads the history up front, so the emptiness check after beginSession() has something to
        // lose.
        await(provider->refreshHistory());
        provider->setAutoTradeEnabled(autoTrade);
        QVERIFY(provider->account() && !provider->positions().isEmpty() && !provider->history().isEmpty());
        // Created after the setup, so the spy counts only what endSession() emits: the auto-trade,
        // log and polling changes must arrive as one signal.
        QSignalSpy notifications(provider.get(), &TradingProvider::changed);

        // The log runs newest first, so the expected result is the new lines followed by this
        // snapshot. Ending a session keeps the old lines; beginSession() is what clears them.
        const QStringList logBefore = provider->activityLog();
        provider->endSession();
        QVERIFY(!provider->autoTradeEnabled());
        QCOMPARE(provider->activityLog(), logAfter + logBefore);
        QVERIFY(!provider->polling().active);
        QCOMPARE(notifications.size(), 1);

        // Signed out, nothing polls the backend and nothing changes.
        const auto sent = backend.server.requests().size();
        await(provider->refresh());
        QCOMPARE(backend.server.requests().size(), sent);

        // The next sign-in forgets the last session at once, auto-trade still off. It polls only
        // once its screens show, after its disclaimer: until then nothing is asked for.
        backend.server.route("GET", "/account", slow(FakeReply::json(200, brevenor::test::body::account)));
        provider->beginSession();
        QVERIFY(!provider->account() && !provider->analysis() && provider->candles().isEmpty()
                && provider->positions().isEmpty() && provider->pendingOrders().isEmpty()
                && provider->history().isEmpty() && provider->errors().isEmpty() && !provider->statusMessage());
        QVERIFY(provider->activityLog().isEmpty());
        QVERIFY(!provider->polling().active);
        await(provider->refresh());
        QCOMPARE(backend.server.requests().size(), sent);

        // Showing the session starts polling and a refresh at once. The slow /account answer keeps
        // that refresh open, so the connecting state can be observed before waitUntilIdle() lets
        // it finish.
        provider->showSession();
        QVERIFY(provider->polling().active);
        QVERIFY(provider->isRefreshing());
        QCOMPARE(provider->connectionStatus(), Status::connecting);
        QVERIFY(waitUntilIdle(*provider));
        QCOMPARE(provider->connectionStatus(), Status::connected);
        QCOMPARE(provider->positions().size(), 1);
        // Checked again after a full refresh: in the row that had auto-trade on, the new session
        // must not bring it back.
        QVERIFY(!provider->autoTradeEnabled());
    }

    // An answer that comes back after the sign-out belongs to the old session: it is stored and
    // logged nowhere, whatever asked for it.
    void answersOfAnEndedSessionAreDropped_data()
    {
        // The text picks the branch in the coroutine below, where anything other than the first
        // three names falls through to closing a position.
        QTest::addColumn<QString>("operation");
        QTest::newRow("refresh") << QStringLiteral("refresh");
        QTest::newRow("history") << QStringLiteral("history");
        QTest::newRow("manual order") << QStringLiteral("trade");
        QTest::newRow("close") << QStringLiteral("close");
    }
    void answersOfAnEndedSessionAreDropped()
    {
        QFETCH(QString, operation);
        FakeBackend backend;
        auto provider = startedProvider(backend);
        // Every answer differs from what the holder has, so a stored one would show.
        backend.server.route(
            "GET", "/account",
            slow(FakeReply::json(200, QByteArray(brevenor::test::body::account).replace("10000.0", "20000.0"))));
        backend.server.route("GET", "/history", slow(FakeReply::json(200, oneTrade)));
        backend.server.route("POST", "/trade",
                             slow(FakeReply::json(200, R"({"success":true,"ticket":77,"price":2345.6})")));
        // Ticket 41 in the path has to match the closePosition(41) call below.
        backend.server.route("POST", "/positions/41/close", slow(FakeReply::json(200, R"({"success":true})")));

        // Each operation still tells its caller how it went.
        QCoro::Task<bool> pending = [](TradingProvider *p, QString op) -> QCoro::Task<bool> {
            // The lambda captures nothing because its closure is a temporary that is gone before
            // the coroutine resumes. Parameters are copied into the coroutine frame and stay
            // valid.
            if (op == QLatin1String("refresh"))
                co_await p->refresh();
            else if (op == QLatin1String("history"))
                co_await p->refreshHistory();
            else if (op == QLatin1String("trade"))
                co_return (co_await p->placeManualTrade(QStringLiteral("BUY"))).success;
            else
                co_return co_await p->closePosition(41);
            // Refresh and history count as successful once they complete; the order and the close
            // return their own result instead.
            co_return true;
        }(provider.get(), operation);
        // Runs the event loop so the request can go out. At 100 ms of the 400 ms delay, the
        // session ends with the answer still outstanding.
        QTest::qWait(100);
        const auto account = provider->account();
        provider->endSession();
        // Waiting for the operation comes before the checks below, which would otherwise pass
        // simply because no answer had arrived yet.
        QVERIFY(await(std::move(pending)));

        QCOMPARE(provider->account()->balance, account->balance);
        QVERIFY(provider->history().isEmpty());
        // Auto-trade was never switched on here, so ending the session logs nothing itself and any
        // line would come from the late answer.
        QVERIFY(provider->activityLog().isEmpty());
        QCOMPARE(provider->connectionStatus(), Status::connected);
        // Dropping the answer must still finish the refresh, or the provider would stay marked as
        // busy.
        QVERIFY(!provider->isRefreshing());
    }

    // The backend staged an order for the old session: its line goes, its cool-down stays.
    void autoTradeAnswerAfterTheEndKeepsTheCooldown()
    {
        FakeBackend backend;
        const auto clock = std::make_shared<FakeClock>();
        auto provider = startedProvider(backend, clock);
        provider->setAutoTradeEnabled(true);
        backend.server.route("POST", "/elite/pending-order",
                             slow(FakeReply::json(200, R"({"success":true,"order_type":"BUY_STOP","ticket":5})")));

        // Started but not awaited, so the session can be ended while the order sent by this
        // refresh is still unanswered.
        auto refreshing = provider->refresh();
        // Spins the event loop until the order request has reached the backend. Ending the session
        // sooner could leave no order in flight to test.
        QTRY_COMPARE(backend.count("POST", QStringLiteral("/elite/pending-order")), 1);
        provider->endSession();
        await(std::move(refreshing));

        QVERIFY(provider->lastAutoTradeAt().has_value());
        // Newest first, with equal times as the fake clock is not advanced. A logged answer for
        // ticket 5 would show up as a third line.
        QCOMPARE(provider->activityLog(),
                 QStringList({QStringLiteral("09:05:03  Auto-trade disabled"),
                              QStringLiteral("09:05:03  Auto-trade ENABLED")}));
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in this source
// file and not in a header.
BREVENOR_TEST_MAIN(TradingSessionTest)
#include "test_trading_provider_session.moc"
