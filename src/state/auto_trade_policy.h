// SPDX-License-Identifier: MIT
#pragma once

#include "records/app_settings.h"
#include "records/elite_order_answer.h"
#include "services/clock.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

namespace brevenor {

// When auto-trade may ask the backend to stage a breakout pending order, and what the activity
// log says of each answer. The two time stamps of the throttle and the cool-down live in the
// preference store, one pair for each backend address and symbol, so that neither a restart nor
// a second client of the same profile can stage an order inside the cool-down the user agreed
// to. They are read at every check and written as soon as they are set; switching auto-trade off
// and on again leaves them alone. Each operation names its backend and symbol through the
// settings it is given, so a request keeps the pair it was sent for when the settings change
// while it runs.
class AutoTradePolicy
{
public:
    static constexpr qint64 throttleMs = 60'000;

    // Where the stamps live in the preference store: one group below this for each backend
    // address and symbol.
    static constexpr auto storeRoot = "auto_trade";

    explicit AutoTradePolicy(std::shared_ptr<const Clock> clock) : m_clock(std::move(clock)) { }

    // Auto-trade is on, nothing is open, the cool-down since the last staged order is over and a
    // minute has passed since the last request. Exactly the cool-down, or a minute, is enough.
    // Raises PreferenceStoreError when a stamp from the future cannot be corrected in the store.
    bool mayAsk(const AppSettings &settings, bool positionsOpen, bool ordersPending) const;
    // Stamped before the request goes out, so a failed or empty attempt also holds the next back.
    // Raises PreferenceStoreError when the stamp cannot be stored: a request whose throttle would
    // not survive a restart must not go out.
    void noteAttempt(const AppSettings &settings) const;
    // A staged order starts the cool-down. Gives the log line of the answer, or none for a
    // refusal that found no high-confluence setup. Raises PreferenceStoreError when the stamp
    // cannot be stored.
    std::optional<QString> noteAnswer(const AppSettings &settings, const EliteOrderAnswer &answer) const;
    // The log line of an answer, as noteAnswer gives it, without storing anything.
    static std::optional<QString> answerLine(const EliteOrderAnswer &answer);
    // The log line of a request that failed with `detail`.
    static QString failureLine(const QString &detail);

    // The stamps as stored for the settings' backend and symbol; absent when there is none or
    // it is damaged.
    std::optional<QDateTime> lastAutoTradeAt(const AppSettings &settings) const;
    std::optional<QDateTime> lastEliteAttemptAt(const AppSettings &settings) const;

    // The store group of one backend address and symbol, below storeRoot.
    static QString storeGroup(const QString &backendUrl, const QString &symbol);

private:
    std::shared_ptr<const Clock> m_clock;
};

} // namespace brevenor
