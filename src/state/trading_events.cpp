// SPDX-License-Identifier: MIT
#include "state/trading_events.h"

#include "format/format.h"

#include <QCoreApplication>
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

// An order type as it is said: "Buy stop" for "buy_stop" or "BUY_STOP".
QString spokenType(const QString &orderType)
{
    if (orderType.isEmpty() || orderType == QLatin1String("null"))
        return QCoreApplication::translate("Notices", "Pending order");
    QString words = orderType.toLower().replace(QLatin1Char('_'), QLatin1Char(' '));
    words[0] = words.at(0).toUpper();
    return words;
}

TradingEvent lost(const RefreshFailure &failure)
{
    // An answer with an error status means the backend is there but failing: its detail is
    // for the banner, the status is what tells the two apart at a glance.
    if (failure.httpStatus)
        return {TradingEventKind::backendUnreachable,
                QCoreApplication::translate("Notices", "Backend answered with an error"),
                QCoreApplication::translate("Notices", "HTTP %1").arg(*failure.httpStatus)};
    return {TradingEventKind::backendUnreachable, QCoreApplication::translate("Notices", "Cannot reach backend"),
            failure.reason};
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
        switch (before) {
        case BackendReach::never:
            return BackendReach::never;
        case BackendReach::reached:
            return BackendReach::failedOnce;
        case BackendReach::failedOnce:
        case BackendReach::lost:
            return BackendReach::lost;
        }
        break;
    case ConnectionStatus::degraded:
        // The backend answered in part: the failure before it was not the start of an outage.
        return before == BackendReach::failedOnce ? BackendReach::reached : before;
    case ConnectionStatus::connecting:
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
                       one ? QCoreApplication::translate("Notices", "Pending order filled")
                           : QCoreApplication::translate("Notices", "Pending orders filled"),
                       (one ? QCoreApplication::translate("Notices", "Order %1 is now an open position.")
                            : QCoreApplication::translate("Notices", "Orders %1 are now open positions."))
                           .arg(ticketList(filled))});
    }

    // The backend does not say why a position went. Most often it reached its stop loss or take
    // profit, but a close in the broker's own terminal looks the same, so neither is claimed.
    const QList<qint64> closed = sorted(before.positionTickets - after.positionTickets - closedHere);
    if (!closed.isEmpty()) {
        const bool one = closed.size() == 1;
        events.append({TradingEventKind::positionClosed,
                       one ? QCoreApplication::translate("Notices", "Position closed")
                           : QCoreApplication::translate("Notices", "Positions closed"),
                       (one ? QCoreApplication::translate(
                            "Notices",
                            "Position %1 was closed outside this app (for example by its stop loss or take "
                            "profit).")
                            : QCoreApplication::translate(
                                "Notices",
                                "Positions %1 were closed outside this app (for example by their stop loss or "
                                "take profit)."))
                           .arg(ticketList(closed))});
    }

    if (before.reach == BackendReach::failedOnce && after.reach == BackendReach::lost)
        events.append(lost(after.failure));
    else if (before.reach == BackendReach::lost && after.reach == BackendReach::reached)
        events.append({TradingEventKind::backendReachable,
                       QCoreApplication::translate("Notices", "Backend connected again"),
                       QCoreApplication::translate("Notices", "Prices and positions are up to date again.")});
    return events;
}

TradingEvent autoTradeStaged(const EliteOrderAnswer &answer, const QString &symbol)
{
    // The answer gives its members in the text form of JSON values, "null" for a missing one,
    // which the notice shows as the activity log does; only a missing type reads as what the
    // order is anyway, a pending order. The price reads as prices do on every screen.
    bool isNumber = false;
    const double price = answer.price.toDouble(&isNumber);
    const QString priceText = isNumber ? format::fixed2(price) : answer.price;
    const bool hasTarget = answer.riskReward != QLatin1String("null");
    const QString body = hasTarget
        ? QCoreApplication::translate("Notices", "%1 #%2 on %3 at %4 \u00B7 %5R target")
              .arg(spokenType(answer.orderType), answer.ticket, symbol, priceText, answer.riskReward)
        : QCoreApplication::translate("Notices", "%1 #%2 on %3 at %4")
              .arg(spokenType(answer.orderType), answer.ticket, symbol, priceText);
    return {TradingEventKind::autoTradeStaged,
            QCoreApplication::translate("Notices", "Auto-trade staged a pending order"), body};
}

TradingEvent autoTradeStopped(const QString &why)
{
    return {TradingEventKind::autoTradeStopped, QCoreApplication::translate("Notices", "Auto-trade switched off"), why};
}

} // namespace brevenor::trading_events
