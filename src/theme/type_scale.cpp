// SPDX-License-Identifier: MIT
#include "theme/type_scale.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace brevenor {

// Works out text sizes as a design size times a desktop factor times a percentage. The setters
// store one input each and emit changed(); the getters then compute afresh, as no size is cached.
// The step functions only choose a percentage and leave storing it to the caller.
TypeScale::TypeScale(QObject *parent) : QObject(parent)
{ }

int TypeScale::designSize(Role role)
{
    switch (role) {
    case Role::caption:
        return 11;
    case Role::small:
        return 12;
    case Role::label:
        return 13;
    case Role::body:
        return 14;
    case Role::bodyLarge:
        return 16;
    case Role::titleSmall:
        return 18;
    case Role::title:
        return 19;
    case Role::headline:
        return 24;
    }
    return 14;
}

int TypeScale::sizeFor(Role role, double desktopPointSize, int textSizePercent)
{
    // A desktop with smaller text than usual keeps the design sizes: below them figures and
    // captions stop being readable, and the program's own 90 % is there for whoever wants less.
    const double desktop = std::isfinite(desktopPointSize) && desktopPointSize > usualDesktopPointSize
        ? desktopPointSize / usualDesktopPointSize
        : 1.0;
    // Rounded once, at the end: body text at 12 points and 110 % is 14 * 1.2 * 1.1 = 18.48, so 18.
    return static_cast<int>(std::lround(designSize(role) * desktop * textSizePercent / 100.0));
}

int TypeScale::largerTextSize(int percent)
{
    // Finds the first step above percent, passing over an equal one: 100 and 105 both give 110.
    const auto next = std::upper_bound(textSizeSteps.begin(), textSizeSteps.end(), percent);
    return next == textSizeSteps.end() ? textSizeSteps.back() : *next;
}

int TypeScale::smallerTextSize(int percent)
{
    // Finds the first step not below percent; the one before it is smaller: 110 gives 100.
    const auto next = std::lower_bound(textSizeSteps.begin(), textSizeSteps.end(), percent);
    return next == textSizeSteps.begin() ? textSizeSteps.front() : *std::prev(next);
}

int TypeScale::textSizeStep(int percent)
{
    // Not clamped to the nearer end: 80 gives 100, not 90.
    if (percent < textSizeSteps.front() || percent > textSizeSteps.back())
        return defaultTextSizePercent;
    // On a tie the first, smaller step wins: 105 gives 100.
    return *std::min_element(textSizeSteps.begin(), textSizeSteps.end(),
                             [percent](int a, int b) { return std::abs(a - percent) < std::abs(b - percent); });
}

void TypeScale::setDesktopPointSize(double pointSize)
{
    if (pointSize == m_desktopPointSize)
        return;
    m_desktopPointSize = pointSize;
    Q_EMIT changed();
}

void TypeScale::setTextSizePercent(int percent)
{
    if (percent == m_textSizePercent)
        return;
    m_textSizePercent = percent;
    Q_EMIT changed();
}

} // namespace brevenor
