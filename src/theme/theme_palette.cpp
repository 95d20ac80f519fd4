// SPDX-License-Identifier: MIT
#include "theme/theme_palette.h"

#include <QVariantAnimation>

#include <cmath>

namespace brevenor {

namespace {

// Holds three colour arrays: where a blend starts, where it ends and what is on screen now.
// blendTo() flattens the new theme into the end array through coloursOf() and restarts the
// animation; each tick reaches step(), which mixes every slot by the same progress and emits
// changed() if the result differs. The action methods start from an action's name instead:
// colorForAction() takes its ink from the new theme at once, while the buy and sell fills come
// from the blended array.
QRgb withOpacity(QRgb colour, double opacity)
{
    return qRgba(qRed(colour), qGreen(colour), qBlue(colour), static_cast<int>(std::lround(qAlpha(colour) * opacity)));
}

// With progress between 0 and 1 the result stays between the two ends, so it still fits a channel.
// It is rounded, not cut off: 10 to 13 at 0.5 is 11.5, which gives 12.
int mixChannel(int from, int to, double progress)
{
    return static_cast<int>(std::lround(from + (to - from) * progress));
}

QRgb mix(QRgb from, QRgb to, double progress)
{
    return qRgba(mixChannel(qRed(from), qRed(to), progress), mixChannel(qGreen(from), qGreen(to), progress),
                 mixChannel(qBlue(from), qBlue(to), progress), mixChannel(qAlpha(from), qAlpha(to), progress));
}

} // namespace

ThemePalette::ThemePalette(const AppTheme &initial, QObject *parent)
    : QObject(parent),
      m_metrics(initial.metrics),
      m_theme(initial),
      m_from(coloursOf(initial)),
      m_to(m_from),
      m_shown(m_from),
      m_blend(new QVariantAnimation(this))
{
    // Both ends must be doubles: QVariantAnimation interpolates in the type of its end values, so
    // ints would give no steps between 0 and 1.
    m_blend->setStartValue(0.0);
    m_blend->setEndValue(1.0);
    m_blend->setDuration(static_cast<int>(blendDuration.count()));
    connect(m_blend, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &progress) { step(progress.toDouble()); });
}

void ThemePalette::blendTo(const AppTheme &theme)
{
    const Colours target = coloursOf(theme);
    // Read before m_theme is overwritten below, or the two would always be equal.
    const bool brightnessChanged = theme.isDark != m_theme.isDark;
    m_theme = theme;
    if (target != m_to) {
        // Starting from the shown colours, not the old target, keeps a blend that is interrupted
        // halfway from jumping.
        m_from = m_shown;
        m_to = target;
        // start() does nothing on a running animation, so it is stopped first to make the progress
        // begin at 0 again.
        m_blend->stop();
        m_blend->start();
    }
    // isDark() has already switched, and step() emits only when a colour moves, so this change
    // needs its own signal.
    if (brightnessChanged)
        Q_EMIT changed();
}

bool ThemePalette::isBlending() const
{
    return m_blend->state() == QAbstractAnimation::Running;
}

QColor ThemePalette::colorForAction(const QString &action) const
{
    return QColor::fromRgba(inkForAction(m_theme, action));
}

QColor ThemePalette::fillForAction(const QString &action) const
{
    // The qualified name reaches the free function; unqualified, it would find the member of the
    // same name.
    const QRgb colour = brevenor::colorForAction(action);
    if (colour == tradingColors::green)
        return buyFill();
    if (colour == tradingColors::red)
        return sellFill();
    return QColor::fromRgba(colour);
}

QColor ThemePalette::inkOnFillForAction(const QString &action) const
{
    // Any action whose signal colour is not red gets the buy ink, including one that is neither a
    // buy nor a sell.
    return brevenor::colorForAction(action) == tradingColors::red ? onSell() : onBuy();
}

