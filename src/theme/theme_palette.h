// SPDX-License-Identifier: MIT
#pragma once

#include "theme/app_theme.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <chrono>

// Gives QML a flat set of colour and metric properties over a theme that can change while it is on
// screen. Colour getters read the array of shown colours, which a timed blend moves towards the
// theme last given to blendTo(); a single changed() signal makes QML read them all again. The
// metrics are copied once at construction and are constant from then on. A new blended colour
// needs an entry in Slot, an assignment in coloursOf(), a getter and a Q_PROPERTY, and the four
// must agree.
class QVariantAnimation;

namespace brevenor {

// Every themed colour that QML paints with, in one place. When the mode changes, all colours
// blend from what is on screen to the new theme together, then the blend stops: between
// changes nothing here ticks.
//
// Colours come in two groups: the palette of the mode (brand, background, text, ...) and the
// roles of the derived Material scheme that controls need (containers, "on" colours, surface
// containers). The scheme's own outline is `schemeOutline`, because `outline` is the palette's
// border colour. The trading colours are the mode's inks (toned to be read on its backgrounds);
// the fills and inks of the trading buttons, and the control metrics, are the same in every mode.
class ThemePalette : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The palette belongs to ThemeProvider.")

    Q_PROPERTY(bool isDark READ isDark NOTIFY changed)

    Q_PROPERTY(QColor brand READ brand NOTIFY changed)
    Q_PROPERTY(QColor secondary READ secondary NOTIFY changed)
    Q_PROPERTY(QColor background READ background NOTIFY changed)
    Q_PROPERTY(QColor surface READ surface NOTIFY changed)
    Q_PROPERTY(QColor inputFill READ inputFill NOTIFY changed)
    Q_PROPERTY(QColor text READ text NOTIFY changed)
    Q_PROPERTY(QColor muted READ muted NOTIFY changed)
    Q_PROPERTY(QColor outline READ outline NOTIFY changed)
    Q_PROPERTY(QColor error READ error NOTIFY changed)
    Q_PROPERTY(QColor onFilledButton READ onFilledButton NOTIFY changed)
    Q_PROPERTY(QColor navIndicator READ navIndicator NOTIFY changed)
    Q_PROPERTY(QColor switchTrackOn READ switchTrackOn NOTIFY changed)

    Q_PROPERTY(QColor onPrimary READ onPrimary NOTIFY changed)
    Q_PROPERTY(QColor primaryContainer READ primaryContainer NOTIFY changed)
    Q_PROPERTY(QColor onPrimaryContainer READ onPrimaryContainer NOTIFY changed)
    Q_PROPERTY(QColor inversePrimary READ inversePrimary NOTIFY changed)
    Q_PROPERTY(QColor onSecondary READ onSecondary NOTIFY changed)
    Q_PROPERTY(QColor secondaryContainer READ secondaryContainer NOTIFY changed)
    Q_PROPERTY(QColor onSecondaryContainer READ onSecondaryContainer NOTIFY changed)
    Q_PROPERTY(QColor tertiary READ tertiary NOTIFY changed)
    Q_PROPERTY(QColor onTertiary READ onTertiary NOTIFY changed)
    Q_PROPERTY(QColor tertiaryContainer READ tertiaryContainer NOTIFY changed)
    Q_PROPERTY(QColor onTertiaryContainer READ onTertiaryContainer NOTIFY changed)
    Q_PROPERTY(QColor onError READ onError NOTIFY changed)
    Q_PROPERTY(QColor errorContainer READ errorContainer NOTIFY changed)
    Q_PROPERTY(QColor onErrorContainer READ onErrorContainer NOTIFY changed)
    Q_PROPERTY(QColor onSurface READ onSurface NOTIFY changed)
    Q_PROPERTY(QColor surfaceVariant READ surfaceVariant NOTIFY changed)
    Q_PROPERTY(QColor onSurfaceVariant READ onSurfaceVariant NOTIFY changed)
    Q_PROPERTY(QColor surfaceDim READ surfaceDim NOTIFY changed)
    Q_PROPERTY(QColor surfaceBright READ surfaceBright NOTIFY changed)
    Q_PROPERTY(QColor surfaceContainerLowest READ surfaceContainerLowest NOTIFY changed)
    Q_PROPERTY(QColor surfaceContainerLow READ surfaceContainerLow NOTIFY changed)
    Q_PROPERTY(QColor surfaceContainer READ surfaceContainer NOTIFY changed)
    Q_PROPERTY(QColor surfaceContainerHigh READ surfaceContainerHigh NOTIFY changed)
    Q_PROPERTY(QColor surfaceContainerHighest READ surfaceContainerHighest NOTIFY changed)
    Q_PROPERTY(QColor inverseSurface READ inverseSurface NOTIFY changed)
    Q_PROPERTY(QColor inverseOnSurface READ inverseOnSurface NOTIFY changed)
    Q_PROPERTY(QColor schemeOutline READ schemeOutline NOTIFY changed)
    Q_PROPERTY(QColor outlineVariant READ outlineVariant NOTIFY changed)
    Q_PROPERTY(QColor shadow READ shadow NOTIFY changed)
    Q_PROPERTY(QColor scrim READ scrim NOTIFY changed)

