// SPDX-License-Identifier: MIT
#include "state/event_tracker.h"

#include <utility>

namespace brevenor {
namespace {

template<typename Item>
QSet<qint64> ticketsOf(const QList<Item> &items)
{
    QSet<qint64> tickets;
    for (const Item &item : items)
        tickets.insert(item.ticket);
    return tickets;
}

} // namespace

void EventTracker::staged(const EliteOrderAnswer &answer, const QString &symbol)
{
    m_stagedNotice = trading_events::autoTradeStaged(answer, symbol);
    bool known = false;
    const qint64 ticket = answer.ticket.toLongLong(&known);
    if (known)
        m_stagedTicket = ticket;
}

QList<TradingEvent> EventTracker::afterRefresh(ConnectionStatus status, const QList<Position> &positions,
                                               const QList<PendingOrder> &pendingOrders, const RefreshFailure &failure)
{
    // After a partial refresh the lists may be of different moments: a fill would look like a
    // pending order gone while the positions are still the old ones. Tickets are compared
    // between complete refreshes only.
    const bool complete = status == ConnectionStatus::connected;
    TradingSnapshot now{complete ? ticketsOf(positions) : m_baseline.positionTickets,
                        complete ? ticketsOf(pendingOrders) : m_baseline.pendingTickets,
                        trading_events::reachAfter(m_baseline.reach, status), failure};
    // The order staged in this refresh came after its lists were loaded; it may fill before the
    // next refresh sees it pending.
    if (m_stagedTicket)
        now.pendingTickets.insert(*std::exchange(m_stagedTicket, std::nullopt));
    QList<TradingEvent> events;
    if (m_stagedNotice)
        events.append(*std::exchange(m_stagedNotice, std::nullopt));
    if (m_stoppedNotice)
        events.append(*std::exchange(m_stoppedNotice, std::nullopt));
    events.append(trading_events::between(m_baseline, now, m_closedHere));
    // A ticket closed here has done its job once it is gone from both lists.
    m_closedHere.intersect(now.positionTickets | now.pendingTickets);
    m_baseline = std::move(now);
    return events;
}

} // namespace brevenor
