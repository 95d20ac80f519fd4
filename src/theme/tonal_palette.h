// SPDX-License-Identifier: MIT
#pragma once

#include <QRgb>

namespace brevenor {

// One hue at one chroma across all tones: tone 0 is black, 100 white, and every tone between
// keeps the hue and as much of the chroma as the sRGB gamut allows at that tone.
class TonalPalette
{
public:
    TonalPalette(double hue, double chroma);

    double hue() const { return m_hue; }
    double chroma() const { return m_chroma; }
    QRgb tone(double tone) const;

private:
    double m_hue;
    double m_chroma;
};

} // namespace brevenor
