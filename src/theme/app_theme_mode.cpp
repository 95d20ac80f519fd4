// SPDX-License-Identifier: MIT
#include "theme/app_theme_mode.h"

namespace brevenor {

// Converts theme modes to their stored names and back. The reverse lookup compares against the
// forward function's results, so each spelling exists in one place.
QString appThemeModeName(AppThemeMode mode)
{
    switch (mode) {
    case AppThemeMode::light:
        return QStringLiteral("light");
    case AppThemeMode::dark:
        return QStringLiteral("dark");
    case AppThemeMode::golden:
        break;
    }
    return QStringLiteral("golden");
}

std::optional<AppThemeMode> appThemeModeFromName(const QString &name)
{
    // A mode missing from this list could be written but not read back.
    for (const auto mode : {AppThemeMode::light, AppThemeMode::dark, AppThemeMode::golden}) {
        if (appThemeModeName(mode) == name)
            return mode;
    }
    // Matching is exact, so "Dark" or an empty name ends here.
    return std::nullopt;
}

} // namespace brevenor
