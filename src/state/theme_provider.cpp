// SPDX-License-Identifier: MIT
#include "state/theme_provider.h"

#include "services/preference_store.h"
#include "state/qml_outcome.h"

#include <QEvent>
#include <QFont>
#include <QGuiApplication>
#include <QPointer>
#include <QSettings>

#include <qcoro/qcorotimer.h>

#include <chrono>
#include <stdexcept>
#include <string>

namespace brevenor {

namespace {

// The size of the font the desktop gives, in points. A desktop may give it in pixels; 96 pixels
// to the inch is the logical resolution that Qt's scaling keeps.
double desktopPointSize(const QFont &font)
{
    return font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / 96.0;
}

} // namespace

ThemeProvider::ThemeProvider(QObject *parent)
    : QObject(parent),
      m_palette(new ThemePalette(buildAppTheme(AppThemeMode::golden), this)),
      m_typeScale(new TypeScale(this))
{
    m_typeScale->setDesktopPointSize(desktopPointSize(QGuiApplication::font()));
    // The desktop's font can change while the program runs (a settings panel, a new theme).
    qGuiApp->installEventFilter(this);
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

bool ThemeProvider::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == qGuiApp && event->type() == QEvent::ApplicationFontChange)
        m_typeScale->setDesktopPointSize(desktopPointSize(QGuiApplication::font()));
    return QObject::eventFilter(watched, event);
}

QCoro::Task<> ThemeProvider::stepTextSize(int direction)
{
    const int now = m_typeScale->textSizePercent();
    const int next = direction > 0 ? TypeScale::largerTextSize(now)
        : direction < 0            ? TypeScale::smallerTextSize(now)
                                   : TypeScale::defaultTextSizePercent;
    if (next == now)
        co_return;
    m_typeScale->setTextSizePercent(next);

    const auto store = openPreferenceStore();
    store->setValue(QLatin1String(textSizeKey), next);
    store->sync();
    if (store->status() != QSettings::NoError)
        throw std::runtime_error("The text size could not be stored.");
}

QCoro::QmlTask ThemeProvider::qmlStepTextSize(int direction)
{
    return qml::outcomeOf(stepTextSize(direction));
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
    const QVariant textSize = store->value(QLatin1String(textSizeKey));
    bool isNumber = false;
    const int percent = textSize.toInt(&isNumber);
    self->m_typeScale->setTextSizePercent(isNumber ? TypeScale::textSizeStep(percent)
                                                   : TypeScale::defaultTextSizePercent);
}

void ThemeProvider::announce()
{
    m_palette->blendTo(theme());
    Q_EMIT modeChanged();
    Q_EMIT changed();
}

} // namespace brevenor
