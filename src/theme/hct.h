// SPDX-License-Identifier: MIT
#pragma once

#include <QRgb>

namespace brevenor {

// A colour in the HCT space: hue and chroma from the CAM16 colour appearance model, tone from
// CIE L*. Tone alone decides contrast between two colours, which is what makes tonal palettes
// predictable; hue and chroma keep a colour family recognisable across tones.
//
// All viewing-condition parameters are the fixed "average" ones (D65 white, 200 lux adapting
// field, mid-grey background, average surround), so a colour has one HCT value.
class Hct
{
public:
    static Hct fromArgb(QRgb argb);

    // The sRGB colour with this hue and tone and the given chroma, or the highest chroma that
    // the sRGB gamut holds at that hue and tone when the given one is out of reach.
    static Hct from(double hue, double chroma, double tone);

    double hue() const { return m_hue; }
    double chroma() const { return m_chroma; }
    double tone() const { return m_tone; }
    QRgb toArgb() const { return m_argb; }

private:
    explicit Hct(QRgb argb);

    double m_hue = 0;
    double m_chroma = 0;
    double m_tone = 0;
    QRgb m_argb = 0;
};

// CIE L* (0..100) of a relative luminance Y (0..100), and back.
double lstarFromY(double y);
double yFromLstar(double lstar);

} // namespace brevenor
