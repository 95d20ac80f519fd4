// SPDX-License-Identifier: MIT
#include "theme/contrast.h"

#include "theme/hct.h"

#include <algorithm>
#include <cmath>

namespace brevenor::contrast {

namespace {

// Measures how legible one colour is on another and moves a colour's tone until it is legible. The
// luminance of decoded channels feeds the ratio, and the tone search tests each candidate's ratio
// against every background, so the least favourable one decides when it stops.
double linear(int channel)
{
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

bool reaches(QRgb colour, std::initializer_list<QRgb> backgrounds, double wanted)
{
    // An empty background list counts as reached, so toneFor then returns its colour unchanged.
    return std::all_of(backgrounds.begin(), backgrounds.end(),
                       [&](QRgb background) { return ratio(colour, background) >= wanted; });
}

} // namespace

double relativeLuminance(QRgb colour)
{
    return 0.2126 * linear(qRed(colour)) + 0.7152 * linear(qGreen(colour)) + 0.0722 * linear(qBlue(colour));
}

double ratio(QRgb a, QRgb b)
{
    const double first = relativeLuminance(a) + 0.05;
    const double second = relativeLuminance(b) + 0.05;
    // Dividing the larger by the smaller makes the argument order irrelevant, and the 0.05 added
    // above keeps the divisor off zero for black.
    return std::max(first, second) / std::min(first, second);
}

QRgb composite(QRgb over, QRgb under)
{
    const double alpha = qAlpha(over) / 255.0;
    const auto channel = [alpha](int top, int bottom) {
        // With alpha 51 (0.2), a channel of 255 over 0 gives 51.
        return static_cast<int>(std::lround(top * alpha + bottom * (1 - alpha)));
    };
    return qRgb(channel(qRed(over), qRed(under)), channel(qGreen(over), qGreen(under)),
                channel(qBlue(over), qBlue(under)));
}

QRgb toneFor(QRgb colour, std::initializer_list<QRgb> backgrounds, bool lighter, double wanted)
{
    if (reaches(colour, backgrounds, wanted))
        return colour;
    const Hct start = Hct::fromArgb(colour);
    // Half a tone step is below what an eye tells apart, and the search ends at white or black,
    // which reach any ratio a background leaves room for.
    const double step = lighter ? 0.5 : -0.5;
    for (double tone = start.tone() + step; tone > 0 && tone < 100; tone += step) {
        // Each candidate starts again from the original hue and chroma, so chroma lost to the
        // gamut at one tone does not carry into the next.
        const QRgb candidate = Hct::from(start.hue(), start.chroma(), tone).toArgb();
        if (reaches(candidate, backgrounds, wanted))
            return candidate;
    }
    return lighter ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
}

} // namespace brevenor::contrast
