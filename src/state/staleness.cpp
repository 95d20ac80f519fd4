// SPDX-License-Identifier: MIT
#include "state/staleness.h"

#include "format/format.h"

namespace brevenor {
namespace {

QString markOf(const std::optional<QDateTime> &loadedAt, const QDateTime &now, std::chrono::seconds pollInterval)
{
    if (!loadedAt)
        return {};
    const qint64 ageMs = loadedAt->msecsTo(now);
    const qint64 limitMs = 2 * std::chrono::milliseconds(pollInterval).count();
    return ageMs > limitMs ? format::updatedAt(*loadedAt) : QString();
}

} // namespace

Staleness Staleness::at(const LoadTimes &loaded, const QDateTime &now, std::chrono::seconds pollInterval)
{
    Staleness staleness;
    staleness.account = markOf(loaded.account, now, pollInterval);
    staleness.analysis = markOf(loaded.analysis, now, pollInterval);
    staleness.candles = markOf(loaded.candles, now, pollInterval);
    staleness.positions = markOf(loaded.positions, now, pollInterval);
    staleness.pendingOrders = markOf(loaded.pendingOrders, now, pollInterval);
    return staleness;
}

} // namespace brevenor
