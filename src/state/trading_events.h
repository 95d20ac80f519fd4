// SPDX-License-Identifier: MIT
#pragma once

#include "records/elite_order_answer.h"
#include "state/connection_status.h"
#include "state/notices.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace brevenor {

// What happened to the account while nobody may be watching the window. One refresh gives at
// most one event of each kind, so a burst of fills or closes reads as one notice, not a stack.
using TradingEventKind = NoticeKind;
using TradingEvent = Notice;

// Whether the backend has answered since the backend address (or the session) was last set,
// and whether it has been lost since. Losing a backend that never answered is no news: the user
// is looking at the address they just typed, or at a first start. One refresh that fails
// entirely is not a loss yet: a flaky link drops one now and then, and tells nothing.
enum class BackendReach { never, reached, failedOnce, lost };

// Why a refresh could not load from the backend.
struct RefreshFailure
{
    // The error's text, as the status banner shows it.
    QString reason;
    // The HTTP status the backend answered with; none when no answer came at all (refused,
    // timed out, no secure connection).
    std::optional<int> httpStatus;
    bool operator==(const RefreshFailure &) const = default;
};

// The trading state at the end of one refresh, as far as the events need it.
struct TradingSnapshot
{
    QSet<qint64> positionTickets;
    QSet<qint64> pendingTickets;
    BackendReach reach = BackendReach::never;
    // Why the backend could not be reached, when it could not.
    RefreshFailure failure;
};

namespace trading_events {

// The reach after a refresh that ended with `status`. Only a full success counts as reached,
// only a second total failure in a row as lost; a partial answer ends a row of failures but
// keeps a loss until everything loads again. `unknown` starts over.
BackendReach reachAfter(BackendReach before, ConnectionStatus status);

// The events between two consecutive refreshes. `closedHere` holds the tickets this app asked to
// close or cancel: their leaving was the user's own doing, which they already saw confirmed.
QList<TradingEvent> between(const TradingSnapshot &before, const TradingSnapshot &after,
                            const QSet<qint64> &closedHere);

// An order that auto-trade staged on `symbol`, as the backend's answer describes it.
TradingEvent autoTradeStaged(const EliteOrderAnswer &answer, const QString &symbol);
// Auto-trade switched itself off, because `why`.
TradingEvent autoTradeStopped(const QString &why);

} // namespace trading_events
} // namespace brevenor
