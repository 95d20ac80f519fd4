#include "theme/tonal_palette.h"

#include "theme/hct.h"

namespace brevenor {

TonalPalette::TonalPalette(double hue, double chroma)
    : hue_(hue)
    , chroma_(chroma)
{
}

QRgb TonalPalette::tone(double tone) const
{
    return Hct::from(hue_, chroma_, tone).toArgb();
}

} // namespace brevenor
