// SPDX-License-Identifier: MIT
#include "support/test_main.h"

#include "services/preference_store.h"
#include "state/theme_provider.h"
#include "theme/app_theme.h"

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>

#include <memory>
#include <optional>
#include <stdexcept>

// Generated with the QML module; the program gets it through the module's plugin.
void qml_register_types_Brevenor();

using namespace brevenor;
using brevenor::test::await;

// Checks that ThemeProvider reads, announces, shows and stores the chosen theme mode and text
// size, from C++ and from QML, and that TypeScale turns the desktop font and the text size into
// font sizes. The tests use the real preference store: init clears it, a test may fill or break
// it, and a new provider then stands for a program start. A provider reads the store only once the
// event loop runs, so most tests go through loadedProvider, which waits for that read. Changes are
// awaited, after which the store or a second provider shows what was kept.
Q_DECLARE_METATYPE(brevenor::AppThemeMode)

namespace {

const QString kKey = QLatin1String(ThemeProvider::preferenceKey);

// Asks the store itself for its file, so the tests clear and break the same file that the provider
// uses, wherever it lies.
QString storePath()
{
    return openPreferenceStore()->fileName();
}

// Gives an invalid QVariant while the key is missing, which is how the tests see that nothing was
// written.
QVariant storedMode()
{
    return openPreferenceStore()->value(kKey);
}

void storeMode(const QString &name)
{
    const auto store = openPreferenceStore();
    store->setValue(kKey, name);
    // Written out at once, so that a provider made right afterwards finds the mode.
    store->sync();
}

// A directory where the store's file belongs: every read and write of the store fails.
void breakStore()
{
    // The file has to go first, as no directory can be made under a name that a file holds. The
    // directory stays until init or cleanup removes it.
    QFile::remove(storePath());
    QVERIFY(QDir().mkpath(storePath()));
}

// A provider whose stored mode has been read.
std::unique_ptr<ThemeProvider> loadedProvider()
{
    // The spy can still catch the announcement because the constructor returns before the store is
    // read. A store that can't be read is never announced and would end the program here, so a
    // test that breaks the store does so after this call.
    auto provider = std::make_unique<ThemeProvider>();
    QSignalSpy loaded(provider.get(), &ThemeProvider::changed);
    if (!loaded.wait(5000))
        qFatal("the stored theme mode was never read");
    return provider;
}

} // namespace

class TestThemeProvider : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loadsStoredModeByExactName_data();
    void loadsStoredModeByExactName();
    void chosenModeSurvivesRestart();
    void sameModeWritesNothingAndStaysSilent();
    void newModeIsAnnouncedBeforeItIsStored();
    void unreadableStoreKeepsGoldenSilently();
    void unwritableStoreStillShowsTheNewMode();
    void storedModeBlendsInFromGolden();
    void qmlReadsModeAndPaletteAndSetsMode();

    void typeScaleFollowsDesktopAndTextSize_data();
    void typeScaleFollowsDesktopAndTextSize();
    void textSizeStepsStopAtTheEnds();
    void textSizeSurvivesRestartAndNonsenseFallsBack_data();
    void textSizeSurvivesRestartAndNonsenseFallsBack();
    void desktopFontChangeResizesText();
};

void TestThemeProvider::init()
{
    // Either may be there: the directory from breakStore or the file of a working store. Removing
    // the one that doesn't exist does no harm.
    QDir(storePath()).removeRecursively();
    QFile::remove(storePath());
}

void TestThemeProvider::cleanup()
{
    // Clears up after the last test as well, so no stored mode outlives the run.
    init();
}

void TestThemeProvider::loadsStoredModeByExactName_data()
{
    // The optional tells a missing key from a stored name, so that the test can leave the store
    // untouched in the first row.
    QTest::addColumn<std::optional<QString>>("stored");
    QTest::addColumn<AppThemeMode>("expected");
    QTest::newRow("nothing stored") << std::optional<QString>() << AppThemeMode::golden;
    QTest::newRow("light") << std::optional<QString>(QStringLiteral("light")) << AppThemeMode::light;
    QTest::newRow("dark") << std::optional<QString>(QStringLiteral("dark")) << AppThemeMode::dark;
    QTest::newRow("golden") << std::optional<QString>(QStringLiteral("golden")) << AppThemeMode::golden;
    // Names are matched exactly, without ignoring case or trimming spaces. Whatever doesn't match
    // gives golden, the same as an empty store.
    QTest::newRow("other case") << std::optional<QString>(QStringLiteral("Dark")) << AppThemeMode::golden;
    QTest::newRow("upper case") << std::optional<QString>(QStringLiteral("LIGHT")) << AppThemeMode::golden;
    QTest::newRow("padded") << std::optional<QString>(QStringLiteral(" light")) << AppThemeMode::golden;
    QTest::newRow("no such mode") << std::optional<QString>(QStringLiteral("sepia")) << AppThemeMode::golden;
    QTest::newRow("empty") << std::optional<QString>(QString()) << AppThemeMode::golden;
}

