// SPDX-License-Identifier: MIT
#include "services/settings_service.h"

#include "services/preference_store.h"

#include <stdexcept>

namespace brevenor {
namespace {

namespace key {
constexpr auto backendUrl = "backend_url";
constexpr auto centralApiUrl = "central_api_url";
constexpr auto symbol = "symbol";
constexpr auto lotSize = "lot_size";
constexpr auto slPips = "sl_pips";
constexpr auto tpPips = "tp_pips";
constexpr auto pollIntervalSeconds = "poll_interval_seconds";
constexpr auto autoTradeCooldownMinutes = "auto_trade_cooldown_minutes";
} // namespace key

// The INI store gives every value back as text after a restart, so every read goes through
// text, whether the value was written in this run or an earlier one. A value that does not read as
// its type counts as absent, so one damaged key falls back to its default instead of stopping
// the program at start-up.
QString readText(const QSettings &store, const char *name, const QString &fallback)
{
    const QVariant value = store.value(QLatin1String(name));
    return value.isValid() && value.canConvert<QString>() ? value.toString() : fallback;
}

double readReal(const QSettings &store, const char *name, double fallback)
{
    bool ok = false;
    const double real = store.value(QLatin1String(name)).toString().toDouble(&ok);
    return ok ? real : fallback;
}

int readInteger(const QSettings &store, const char *name, int fallback)
{
    bool ok = false;
    const int integer = store.value(QLatin1String(name)).toString().toInt(&ok);
    return ok ? integer : fallback;
}

void checkWritable(const QSettings &store)
{
    if (store.status() == QSettings::AccessError)
        throw std::runtime_error("the preference store could not be written: " + store.fileName().toStdString());
}

} // namespace

QCoro::Task<AppSettings> SettingsService::load() const
{
    const auto store = openPreferenceStore();
    const AppSettings &d = AppSettings::defaults;
    co_return AppSettings{
        .backendUrl = readText(*store, key::backendUrl, d.backendUrl),
        .centralApiUrl = readText(*store, key::centralApiUrl, d.centralApiUrl),
        .symbol = readText(*store, key::symbol, d.symbol),
        .lotSize = readReal(*store, key::lotSize, d.lotSize),
        .slPips = readReal(*store, key::slPips, d.slPips),
        .tpPips = readReal(*store, key::tpPips, d.tpPips),
        .pollIntervalSeconds = readInteger(*store, key::pollIntervalSeconds, d.pollIntervalSeconds),
        .autoTradeCooldownMinutes = readInteger(*store, key::autoTradeCooldownMinutes, d.autoTradeCooldownMinutes),
        .autoTradeEnabled = false,
    };
}

QCoro::Task<> SettingsService::save(AppSettings settings) const
{
    const auto store = openPreferenceStore();
    store->setValue(QLatin1String(key::backendUrl), settings.backendUrl);
    store->setValue(QLatin1String(key::centralApiUrl), settings.centralApiUrl);
    store->setValue(QLatin1String(key::symbol), settings.symbol);
    store->setValue(QLatin1String(key::lotSize), settings.lotSize);
    store->setValue(QLatin1String(key::slPips), settings.slPips);
    store->setValue(QLatin1String(key::tpPips), settings.tpPips);
    store->setValue(QLatin1String(key::pollIntervalSeconds), settings.pollIntervalSeconds);
    store->setValue(QLatin1String(key::autoTradeCooldownMinutes), settings.autoTradeCooldownMinutes);
    store->sync();
    checkWritable(*store);
    co_return;
}

} // namespace brevenor
