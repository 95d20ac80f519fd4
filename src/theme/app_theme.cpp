// SPDX-License-Identifier: MIT
#include "theme/app_theme.h"

namespace brevenor {

namespace {

// The colours that differ from mode to mode.
struct ModeRoles
{
    bool isDark;
    QRgb brand;
    QRgb secondary;
    QRgb background;
    QRgb surface;
    QRgb inputFill;
    QRgb text;
    QRgb muted;
    QRgb outline;
    QRgb onFilledButton;
    double navIndicatorOpacity;
};

constexpr ModeRoles rolesOf(AppThemeMode mode)
{
    switch (mode) {
    case AppThemeMode::light:
        return {
            .isDark = false,
            .brand = 0xFF98600F,
            .secondary = 0xFF98600F,
            .background = 0xFFF7F5F0,
            .surface = 0xFFFFFFFF,
            .inputFill = 0xFFF0EEE8,
            .text = 0xFF292A2D,
            .muted = 0xFF6F737A,
            .outline = 0xFFE7E3DA,
            .onFilledButton = 0xFFFFFFFF,
            .navIndicatorOpacity = 0.16,
        };
    case AppThemeMode::dark:
        return {
            .isDark = true,
            .brand = 0xFFC68B34,
            .secondary = 0xFFC68B34,
            .background = 0xFF101319,
            .surface = 0xFF191E26,
            .inputFill = 0xFF242A34,
            .text = 0xFFF2EEE4,
            .muted = 0xFFB4AA96,
            .outline = 0xFF3B3529,
            .onFilledButton = 0xFF201A10,
            .navIndicatorOpacity = 0.2,
        };
    case AppThemeMode::golden:
        break;
    }
    return {
        .isDark = true,
        .brand = 0xFFE0AD4C,
        .secondary = 0xFFF0C978,
        .background = 0xFF171610,
        .surface = 0xFF211F18,
        .inputFill = 0xFF2C281E,
        .text = 0xFFF2EEE4,
        .muted = 0xFFB4AA96,
        .outline = 0xFF3B3529,
        .onFilledButton = 0xFF201A10,
        .navIndicatorOpacity = 0.2,
    };
}

} // namespace

AppTheme buildAppTheme(AppThemeMode mode)
{
    const ModeRoles roles = rolesOf(mode);
    // The error colour is the trading red in every mode, so a failed order and a sell match.
    const QRgb error = tradingColors::red;

    ColorScheme scheme = tonalSpotScheme(roles.brand, roles.isDark);
    scheme.primary = roles.brand;
    scheme.secondary = roles.secondary;
    scheme.surface = roles.surface;
    scheme.error = error;

    return AppTheme{
        .mode = mode,
        .isDark = roles.isDark,
        .brand = roles.brand,
        .secondary = roles.secondary,
        .background = roles.background,
        .surface = roles.surface,
        .inputFill = roles.inputFill,
        .text = roles.text,
        .muted = roles.muted,
        .outline = roles.outline,
        .error = error,
        .onFilledButton = roles.onFilledButton,
        .navIndicatorOpacity = roles.navIndicatorOpacity,
        .scheme = scheme,
        .metrics = ThemeMetrics{},
    };
}

QRgb colorForAction(const QString &action)
{
    const QString upper = action.toUpper();
    if (upper == QLatin1String("BUY"))
        return tradingColors::green;
    if (upper == QLatin1String("SELL"))
        return tradingColors::red;
    return tradingColors::amber;
}

} // namespace brevenor
