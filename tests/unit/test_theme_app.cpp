// SPDX-License-Identifier: MIT
#include "support/test_main.h"

#include "theme/app_theme.h"
#include "theme/scheme.h"
#include "theme/theme_palette.h"

#include <QAnimationDriver>
#include <QSignalSpy>

using namespace brevenor;

// Checks the mapping from trade actions to colours, the themes that buildAppTheme makes for the
// light, dark and golden modes, and the timed blend of ThemePalette from one theme to another. The
// blend tests don't wait for real time: init installs a fresh animation driver before each test
// function or data row, and the test sets its clock by hand. A blend test first lets the event
// loop start the driver, then moves the clock and reads the palette. Cleanup waits for the driver
// to stop before removing it, so a test has to leave no blend under way.
Q_DECLARE_METATYPE(brevenor::AppThemeMode)

namespace {

// Colours are compared as text so that a failure prints readable hex instead of a decimal number.
// The alpha byte is kept, and toUpper also raises the prefix: 0xFF201A10 gives "0XFF201A10".
QString hex(QRgb argb)
{
    return QStringLiteral("0x%1").arg(argb, 8, 16, QLatin1Char('0')).toUpper();
}

// Animation time that moves only when the test says so.
class SteppedAnimationDriver : public QAnimationDriver
{
public:
    // The new time has to be set before advance(), which makes Qt read elapsed() and move the
    // running animations to it.
    void advanceTo(qint64 milliseconds)
    {
        now_ = milliseconds;
        advance();
    }
    qint64 elapsed() const override { return now_; }

protected:
    // Each run counts from zero, so the times given to advanceTo are milliseconds since the driver
    // started, not since it was installed.
    void start() override
    {
        now_ = 0;
        QAnimationDriver::start();
    }

private:
    qint64 now_ = 0;
};

// Takes the ends in either order, as a channel may rise or fall during a blend. The ends
// themselves don't count, so a blend that hasn't moved or has already finished fails the check.
bool strictlyBetween(int value, int a, int b)
{
    return (a < value && value < b) || (b < value && value < a);
}

} // namespace

class TestThemeApp : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void colorForActionIgnoresCase_data();
    void colorForActionIgnoresCase();
    void schemeTakesPaletteOverrides_data();
    void schemeTakesPaletteOverrides();
    void filledButtonText();
    void darkAndGoldenShareOnlyTheirNeutrals();
    void paletteBlendsOverTwoHundredMillisecondsThenStops();
    void paletteTurnsMidBlendFromWhereItIs();
    void paletteIgnoresTheTargetItIsAlreadyShowing();

private:
    std::unique_ptr<SteppedAnimationDriver> driver_;
};

void TestThemeApp::init()
{
    driver_ = std::make_unique<SteppedAnimationDriver>();
    driver_->install();
}

void TestThemeApp::cleanup()
{
    // Advancing or uninstalling a driver that still runs would hand the next test a running clock.
    QTRY_VERIFY(!driver_->isRunning());
    driver_->uninstall();
    driver_.reset();
}

void TestThemeApp::colorForActionIgnoresCase_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QRgb>("expected");
    QTest::newRow("buy") << QStringLiteral("buy") << tradingColors::green;
    QTest::newRow("BUY") << QStringLiteral("BUY") << tradingColors::green;
    QTest::newRow("Sell") << QStringLiteral("Sell") << tradingColors::red;
    QTest::newRow("sElL") << QStringLiteral("sElL") << tradingColors::red;
    QTest::newRow("HOLD") << QStringLiteral("HOLD") << tradingColors::amber;
    QTest::newRow("empty") << QString() << tradingColors::amber;
    // Amber is the answer for whatever isn't exactly buy or sell apart from case: spaces aren't
    // trimmed and a longer word that starts with BUY doesn't match.
    QTest::newRow("padded buy") << QStringLiteral(" BUY") << tradingColors::amber;
    QTest::newRow("buying") << QStringLiteral("BUYING") << tradingColors::amber;
}

void TestThemeApp::colorForActionIgnoresCase()
{
    QFETCH(QString, action);
    QFETCH(QRgb, expected);
    QCOMPARE(hex(colorForAction(action)), hex(expected));
}

void TestThemeApp::schemeTakesPaletteOverrides_data()
{
    QTest::addColumn<AppThemeMode>("mode");
    QTest::newRow("light") << AppThemeMode::light;
    QTest::newRow("dark") << AppThemeMode::dark;
    QTest::newRow("golden") << AppThemeMode::golden;
}

// Four roles come from the palette; every other role stays as derived from the brand colour.
void TestThemeApp::schemeTakesPaletteOverrides()
{
    QFETCH(AppThemeMode, mode);
    const AppTheme theme = buildAppTheme(mode);
    QCOMPARE(theme.mode, mode);
    QCOMPARE(hex(theme.scheme.primary), hex(theme.brand));
    QCOMPARE(hex(theme.scheme.secondary), hex(theme.secondary));
    QCOMPARE(hex(theme.scheme.surface), hex(theme.surface));
    // The error colour is the trading red as the theme shows it as text.
    QCOMPARE(hex(theme.scheme.error), hex(theme.redInk));
    QCOMPARE(hex(theme.error), hex(theme.redInk));

    ColorScheme expected = tonalSpotScheme(theme.brand, theme.isDark);
    // Shows that the override matters: if the derived primary already equalled the brand colour,
    // the comparisons above would pass without one.
    QVERIFY(expected.primary != theme.brand);
    expected.primary = theme.brand;
    expected.secondary = theme.secondary;
    expected.surface = theme.surface;
    expected.error = theme.redInk;
    // Comparing the whole scheme also catches a fifth role being changed by mistake.
    QVERIFY(theme.scheme == expected);
}

