// SPDX-License-Identifier: MIT
#pragma once

#include "state/connection_status.h"
#include "state/notices.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QtGlobal>

namespace brevenor {

// What happened to the account while nobody may be watching the window. One refresh gives at
// most one event of each kind, so a burst of fills or closes reads as one notice, not a stack.
using TradingEventKind = NoticeKind;
using TradingEvent = Notice;

// Whether the backend has answered since the backend address (or the session) was last set,
// and whether it has been lost since. Losing a backend that never answered is no news: the user
// is looking at the address they just typed, or at a first start.
enum class BackendReach { never, reached, lost };

// The trading state at the end of one refresh, as far as the events need it.
struct TradingSnapshot
{
    QSet<qint64> positionTickets;
    QSet<qint64> pendingTickets;
    BackendReach reach = BackendReach::never;
    // Why the backend could not be reached, when it could not.
    QString statusText;
};

namespace trading_events {

// The reach after a refresh that ended with `status`. Only a full success counts as reached,
// only a total failure as lost; a partial answer keeps whatever was known. `unknown` starts over.
BackendReach reachAfter(BackendReach before, ConnectionStatus status);

// The events between two consecutive refreshes. `closedHere` holds the tickets this app asked to
// close or cancel: their leaving was the user's own doing, which they already saw confirmed.
QList<TradingEvent> between(const TradingSnapshot &before, const TradingSnapshot &after,
                            const QSet<qint64> &closedHere);

// An order that auto-trade staged, told in the words of its activity log line.
TradingEvent autoTradeStaged(const QString &logLine);

} // namespace trading_events
} // namespace brevenor
