// SPDX-License-Identifier: MIT
#pragma once

#include <QRgb>

#include <initializer_list>

namespace brevenor {

// Legibility by the WCAG 2 measure: the ratio of the relative luminances of two colours, each
// plus 0.05, from 1 (the same) to 21 (black on white).
namespace contrast {

// What ordinary text needs against what it is drawn on, and what large text needs: 24 px, or
// 18.66 px bold, and up.
inline constexpr double bodyText = 4.5;
inline constexpr double largeText = 3.0;

double relativeLuminance(QRgb colour);
double ratio(QRgb a, QRgb b);

// `over` painted with its alpha on the opaque `under`, as the scene graph blends it.
QRgb composite(QRgb over, QRgb under);

// `colour` with its hue and chroma kept and its tone moved, away from the backgrounds, just as
// far as it takes to reach `wanted` against every one of them. A colour that already reaches it
// comes back unchanged. `lighter` says which way the tone moves: up on dark backgrounds, down on
// light ones.
QRgb toneFor(QRgb colour, std::initializer_list<QRgb> backgrounds, bool lighter, double wanted = bodyText);

} // namespace contrast

} // namespace brevenor
