// SPDX-License-Identifier: MIT
#pragma once

#include "models/app_settings.h"
#include "models/elite_order_answer.h"
#include "services/clock.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

namespace brevenor {

// When auto-trade may ask the backend to stage a breakout pending order, and what the activity
// log says of each answer. It holds the two time stamps of the throttle and the cool-down, in
// memory only: they start absent and outlive switching auto-trade off and on again.
class AutoTradePolicy
{
public:
    static constexpr qint64 throttleMs = 60'000;

    explicit AutoTradePolicy(std::shared_ptr<const Clock> clock) : m_clock(std::move(clock)) { }

    // Auto-trade is on, nothing is open, the cool-down since the last staged order is over and a
    // minute has passed since the last request. Exactly the cool-down, or a minute, is enough.
    bool mayAsk(const AppSettings &settings, bool positionsOpen, bool ordersPending) const;
    // Stamped before the request goes out, so a failed or empty attempt also holds the next back.
    void noteAttempt();
    // A staged order starts the cool-down. Gives the log line of the answer, or none for a
    // refusal that found no high-confluence setup.
    std::optional<QString> noteAnswer(const EliteOrderAnswer &answer);
    // The log line of a request that failed with `detail`.
    static QString failureLine(const QString &detail);

    const std::optional<QDateTime> &lastAutoTradeAt() const { return m_lastAutoTradeAt; }
    const std::optional<QDateTime> &lastEliteAttemptAt() const { return m_lastEliteAttemptAt; }

private:
    std::shared_ptr<const Clock> m_clock;
    std::optional<QDateTime> m_lastAutoTradeAt;
    std::optional<QDateTime> m_lastEliteAttemptAt;
};

} // namespace brevenor