void ThemePalette::step(double progress)
{
    Colours next{};
    for (std::size_t slot = 0; slot < slotCount; ++slot)
        next[slot] = mix(m_from[slot], m_to[slot], progress);
    // Between close colours several ticks can round to the same values; skipping them spares QML
    // from evaluating every binding for nothing.
    if (next == m_shown)
        return;
    // Stored before the signal, because bindings read m_shown through the getters while changed()
    // is being delivered.
    m_shown = next;
    Q_EMIT changed();
}

ThemePalette::Colours ThemePalette::coloursOf(const AppTheme &theme)
{
    const ColorScheme &scheme = theme.scheme;
    // Starts as all zeros, which is transparent black, so a slot without an assignment below would
    // paint nothing.
    Colours colours{};
    colours[brandSlot] = theme.brand;
    colours[secondarySlot] = theme.secondary;
    colours[backgroundSlot] = theme.background;
    colours[surfaceSlot] = theme.surface;
    colours[inputFillSlot] = theme.inputFill;
    colours[textSlot] = theme.text;
    colours[mutedSlot] = theme.muted;
    colours[outlineSlot] = theme.outline;
    colours[errorSlot] = theme.error;
    colours[onFilledButtonSlot] = theme.onFilledButton;
    colours[navIndicatorSlot] = withOpacity(theme.brand, theme.navIndicatorOpacity);
    colours[switchTrackOnSlot] = withOpacity(theme.brand, theme.metrics.switchTrackOnOpacity);
    colours[onPrimarySlot] = scheme.onPrimary;
    colours[primaryContainerSlot] = scheme.primaryContainer;
    colours[onPrimaryContainerSlot] = scheme.onPrimaryContainer;
    colours[inversePrimarySlot] = scheme.inversePrimary;
    colours[onSecondarySlot] = scheme.onSecondary;
    colours[secondaryContainerSlot] = scheme.secondaryContainer;
    colours[onSecondaryContainerSlot] = scheme.onSecondaryContainer;
    colours[tertiarySlot] = scheme.tertiary;
    colours[onTertiarySlot] = scheme.onTertiary;
    colours[tertiaryContainerSlot] = scheme.tertiaryContainer;
    colours[onTertiaryContainerSlot] = scheme.onTertiaryContainer;
    colours[onErrorSlot] = scheme.onError;
    colours[errorContainerSlot] = scheme.errorContainer;
    colours[onErrorContainerSlot] = scheme.onErrorContainer;
    colours[onSurfaceSlot] = scheme.onSurface;
    colours[surfaceVariantSlot] = scheme.surfaceVariant;
    colours[onSurfaceVariantSlot] = scheme.onSurfaceVariant;
    colours[surfaceDimSlot] = scheme.surfaceDim;
    colours[surfaceBrightSlot] = scheme.surfaceBright;
    colours[surfaceContainerLowestSlot] = scheme.surfaceContainerLowest;
    colours[surfaceContainerLowSlot] = scheme.surfaceContainerLow;
    colours[surfaceContainerSlot] = scheme.surfaceContainer;
    colours[surfaceContainerHighSlot] = scheme.surfaceContainerHigh;
    colours[surfaceContainerHighestSlot] = scheme.surfaceContainerHighest;
    colours[inverseSurfaceSlot] = scheme.inverseSurface;
    colours[inverseOnSurfaceSlot] = scheme.inverseOnSurface;
    colours[schemeOutlineSlot] = scheme.outline;
    colours[outlineVariantSlot] = scheme.outlineVariant;
    colours[shadowSlot] = scheme.shadow;
    colours[scrimSlot] = scheme.scrim;
    colours[greenSlot] = theme.greenInk;
    colours[redSlot] = theme.redInk;
    colours[amberSlot] = theme.amberInk;
    colours[blueSlot] = theme.blueInk;
    colours[mutedGreySlot] = theme.mutedInk;
    colours[sectionTextSlot] = theme.sectionInk;
    colours[buyFillSlot] = theme.buyFill;
    colours[sellFillSlot] = theme.sellFill;
    colours[goldFillSlot] = theme.goldFill;
    return colours;
}

} // namespace brevenor
