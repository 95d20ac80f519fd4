// SPDX-License-Identifier: MIT
#include "state/event_tracker.h"
#include "support/test_main.h"

using brevenor::ConnectionStatus;
using brevenor::EliteOrderAnswer;
using brevenor::EventTracker;
using brevenor::PendingOrder;
using brevenor::Position;
using brevenor::TradingEventKind;

namespace {

// One step of a scenario: what the user or auto-trade did before the refresh (empty for nothing,
// "closing N", "refused N", "staged N", "start over"), how the refresh ended, the tickets it saw,
// and the kinds of the events it gave.
struct Step
{
    // Split at the space: the first word picks the call and the second is the ticket, so "closing
    // 41" becomes closingHere(41). "staged+stopped 77" makes two calls before the one refresh.
    QString before;
    ConnectionStatus status;
    QList<qint64> positions;
    QList<qint64> pending;
    // Compared as a whole list, so the order of the events counts and a repeated event fails the
    // step.
    QList<TradingEventKind> events;
};
using Steps = QList<Step>;

// Items of a list that carry nothing but their tickets, which is all the tracker compares.
template<typename Item>
QList<Item> withTickets(const QList<qint64> &tickets)
{
    QList<Item> list;
    for (const qint64 ticket : tickets) {
        Item item;
        item.ticket = ticket;
        list.append(item);
    }
    return list;
}

// The backend's answer to a request that staged a buy stop under `ticket`.
EliteOrderAnswer stagedAnswer(const QString &ticket)
{
    // The ticket goes in as a JSON number, hence toLongLong. The answer carries no symbol; the
    // test hands that to staged() separately.
    return EliteOrderAnswer::fromJson(
        {{"success", true}, {"order_type", "buy_stop"}, {"ticket", ticket.toLongLong()}, {"price", 2350.5}});
}

} // namespace

// Lets one table column hold a whole scenario. The macro has to stand at global scope, outside the
// unnamed namespace that Step lives in.
Q_DECLARE_METATYPE(Steps)

class EventTrackerTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each row is one scenario played on one tracker. Its first step is a connected refresh that
    // expects no events: it only gives the later steps something to be compared with.
    void followsRefreshes_data()
    {
        using S = ConnectionStatus;
        using K = TradingEventKind;
        QTest::addColumn<Steps>("steps");
        // Ticket 42 goes from pending to positions, which is a fill; 41 is in neither list any
        // more, which is a close. The fill comes first in the list.
        QTest::newRow("fill and broker close")
            << Steps{{{}, S::connected, {41}, {42}, {}},
                     {{}, S::connected, {42}, {}, {K::pendingOrderFilled, K::positionClosed}}};
        // The degraded step already shows 42 as a position but gives nothing and does not become
        // the new baseline. The third step is still measured against the first, where 42 was
        // pending, so the fill is told then and not lost.
        QTest::newRow("partial refresh compares no tickets")
            << Steps{{{}, S::connected, {}, {42}, {}},
                     {{}, S::degraded, {42}, {}, {}},
                     {{}, S::connected, {42}, {}, {K::pendingOrderFilled}}};
        // 41 goes quietly because its close was announced here. 43 is announced too but is still
        // open when the refusal comes, which withdraws the announcement, so its later
        // disappearance is news again.
        QTest::newRow("own close is no news, until it is refused")
            << Steps{{{}, S::connected, {41, 43}, {}, {}},
                     {"closing 41", S::connected, {43}, {}, {}},
                     {"closing 43", S::connected, {43}, {}, {}},
                     {"refused 43", S::connected, {}, {}, {K::positionClosed}}};
        // 77 is in neither list on the refresh that tells of it, and then turns up straight among
        // the positions. The fill is still recognised, although no refresh saw the order pending.
        QTest::newRow("staged order told once and may fill unseen")
            << Steps{{{}, S::connected, {}, {}, {}},
                     {"staged 77", S::connected, {}, {}, {K::autoTradeStaged}},
                     {{}, S::connected, {77}, {}, {K::pendingOrderFilled}}};
        QTest::newRow("auto-trade stopped told once, after the order it staged")
            << Steps{{{}, S::connected, {}, {}, {}},
                     {"staged+stopped 77", S::connected, {}, {}, {K::autoTradeStaged, K::autoTradeStopped}},
                     {{}, S::connected, {}, {77}, {}}};
        // It takes two failed refreshes in a row before the loss is told; the return is told on
        // the first good one.
        QTest::newRow("backend lost and back") << Steps{{{}, S::connected, {}, {}, {}},
                                                        {{}, S::error, {}, {}, {}},
                                                        {{}, S::error, {}, {}, {K::backendUnreachable}},
                                                        {{}, S::connected, {}, {}, {K::backendReachable}}};
        QTest::newRow("a single failed refresh is no news")
            << Steps{{{}, S::connected, {}, {}, {}}, {{}, S::error, {}, {}, {}}, {{}, S::connected, {}, {}, {}}};
        // Two errors in a row would give backendUnreachable, as in the row above, had the tracker
        // not been reset in between. The vanished 41 gives no close either, since the reset drops
        // the old tickets.
        QTest::newRow("starting over forgets the backend was reached") << Steps{
            {{}, S::connected, {41}, {}, {}}, {"start over", S::error, {}, {}, {}}, {{}, S::error, {}, {}, {}}};
    }

    void followsRefreshes()
    {
        QFETCH(Steps, steps);
        EventTracker tracker;
        for (qsizetype i = 0; i < steps.size(); ++i) {
            const Step &step = steps.at(i);
            // Splitting an empty string gives a list with one empty word, so first() is valid for
            // a step that does nothing.
            const QStringList words = step.before.split(QLatin1Char(' '));
            if (words.first() == QLatin1String("closing"))
                tracker.closingHere(words.at(1).toLongLong());
            else if (words.first() == QLatin1String("refused"))
                tracker.closeRefused(words.at(1).toLongLong());
            else if (words.first().startsWith(QLatin1String("staged")))
                tracker.staged(stagedAnswer(words.at(1)), QStringLiteral("XAUUSD"));
            // A second chain, not another else: "staged+stopped" has to pass through both, and
            // staged() has to run first for the events to come in the expected order.
            if (words.first().endsWith(QLatin1String("stopped")))
                tracker.autoTradeStopped(QStringLiteral("the store is read-only"));
            else if (step.before == QLatin1String("start over"))
                tracker.startOver();
            const auto events = tracker.afterRefresh(step.status, withTickets<Position>(step.positions),
                                                     withTickets<PendingOrder>(step.pending), {"backend down", {}});
            QList<TradingEventKind> kinds;
            for (const auto &event : events)
                kinds.append(event.kind);
            // A mismatch ends the row here, so the step number is put in the message; the row name
            // alone would not tell which refresh went wrong.
            QVERIFY2(kinds == step.events, qPrintable(QStringLiteral("step %1").arg(i)));
            // The staged event is looked up at the front because a stop event may follow it. Price
            // 2350.5 is shown with two decimals, and the symbol is the one given to staged().
            if (kinds.contains(TradingEventKind::autoTradeStaged))
                QCOMPARE(events.constFirst().body, QStringLiteral("Buy stop #77 on XAUUSD at 2350.50"));
            if (kinds.contains(TradingEventKind::autoTradeStopped))
                QCOMPARE(events.constLast().body, QStringLiteral("the store is read-only"));
            if (kinds.contains(TradingEventKind::backendUnreachable))
                QCOMPARE(events.constLast().body, QStringLiteral("backend down"));
        }
    }
};

BREVENOR_TEST_MAIN(EventTrackerTest)
#include "test_event_tracker.moc"
