// SPDX-License-Identifier: MIT
// What a trader away from the window hears of after each refresh: fills, closes outside this
// app, orders auto-trade staged, the backend lost and found again, and nothing of what they did
// themselves.
#include "state/trading_events.h"
#include "support/test_main.h"

#include <QTest>

using brevenor::BackendReach;
using brevenor::ConnectionStatus;
using brevenor::EliteOrderAnswer;
using brevenor::RefreshFailure;
using brevenor::TradingEvent;
using brevenor::TradingEventKind;
using brevenor::TradingSnapshot;
namespace trading_events = brevenor::trading_events;

using Tickets = QSet<qint64>;
using Events = QList<TradingEvent>;
using Statuses = QList<ConnectionStatus>;

// Qt's test data tables keep their cells as meta-type values, so these column types are declared
// by alias for addColumn and QFETCH to carry them.
Q_DECLARE_METATYPE(Tickets)
Q_DECLARE_METATYPE(Events)
Q_DECLARE_METATYPE(Statuses)
Q_DECLARE_METATYPE(RefreshFailure)

namespace {

// Fixes the reach at reached and leaves the failure empty on both sides of a comparison, so the
// rows built with it differ in their tickets alone and no backend event can mix in.
TradingSnapshot tickets(Tickets positions, Tickets pending)
{
    return {std::move(positions), std::move(pending), BackendReach::reached, {}};
}

} // namespace

class TradingEventsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The rows set out the rule for tickets: a pending ticket that turns up among the positions
    // was filled, a position that vanished was closed elsewhere, and a ticket in closedHere is the
    // trader's own doing and stays silent.
    void ticketsBetweenRefreshes_data()
    {
        QTest::addColumn<TradingSnapshot>("before");
        QTest::addColumn<TradingSnapshot>("after");
        QTest::addColumn<Tickets>("closedHere");
        QTest::addColumn<Events>("events");

        const TradingEvent filled42{TradingEventKind::pendingOrderFilled, "Pending order filled",
                                    "Order #42 is now an open position."};
        const TradingEvent closed41{
            TradingEventKind::positionClosed, "Position closed",
            "Position #41 was closed outside this app (for example by its stop loss or take profit)."};

        QTest::newRow("nothing moved") << tickets({41}, {42}) << tickets({41}, {42}) << Tickets{} << Events{};
        // A fill is recognised by the number: #42 leaves the pending set and appears among the
        // positions under the same ticket.
        QTest::newRow("pending order filled")
            << tickets({}, {42}) << tickets({42}, {}) << Tickets{} << Events{filled42};
        QTest::newRow("filled and opened beside an old position")
            << tickets({7}, {42}) << tickets({7, 42}, {}) << Tickets{} << Events{filled42};
        // Leaving the pending set does not prove a fill. Without a position of that number the
        // order may just as well have been cancelled or have expired, so nothing is claimed.
        QTest::newRow("pending order gone without a position")
            << tickets({}, {42}) << tickets({}, {}) << Tickets{} << Events{};
        // closedHere holds cancelled pending orders as well as closed positions.
        QTest::newRow("pending order cancelled here")
            << tickets({}, {42}) << tickets({}, {}) << Tickets{42} << Events{};
        QTest::newRow("position closed outside this app")
            << tickets({41}, {}) << tickets({}, {}) << Tickets{} << Events{closed41};
        QTest::newRow("position closed here") << tickets({41}, {}) << tickets({}, {}) << Tickets{41} << Events{};
        // The set is applied ticket by ticket: #40 is dropped, #41 remains, and the text takes the
        // singular form for the one that is left.
        QTest::newRow("one closed here, one outside")
            << tickets({40, 41}, {}) << tickets({}, {}) << Tickets{40} << Events{closed41};
        QTest::newRow("a new position is no news") << tickets({}, {}) << tickets({41}, {}) << Tickets{} << Events{};
        // Orders 7 and 8 move from pending to positions, 9 stays pending, position 2 stays open,
        // and 1 and 3 vanish. The sets have no order of their own, so the ascending numbers in the
        // text must come from sorting, and fills come before closes.
        QTest::newRow("one event per kind, all tickets named")
            << tickets({3, 1, 2}, {8, 7, 9}) << tickets({2, 7, 8}, {9}) << Tickets{}
            << Events{{TradingEventKind::pendingOrderFilled, "Pending orders filled",
                       "Orders #7, #8 are now open positions."},
                      {TradingEventKind::positionClosed, "Positions closed",
                       "Positions #1, #3 were closed outside this app (for example by their stop loss or take "
                       "profit)."}};
    }

    void ticketsBetweenRefreshes()
    {
        QFETCH(TradingSnapshot, before);
        QFETCH(TradingSnapshot, after);
        QFETCH(Tickets, closedHere);
        QFETCH(Events, events);

        // The whole list is compared, so a surplus event or a different order of events fails too.
        QCOMPARE(trading_events::between(before, after, closedHere), events);
    }

    // Each refresh's status, as the holder carries the reach from one refresh to the next; the
    // kinds of the events each refresh gives, "-" for none.
    void backendLostAndFound_data()
    {
        QTest::addColumn<Statuses>("statuses");
        QTest::addColumn<QStringList>("events");

        using S = ConnectionStatus;
        // A backend that was never reached cannot be lost, however many failures follow.
        QTest::newRow("first refreshes fail")
            << Statuses{S::connecting, S::error, S::error, S::error} << QStringList{"-", "-", "-", "-"};
        QTest::newRow("one failure is a blip") << Statuses{S::connected, S::error, S::connected, S::error, S::connected}
                                               << QStringList{"-", "-", "-", "-", "-"};
        QTest::newRow("lost at the second failure in a row, once")
            << Statuses{S::connected, S::error, S::error, S::error} << QStringList{"-", "-", "lost", "-"};
        // The degraded refresh ends the first run of failures at one. Counting starts anew after
        // it, so the loss comes with the fifth status and not with the fourth.
        QTest::newRow("limited data breaks the row")
            << Statuses{S::connected, S::error, S::degraded, S::error, S::error}
            << QStringList{"-", "-", "-", "-", "lost"};
        // Limited data still counts as having reached the backend, and the two errors after it
        // make up the full run.
        QTest::newRow("lost through limited data")
            << Statuses{S::connected, S::degraded, S::error, S::error} << QStringList{"-", "-", "-", "lost"};
        // After a loss, degraded gives no event and leaves the loss standing. The first connected
        // announces the return, the second has nothing to add.
        QTest::newRow("back only when all loads succeed")
            << Statuses{S::connected, S::error, S::error, S::degraded, S::connected, S::connected}
            << QStringList{"-", "-", "lost", "-", "back", "-"};
        QTest::newRow("lost again after coming back")
            << Statuses{S::connected, S::error, S::error, S::connected, S::error, S::error}
            << QStringList{"-", "-", "lost", "back", "-", "lost"};
        QTest::newRow("limited data alone is not lost")
            << Statuses{S::connected, S::degraded, S::connected} << QStringList{"-", "-", "-"};
        // The first success sets the starting point without an event; from there two errors in a
        // row count as a loss.
        QTest::newRow("first success after first failures is no comeback")
            << Statuses{S::error, S::connected, S::error, S::error} << QStringList{"-", "-", "-", "lost"};
    }

    // Replays the statuses as a chain of snapshots and turns each comparison into one word, so
    // that a row can be read as a timeline.
    void backendLostAndFound()
    {
        QFETCH(Statuses, statuses);
        QFETCH(QStringList, events);

        const TradingEvent back{TradingEventKind::backendReachable, "Backend connected again",
                                "Prices and positions are up to date again."};
        TradingSnapshot before;
        QStringList seen;
        for (const ConnectionStatus status : statuses) {
            // The new reach depends on the previous one as well as on the status. Both ticket sets
            // stay empty, which leaves the backend as the sole source of events.
            TradingSnapshot after{{}, {}, trading_events::reachAfter(before.reach, status), {"refused", std::nullopt}};
            const Events found = trading_events::between(before, after, {});
            // The code below looks at the first event alone, so a second one would otherwise go
            // unnoticed.
            QVERIFY(found.size() <= 1);
            if (found.isEmpty()) {
                seen.append("-");
            } else if (found.constFirst().kind == TradingEventKind::backendUnreachable) {
                seen.append("lost");
            } else {
                // Whatever is not a loss must equal the comeback notice in full, which also
                // catches an event of an unexpected kind.
                QCOMPARE(found.constFirst(), back);
                seen.append("back");
            }
            // Without this step each status would be judged from the starting state, and a second
            // failure in a row could never be seen.
            before = after;
        }
        QCOMPARE(seen, events);
    }

    // An error status means the backend is there but failing; no answer at all is what the
    // status banner calls "Cannot reach backend".
    void lostNoticeTellsHowItFailed_data()
    {
        QTest::addColumn<RefreshFailure>("failure");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");

        const QString refused = "Could not reach backend at http://127.0.0.1:9 (Connection refused)";
        // With no HTTP status the failure's own message becomes the body.
        QTest::newRow("no answer") << RefreshFailure{refused, std::nullopt} << "Cannot reach backend" << refused;
        // With a status the detail is left out and the body is just the code, so a long trace from
        // the server never fills the notice.
        QTest::newRow("service unavailable") << RefreshFailure{"maintenance", 503} << "Backend answered with an error"
                                             << "HTTP 503";
        QTest::newRow("server error with a long detail")
            << RefreshFailure{"Traceback (most recent call last): ...", 500} << "Backend answered with an error"
            << "HTTP 500";
    }

    void lostNoticeTellsHowItFailed()
    {
        QFETCH(RefreshFailure, failure);
        // The step from failedOnce to lost is what raises the notice. The failure sits in the
        // later snapshot, the one the text has to be taken from.
        const TradingSnapshot once{{}, {}, BackendReach::failedOnce, {}};
        const TradingSnapshot twice{{}, {}, BackendReach::lost, failure};

        const Events found = trading_events::between(once, twice, {});

        // Must come before constFirst, which needs a list that is not empty.
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.constFirst().kind, TradingEventKind::backendUnreachable);
        QTEST(found.constFirst().title, "title");
        QTEST(found.constFirst().body, "body");
    }

    // The backend's answer as JSON, the body of the notice on XAUUSD.
    void stagedOrderNamesTypeTicketSymbolPriceAndTarget_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("body");

        // The price gets two decimals, 2350.5 becoming 2350.50, while the target keeps its short
        // form, 2.5R.
        QTest::newRow("every member") << QByteArray(
            R"({"success":true,"order_type":"buy_stop","ticket":7,"price":2350.5,"risk_reward":2.5})")
                                      << "Buy stop #7 on XAUUSD at 2350.50 \u00B7 2.5R target";
        // The type reads the same whatever its case, and whole numbers differ by field: 2301
        // becomes 2301.00, but 3 stays 3R.
        QTest::newRow("type in capitals, whole price")
            << QByteArray(R"({"success":true,"order_type":"SELL_STOP","ticket":8,"price":2301,"risk_reward":3})")
            << "Sell stop #8 on XAUUSD at 2301.00 \u00B7 3R target";
        QTest::newRow("no target") << QByteArray(
            R"({"success":true,"order_type":"buy_stop","ticket":7,"price":2350.5})")
                                   << "Buy stop #7 on XAUUSD at 2350.50";
        // An explicit null is treated like a missing member: the separator and the target both go.
        QTest::newRow("null target") << QByteArray(
            R"({"success":true,"order_type":"buy_stop","ticket":7,"price":2350.5,"risk_reward":null})")
                                     << "Buy stop #7 on XAUUSD at 2350.50";
        QTest::newRow("no type") << QByteArray(R"({"success":true,"ticket":7,"price":2350.5})")
                                 << "Pending order #7 on XAUUSD at 2350.50";
    }

    void stagedOrderNamesTypeTicketSymbolPriceAndTarget()
    {
        QFETCH(QByteArray, answer);
        // Goes through the real JSON parsing, so missing and null members reach the notice as they
        // would from the backend. The symbol is not part of the answer and is passed separately.
        const EliteOrderAnswer parsed = EliteOrderAnswer::fromJson(nlohmann::ordered_json::parse(answer.toStdString()));

        const TradingEvent event = trading_events::autoTradeStaged(parsed, "XAUUSD");

        QCOMPARE(event.kind, TradingEventKind::autoTradeStaged);
        QCOMPARE(event.title, "Auto-trade staged a pending order");
        QTEST(event.body, "body");
    }
};

BREVENOR_TEST_MAIN(TradingEventsTest)
#include "test_trading_events.moc"
