// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace brevenor {

Q_NAMESPACE

// The colour theme mode, stored in the preference store under its own key.
enum class AppThemeMode {
    light,
    dark,
    golden,
    // QML reaches only enumerators that start with a capital letter (AppThemeMode.Golden).
    Light = light,
    Dark = dark,
    Golden = golden,
};
Q_ENUM_NS(AppThemeMode)

// The stored form of a mode is its member name.
QString appThemeModeName(AppThemeMode mode);
std::optional<AppThemeMode> appThemeModeFromName(const QString &name);

} // namespace brevenor
