// SPDX-License-Identifier: MIT
#include "support/test_main.h"

#include "services/preference_store.h"
#include "state/theme_provider.h"
#include "theme/app_theme.h"

#include <QDir>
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

Q_DECLARE_METATYPE(brevenor::AppThemeMode)

namespace {

const QString kKey = QLatin1String(ThemeProvider::preferenceKey);

QString storePath()
{
    return openPreferenceStore()->fileName();
}

QVariant storedMode()
{
    return openPreferenceStore()->value(kKey);
}

void storeMode(const QString &name)
{
    const auto store = openPreferenceStore();
    store->setValue(kKey, name);
    store->sync();
}

// A directory where the store's file belongs: every read and write of the store fails.
void breakStore()
{
    QFile::remove(storePath());
    QVERIFY(QDir().mkpath(storePath()));
}

// A provider whose stored mode has been read.
std::unique_ptr<ThemeProvider> loadedProvider()
{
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
};

void TestThemeProvider::init()
{
    QDir(storePath()).removeRecursively();
    QFile::remove(storePath());
}

void TestThemeProvider::cleanup()
{
    init();
}

void TestThemeProvider::loadsStoredModeByExactName_data()
{
    QTest::addColumn<std::optional<QString>>("stored");
    QTest::addColumn<AppThemeMode>("expected");
    QTest::newRow("nothing stored") << std::optional<QString>() << AppThemeMode::golden;
    QTest::newRow("light") << std::optional<QString>(QStringLiteral("light")) << AppThemeMode::light;
    QTest::newRow("dark") << std::optional<QString>(QStringLiteral("dark")) << AppThemeMode::dark;
    QTest::newRow("golden") << std::optional<QString>(QStringLiteral("golden")) << AppThemeMode::golden;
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
    QCOMPARE(storedMode(), stored ? QVariant(*stored) : QVariant());
}

void TestThemeProvider::chosenModeSurvivesRestart()
{
    {
        const auto provider = loadedProvider();
        await(provider->setMode(AppThemeMode::dark));
    }
    const auto restarted = loadedProvider();
    QCOMPARE(restarted->mode(), AppThemeMode::dark);
}

void TestThemeProvider::sameModeWritesNothingAndStaysSilent()
{
    const auto provider = loadedProvider();
    QSignalSpy changed(provider.get(), &ThemeProvider::changed);
    await(provider->setMode(AppThemeMode::golden));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(storedMode(), QVariant());

    await(provider->setMode(AppThemeMode::light));
    await(provider->setMode(AppThemeMode::light));
    QCOMPARE(changed.count(), 1);
}

void TestThemeProvider::newModeIsAnnouncedBeforeItIsStored()
{
    const auto provider = loadedProvider();
    std::optional<AppThemeMode> modeWhenAnnounced;
    QVariant storedWhenAnnounced;
    connect(provider.get(), &ThemeProvider::changed, this, [&] {
        modeWhenAnnounced = provider->mode();
        storedWhenAnnounced = storedMode();
    });

    await(provider->setMode(AppThemeMode::light));
    QCOMPARE(modeWhenAnnounced, AppThemeMode::light);
    QCOMPARE(storedWhenAnnounced, QVariant());
    QCOMPARE(storedMode(), QVariant(QStringLiteral("light")));
}

void TestThemeProvider::unreadableStoreKeepsGoldenSilently()
{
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
    breakStore();
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, await(provider->setMode(AppThemeMode::dark)));
    QCOMPARE(provider->mode(), AppThemeMode::dark);
    QCOMPARE(changed.count(), 1);
}

void TestThemeProvider::storedModeBlendsInFromGolden()
{
    storeMode(QStringLiteral("dark"));
    ThemeProvider provider;
    const ThemePalette *palette = provider.palette();
    const AppTheme golden = buildAppTheme(AppThemeMode::golden);
    const AppTheme dark = buildAppTheme(AppThemeMode::dark);
    QCOMPARE(palette->brand(), QColor::fromRgba(golden.brand));
    QCOMPARE(palette->background(), QColor::fromRgba(golden.background));

    QSignalSpy changed(&provider, &ThemeProvider::changed);
    QVERIFY(changed.wait(5000));
    QVERIFY(palette->isBlending());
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
            property bool lightChosen: false
            function chooseLight() { ThemeProvider.qmlSetMode(AppThemeMode.Light).then(r => lightChosen = r.ok) }
            function choose(mode) { ThemeProvider.qmlSetMode(mode) }
        }
    )",
                      QUrl());
    const std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));

    QCOMPARE(object->property("mode").toInt(), int(AppThemeMode::golden));
    QCOMPARE(object->property("text").value<QColor>(), QColor::fromRgba(buildAppTheme(AppThemeMode::golden).text));
    QCOMPARE(object->property("buy").value<QColor>(), QColor::fromRgba(tradingColors::green));
    QCOMPARE(object->property("cardRadius").toInt(), 20);

    auto *provider = engine.singletonInstance<ThemeProvider *>(qmlTypeId("Brevenor", 1, 0, "ThemeProvider"));
    QVERIFY(provider);
    QSignalSpy loaded(provider, &ThemeProvider::changed);
    QVERIFY(loaded.wait(5000));

    QVERIFY(QMetaObject::invokeMethod(object.get(), "chooseLight"));
    QCOMPARE(provider->mode(), AppThemeMode::light);
    QTRY_VERIFY(object->property("lightChosen").toBool());
    QCOMPARE(object->property("mode").toInt(), int(AppThemeMode::light));
    QCOMPARE(storedMode(), QVariant(QStringLiteral("light")));
    QTRY_COMPARE(object->property("text").value<QColor>(), QColor::fromRgba(buildAppTheme(AppThemeMode::light).text));

    // A number that names no mode fails its task and leaves the mode alone.
    QVERIFY(QMetaObject::invokeMethod(object.get(), "choose", Q_ARG(QVariant, 3)));
    QCOMPARE(provider->mode(), AppThemeMode::light);
}

BREVENOR_TEST_MAIN(TestThemeProvider)
#include "test_theme_provider.moc"