    Q_PROPERTY(QColor green READ green NOTIFY changed)
    Q_PROPERTY(QColor red READ red NOTIFY changed)
    Q_PROPERTY(QColor amber READ amber NOTIFY changed)
    Q_PROPERTY(QColor blue READ blue NOTIFY changed)
    Q_PROPERTY(QColor mutedGrey READ mutedGrey NOTIFY changed)
    Q_PROPERTY(QColor sectionText READ sectionText NOTIFY changed)
    Q_PROPERTY(QColor buyFill READ buyFill NOTIFY changed)
    Q_PROPERTY(QColor sellFill READ sellFill NOTIFY changed)
    Q_PROPERTY(QColor goldFill READ goldFill NOTIFY changed)
    Q_PROPERTY(QColor onBuy READ onBuy CONSTANT)
    Q_PROPERTY(QColor onSell READ onSell CONSTANT)
    Q_PROPERTY(QColor onGold READ onGold CONSTANT)
    Q_PROPERTY(QColor bannerInk READ bannerInk CONSTANT)
    Q_PROPERTY(QColor meterTrack READ meterTrack CONSTANT)

    Q_PROPERTY(int cardRadius READ cardRadius CONSTANT)
    Q_PROPERTY(int cardBorderWidth READ cardBorderWidth CONSTANT)
    Q_PROPERTY(int buttonRadius READ buttonRadius CONSTANT)
    Q_PROPERTY(int buttonPaddingHorizontal READ buttonPaddingHorizontal CONSTANT)
    Q_PROPERTY(int buttonPaddingVertical READ buttonPaddingVertical CONSTANT)
    Q_PROPERTY(int buttonLabelWeight READ buttonLabelWeight CONSTANT)
    Q_PROPERTY(int fieldRadius READ fieldRadius CONSTANT)
    Q_PROPERTY(int fieldPaddingHorizontal READ fieldPaddingHorizontal CONSTANT)
    Q_PROPERTY(int fieldPaddingVertical READ fieldPaddingVertical CONSTANT)
    Q_PROPERTY(int fieldBorderWidth READ fieldBorderWidth CONSTANT)
    Q_PROPERTY(qreal fieldFocusBorderWidth READ fieldFocusBorderWidth CONSTANT)
    Q_PROPERTY(int noticeRadius READ noticeRadius CONSTANT)
    Q_PROPERTY(int radiusExtraSmall READ radiusExtraSmall CONSTANT)
    Q_PROPERTY(int radiusSmall READ radiusSmall CONSTANT)
    Q_PROPERTY(int radiusMedium READ radiusMedium CONSTANT)
    Q_PROPERTY(int radiusLarge READ radiusLarge CONSTANT)
    Q_PROPERTY(int radiusExtraLarge READ radiusExtraLarge CONSTANT)
    Q_PROPERTY(int radiusDialog READ radiusDialog CONSTANT)
    Q_PROPERTY(int spacingExtraSmall READ spacingExtraSmall CONSTANT)
    Q_PROPERTY(int spacingSmall READ spacingSmall CONSTANT)
    Q_PROPERTY(int spacingMedium READ spacingMedium CONSTANT)
    Q_PROPERTY(int spacingLarge READ spacingLarge CONSTANT)
    Q_PROPERTY(int spacingExtraLarge READ spacingExtraLarge CONSTANT)
    Q_PROPERTY(int pageMargin READ pageMargin CONSTANT)
    Q_PROPERTY(int titleWeight READ titleWeight CONSTANT)
    Q_PROPERTY(int navLabelWeightSelected READ navLabelWeightSelected CONSTANT)
    Q_PROPERTY(int navLabelWeightUnselected READ navLabelWeightUnselected CONSTANT)
    Q_PROPERTY(qreal switchTrackOnOpacity READ switchTrackOnOpacity CONSTANT)
    Q_PROPERTY(int blendDuration READ blendDurationMs CONSTANT)

public:
    // The length of a whole blend. One that is redirected halfway takes the full 200 ms again from
    // that point, because the animation restarts.
    static constexpr std::chrono::milliseconds blendDuration{200};

