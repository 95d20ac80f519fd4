// SPDX-License-Identifier: MIT
#include "state/trading_events.h"

#include <QStringList>

#include <algorithm>

namespace brevenor::trading_events {
namespace {

// Tickets in ascending order, so the same events always read the same.
QList<qint64> sorted(const QSet<qint64> &tickets)
{
    QList<qint64> list(tickets.cbegin(), tickets.cend());
    std::sort(list.begin(), list.end());
    return list;
}

QString ticketList(const QList<qint64> &tickets)
{
    QStringList parts;
    for (const qint64 ticket : tickets)
        parts.append(QStringLiteral("#") + QString::number(ticket));
    return parts.join(QStringLiteral(", "));
}

} // namespace

BackendReach reachAfter(BackendReach before, ConnectionStatus status)
{
    switch (status) {
    case ConnectionStatus::unknown:
        return BackendReach::never;
    case ConnectionStatus::connected:
        return BackendReach::reached;
    case ConnectionStatus::error:
        return before == BackendReach::never ? BackendReach::never : BackendReach::lost;
    case ConnectionStatus::connecting:
    case ConnectionStatus::degraded:
        break;
    }
    return before;
}

QList<TradingEvent> between(const TradingSnapshot &before, const TradingSnapshot &after, const QSet<qint64> &closedHere)
{
    QList<TradingEvent> events;

    // A fill turns the pending order into a position under the same ticket. A pending order that
    // left without a position is cancelled or expired, which is not news of a trade.
    const QSet<qint64> leftPending = before.pendingTickets - after.pendingTickets - closedHere;
    const QList<qint64> filled = sorted(leftPending & after.positionTickets);
    if (!filled.isEmpty()) {
        const bool one = filled.size() == 1;
        events.append({TradingEventKind::pendingOrderFilled,
                       one ? QStringLiteral("Pending order filled") : QStringLiteral("Pending orders filled"),
                       one ? QStringLiteral("Order %1 is now an open position.").arg(ticketList(filled))
                           : QStringLiteral("Orders %1 are now open positions.").arg(ticketList(filled))});
    }

    // The backend does not say why a position went; with no close from here it was the broker,
    // at the stop loss or the take profit. Which of the two is not known, so neither is named.
    const QList<qint64> closed = sorted(before.positionTickets - after.positionTickets - closedHere);
    if (!closed.isEmpty()) {
        const bool one = closed.size() == 1;
        events.append(
            {TradingEventKind::positionClosed,
             one ? QStringLiteral("Position closed") : QStringLiteral("Positions closed"),
             one ? QStringLiteral("Position %1 closed by stop loss or take profit.").arg(ticketList(closed))
                 : QStringLiteral("Positions %1 closed by stop loss or take profit.").arg(ticketList(closed))});
    }

    if (before.reach == BackendReach::reached && after.reach == BackendReach::lost)
        events.append({TradingEventKind::backendUnreachable, QStringLiteral("Backend unreachable"), after.statusText});
    else if (before.reach == BackendReach::lost && after.reach == BackendReach::reached)
        events.append({TradingEventKind::backendReachable, QStringLiteral("Backend reachable again"),
                       QStringLiteral("Prices and positions are up to date again.")});
    return events;
}

TradingEvent autoTradeStaged(const QString &logLine)
{
    return {TradingEventKind::autoTradeStaged, QStringLiteral("Auto-trade staged an order"), logLine};
}

} // namespace brevenor::trading_events
