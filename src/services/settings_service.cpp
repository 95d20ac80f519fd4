// SPDX-License-Identifier: MIT
#include "services/settings_service.h"

#include "records/settings_fields.h"
#include "services/preference_store.h"

#include "format/format.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QtDebug>

#include <optional>
#include <utility>

namespace brevenor {
namespace {

// The INI store gives every value back as text after a restart, so every read goes through
// text, whether the value was written in this run or an earlier one. A value that does not read
// as its type gives none, and its setting falls back to its default on its own: one damaged key
// neither stops the program at start-up nor takes the other settings with it.
std::optional<QString> readStored(const QVariant &value, const QString &)
{
    // A hand-edited "XAU, USD" reads as a list of two, which is no text setting.
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

std::optional<double> readStored(const QVariant &value, double)
{
    bool ok = false;
    const double real = value.toString().toDouble(&ok);
    return ok ? std::optional(real) : std::nullopt;
}

std::optional<int> readStored(const QVariant &value, int)
{
    bool ok = false;
    const int integer = value.toString().toInt(&ok);
    return ok ? std::optional(integer) : std::nullopt;
}

// Written as true/false, which is also how the INI store gives it back.
std::optional<bool> readStored(const QVariant &value, bool)
{
    const QString text = value.toString();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return std::nullopt;
}

// A default as the settings screen shows it.
QString shown(const QString &value)
{
    return value;
}

QString shown(double value)
{
    return format::shortestReal(value);
}

QString shown(int value)
{
    return QString::number(value);
}

QString shown(bool value)
{
    return value ? QStringLiteral("on") : QStringLiteral("off");
}

// The setting as the settings screen names it.
QString labelOf(const char *key)
{
    for (const SettingsField &field : settingsFields) {
        if (field.key && qstrcmp(field.key, key) == 0 && field.form)
            return QCoreApplication::translate("SettingsScreen", field.form->label);
    }
    return QString::fromLatin1(key);
}

} // namespace

// Keys are read and written in the table's order; a setting without a key keeps its default.
QCoro::Task<AppSettings> SettingsService::load() const
{
    co_return (co_await loadReporting()).settings;
}

QCoro::Task<LoadedSettings> SettingsService::loadReporting() const
{
    LoadedSettings loaded{AppSettings::defaults, {}};
    if (const std::optional<QString> setAside = setAsideUnusablePreferenceFile())
        loaded.problems.append(*setAside);
    const auto store = openPreferenceStore();
    forEachStoredSetting([&](const char *key, const auto &slot) {
        const QString name = QLatin1String(key);
        if (!store->contains(name))
            return;
        if (const auto value = readStored(store->value(name), slot.defaultValue())) {
            loaded.settings.*slot.member = *value;
            return;
        }
        loaded.problems.append(
            QStringLiteral("The stored %1 (%2 in %3) could not be read, so it is back at its "
                           "default, %4.")
                .arg(labelOf(key), name, QFileInfo(store->fileName()).fileName(), shown(slot.defaultValue())));
    });
    for (const QString &problem : std::as_const(loaded.problems))
        qWarning().noquote() << problem;
    co_return loaded;
}

QCoro::Task<> SettingsService::save(AppSettings settings) const
{
    const auto store = openPreferenceStore();
    checkWritable(*store);
    forEachStoredSetting(
        [&](const char *key, const auto &slot) { store->setValue(QLatin1String(key), settings.*slot.member); });
    syncOrThrow(*store);
    co_return;
}

QCoro::Task<> SettingsService::saveChanges(AppSettingsChanges changes) const
{
    const auto store = openPreferenceStore();
    checkWritable(*store);
    forEachStoredSetting([&](const char *key, const auto &slot) {
        if (const auto &given = changes.*slot.change)
            store->setValue(QLatin1String(key), *given);
    });
    syncOrThrow(*store);
    co_return;
}

} // namespace brevenor