    // Shows `initial` at once, without a blend.
    explicit ThemePalette(const AppTheme &initial, QObject *parent = nullptr);

    // Blends from the colours on screen now to `theme`'s. A blend already under way towards
    // the same colours carries on; one towards other colours turns from where it has got to.
    void blendTo(const AppTheme &theme);

    // True from the start of a blend until its animation ends. It is a plain method without a
    // signal, so a caller has to ask again to see it change.
    bool isBlending() const;

    // The action's signal colour as text, and the fill and ink of a button that does it.
    Q_INVOKABLE QColor colorForAction(const QString &action) const;
    // An action whose signal colour is green or red gets the buy or sell fill, which follows a
    // blend in progress. Any other action gets its signal colour unchanged, the same in every
    // mode.
    Q_INVOKABLE QColor fillForAction(const QString &action) const;
    // Returns one of two fixed inks, so the result does not change during a blend.
    Q_INVOKABLE QColor inkOnFillForAction(const QString &action) const;

    // Switches as soon as blendTo() is called, while the colours are still near the old mode. Code
    // that picks an image or icon by it changes at the start of the blend, not at the end.
    bool isDark() const { return m_theme.isDark; }

    // This getter and the other slot getters below return the colour on screen now, which during a
    // blend belongs to neither theme. For example, a channel going from 0 to 200 reads 50 at a
    // quarter of the way.
    QColor brand() const { return shown(brandSlot); }
    QColor secondary() const { return shown(secondarySlot); }
    QColor background() const { return shown(backgroundSlot); }
    QColor surface() const { return shown(surfaceSlot); }
    QColor inputFill() const { return shown(inputFillSlot); }
    QColor text() const { return shown(textSlot); }
    QColor muted() const { return shown(mutedSlot); }
    // The theme's own outline field; the scheme's field of the same name is read by
    // schemeOutline().
    QColor outline() const { return shown(outlineSlot); }
    QColor error() const { return shown(errorSlot); }
    QColor onFilledButton() const { return shown(onFilledButtonSlot); }
    // The brand colour with its alpha already multiplied by the theme's navIndicatorOpacity, so
    // whoever paints it must not apply that opacity again.
    QColor navIndicator() const { return shown(navIndicatorSlot); }
    // Also the brand colour with an opacity worked in, here the switchTrackOnOpacity metric. An
    // opaque brand at 0.5 has alpha 127.5, rounded to 128.
    QColor switchTrackOn() const { return shown(switchTrackOnSlot); }

    // From here to scrim() the values come from the theme's scheme member, not from the fields of
    // the theme itself. They share the same array and blend, so both groups stay in step.
    QColor onPrimary() const { return shown(onPrimarySlot); }
    QColor primaryContainer() const { return shown(primaryContainerSlot); }
    QColor onPrimaryContainer() const { return shown(onPrimaryContainerSlot); }
    QColor inversePrimary() const { return shown(inversePrimarySlot); }
    QColor onSecondary() const { return shown(onSecondarySlot); }
    QColor secondaryContainer() const { return shown(secondaryContainerSlot); }
    QColor onSecondaryContainer() const { return shown(onSecondaryContainerSlot); }
    QColor tertiary() const { return shown(tertiarySlot); }
    QColor onTertiary() const { return shown(onTertiarySlot); }
    QColor tertiaryContainer() const { return shown(tertiaryContainerSlot); }
    QColor onTertiaryContainer() const { return shown(onTertiaryContainerSlot); }
    QColor onError() const { return shown(onErrorSlot); }
    QColor errorContainer() const { return shown(errorContainerSlot); }
    QColor onErrorContainer() const { return shown(onErrorContainerSlot); }
    QColor onSurface() const { return shown(onSurfaceSlot); }
    QColor surfaceVariant() const { return shown(surfaceVariantSlot); }
    QColor onSurfaceVariant() const { return shown(onSurfaceVariantSlot); }
    QColor surfaceDim() const { return shown(surfaceDimSlot); }
    QColor surfaceBright() const { return shown(surfaceBrightSlot); }
    QColor surfaceContainerLowest() const { return shown(surfaceContainerLowestSlot); }
    QColor surfaceContainerLow() const { return shown(surfaceContainerLowSlot); }
    QColor surfaceContainer() const { return shown(surfaceContainerSlot); }
    QColor surfaceContainerHigh() const { return shown(surfaceContainerHighSlot); }
    QColor surfaceContainerHighest() const { return shown(surfaceContainerHighestSlot); }
    QColor inverseSurface() const { return shown(inverseSurfaceSlot); }
    QColor inverseOnSurface() const { return shown(inverseOnSurfaceSlot); }
    QColor schemeOutline() const { return shown(schemeOutlineSlot); }
    QColor outlineVariant() const { return shown(outlineVariantSlot); }
    QColor shadow() const { return shown(shadowSlot); }
    QColor scrim() const { return shown(scrimSlot); }