void TestThemeProvider::loadsStoredModeByExactName()
{
    QFETCH(std::optional<QString>, stored);
    QFETCH(AppThemeMode, expected);
    if (stored)
        storeMode(*stored);

    ThemeProvider provider;
    QSignalSpy changed(&provider, &ThemeProvider::changed);
    // Golden until the stored mode has been read, which happens after construction returns.
    QCOMPARE(provider.mode(), AppThemeMode::golden);
    QCOMPARE(changed.count(), 0);

    // Reading always announces, even when the mode stays golden.
    QTRY_COMPARE(changed.count(), 1);
    QCOMPARE(provider.mode(), expected);
    QCOMPARE(provider.theme(), buildAppTheme(expected));
    // Reading never corrects the store: an unknown name such as "sepia" shows golden but stays
    // stored as it was.
    QCOMPARE(storedMode(), stored ? QVariant(*stored) : QVariant());
}

void TestThemeProvider::chosenModeSurvivesRestart()
{
    {
        // The inner block ends the first provider before the second one starts, so the mode can
        // only come from the store.
        const auto provider = loadedProvider();
        await(provider->setMode(AppThemeMode::dark));
    }
    const auto restarted = loadedProvider();
    QCOMPARE(restarted->mode(), AppThemeMode::dark);
}

void TestThemeProvider::sameModeWritesNothingAndStaysSilent()
{
    const auto provider = loadedProvider();
    // Attached after loading, so the announcement of the read isn't counted.
    QSignalSpy changed(provider.get(), &ThemeProvider::changed);
    await(provider->setMode(AppThemeMode::golden));
    QCOMPARE(changed.count(), 0);
    // Golden was in force by default only, and choosing it again doesn't write it down.
    QCOMPARE(storedMode(), QVariant());

    await(provider->setMode(AppThemeMode::light));
    await(provider->setMode(AppThemeMode::light));
    // One change for two calls: the first went from golden to light, the second found light
    // already in force.
    QCOMPARE(changed.count(), 1);
}

void TestThemeProvider::newModeIsAnnouncedBeforeItIsStored()
{
    const auto provider = loadedProvider();
    std::optional<AppThemeMode> modeWhenAnnounced;
    QVariant storedWhenAnnounced;
    connect(provider.get(), &ThemeProvider::changed, this, [&] {
        modeWhenAnnounced = provider->mode();
        // Read inside the signal, at the very moment of the announcement. The store is still empty
        // then, while the mode is already the new one, so views don't wait for the disk.
        storedWhenAnnounced = storedMode();
    });

    await(provider->setMode(AppThemeMode::light));
    QCOMPARE(modeWhenAnnounced, AppThemeMode::light);
    QCOMPARE(storedWhenAnnounced, QVariant());
    QCOMPARE(storedMode(), QVariant(QStringLiteral("light")));
}

void TestThemeProvider::unreadableStoreKeepsGoldenSilently()
{
    // Broken before the provider exists, so its first read fails. loadedProvider can't be used
    // here, as it waits for an announcement that doesn't come.
    breakStore();
    ThemeProvider provider;
    QSignalSpy changed(&provider, &ThemeProvider::changed);
    // The read is one zero-delay timer away; give it ample time to happen and fail.
    QTest::qWait(100);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(provider.mode(), AppThemeMode::golden);
}

void TestThemeProvider::unwritableStoreStillShowsTheNewMode()
{
    const auto provider = loadedProvider();
    QSignalSpy changed(provider.get(), &ThemeProvider::changed);
    // Broken only after the load, so that the write fails and not the read.
    breakStore();
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, await(provider->setMode(AppThemeMode::dark)));
    // The failed write isn't rolled back: the mode stays for this run and was announced once.
    QCOMPARE(provider->mode(), AppThemeMode::dark);
    QCOMPARE(changed.count(), 1);

    // The text size too: shown at once, and the failure raised for the view to tell.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, await(provider->stepTextSize(1)));
    QCOMPARE(provider->typeScale()->textSizePercent(), 110);
}

