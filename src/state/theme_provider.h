// SPDX-License-Identifier: MIT
#pragma once

#include "theme/app_theme.h"
#include "theme/theme_palette.h"
#include "theme/type_scale.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcoroqmltask.h>
#include <qcoro/qcorotask.h>

class QJSEngine;
class QQmlEngine;

namespace brevenor {

// The theme mode the user chose, kept in the preference store under "app_theme_mode".
// It starts golden and moves to the stored mode once that has been read; a change is shown
// before it is stored. QML paints with `palette`, which blends to each new mode.
class ThemeProvider : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(brevenor::AppThemeMode mode READ mode NOTIFY modeChanged)
    Q_PROPERTY(brevenor::ThemePalette *palette READ palette CONSTANT)
    Q_PROPERTY(brevenor::TypeScale *typeScale READ typeScale CONSTANT)

public:
    static constexpr auto preferenceKey = "app_theme_mode";
    static constexpr auto textSizeKey = "text_size_percent";

    // Starts reading the stored mode and returns before it has been read.
    explicit ThemeProvider(QObject *parent = nullptr);

    static ThemeProvider *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);

    AppThemeMode mode() const { return m_mode; }
    AppTheme theme() const { return buildAppTheme(m_mode); }
    ThemePalette *palette() const { return m_palette; }
    TypeScale *typeScale() const { return m_typeScale; }

    // Shows `mode` at once, then stores it. The same mode again does nothing. A store failure
    // is raised through the task after the new mode is already showing.
    QCoro::Task<> setMode(AppThemeMode mode);

    // The same for QML, resolving in the shape of qml_outcome.h.
    Q_INVOKABLE QCoro::QmlTask qmlSetMode(brevenor::AppThemeMode mode);

    // The program's own text size, shown at once and then stored, as the mode: one step larger
    // (`direction` > 0), smaller (< 0) or back to 100 % (0).
    QCoro::Task<> stepTextSize(int direction);
    Q_INVOKABLE QCoro::QmlTask qmlStepTextSize(int direction);

Q_SIGNALS:
    // Once for every change.
    void changed();
    void modeChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QCoro::Task<> loadStored();
    void announce();

    AppThemeMode m_mode = AppThemeMode::golden;
    ThemePalette *m_palette;
    TypeScale *m_typeScale;
};

// The mode enumeration under its own name in QML: AppThemeMode.Golden.
namespace qml_app_theme_mode {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(brevenor)
QML_NAMED_ELEMENT(AppThemeMode)
} // namespace qml_app_theme_mode

} // namespace brevenor
