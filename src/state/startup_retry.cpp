// SPDX-License-Identifier: MIT
#include "state/startup_retry.h"

namespace brevenor {

// Steps through the delays, one per failed try, holding the next try until its timer fires or
// tryNow() is called; only finish() starts the sequence over.
bool StartupRetry::tryStarted()
{
    if (m_secondsToNextTry == 0)
        return false;
    m_secondsToNextTry = 0;
    return true;
}

bool StartupRetry::failed(QString url, std::function<void()> nextTry)
{
    m_timer.reset();
    // Four failures wait 2, 4, 8 and 16 s; the fifth gives false.
    if (m_waitsUsed == delays.size())
        return false;
    const std::chrono::milliseconds wait = delays.at(m_waitsUsed++);
    m_unreachableUrl = std::move(url);
    m_secondsToNextTry = static_cast<int>(std::chrono::ceil<std::chrono::seconds>(wait).count());
    m_nextTry = std::move(nextTry);
    m_timer = m_timers->start(wait, false, [this] { tryNow(); });
    return true;
}

void StartupRetry::tryNow()
{
    // m_timer marks a running wait, so after stop() this does nothing, although m_nextTry is still
    // held.
    if (!m_timer)
        return;
    m_timer.reset();
    // Taken out first: the try may well fail at once and set up the next one.
    const std::function<void()> next = std::exchange(m_nextTry, nullptr);
    next();
}

void StartupRetry::finish()
{
    m_timer.reset();
    m_nextTry = nullptr;
    m_waitsUsed = 0;
    m_unreachableUrl.clear();
    m_secondsToNextTry = 0;
}

} // namespace brevenor