    // Filled from the theme's greenInk, not from tradingColors::green. The constant serves to
    // recognise an action's signal colour; this is the colour to draw with.
    QColor green() const { return shown(greenSlot); }
    QColor red() const { return shown(redSlot); }
    QColor amber() const { return shown(amberSlot); }
    QColor blue() const { return shown(blueSlot); }
    // Comes from the theme's mutedInk and is separate from muted(), which has its own field and
    // slot. Changing one leaves the other as it is.
    QColor mutedGrey() const { return shown(mutedGreySlot); }
    QColor sectionText() const { return shown(sectionTextSlot); }
    // fillForAction() returns this same value for a green action, so a button that asks by action
    // and one that binds to the property match, even during a blend.
    QColor buyFill() const { return shown(buyFillSlot); }
    QColor sellFill() const { return shown(sellFillSlot); }
    QColor goldFill() const { return shown(goldFillSlot); }
    // This ink and the four static colours after it come from fixed constants and have no slot.
    // That is why their properties can be CONSTANT: QML reads them once and no blend touches them.
    static QColor onBuy() { return QColor::fromRgba(tradingColors::dark); }
    static QColor onSell() { return QColor::fromRgba(tradingColors::light); }
    // Shares the light constant with onSell(), so changing that constant changes the ink on both
    // fills.
    static QColor onGold() { return QColor::fromRgba(tradingColors::light); }
    static QColor bannerInk() { return QColor::fromRgba(tradingColors::bannerInk); }
    static QColor meterTrack() { return QColor::fromRgba(tradingColors::meterTrack); }

