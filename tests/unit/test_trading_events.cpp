// SPDX-License-Identifier: MIT
// What a trader away from the window hears of after each refresh: fills, closes by the broker,
// the backend lost and found again, and nothing of what they did themselves.
#include "state/trading_events.h"
#include "support/test_main.h"

#include <QTest>

using brevenor::BackendReach;
using brevenor::ConnectionStatus;
using brevenor::TradingEvent;
using brevenor::TradingEventKind;
using brevenor::TradingSnapshot;
namespace trading_events = brevenor::trading_events;

using Tickets = QSet<qint64>;
using Events = QList<TradingEvent>;
using Statuses = QList<ConnectionStatus>;

Q_DECLARE_METATYPE(Tickets)
Q_DECLARE_METATYPE(Events)
Q_DECLARE_METATYPE(Statuses)

namespace {

TradingSnapshot tickets(Tickets positions, Tickets pending)
{
    return {std::move(positions), std::move(pending), BackendReach::reached, {}};
}

} // namespace

class TradingEventsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void ticketsBetweenRefreshes_data()
    {
        QTest::addColumn<TradingSnapshot>("before");
        QTest::addColumn<TradingSnapshot>("after");
        QTest::addColumn<Tickets>("closedHere");
        QTest::addColumn<Events>("events");

        const TradingEvent filled42{TradingEventKind::pendingOrderFilled, "Pending order filled",
                                    "Order #42 is now an open position."};
        const TradingEvent closed41{TradingEventKind::positionClosed, "Position closed",
                                    "Position #41 closed by stop loss or take profit."};

        QTest::newRow("nothing moved") << tickets({41}, {42}) << tickets({41}, {42}) << Tickets{} << Events{};
        QTest::newRow("pending order filled")
            << tickets({}, {42}) << tickets({42}, {}) << Tickets{} << Events{filled42};
        QTest::newRow("filled and opened beside an old position")
            << tickets({7}, {42}) << tickets({7, 42}, {}) << Tickets{} << Events{filled42};
        QTest::newRow("pending order gone without a position")
            << tickets({}, {42}) << tickets({}, {}) << Tickets{} << Events{};
        QTest::newRow("pending order cancelled here")
            << tickets({}, {42}) << tickets({}, {}) << Tickets{42} << Events{};
        QTest::newRow("position closed by the broker")
            << tickets({41}, {}) << tickets({}, {}) << Tickets{} << Events{closed41};
        QTest::newRow("position closed here") << tickets({41}, {}) << tickets({}, {}) << Tickets{41} << Events{};
        QTest::newRow("one closed here, one by the broker")
            << tickets({40, 41}, {}) << tickets({}, {}) << Tickets{40} << Events{closed41};
        QTest::newRow("a new position is no news") << tickets({}, {}) << tickets({41}, {}) << Tickets{} << Events{};
        QTest::newRow("one event per kind, all tickets named")
            << tickets({3, 1, 2}, {8, 7, 9}) << tickets({2, 7, 8}, {9}) << Tickets{}
            << Events{{TradingEventKind::pendingOrderFilled, "Pending orders filled",
                       "Orders #7, #8 are now open positions."},
                      {TradingEventKind::positionClosed, "Positions closed",
                       "Positions #1, #3 closed by stop loss or take profit."}};
    }

    void ticketsBetweenRefreshes()
    {
        QFETCH(TradingSnapshot, before);
        QFETCH(TradingSnapshot, after);
        QFETCH(Tickets, closedHere);
        QFETCH(Events, events);

        QCOMPARE(trading_events::between(before, after, closedHere), events);
    }

    // Each refresh's status, as the holder carries the reach from one refresh to the next; the
    // kinds of the events each refresh gives, "-" for none.
    void backendLostAndFound_data()
    {
        QTest::addColumn<Statuses>("statuses");
        QTest::addColumn<QStringList>("events");

        using S = ConnectionStatus;
        QTest::newRow("first refresh fails")
            << Statuses{S::connecting, S::error, S::error} << QStringList{"-", "-", "-"};
        QTest::newRow("lost after being reached, once")
            << Statuses{S::connected, S::error, S::error} << QStringList{"-", "lost", "-"};
        QTest::newRow("lost through limited data")
            << Statuses{S::connected, S::degraded, S::error} << QStringList{"-", "-", "lost"};
        QTest::newRow("back only when all loads succeed")
            << Statuses{S::connected, S::error, S::degraded, S::connected, S::connected}
            << QStringList{"-", "lost", "-", "back", "-"};
        QTest::newRow("limited data alone is not lost")
            << Statuses{S::connected, S::degraded, S::connected} << QStringList{"-", "-", "-"};
        QTest::newRow("first success after first failures is no comeback")
            << Statuses{S::error, S::connected, S::error} << QStringList{"-", "-", "lost"};
    }

    void backendLostAndFound()
    {
        QFETCH(Statuses, statuses);
        QFETCH(QStringList, events);

        TradingSnapshot before;
        QStringList seen;
        for (const ConnectionStatus status : statuses) {
            TradingSnapshot after{{}, {}, trading_events::reachAfter(before.reach, status), "Could not reach backend"};
            const Events found = trading_events::between(before, after, {});
            QVERIFY(found.size() <= 1);
            if (found.isEmpty()) {
                seen.append("-");
            } else if (found.constFirst().kind == TradingEventKind::backendUnreachable) {
                QCOMPARE(found.constFirst().title, "Backend unreachable");
                QCOMPARE(found.constFirst().body, "Could not reach backend");
                seen.append("lost");
            } else {
                QCOMPARE(found.constFirst().kind, TradingEventKind::backendReachable);
                QCOMPARE(found.constFirst().title, "Backend reachable again");
                seen.append("back");
            }
            before = after;
        }
        QCOMPARE(seen, events);
    }
};

BREVENOR_TEST_MAIN(TradingEventsTest)
#include "test_trading_events.moc"
