// SPDX-License-Identifier: MIT
#include "theme/app_theme.h"

#include "theme/contrast.h"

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

QRgb tinted(QRgb colour, double opacity, QRgb under)
{
    return contrast::composite(qRgba(qRed(colour), qGreen(colour), qBlue(colour), int(opacity * 255 + 0.5)), under);
}

// A trading colour as text on this mode's backgrounds: plain, and on a tint of the colour itself
// (a badge, the signal word's box, the error box). The tint follows the toned colour, so the
// two are settled together.
QRgb inkOf(QRgb colour, const ModeRoles &roles)
{
    QRgb ink = colour;
    // A tone step lightens or darkens the tint too, so a few rounds settle it.
    for (int round = 0; round < 4; ++round) {
        const QRgb next =
            contrast::toneFor(colour,
                              {roles.background, roles.surface, tinted(ink, strongInkTintOpacity, roles.surface),
                               tinted(ink, strongInkTintOpacity, roles.background)},
                              roles.isDark);
        if (next == ink)
            break;
        ink = next;
    }
    return ink;
}

// A fill under fixed text: its tone moves away from the text's until the text is legible.
QRgb fillUnder(QRgb fill, QRgb text)
{
    return contrast::toneFor(fill, {text}, contrast::relativeLuminance(text) < 0.5);
}

} // namespace

AppTheme buildAppTheme(AppThemeMode mode)
{
    const ModeRoles roles = rolesOf(mode);
    // The error colour is the trading red, so a failed order and a sell match.
    const QRgb redInk = inkOf(tradingColors::red, roles);
    const QRgb error = redInk;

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
        .greenInk = inkOf(tradingColors::green, roles),
        .redInk = redInk,
        .amberInk = inkOf(tradingColors::amber, roles),
        .blueInk = inkOf(tradingColors::blue, roles),
        .mutedInk = contrast::toneFor(tradingColors::mutedGrey, {roles.background, roles.surface}, roles.isDark),
        .sectionInk = contrast::toneFor(tradingColors::gold, {roles.background, roles.surface}, roles.isDark),
        .buyFill = fillUnder(tradingColors::green, tradingColors::dark),
        .sellFill = fillUnder(tradingColors::red, tradingColors::light),
        .goldFill = fillUnder(tradingColors::gold, tradingColors::light),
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

QRgb inkForAction(const AppTheme &theme, const QString &action)
{
    const QRgb colour = colorForAction(action);
    if (colour == tradingColors::green)
        return theme.greenInk;
    if (colour == tradingColors::red)
        return theme.redInk;
    return theme.amberInk;
}

} // namespace brevenor