void TestThemeApp::filledButtonText()
{
    QCOMPARE(hex(buildAppTheme(AppThemeMode::light).onFilledButton), hex(0xFFFFFFFF));
    QCOMPARE(hex(buildAppTheme(AppThemeMode::dark).onFilledButton), hex(0xFF201A10));
    QCOMPARE(hex(buildAppTheme(AppThemeMode::golden).onFilledButton), hex(0xFF201A10));
}

void TestThemeApp::darkAndGoldenShareOnlyTheirNeutrals()
{
    const AppTheme dark = buildAppTheme(AppThemeMode::dark);
    const AppTheme golden = buildAppTheme(AppThemeMode::golden);
    QVERIFY(dark.isDark && golden.isDark);
    QCOMPARE(hex(dark.text), hex(golden.text));
    QCOMPARE(hex(dark.muted), hex(golden.muted));
    QCOMPARE(hex(dark.outline), hex(golden.outline));
    QVERIFY(dark.brand != golden.brand);
    QVERIFY(dark.secondary != golden.secondary);
    QVERIFY(dark.background != golden.background);
    QVERIFY(dark.surface != golden.surface);
    QVERIFY(dark.inputFill != golden.inputFill);
    // Different brand colours give different derived roles.
    QVERIFY(dark.scheme.onPrimaryContainer != golden.scheme.onPrimaryContainer);
}

void TestThemeApp::paletteBlendsOverTwoHundredMillisecondsThenStops()
{
    const AppTheme golden = buildAppTheme(AppThemeMode::golden);
    const AppTheme light = buildAppTheme(AppThemeMode::light);
    ThemePalette palette(golden);
    QSignalSpy changed(&palette, &ThemePalette::changed);

    palette.blendTo(light);
    // Brightness flips at once; colours start from what is showing.
    QCOMPARE(changed.count(), 1);
    QVERIFY(!palette.isDark());
    QCOMPARE(palette.background(), QColor::fromRgba(golden.background));
    QVERIFY(palette.isBlending());
    // The driver starts from the event loop, not inside blendTo. Moving the clock earlier would be
    // lost, since start() sets it back to zero.
    QTRY_VERIFY(driver_->isRunning());

    driver_->advanceTo(100);
    const QColor halfway = palette.background();
    // Only the red channel is looked at, which is enough as long as the two backgrounds differ in
    // red.
    QVERIFY2(strictlyBetween(halfway.red(), qRed(golden.background), qRed(light.background)),
             qPrintable(halfway.name()));
    QVERIFY(strictlyBetween(palette.text().red(), qRed(golden.text), qRed(light.text)));

    // One millisecond short of the end and then the end itself, which pins the duration to exactly
    // 200 ms.
    driver_->advanceTo(199);
    QVERIFY(palette.isBlending());
    driver_->advanceTo(200);
    QVERIFY(!palette.isBlending());
    QCOMPARE(palette.background(), QColor::fromRgba(light.background));
    QCOMPARE(palette.brand(), QColor::fromRgba(light.brand));
    QCOMPARE(palette.onSurfaceVariant(), QColor::fromRgba(light.scheme.onSurfaceVariant));
    // The indicator keeps its transparency at the end of the blend: alpha 41 of 255 is about 16 %.
    QCOMPARE(palette.navIndicator(), QColor::fromRgba(qRgba(0x98, 0x60, 0x0F, 41)));

    // Nothing is left ticking once the blend is over: the animation clock itself stops.
    QTRY_VERIFY(!driver_->isRunning());
}

void TestThemeApp::paletteTurnsMidBlendFromWhereItIs()
{
    const AppTheme golden = buildAppTheme(AppThemeMode::golden);
    const AppTheme light = buildAppTheme(AppThemeMode::light);
    const AppTheme dark = buildAppTheme(AppThemeMode::dark);
    ThemePalette palette(golden);

    palette.blendTo(light);
    QTRY_VERIFY(driver_->isRunning());
    driver_->advanceTo(100);
    const QColor turnedAt = palette.background();
    QVERIFY(strictlyBetween(turnedAt.red(), qRed(golden.background), qRed(light.background)));

    palette.blendTo(dark);
    // Turning must not jump: the new blend starts from the mixed colour on show, not from either
    // end of the first blend.
    QCOMPARE(palette.background(), turnedAt);
    // The restarted blend joins the animation timer on the next pass of the event loop.
    QCoreApplication::processEvents();
    // A fresh 200 ms from the turn, not what was left of the first blend.
    driver_->advanceTo(250);
    // The turn came at 100, so the new blend runs until 300 and is 150 ms in here. Had it only
    // used the 100 ms left of the first one, it would have ended at 200.
    QVERIFY(palette.isBlending());
    QVERIFY(palette.background() != QColor::fromRgba(dark.background));
    driver_->advanceTo(300);
    QVERIFY(!palette.isBlending());
    QCOMPARE(palette.background(), QColor::fromRgba(dark.background));
}

void TestThemeApp::paletteIgnoresTheTargetItIsAlreadyShowing()
{
    const AppTheme golden = buildAppTheme(AppThemeMode::golden);
    ThemePalette palette(golden);
    QSignalSpy changed(&palette, &ThemePalette::changed);
    palette.blendTo(golden);
    QVERIFY(!palette.isBlending());
    // No signal at all, so bindings on the palette aren't evaluated again for nothing.
    QCOMPARE(changed.count(), 0);
}

BREVENOR_TEST_MAIN(TestThemeApp)
#include "test_theme_app.moc"
