// SPDX-License-Identifier: MIT
#include "services/settings_service.h"

#include "records/settings_fields.h"
#include "services/preference_store.h"

#include <stdexcept>

namespace brevenor {
namespace {

// The INI store gives every value back as text after a restart, so every read goes through
// text, whether the value was written in this run or an earlier one. A value that does not read as
// its type counts as absent, so one damaged key falls back to its default instead of stopping
// the program at start-up.
QString readStored(const QSettings &store, const char *name, const QString &fallback)
{
    const QVariant value = store.value(QLatin1String(name));
    return value.isValid() && value.canConvert<QString>() ? value.toString() : fallback;
}

double readStored(const QSettings &store, const char *name, double fallback)
{
    bool ok = false;
    const double real = store.value(QLatin1String(name)).toString().toDouble(&ok);
    return ok ? real : fallback;
}

int readStored(const QSettings &store, const char *name, int fallback)
{
    bool ok = false;
    const int integer = store.value(QLatin1String(name)).toString().toInt(&ok);
    return ok ? integer : fallback;
}

// Written as true/false, which is also how the INI store gives it back.
bool readStored(const QSettings &store, const char *name, bool fallback)
{
    const QString text = store.value(QLatin1String(name)).toString();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return fallback;
}

void checkWritable(const QSettings &store)
{
    if (store.status() == QSettings::AccessError)
        throw std::runtime_error("the preference store could not be written: " + store.fileName().toStdString());
}

} // namespace

// Keys are read and written in the table's order; a setting without a key keeps its default.
QCoro::Task<AppSettings> SettingsService::load() const
{
    const auto store = openPreferenceStore();
    AppSettings settings = AppSettings::defaults;
    forEachStoredSetting([&](const char *key, const auto &slot) {
        settings.*slot.member = readStored(*store, key, slot.defaultValue());
    });
    co_return settings;
}

QCoro::Task<> SettingsService::save(AppSettings settings) const
{
    const auto store = openPreferenceStore();
    forEachStoredSetting(
        [&](const char *key, const auto &slot) { store->setValue(QLatin1String(key), settings.*slot.member); });
    store->sync();
    checkWritable(*store);
    co_return;
}

QCoro::Task<> SettingsService::saveChanges(AppSettingsChanges changes) const
{
    const auto store = openPreferenceStore();
    forEachStoredSetting([&](const char *key, const auto &slot) {
        if (const auto &given = changes.*slot.change)
            store->setValue(QLatin1String(key), *given);
    });
    store->sync();
    checkWritable(*store);
    co_return;
}

} // namespace brevenor
