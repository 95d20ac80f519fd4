// SPDX-License-Identifier: MIT
#pragma once

#include <QRgb>

namespace brevenor {

// The Material 3 colour roles of one brightness. "on" roles are drawn on top of the role they
// name; containers are the quieter fills of the same family; the fixed roles keep their tone
// in both brightnesses.
struct ColorScheme
{
    bool isDark = false;

    QRgb primary = 0;
    QRgb onPrimary = 0;
    QRgb primaryContainer = 0;
    QRgb onPrimaryContainer = 0;
    QRgb primaryFixed = 0;
    QRgb primaryFixedDim = 0;
    QRgb onPrimaryFixed = 0;
    QRgb onPrimaryFixedVariant = 0;
    QRgb inversePrimary = 0;
    QRgb surfaceTint = 0;

    QRgb secondary = 0;
    QRgb onSecondary = 0;
    QRgb secondaryContainer = 0;
    QRgb onSecondaryContainer = 0;
    QRgb secondaryFixed = 0;
    QRgb secondaryFixedDim = 0;
    QRgb onSecondaryFixed = 0;
    QRgb onSecondaryFixedVariant = 0;

    QRgb tertiary = 0;
    QRgb onTertiary = 0;
    QRgb tertiaryContainer = 0;
    QRgb onTertiaryContainer = 0;
    QRgb tertiaryFixed = 0;
    QRgb tertiaryFixedDim = 0;
    QRgb onTertiaryFixed = 0;
    QRgb onTertiaryFixedVariant = 0;

    QRgb error = 0;
    QRgb onError = 0;
    QRgb errorContainer = 0;
    QRgb onErrorContainer = 0;

    QRgb background = 0;
    QRgb onBackground = 0;
    QRgb surface = 0;
    QRgb onSurface = 0;
    QRgb surfaceVariant = 0;
    QRgb onSurfaceVariant = 0;
    QRgb surfaceDim = 0;
    QRgb surfaceBright = 0;
    QRgb surfaceContainerLowest = 0;
    QRgb surfaceContainerLow = 0;
    QRgb surfaceContainer = 0;
    QRgb surfaceContainerHigh = 0;
    QRgb surfaceContainerHighest = 0;
    QRgb inverseSurface = 0;
    QRgb inverseOnSurface = 0;

    QRgb outline = 0;
    QRgb outlineVariant = 0;
    QRgb shadow = 0;
    QRgb scrim = 0;

    bool operator==(const ColorScheme &) const = default;
};

// The "tonal spot" scheme of a seed colour at standard contrast: calm primaries at the seed's
// hue, low-chroma secondaries, tertiaries turned 60 degrees, and near-neutral surfaces tinted
// with the seed's hue.
ColorScheme tonalSpotScheme(QRgb seed, bool isDark);

} // namespace brevenor
