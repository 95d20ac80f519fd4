// SPDX-License-Identifier: MIT
#include "state/staleness.h"

#include "format/format.h"

namespace brevenor {

// Marks a resource as old by comparing its age with twice the poll interval.
QString Staleness::markOf(const std::optional<QDateTime> &loadedAt, const QDateTime &now,
                          std::chrono::seconds pollInterval)
{
    if (!loadedAt)
        return {};
    const qint64 ageMs = loadedAt->msecsTo(now);
    // A 5 s interval gives 10000 ms; an age of exactly 10000 still counts as current.
    const qint64 limitMs = 2 * std::chrono::milliseconds(pollInterval).count();
    return ageMs > limitMs ? format::updatedAt(*loadedAt, now) : QString();
}

} // namespace brevenor
