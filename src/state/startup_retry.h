// SPDX-License-Identifier: MIT
#pragma once

#include "services/timer_source.h"

#include <QString>

#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

namespace brevenor {

// The start-up's patience with an account server that cannot answer: after each failed try the
// next wait, whose length the splash shows with the address; after the last wait, none, so that
// a short outage signs nobody out and a long one does not hold the user on the splash.
class StartupRetry
{
public:
    static constexpr std::array<std::chrono::milliseconds, 4> delays{std::chrono::seconds(2), std::chrono::seconds(4),
                                                                     std::chrono::seconds(8), std::chrono::seconds(16)};

    explicit StartupRetry(std::shared_ptr<TimerSource> timers) : m_timers(std::move(timers)) { }

    // A try begins: no wait is counted down any more. Gives whether that changed what shows.
    bool tryStarted();
    // The try at `url` failed: runs `nextTry` once the next wait has passed and gives true, or
    // gives false when every wait is used up, and then nothing runs.
    bool failed(QString url, std::function<void()> nextTry);
    // While a wait runs: ends it and runs its try now. The waits after that try stay as they were.
    void tryNow();
    // Ends the wait; its try does not run.
    void stop() { m_timer.reset(); }
    // The start-up is over: nothing waits and nothing shows any more. A later start-up begins
    // with the first wait.
    void finish();

    // The address that could not be reached; empty before the first failure and after finish().
    const QString &unreachableUrl() const { return m_unreachableUrl; }
    // The wait before the next try, in whole seconds; 0 while a try is under way.
    int secondsToNextTry() const { return m_secondsToNextTry; }

private:
    std::shared_ptr<TimerSource> m_timers;
    std::unique_ptr<TimerSource::Timer> m_timer;
    std::function<void()> m_nextTry;
    std::size_t m_waitsUsed = 0;
    QString m_unreachableUrl;
    int m_secondsToNextTry = 0;
};

} // namespace brevenor
