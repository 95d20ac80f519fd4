// SPDX-License-Identifier: MIT
#pragma once

#include "theme/app_theme_mode.h"
#include "theme/scheme.h"

#include <QRgb>
#include <QString>

namespace brevenor {

// Colours of trading meaning. They never follow the theme, so a buy looks the same in every mode.
namespace tradingColors {
inline constexpr QRgb green = 0xFF22A66A; // buy, a profit of zero or more
inline constexpr QRgb red = 0xFFD9534F; // sell, a loss, errors
inline constexpr QRgb amber = 0xFFE2A63B; // hold, a backend that is connecting or partly reachable
inline constexpr QRgb blue = 0xFF3B82F6; // a demo account
inline constexpr QRgb mutedGrey = 0xFF737780; // secondary text
} // namespace tradingColors

// The shapes and type of the controls. They are the same in every mode. Lengths are logical
// pixels, font weights OpenType weights (700 bold, 500 medium).
struct ThemeMetrics
{
    int cardRadius = 20;
    int cardBorderWidth = 1;

    int buttonRadius = 14;
    int buttonPaddingHorizontal = 20;
    int buttonPaddingVertical = 15;
    int buttonLabelWeight = 700;

    int fieldRadius = 14;
    int fieldPaddingHorizontal = 16;
    int fieldPaddingVertical = 15;
    int fieldBorderWidth = 1;
    double fieldFocusBorderWidth = 1.5;

    int noticeRadius = 14;

    int titleSize = 19;
    int titleWeight = 700;

    int navLabelSize = 11;
    int navLabelWeightSelected = 700;
    int navLabelWeightUnselected = 500;

    double switchTrackOnOpacity = 0.35;

    bool operator==(const ThemeMetrics &) const = default;
};

// The complete look of one mode: the palette that screens paint with, the Material scheme
// derived from the brand colour, and the control metrics.
struct AppTheme
{
    AppThemeMode mode = AppThemeMode::golden;
    bool isDark = true;

    QRgb brand = 0;
    QRgb secondary = 0;
    QRgb background = 0; // screens and title bars
    QRgb surface = 0; // cards and the navigation bar
    QRgb inputFill = 0; // text fields
    QRgb text = 0; // body and display text, title-bar text and icons
    QRgb muted = 0; // unselected navigation labels, switch thumb when off
    QRgb outline = 0; // card and field borders, dividers, switch track when off
    QRgb error = 0;
    QRgb onFilledButton = 0;
    double navIndicatorOpacity = 0; // of the brand colour behind the selected destination

    // Derived from the brand colour at the mode's brightness, with primary, secondary, surface
    // and error replaced by the palette's own.
    ColorScheme scheme;

    ThemeMetrics metrics;

    bool operator==(const AppTheme &) const = default;
};

AppTheme buildAppTheme(AppThemeMode mode);

// The signal colour of an action text, whatever its case: green for "BUY", red for "SELL",
// amber for anything else.
QRgb colorForAction(const QString &action);

} // namespace brevenor
