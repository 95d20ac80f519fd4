// SPDX-License-Identifier: MIT
#include "theme/tonal_palette.h"

#include "theme/hct.h"

namespace brevenor {

// Turns a fixed hue and chroma into sRGB colours, converting through Hct on each call.
TonalPalette::TonalPalette(double hue, double chroma) : m_hue(hue), m_chroma(chroma)
{ }

QRgb TonalPalette::tone(double tone) const
{
    return Hct::from(m_hue, m_chroma, tone).toArgb();
}

} // namespace brevenor
