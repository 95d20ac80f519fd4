// SPDX-License-Identifier: MIT
#pragma once

#include "theme/app_theme_mode.h"
#include "theme/scheme.h"

#include <QRgb>
#include <QString>

namespace brevenor {

// Colours of trading meaning, so a buy looks alike in every mode. Where one of them is text, each
// mode moves its tone (hue and chroma kept) just far enough to be read on that mode's
// backgrounds: see AppTheme's inks.
namespace tradingColors {
inline constexpr QRgb green = 0xFF22A66A; // buy, a profit of zero or more
inline constexpr QRgb red = 0xFFD9534F; // sell, a loss, errors
inline constexpr QRgb amber = 0xFFE2A63B; // hold, a backend that is connecting or partly reachable
inline constexpr QRgb blue = 0xFF3B82F6; // a demo account
inline constexpr QRgb mutedGrey = 0xFF737780; // secondary text
inline constexpr QRgb dark = 0xFF000000; // text on the buy button
inline constexpr QRgb light = 0xFFFFFFFF; // text on the sell and the auto-trade buttons
inline constexpr QRgb gold = 0xFF9B6819; // section headings, the button that turns auto-trade on
inline constexpr QRgb bannerInk = 0xFFE7EAF0; // the status banner's text and icon, on every tint
inline constexpr QRgb meterTrack = 0xFF303744; // the empty part of the confidence bar
inline constexpr QRgb fastAverage = 0xFF60A5FA; // the chart's fast moving average
inline constexpr QRgb slowAverage = 0xFFC084FC; // the chart's slow moving average
} // namespace tradingColors

// The opacity of a tint of a trading colour behind text in that colour (badges, the signal word,
// the error box), so inks can be toned against the tint they sit on.
inline constexpr double inkTintOpacity = 0.15;
inline constexpr double strongInkTintOpacity = 0.2;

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

    // The corner scale for everything else, smallest first: tooltips and bars, badges and
    // boxes, small cards, the navigation indicator, list cards, the sign-in logo and dialogs.
    int radiusExtraSmall = 4;
    int radiusSmall = 8;
    int radiusMedium = 12;
    int radiusLarge = 16;
    int radiusExtraLarge = 24;
    int radiusDialog = 28;

    // The spacing scale: gaps inside a control, between related items, between groups, and the
    // side margin of every screen.
    int spacingExtraSmall = 4;
    int spacingSmall = 8;
    int spacingMedium = 12;
    int spacingLarge = 16;
    int spacingExtraLarge = 24;
    int pageMargin = 16;

    int titleWeight = 700;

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

    // The trading colours where they are text or sit under text, toned for this mode.
    QRgb greenInk = 0; // profit, buy badges, the BUY signal word
    QRgb redInk = 0; // loss, sell badges, the SELL signal word, errors
    QRgb amberInk = 0; // hold
    QRgb blueInk = 0; // the DEMO badge
    QRgb mutedInk = 0; // captions, ticket numbers, notes
    QRgb sectionInk = 0; // section headings
    QRgb buyFill = 0; // with tradingColors::dark on it
    QRgb sellFill = 0; // with tradingColors::light on it
    QRgb goldFill = 0; // with tradingColors::light on it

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

// The same colour as `theme` shows it as text.
QRgb inkForAction(const AppTheme &theme, const QString &action);

} // namespace brevenor
