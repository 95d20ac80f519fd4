// SPDX-License-Identifier: MIT
#include "support/test_main.h"

#include "theme/app_theme.h"
#include "theme/contrast.h"
#include "theme/hct.h"

#include <algorithm>
#include <functional>

using namespace brevenor;

namespace {

// Checks the contrast arithmetic and then applies it to the colours of the themes. The first tests
// cover the ratio itself and toneFor, which shifts a colour's tone until it can be read on a given
// background. The later ones build each theme, work out the text colour and the background it is
// painted on, and require the ratio that body or large text needs. The pairs live in one shared
// table that both the row generator and the test index into, so a new pair of colours in a view
// needs only a new entry there.
QString hex(QRgb argb)
{
    return QStringLiteral("#%1").arg(argb & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

// The opacity becomes an alpha from 0 to 255, rounded to nearest: 0.12 gives 30.6, plus 0.5 is
// 31.1, cut to 31. An alpha already in the colour is dropped. Contrast has to be measured on the
// mixed result, as that is what the reader sees behind the text.
QRgb tint(QRgb colour, double opacity, QRgb under)
{
    return contrast::composite(qRgba(qRed(colour), qGreen(colour), qBlue(colour), int(opacity * 255 + 0.5)), under);
}

// One text colour on what it is drawn on, as a view paints it, in a given theme.
struct TextPair
{
    // Names the data row, so it has to differ from the other entries to tell failures apart. The
    // pointer isn't copied, which is fine for string literals.
    const char *where;
    // Functions rather than colours, so that one entry serves every theme: the colour is picked
    // when the test has built the theme.
    std::function<QRgb(const AppTheme &)> text;
    std::function<QRgb(const AppTheme &)> background;
    // Large text is held to contrast::largeText instead of contrast::bodyText. Entries that leave
    // it out count as body text.
    bool large = false;
};

// Every pair of text colour and background that the views paint, by role. A disabled control's
// text is left out: it is meant to read as unavailable.
const QList<TextPair> &textPairs()
{
    using T = const AppTheme &;
    // Built once on first use and kept for the whole run, so the references and indexes that the
    // tests hold into it stay valid. For a badge the background is a tint of the same ink as its
    // text, which brings the two closer together than ink on the plain surface.
    static const QList<TextPair> pairs{
        {"body text on a screen", [](T t) { return t.text; }, [](T t) { return t.background; }},
        {"body text on a card or dialog", [](T t) { return t.text; }, [](T t) { return t.surface; }},
        {"typed text in a field", [](T t) { return t.text; }, [](T t) { return t.inputFill; }},
        {"unselected navigation label", [](T t) { return t.muted; }, [](T t) { return t.surface; }},
        {"selected navigation label", [](T t) { return t.brand; }, [](T t) { return t.surface; }},
        {"caption on a card", [](T t) { return t.mutedInk; }, [](T t) { return t.surface; }},
        {"note on a screen", [](T t) { return t.mutedInk; }, [](T t) { return t.background; }},
        {"section heading", [](T t) { return t.sectionInk; }, [](T t) { return t.background; }},
        {"profit on a card", [](T t) { return t.greenInk; }, [](T t) { return t.surface; }},
        {"loss on a card", [](T t) { return t.redInk; }, [](T t) { return t.surface; }},
        {"error on a screen", [](T t) { return t.error; }, [](T t) { return t.background; }},
        {"buy badge", [](T t) { return t.greenInk; }, [](T t) { return tint(t.greenInk, inkTintOpacity, t.surface); }},
        {"sell badge", [](T t) { return t.redInk; }, [](T t) { return tint(t.redInk, inkTintOpacity, t.surface); }},
        {"hold signal word", [](T t) { return t.amberInk; },
         [](T t) { return tint(t.amberInk, inkTintOpacity, t.surface); }},
        {"DEMO badge", [](T t) { return t.blueInk; },
         [](T t) { return tint(t.blueInk, strongInkTintOpacity, t.surface); }},
        {"LIVE badge", [](T t) { return t.redInk; },
         [](T t) { return tint(t.redInk, strongInkTintOpacity, t.surface); }},
        {"error box on a screen", [](T t) { return t.redInk; }, [](T t) { return tint(t.redInk, 0.12, t.background); }},
        {"error box in a dialog", [](T t) { return t.redInk; }, [](T t) { return tint(t.redInk, 0.12, t.surface); }},
        {"filled button", [](T t) { return t.onFilledButton; }, [](T t) { return t.brand; }},
        {"text button on a screen", [](T t) { return t.brand; }, [](T t) { return t.background; }},
        {"text button in a dialog", [](T t) { return t.brand; }, [](T t) { return t.surface; }},
        {"BUY button", [](T) { return tradingColors::dark; }, [](T t) { return t.buyFill; }},
        {"SELL button", [](T) { return tradingColors::light; }, [](T t) { return t.sellFill; }},
        {"auto-trade Enable button", [](T) { return tradingColors::light; }, [](T t) { return t.goldFill; }},
        {"field label", [](T t) { return t.scheme.onSurfaceVariant; }, [](T t) { return t.inputFill; }},
        {"floating field label", [](T t) { return t.scheme.onSurfaceVariant; }, [](T t) { return t.background; }},
        {"field hint", [](T t) { return t.scheme.onSurfaceVariant; }, [](T t) { return t.inputFill; }},
        {"dialog text", [](T t) { return t.scheme.onSurfaceVariant; }, [](T t) { return t.surface; }},
        {"tooltip", [](T t) { return t.scheme.inverseOnSurface; }, [](T t) { return t.scheme.inverseSurface; }},
        {"BUY dialog title", [](T t) { return t.greenInk; }, [](T t) { return t.surface; }, true},
        {"SELL dialog title", [](T t) { return t.redInk; }, [](T t) { return t.surface; }, true},
    };
    return pairs;
}

// The status banner: near-white on a tint of the status colour over the banner's own base.
QRgb bannerBase(const AppTheme &t)
{
    // Near-white text needs a dark base. The light theme has none among its own backgrounds, so
    // its inverse surface is used.
    return t.isDark ? t.background : t.scheme.inverseSurface;
}

} // namespace

class TestThemeContrast : public QObject
{
    Q_OBJECT

private slots:
    void ratioFollowsTheWcagMeasure_data();
    void ratioFollowsTheWcagMeasure();
    void tonedColourKeepsItsHueAndChroma_data();
    void tonedColourKeepsItsHueAndChroma();
    void everyTextPassesInEveryTheme_data();
    void everyTextPassesInEveryTheme();
    void bannerTextPassesOnEveryTint_data();
    void bannerTextPassesOnEveryTint();
};

void TestThemeContrast::ratioFollowsTheWcagMeasure_data()
{
    QTest::addColumn<QRgb>("a");
    QTest::addColumn<QRgb>("b");
    QTest::addColumn<double>("expected");
    // The two ends of the scale: (1.0 + 0.05) / (0.0 + 0.05) is 21 for white and black, and two
    // equal colours give 1.
    QTest::newRow("black on white") << qRgb(0, 0, 0) << qRgb(255, 255, 255) << 21.0;
    QTest::newRow("the same colour") << qRgb(0x73, 0x77, 0x80) << qRgb(0x73, 0x77, 0x80) << 1.0;
    QTest::newRow("order does not count") << qRgb(255, 255, 255) << qRgb(0, 0, 0) << 21.0;
    // The pairs that fell short before the inks were toned.
    QTest::newRow("white on the sell red") << tradingColors::light << tradingColors::red << 3.96;
    // At 4.48 this lies just under the 4.5 that WCAG asks of body text, so it also shows that the
    // ratio isn't rounded up to a pass.
    QTest::newRow("muted grey on white") << tradingColors::mutedGrey << qRgb(255, 255, 255) << 4.48;
}

void TestThemeContrast::ratioFollowsTheWcagMeasure()
{
    QFETCH(QRgb, a);
    QFETCH(QRgb, b);
    QFETCH(double, expected);
    // The expected values are given to two decimals, hence the tolerance of 0.01.
    QVERIFY2(qAbs(contrast::ratio(a, b) - expected) < 0.01, qPrintable(QString::number(contrast::ratio(a, b))));
}

void TestThemeContrast::tonedColourKeepsItsHueAndChroma_data()
{
    QTest::addColumn<QRgb>("colour");
    QTest::addColumn<QRgb>("background");
    // The last column tells which way the tone may move: lighter on the dark cards, darker on
    // white or under white text.
    QTest::addColumn<bool>("lighter");
    QTest::newRow("red on a dark card") << tradingColors::red << qRgb(0x21, 0x1F, 0x18) << true;
    QTest::newRow("grey on a dark card") << tradingColors::mutedGrey << qRgb(0x19, 0x1E, 0x26) << true;
    QTest::newRow("green on white") << tradingColors::green << qRgb(255, 255, 255) << false;
    QTest::newRow("amber on white") << tradingColors::amber << qRgb(255, 255, 255) << false;
    QTest::newRow("red under white text") << tradingColors::red << tradingColors::light << false;
}

void TestThemeContrast::tonedColourKeepsItsHueAndChroma()
{
    QFETCH(QRgb, colour);
    QFETCH(QRgb, background);
    QFETCH(bool, lighter);
    // The colour has to fail at first. If it passed, toneFor would hand it back unchanged and the
    // checks below would prove nothing.
    QVERIFY(contrast::ratio(colour, background) < contrast::bodyText);

    const QRgb toned = contrast::toneFor(colour, {background}, lighter);
    const double reached = contrast::ratio(toned, background);
    QVERIFY2(reached >= contrast::bodyText, qPrintable(QString::number(reached)));
    // Only just: half a tone step back would not do.
    const Hct before = Hct::fromArgb(colour);
    const Hct after = Hct::fromArgb(toned);
    // Steps 1.0 in tone back towards the original colour: down if the colour was made lighter, up
    // if it was made darker. The contrast must fail there, which shows that toneFor moved no
    // further than needed.
    const QRgb stepBack = Hct::from(after.hue(), after.chroma(), after.tone() + (lighter ? -1.0 : 1.0)).toArgb();
    QVERIFY(contrast::ratio(stepBack, background) < contrast::bodyText);
    // Hue is allowed a small drift because the toned colour has been rounded to 8-bit channels
    // before it is read back.
    QVERIFY2(qAbs(after.hue() - before.hue()) < 2.0, qPrintable(QString::number(after.hue() - before.hue())));
    // The chroma is kept as far as the gamut holds it at the new tone.
    const double reachable = Hct::from(after.hue(), 200.0, after.tone()).chroma();
    QVERIFY2(
        after.chroma() >= std::min(before.chroma(), reachable) - 1.0,
        qPrintable(QStringLiteral("%1 -> %2, %3 reachable").arg(before.chroma()).arg(after.chroma()).arg(reachable)));
    QCOMPARE(lighter, after.tone() > before.tone());

    // A colour that already passes comes back as it is.
    QCOMPARE(hex(contrast::toneFor(toned, {background}, lighter)), hex(toned));
}

void TestThemeContrast::everyTextPassesInEveryTheme_data()
{
    QTest::addColumn<AppThemeMode>("mode");
    // The row carries an index into textPairs() instead of the entry, whose functions make it
    // awkward to pass as test data.
    QTest::addColumn<int>("pair");
    const QList<std::pair<const char *, AppThemeMode>> modes{
        {"light", AppThemeMode::light}, {"dark", AppThemeMode::dark}, {"golden", AppThemeMode::golden}};
    // Makes one row for each theme and pair, named like "dark: buy badge", so a failure tells both
    // at once and one pair can be run alone.
    for (const auto &[name, mode] : modes) {
        for (qsizetype i = 0; i < textPairs().size(); ++i)
            QTest::addRow("%s: %s", name, textPairs().at(i).where) << mode << int(i);
    }
}

void TestThemeContrast::everyTextPassesInEveryTheme()
{
    QFETCH(AppThemeMode, mode);
    QFETCH(int, pair);
    const AppTheme theme = buildAppTheme(mode);
    const TextPair &text = textPairs().at(pair);
    const QRgb foreground = text.text(theme);
    const QRgb background = text.background(theme);
    const double ratio = contrast::ratio(foreground, background);
    // The limit depends on the entry, not on the theme. The message below gives both colours, the
    // ratio reached and the one wanted.
    const double wanted = text.large ? contrast::largeText : contrast::bodyText;
    QVERIFY2(ratio >= wanted,
             qPrintable(QStringLiteral("%1 on %2: %3:1, wanted %4:1")
                            .arg(hex(foreground), hex(background))
                            .arg(ratio, 0, 'f', 2)
                            .arg(wanted)));
}

void TestThemeContrast::bannerTextPassesOnEveryTint_data()
{
    QTest::addColumn<AppThemeMode>("mode");
    // A live account paints the banner with the stronger tint, which changes the background and so
    // has to pass by itself.
    QTest::addColumn<bool>("live");
    QTest::newRow("light") << AppThemeMode::light << false;
    QTest::newRow("light, live") << AppThemeMode::light << true;
    QTest::newRow("dark") << AppThemeMode::dark << false;
    QTest::newRow("dark, live") << AppThemeMode::dark << true;
    QTest::newRow("golden") << AppThemeMode::golden << false;
    QTest::newRow("golden, live") << AppThemeMode::golden << true;
}

void TestThemeContrast::bannerTextPassesOnEveryTint()
{
    QFETCH(AppThemeMode, mode);
    QFETCH(bool, live);
    const AppTheme theme = buildAppTheme(mode);
    const double opacity = live ? strongInkTintOpacity : inkTintOpacity;
    // Any of the three status inks may tint the banner, while its text colour stays the same. The
    // first one that fails ends the row, and the message names the mixed background.
    for (const QRgb status : {theme.redInk, theme.amberInk, theme.blueInk}) {
        const QRgb background = tint(status, opacity, bannerBase(theme));
        const double ratio = contrast::ratio(tradingColors::bannerInk, background);
        QVERIFY2(ratio >= contrast::bodyText,
                 qPrintable(QStringLiteral("on %1: %2:1").arg(hex(background)).arg(ratio)));
    }
}

BREVENOR_TEST_MAIN(TestThemeContrast)
#include "test_theme_contrast.moc"