    // The metric getters from here on read the copy made at construction. A theme given to
    // blendTo() later does not alter them, which their CONSTANT properties rely on, since QML is
    // never told to read them again.
    int cardRadius() const { return m_metrics.cardRadius; }
    int cardBorderWidth() const { return m_metrics.cardBorderWidth; }
    int buttonRadius() const { return m_metrics.buttonRadius; }
    int buttonPaddingHorizontal() const { return m_metrics.buttonPaddingHorizontal; }
    int buttonPaddingVertical() const { return m_metrics.buttonPaddingVertical; }
    int buttonLabelWeight() const { return m_metrics.buttonLabelWeight; }
    int fieldRadius() const { return m_metrics.fieldRadius; }
    int fieldPaddingHorizontal() const { return m_metrics.fieldPaddingHorizontal; }
    int fieldPaddingVertical() const { return m_metrics.fieldPaddingVertical; }
    int fieldBorderWidth() const { return m_metrics.fieldBorderWidth; }
    // A qreal where the plain border width is an int, so a fractional width reaches QML without
    // being cut off.
    qreal fieldFocusBorderWidth() const { return m_metrics.fieldFocusBorderWidth; }
    int noticeRadius() const { return m_metrics.noticeRadius; }
    int radiusExtraSmall() const { return m_metrics.radiusExtraSmall; }
    int radiusSmall() const { return m_metrics.radiusSmall; }
    int radiusMedium() const { return m_metrics.radiusMedium; }
    int radiusLarge() const { return m_metrics.radiusLarge; }
    int radiusExtraLarge() const { return m_metrics.radiusExtraLarge; }
    int radiusDialog() const { return m_metrics.radiusDialog; }
    int spacingExtraSmall() const { return m_metrics.spacingExtraSmall; }
    int spacingSmall() const { return m_metrics.spacingSmall; }
    int spacingMedium() const { return m_metrics.spacingMedium; }
    int spacingLarge() const { return m_metrics.spacingLarge; }
    int spacingExtraLarge() const { return m_metrics.spacingExtraLarge; }
    int pageMargin() const { return m_metrics.pageMargin; }
    int titleWeight() const { return m_metrics.titleWeight; }
    int navLabelWeightSelected() const { return m_metrics.navLabelWeightSelected; }
    int navLabelWeightUnselected() const { return m_metrics.navLabelWeightUnselected; }
    // The bare factor, for controls that apply it to a colour of their own. switchTrackOn()
    // already contains it; using both would apply it twice, so 0.5 would become 0.25.
    qreal switchTrackOnOpacity() const { return m_metrics.switchTrackOnOpacity; }
    // Has a name of its own because blendDuration is already the constant in this class. The
    // property is still called blendDuration in QML and gives plain milliseconds as an int.
    static int blendDurationMs() { return static_cast<int>(blendDuration.count()); }

Q_SIGNALS:
    // The NOTIFY of every property: one emission per blend step and per change of brightness.
    void changed();

private:
    // Indexes into a Colours array. The enum is unscoped with std::size_t beneath, so an entry
    // serves as an index, and slotCount as the array size, without a cast. Entries are numbered
    // from 0 without gaps; no code here depends on their order, as coloursOf() fills them by name.
    enum Slot : std::size_t {
        brandSlot,
        secondarySlot,
        backgroundSlot,
        surfaceSlot,
        inputFillSlot,
        textSlot,
        mutedSlot,
        outlineSlot,
        errorSlot,
        onFilledButtonSlot,
        // This slot and the next hold colours worked out from the brand and an opacity, not copied
        // from a field. Alpha is blended like the other channels, so their translucency changes
        // smoothly too.
        navIndicatorSlot,
        switchTrackOnSlot,
        onPrimarySlot,
        primaryContainerSlot,
        onPrimaryContainerSlot,
        inversePrimarySlot,
        onSecondarySlot,
        secondaryContainerSlot,
        onSecondaryContainerSlot,
        tertiarySlot,
        onTertiarySlot,
        tertiaryContainerSlot,
        onTertiaryContainerSlot,
        onErrorSlot,
        errorContainerSlot,
        onErrorContainerSlot,
        onSurfaceSlot,
        surfaceVariantSlot,
        onSurfaceVariantSlot,
        surfaceDimSlot,
        surfaceBrightSlot,
        surfaceContainerLowestSlot,
        surfaceContainerLowSlot,
        surfaceContainerSlot,
        surfaceContainerHighSlot,
        surfaceContainerHighestSlot,
        inverseSurfaceSlot,
        inverseOnSurfaceSlot,
        schemeOutlineSlot,
        outlineVariantSlot,
        shadowSlot,
        scrimSlot,
        greenSlot,
        redSlot,
        amberSlot,
        blueSlot,
        mutedGreySlot,
        sectionTextSlot,
        buyFillSlot,
        sellFillSlot,
        goldFillSlot,
        // Must stay last with no values set by hand: it equals the number of entries above it, and
        // both the size of Colours and the loop in step() come from it. An entry placed after it
        // would index past the end of the array.
        slotCount
    };
    using Colours = std::array<QRgb, slotCount>;

    // Depends on nothing but its argument. It is static because the constructor calls it in the
    // initialiser list, before the object is complete.
    static Colours coloursOf(const AppTheme &theme);
    // fromRgba() keeps the alpha channel. The QColor constructor that takes a QRgb would drop it
    // and make the translucent slots opaque.
    QColor shown(Slot slot) const { return QColor::fromRgba(m_shown[slot]); }
    // Recomputes the shown colours from m_from and m_to, not from the previous step, so rounding
    // errors do not add up. At progress 1 the result is exactly m_to.
    void step(double progress);

    // Const, so that no later theme can change values QML has been told are constant.
    const ThemeMetrics m_metrics;
    // The mode being shown or blended to, for the colours an action picks.
    AppTheme m_theme;
    // The colours on screen when the current blend began. It stays fixed while the blend runs, as
    // every step is measured from it.
    Colours m_from;
    // The target of the current or last blend. blendTo() compares a new theme with this, not with
    // m_shown, which would differ during a blend and restart it needlessly. It is declared after
    // m_from because the constructor copies it from there, and members are initialised in order of
    // declaration.
    Colours m_to;
    // The one array the getters read. It equals m_to once a blend has finished and is replaced as
    // a whole, so a reader never finds slots from two different steps.
    Colours m_shown;
    // Created with this object as its parent, which deletes it. It only supplies progress from 0
    // to 1; the colours themselves are mixed in step().
    QVariantAnimation *m_blend;
};

} // namespace brevenor
