// SPDX-License-Identifier: MIT
#include "state/theme_provider.h"

#include "services/preference_store.h"
#include "state/qml_outcome.h"

#include <QPointer>
#include <QSettings>

#include <qcoro/qcorotimer.h>

#include <chrono>
#include <stdexcept>
#include <string>

namespace brevenor {

ThemeProvider::ThemeProvider(QObject *parent)
    : QObject(parent), m_palette(new ThemePalette(buildAppTheme(AppThemeMode::golden), this))
{
    loadStored();
}

ThemeProvider *ThemeProvider::create(QQmlEngine *, QJSEngine *)
{
    return new ThemeProvider;
}

QCoro::Task<> ThemeProvider::setMode(AppThemeMode mode)
{
    if (mode == m_mode)
        co_return;
    m_mode = mode;
    announce();

    const auto store = openPreferenceStore();
    store->setValue(QLatin1String(preferenceKey), appThemeModeName(mode));
    store->sync();
    if (store->status() != QSettings::NoError)
        throw std::runtime_error("The theme mode could not be stored.");
}

QCoro::QmlTask ThemeProvider::qmlSetMode(AppThemeMode mode)
{
    return qml::outcomeOf([](ThemeProvider *self, AppThemeMode mode) -> QCoro::Task<> {
        // QML can pass any number where a mode is expected.
        if (mode != AppThemeMode::light && mode != AppThemeMode::dark && mode != AppThemeMode::golden)
            throw std::invalid_argument("There is no theme mode " + std::to_string(int(mode)) + ".");
        co_await self->setMode(mode);
    }(this, mode));
}

QCoro::Task<> ThemeProvider::loadStored()
{
    // Read on a later event, not inside the constructor: whoever creates the holder connects
    // to it and shows the golden theme first, and the stored mode then arrives as a change
    // that blends in like any other.
    const QPointer<ThemeProvider> self(this);
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!self)
        co_return;

    const auto store = openPreferenceStore();
    const QString stored = store->value(QLatin1String(preferenceKey)).toString();
    if (store->status() != QSettings::NoError)
        throw std::runtime_error("The theme mode could not be read.");
    self->m_mode = appThemeModeFromName(stored).value_or(AppThemeMode::golden);
    self->announce();
}

void ThemeProvider::announce()
{
    m_palette->blendTo(theme());
    Q_EMIT modeChanged();
    Q_EMIT changed();
}

} // namespace brevenor