void TestThemeProvider::storedModeBlendsInFromGolden()
{
    storeMode(QStringLiteral("dark"));
    ThemeProvider provider;
    // Belongs to the provider, so the pointer is good only while the provider lives.
    const ThemePalette *palette = provider.palette();
    const AppTheme golden = buildAppTheme(AppThemeMode::golden);
    const AppTheme dark = buildAppTheme(AppThemeMode::dark);
    QCOMPARE(palette->brand(), QColor::fromRgba(golden.brand));
    QCOMPARE(palette->background(), QColor::fromRgba(golden.background));

    QSignalSpy changed(&provider, &ThemeProvider::changed);
    QVERIFY(changed.wait(5000));
    QVERIFY(palette->isBlending());
    // This blend runs on Qt's own clock, not on a stepped one, so the test waits for the end
    // instead of setting the time.
    QTRY_VERIFY(!palette->isBlending());
    QCOMPARE(palette->background(), QColor::fromRgba(dark.background));
    QCOMPARE(palette->brand(), QColor::fromRgba(dark.brand));
    QCOMPARE(palette->onPrimary(), QColor::fromRgba(dark.scheme.onPrimary));
}

void TestThemeProvider::qmlReadsModeAndPaletteAndSetsMode()
{
    qml_register_types_Brevenor();
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import Brevenor
        QtObject {
            property int mode: ThemeProvider.mode
            property color text: ThemeProvider.palette.text
            property color buy: ThemeProvider.palette.colorForAction("buy")
            property int cardRadius: ThemeProvider.palette.cardRadius
            property int body: ThemeProvider.typeScale.body
            property bool lightChosen: false
            function chooseLight() { ThemeProvider.qmlSetMode(AppThemeMode.Light).then(r => lightChosen = r.ok) }
            function choose(mode) { ThemeProvider.qmlSetMode(mode) }
        }
    )",
                      QUrl());
    // Creating the object evaluates the bindings but doesn't run the event loop, so the values
    // checked next are those from before the stored mode is read.
    const std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));

    QCOMPARE(object->property("mode").toInt(), int(AppThemeMode::golden));
    QCOMPARE(object->property("text").value<QColor>(), QColor::fromRgba(buildAppTheme(AppThemeMode::golden).text));
    QCOMPARE(object->property("buy").value<QColor>(), QColor::fromRgba(buildAppTheme(AppThemeMode::golden).greenInk));
    QCOMPARE(object->property("cardRadius").toInt(), 20);
    // 14 is the body size at 100 % on a desktop font of up to 10 points or of no given size.
    QCOMPARE(object->property("body").toInt(), 14);

    // Fetches the instance that the engine made for the QML code above, so both sides look at the
    // same provider. The engine owns it.
    auto *provider = engine.singletonInstance<ThemeProvider *>(qmlTypeId("Brevenor", 1, 0, "ThemeProvider"));
    QVERIFY(provider);
    QSignalSpy loaded(provider, &ThemeProvider::changed);
    QVERIFY(loaded.wait(5000));

    QVERIFY(QMetaObject::invokeMethod(object.get(), "chooseLight"));
    // The mode changes within the call itself. The result of the task arrives later through
    // then(), which is why lightChosen is waited for.
    QCOMPARE(provider->mode(), AppThemeMode::light);
    QTRY_VERIFY(object->property("lightChosen").toBool());
    QCOMPARE(object->property("mode").toInt(), int(AppThemeMode::light));
    QCOMPARE(storedMode(), QVariant(QStringLiteral("light")));
    // The mode switches at once but the text colour blends, so it is waited for too.
    QTRY_COMPARE(object->property("text").value<QColor>(), QColor::fromRgba(buildAppTheme(AppThemeMode::light).text));

    // A number that names no mode fails its task and leaves the mode alone.
    QVERIFY(QMetaObject::invokeMethod(object.get(), "choose", Q_ARG(QVariant, 3)));
    QCOMPARE(provider->mode(), AppThemeMode::light);
}

void TestThemeProvider::typeScaleFollowsDesktopAndTextSize_data()
{
    QTest::addColumn<double>("desktopPoints");
    QTest::addColumn<int>("percent");
    QTest::addColumn<QList<int>>("bodyCaptionHeadline");
    QTest::newRow("usual desktop") << 10.0 << 100 << QList<int>{14, 11, 24};
    // Qt's own default when the desktop names no font.
    QTest::newRow("smaller desktop keeps the design") << 9.0 << 100 << QList<int>{14, 11, 24};
    QTest::newRow("desktop at 150 %") << 15.0 << 100 << QList<int>{21, 17, 36};
    QTest::newRow("own size 90 %") << 10.0 << 90 << QList<int>{13, 10, 22};
    QTest::newRow("own size 200 %") << 10.0 << 200 << QList<int>{28, 22, 48};
    // Both factors multiply: 12 / 10 times 150 % is 1.8, so 14, 11 and 24 become 25.2, 19.8 and
    // 43.2, rounded to 25, 20 and 43. A desktop font under 10 points counts as 10, so text never
    // shrinks below the design unless the user asks for it.
    QTest::newRow("both") << 12.0 << 150 << QList<int>{25, 20, 43};
    QTest::newRow("no size from the desktop") << -1.0 << 100 << QList<int>{14, 11, 24};
}

