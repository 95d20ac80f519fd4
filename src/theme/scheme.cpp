// SPDX-License-Identifier: MIT
#include "theme/scheme.h"

#include "theme/hct.h"
#include "theme/tonal_palette.h"

#include <cmath>

namespace brevenor {

namespace {

// A fixed pair of tones per role: which one applies depends on the scheme's brightness.
struct Tones
{
    // The light tone comes first because the pairs below are filled by position: {40, 80} means 40
    // in a light scheme and 80 in a dark one.
    double light;
    double dark;
};

// Roles of an accent family (primary, secondary or tertiary) that share one tone pattern.
struct AccentRoles
{
    // The accent and the colour drawn on it stay 60 tones apart in both modes: 40 under 100 when
    // light, 80 under 20 when dark.
    QRgb accent;
    QRgb onAccent;
    // The container pair swaps its tones with the mode, 90 under 30 when light and 30 under 90
    // when dark, which also keeps 60 tones between them.
    QRgb container;
    QRgb onContainer;
    // The four fixed roles hold the same number twice in their pairs, so they do not change
    // between light and dark for a given palette.
    QRgb fixed;
    QRgb fixedDim;
    QRgb onFixed;
    QRgb onFixedVariant;
};

AccentRoles accentRoles(const TonalPalette &palette, bool isDark)
{
    // The brightness is settled here once per role, so the table below only has to state tones.
    const auto pick = [&](Tones tones) { return palette.tone(isDark ? tones.dark : tones.light); };
    return {
        .accent = pick({40, 80}),
        .onAccent = pick({100, 20}),
        .container = pick({90, 30}),
        .onContainer = pick({30, 90}),
        .fixed = pick({90, 90}),
        .fixedDim = pick({80, 80}),
        .onFixed = pick({10, 10}),
        .onFixedVariant = pick({30, 30}),
    };
}

} // namespace

ColorScheme tonalSpotScheme(QRgb seed, bool isDark)
{
    // Only the seed's hue is used. Its chroma and tone are dropped, so a pale and a vivid seed of
    // equal hue give the same scheme, and the primary accent is generally not the seed itself.
    const double hue = Hct::fromArgb(seed).hue();
    const TonalPalette primaryPalette(hue, 36.0);
    const TonalPalette secondaryPalette(hue, 16.0);
    // The third accent sits 60 degrees further round the hue circle, and fmod wraps it: a hue of
    // 330 becomes 390 and then 30.
    const TonalPalette tertiaryPalette(std::fmod(hue + 60.0, 360.0), 24.0);
    const TonalPalette neutralPalette(hue, 6.0);
    // The neutrals keep a trace of the seed's hue. This one has slightly more chroma, 8 against 6,
    // and serves the surface variant and outline roles.
    const TonalPalette neutralVariantPalette(hue, 8.0);
    // Errors read as red whatever the seed.
    const TonalPalette errorPalette(25.0, 84.0);

    const auto neutral = [&](Tones tones) { return neutralPalette.tone(isDark ? tones.dark : tones.light); };
    const auto neutralVariant = [&](Tones tones) {
        return neutralVariantPalette.tone(isDark ? tones.dark : tones.light);
    };

    const AccentRoles primary = accentRoles(primaryPalette, isDark);
    const AccentRoles secondary = accentRoles(secondaryPalette, isDark);
    const AccentRoles tertiary = accentRoles(tertiaryPalette, isDark);
    const AccentRoles error = accentRoles(errorPalette, isDark);

    // Designated initializers must follow the order in which ColorScheme declares its members, so
    // a new role goes in at its declared place. The inverse primary takes the opposite mode's
    // accent tone, 80 when light and 40 when dark. The surface containers step away from the plain
    // surface as they rise from low to highest: 96 down to 90 when light, 10 up to 22 when dark.
    return ColorScheme{
        .isDark = isDark,

        .primary = primary.accent,
        .onPrimary = primary.onAccent,
        .primaryContainer = primary.container,
        .onPrimaryContainer = primary.onContainer,
        .primaryFixed = primary.fixed,
        .primaryFixedDim = primary.fixedDim,
        .onPrimaryFixed = primary.onFixed,
        .onPrimaryFixedVariant = primary.onFixedVariant,
        .inversePrimary = primaryPalette.tone(isDark ? 40 : 80),
        .surfaceTint = primary.accent,

        .secondary = secondary.accent,
        .onSecondary = secondary.onAccent,
        .secondaryContainer = secondary.container,
        .onSecondaryContainer = secondary.onContainer,
        .secondaryFixed = secondary.fixed,
        .secondaryFixedDim = secondary.fixedDim,
        .onSecondaryFixed = secondary.onFixed,
        .onSecondaryFixedVariant = secondary.onFixedVariant,

        .tertiary = tertiary.accent,
        .onTertiary = tertiary.onAccent,
        .tertiaryContainer = tertiary.container,
        .onTertiaryContainer = tertiary.onContainer,
        .tertiaryFixed = tertiary.fixed,
        .tertiaryFixedDim = tertiary.fixedDim,
        .onTertiaryFixed = tertiary.onFixed,
        .onTertiaryFixedVariant = tertiary.onFixedVariant,

        .error = error.accent,
        .onError = error.onAccent,
        .errorContainer = error.container,
        .onErrorContainer = error.onContainer,

        .background = neutral({98, 6}),
        .onBackground = neutral({10, 90}),
        .surface = neutral({98, 6}),
        .onSurface = neutral({10, 90}),
        .surfaceVariant = neutralVariant({90, 30}),
        .onSurfaceVariant = neutralVariant({30, 80}),
        .surfaceDim = neutral({87, 6}),
        .surfaceBright = neutral({98, 24}),
        .surfaceContainerLowest = neutral({100, 4}),
        .surfaceContainerLow = neutral({96, 10}),
        .surfaceContainer = neutral({94, 12}),
        .surfaceContainerHigh = neutral({92, 17}),
        .surfaceContainerHighest = neutral({90, 22}),
        .inverseSurface = neutral({20, 90}),
        .inverseOnSurface = neutral({95, 20}),

        .outline = neutralVariant({50, 60}),
        .outlineVariant = neutralVariant({80, 30}),
        .shadow = neutral({0, 0}),
        .scrim = neutral({0, 0}),
    };
}

} // namespace brevenor
