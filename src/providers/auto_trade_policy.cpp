// SPDX-License-Identifier: MIT
#include "providers/auto_trade_policy.h"

namespace brevenor {

// Gates auto-trade requests on two separate time stamps and words the log line of each outcome.
// mayAsk reads both stamps, noteAttempt sets the throttle stamp, and noteAnswer sets the cool-down
// stamp only for a staged order, so a refusal costs the minute's throttle but not the cool-down.
bool AutoTradePolicy::mayAsk(const AppSettings &settings, bool positionsOpen, bool ordersPending) const
{
    if (!settings.autoTradeEnabled || positionsOpen || ordersPending)
        return false;
    const QDateTime now = m_clock->now();
    // Widened before multiplying, since 60000 times more than 35791 minutes overflows a 32-bit
    // int.
    const qint64 cooldownMs = qint64(settings.autoTradeCooldownMinutes) * 60'000;
    if (m_lastAutoTradeAt && m_lastAutoTradeAt->msecsTo(now) < cooldownMs)
        return false;
    return !m_lastEliteAttemptAt || m_lastEliteAttemptAt->msecsTo(now) >= throttleMs;
}

void AutoTradePolicy::noteAttempt()
{
    m_lastEliteAttemptAt = m_clock->now();
}

std::optional<QString> AutoTradePolicy::noteAnswer(const EliteOrderAnswer &answer)
{
    if (answer.staged) {
        m_lastAutoTradeAt = m_clock->now();
        return QStringLiteral("Elite ") + answer.orderType + QStringLiteral(" pending order #") + answer.ticket
            + QStringLiteral(" at ") + answer.price + QStringLiteral(" \u00B7 ") + answer.riskReward
            + QStringLiteral("R target");
    }
    // An absent message cannot match here, so it is logged below as the word null.
    if (answer.message && answer.message->contains(QLatin1String("No high-confluence")))
        return std::nullopt;
    return QStringLiteral("Elite setup: ") + answer.message.value_or(QStringLiteral("null"));
}

QString AutoTradePolicy::failureLine(const QString &detail)
{
    return QStringLiteral("Elite pending order failed: ") + detail;
}

} // namespace brevenor
