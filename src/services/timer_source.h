// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace brevenor {

// The sign-in holder's timers, injected so that tests can move time on without waiting.
class TimerSource
{
public:
    // A running timer. Destroying it stops it: its callback is not called afterwards.
    class Timer
    {
    public:
        virtual ~Timer() = default;
    };

    virtual ~TimerSource() = default;

    // Calls `callback` once `interval` has passed, and then every `interval` when `repeating`.
    virtual std::unique_ptr<Timer> start(std::chrono::milliseconds interval, bool repeating,
                                         std::function<void()> callback) = 0;

    // Qt's event-loop timers.
    static std::shared_ptr<TimerSource> system();
};

} // namespace brevenor