void TestThemeProvider::typeScaleFollowsDesktopAndTextSize()
{
    QFETCH(double, desktopPoints);
    QFETCH(int, percent);
    QFETCH(QList<int>, bodyCaptionHeadline);
    TypeScale scale;
    QSignalSpy changed(&scale, &TypeScale::changed);
    scale.setDesktopPointSize(desktopPoints);
    scale.setTextSizePercent(percent);
    // The extra parentheses keep the macro from splitting the list at its commas.
    QCOMPARE((QList<int>{scale.body(), scale.caption(), scale.headline()}), bodyCaptionHeadline);
    // Each setting that differs from its default announces itself once, even if the sizes stay the
    // same: 9 points gives one signal though the text doesn't change.
    QCOMPARE(changed.count(), int(desktopPoints != TypeScale::usualDesktopPointSize) + int(percent != 100));
}

void TestThemeProvider::textSizeStepsStopAtTheEnds()
{
    QList<int> up{90};
    // The largest step returns itself, which ends the loop.
    while (TypeScale::largerTextSize(up.last()) != up.last())
        up.append(TypeScale::largerTextSize(up.last()));
    QCOMPARE(up, (QList<int>{90, 100, 110, 125, 150, 175, 200}));
    QCOMPARE(TypeScale::smallerTextSize(100), 90);
    QCOMPARE(TypeScale::smallerTextSize(90), 90);
    QCOMPARE(TypeScale::smallerTextSize(125), 110);

    const auto provider = loadedProvider();
    const TypeScale *scale = provider->typeScale();
    // Five steps lead from 100 to 200. The other three have nowhere to go and must leave it at
    // 200.
    for (int i = 0; i < 8; ++i)
        await(provider->stepTextSize(1));
    QCOMPARE(scale->textSizePercent(), 200);
    QVERIFY(!scale->canEnlargeText() && scale->canReduceText() && !scale->isDefaultTextSize());
    await(provider->stepTextSize(-1));
    QCOMPARE(scale->textSizePercent(), 175);
    // A step of 0 goes back to 100 %, it doesn't mean staying at the current size.
    await(provider->stepTextSize(0));
    QCOMPARE(scale->textSizePercent(), 100);
    QVERIFY(scale->isDefaultTextSize());
}

void TestThemeProvider::textSizeSurvivesRestartAndNonsenseFallsBack_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("expected");
    QTest::newRow("nothing") << QVariant() << 100;
    QTest::newRow("a step") << QVariant(150) << 150;
    // A value inside the range settles on a neighbouring step, while one outside falls back to 100
    // and not to the nearest end: 400 doesn't become 200.
    QTest::newRow("between steps") << QVariant(130) << 125;
    QTest::newRow("too large") << QVariant(400) << 100;
    QTest::newRow("too small") << QVariant(10) << 100;
    QTest::newRow("not a number") << QVariant(QStringLiteral("huge")) << 100;
}

void TestThemeProvider::textSizeSurvivesRestartAndNonsenseFallsBack()
{
    QFETCH(QVariant, stored);
    QFETCH(int, expected);
    // An invalid value stands for an empty store, so nothing is written.
    if (stored.isValid()) {
        const auto store = openPreferenceStore();
        store->setValue(QLatin1String(ThemeProvider::textSizeKey), stored);
        store->sync();
    }
    {
        const auto provider = loadedProvider();
        QCOMPARE(provider->typeScale()->textSizePercent(), expected);
        await(provider->stepTextSize(1));
    }
    const auto restarted = loadedProvider();
    // The step counts from the size in force, not from the stored number: 130 is read as 125, and
    // one step up stores 150.
    QCOMPARE(restarted->typeScale()->textSizePercent(), TypeScale::largerTextSize(expected));
}

void TestThemeProvider::desktopFontChangeResizesText()
{
    const QFont before = QGuiApplication::font();
    const auto provider = loadedProvider();
    const int body = provider->typeScale()->body();
    QFont larger = before;
    larger.setPointSizeF(20);
    QGuiApplication::setFont(larger);
    // Read straight after setFont, without running the event loop, so the scale has to follow the
    // font at once.
    const int grown = provider->typeScale()->body();
    // The font is put back before anything is compared. A failed comparison leaves the function,
    // and the large font would then carry over into the next tests.
    QGuiApplication::setFont(before);
    QCOMPARE(grown, 28);
    QCOMPARE(provider->typeScale()->body(), body);
}

BREVENOR_TEST_MAIN(TestThemeProvider)
#include "test_theme_provider.moc"
