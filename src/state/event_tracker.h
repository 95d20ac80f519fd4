// SPDX-License-Identifier: MIT
#pragma once

#include "records/elite_order_answer.h"
#include "records/position.h"
#include "state/connection_status.h"
#include "state/trading_events.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace brevenor {

// Measures each refresh against the one before and tells what a trader away from the window
// should hear of: fills, closes by the broker, an order auto-trade staged, the backend lost and
// back. The user's own closes and cancels are no news to them.
class EventTracker
{
public:
    // A new session or a new backend address: what the last backend showed is no baseline.
    void startOver() { m_baseline = {}; }

    // Noted before the request leaves: a refresh under way may already see the ticket gone.
    void closingHere(qint64 ticket) { m_closedHere.insert(ticket); }
    // A refusal leaves the ticket open; if the broker closes it later, that is news again.
    void closeRefused(qint64 ticket) { m_closedHere.remove(ticket); }
    // Auto-trade staged an order on `symbol` during the running refresh.
    void staged(const EliteOrderAnswer &answer, const QString &symbol);
    // Auto-trade switched itself off during the running refresh, because `why`.
    void autoTradeStopped(const QString &why) { m_stoppedNotice = trading_events::autoTradeStopped(why); }

    // The events of the refresh that just ended with `status` and these lists; `failure` is why
    // it could not load, which the notice of a lost backend tells.
    QList<TradingEvent> afterRefresh(ConnectionStatus status, const QList<Position> &positions,
                                     const QList<PendingOrder> &pendingOrders, const RefreshFailure &failure);

private:
    // The state the last refresh ended with, which the next one's events are measured against.
    TradingSnapshot m_baseline;
    // Tickets the user closed or cancelled from here: their leaving is no news to them.
    QSet<qint64> m_closedHere;
    // The notice and ticket of an order auto-trade staged during the running refresh.
    std::optional<TradingEvent> m_stagedNotice;
    std::optional<qint64> m_stagedTicket;
    // The notice of auto-trade switching itself off during the running refresh.
    std::optional<TradingEvent> m_stoppedNotice;
};

} // namespace brevenor
