// SPDX-License-Identifier: MIT
#pragma once

#include "services/timer_source.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace brevenor::test {

// Timers on a virtual clock: nothing fires until advance() moves the clock past its time.
class FakeTimers final : public TimerSource
{
public:
    using milliseconds = std::chrono::milliseconds;

    std::unique_ptr<Timer> start(milliseconds interval, bool repeating, std::function<void()> callback) override
    {
        const int id = ++m_lastId;
        m_entries.push_back({id, m_now + interval, interval, repeating, std::move(callback)});
        return std::make_unique<Handle>(this, id);
    }

    // Moves the clock on and fires, in time order, every timer that falls due on the way.
    void advance(milliseconds by)
    {
        const milliseconds until = m_now + by;
        for (;;) {
            const auto next = std::min_element(m_entries.begin(), m_entries.end(),
                                               [](const Entry &a, const Entry &b) { return a.due < b.due; });
            if (next == m_entries.end() || next->due > until)
                break;
            m_now = next->due;
            const std::function<void()> callback = next->callback;
            if (next->repeating)
                next->due += next->interval;
            else
                m_entries.erase(next);
            callback();
        }
        m_now = until;
    }

    // How far away the next timer is, or none when no timer runs.
    std::optional<milliseconds> nextIn() const
    {
        if (m_entries.empty())
            return std::nullopt;
        const auto next = std::min_element(m_entries.begin(), m_entries.end(),
                                           [](const Entry &a, const Entry &b) { return a.due < b.due; });
        return next->due - m_now;
    }

    int running() const { return int(m_entries.size()); }
    // How many timers were ever started.
    int started() const { return m_lastId; }
    // Whether every running timer repeats.
    bool allRepeating() const
    {
        return std::all_of(m_entries.begin(), m_entries.end(), [](const Entry &e) { return e.repeating; });
    }

private:
    struct Entry
    {
        int id;
        milliseconds due;
        milliseconds interval;
        bool repeating;
        std::function<void()> callback;
    };

    class Handle final : public Timer
    {
    public:
        Handle(FakeTimers *owner, int id) : m_owner(owner), m_id(id) { }
        ~Handle() override
        {
            std::erase_if(m_owner->m_entries, [this](const Entry &e) { return e.id == m_id; });
        }

    private:
        FakeTimers *m_owner;
        int m_id;
    };

    milliseconds m_now{0};
    int m_lastId = 0;
    std::vector<Entry> m_entries;
};

} // namespace brevenor::test
