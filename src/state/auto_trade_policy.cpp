// SPDX-License-Identifier: MIT
#include "state/auto_trade_policy.h"

#include "services/preference_store.h"

#include <QCryptographicHash>

#include <stdexcept>

namespace brevenor {
namespace {

const QString lastAutoTradeKey = QStringLiteral("last_auto_trade_at");
const QString lastEliteAttemptKey = QStringLiteral("last_elite_attempt_at");

// The address the requests go to: the HTTP client drops one trailing slash, so "…:8000/" is the
// same backend as "…:8000" and must not start with a clean slate.
QString backendAddress(QString backendUrl)
{
    if (backendUrl.endsWith(QLatin1Char('/')))
        backendUrl.chop(1);
    return backendUrl;
}

// The stamps of one backend and symbol, in a preference store opened and synced for this one
// check or write, so that what another client of the same profile stored a moment ago counts.
//
// A stamp is a UTC instant in ISO 8601 with milliseconds ("2024-03-01T08:05:03.000Z"): a change
// of time zone or daylight saving time cannot shorten a wait. Beside the stamps the group keeps
// the address and symbol it belongs to, for whoever reads the file.
class StoredStamps
{
public:
    explicit StoredStamps(const AppSettings &settings)
        : m_store(openPreferenceStore()),
          m_address(backendAddress(settings.backendUrl)),
          m_symbol(settings.symbol),
          m_group(AutoTradePolicy::storeGroup(settings.backendUrl, settings.symbol) + QLatin1Char('/'))
    {
        m_store->sync();
    }

    // A value that is not such an instant (a wall time without offset included) was not written
    // by this client: the file is damaged. It counts as absent, as a damaged setting falls back
    // to its default: taking it as "just now" instead would make one bad byte stop auto-trade
    // for a whole cool-down without any trace the user could see.
    std::optional<QDateTime> read(const QString &key) const
    {
        const QDateTime stamp = QDateTime::fromString(m_store->value(m_group + key).toString(), Qt::ISODateWithMs);
        if (!stamp.isValid() || stamp.timeSpec() == Qt::LocalTime)
            return std::nullopt;
        return stamp;
    }

    // A stamp later than `now` means the clock was set back, or the file was edited. Waiting
    // for the clock to catch up could hold auto-trade back for ever, and ignoring the stamp could
    // let a request through inside the cool-down; so it counts as now and is stored as now: the
    // wait starts again and lasts one cool-down (or one minute) at most.
    std::optional<QDateTime> readNoLaterThan(const QString &key, const QDateTime &now)
    {
        const std::optional<QDateTime> stamp = read(key);
        if (!stamp || *stamp <= now)
            return stamp;
        write(key, now);
        return now;
    }

    void write(const QString &key, const QDateTime &at)
    {
        checkWritable(*m_store);
        m_store->setValue(m_group + QStringLiteral("backend_url"), m_address);
        m_store->setValue(m_group + QStringLiteral("symbol"), m_symbol);
        m_store->setValue(m_group + key, at.toUTC().toString(Qt::ISODateWithMs));
        syncOrThrow(*m_store);
    }

private:
    std::unique_ptr<QSettings> m_store;
    QString m_address;
    QString m_symbol;
    QString m_group;
};

} // namespace

QString AutoTradePolicy::storeGroup(const QString &backendUrl, const QString &symbol)
{
    // QSettings reads '/' and '\' in a key as group separators, and a URL may hold any text. The
    // group is therefore named by a hash of the pair, percent-encoded first so that no address
    // and symbol can run into another pair's ("…/a" with "b/c" is not "…/a/b" with "c").
    const QByteArray pair =
        backendAddress(backendUrl).toUtf8().toPercentEncoding() + ' ' + symbol.toUtf8().toPercentEncoding();
    const QByteArray hash = QCryptographicHash::hash(pair, QCryptographicHash::Sha256).toHex().left(16);
    return QLatin1String(storeRoot) + QLatin1Char('/') + QString::fromLatin1(hash);
}

bool AutoTradePolicy::mayAsk(const AppSettings &settings, bool positionsOpen, bool ordersPending) const
{
    if (!settings.autoTradeEnabled || positionsOpen || ordersPending)
        return false;
    const QDateTime now = m_clock->now();
    StoredStamps stamps(settings);
    const qint64 cooldownMs = qint64(settings.autoTradeCooldownMinutes) * 60'000;
    const std::optional<QDateTime> lastAutoTradeAt = stamps.readNoLaterThan(lastAutoTradeKey, now);
    if (lastAutoTradeAt && lastAutoTradeAt->msecsTo(now) < cooldownMs)
        return false;
    const std::optional<QDateTime> lastEliteAttemptAt = stamps.readNoLaterThan(lastEliteAttemptKey, now);
    return !lastEliteAttemptAt || lastEliteAttemptAt->msecsTo(now) >= throttleMs;
}

void AutoTradePolicy::noteAttempt(const AppSettings &settings) const
{
    StoredStamps(settings).write(lastEliteAttemptKey, m_clock->now());
}

std::optional<QString> AutoTradePolicy::noteAnswer(const AppSettings &settings, const EliteOrderAnswer &answer) const
{
    if (answer.staged)
        StoredStamps(settings).write(lastAutoTradeKey, m_clock->now());
    return answerLine(answer);
}

std::optional<QString> AutoTradePolicy::answerLine(const EliteOrderAnswer &answer)
{
    if (answer.staged) {
        return QStringLiteral("Elite ") + answer.orderType + QStringLiteral(" pending order #") + answer.ticket
            + QStringLiteral(" at ") + answer.price + QStringLiteral(" \u00B7 ") + answer.riskReward
            + QStringLiteral("R target");
    }
    if (answer.message && answer.message->contains(QLatin1String("No high-confluence")))
        return std::nullopt;
    return QStringLiteral("Elite setup: ") + answer.message.value_or(QStringLiteral("null"));
}

QString AutoTradePolicy::failureLine(const QString &detail)
{
    return QStringLiteral("Elite pending order failed: ") + detail;
}

std::optional<QDateTime> AutoTradePolicy::lastAutoTradeAt(const AppSettings &settings) const
{
    return StoredStamps(settings).read(lastAutoTradeKey);
}

std::optional<QDateTime> AutoTradePolicy::lastEliteAttemptAt(const AppSettings &settings) const
{
    return StoredStamps(settings).read(lastEliteAttemptKey);
}

} // namespace brevenor
