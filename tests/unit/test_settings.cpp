// SPDX-License-Identifier: MIT
#include "services/preference_store.h"
#include "services/settings_service.h"
#include "support/test_main.h"

#include <QProcess>

#include <nlohmann/json.hpp>

#include <cstdio>

using brevenor::AppSettings;
using brevenor::SettingsService;
using brevenor::test::await;

Q_DECLARE_METATYPE(AppSettings)

namespace {

// Set in the environment of the second process of settingsReadBackInANewProcess.
constexpr auto readerVariable = "BREVENOR_TEST_PRINT_STORED_SETTINGS";

// Every field, doubles in their shortest exact form, so equal text means equal values.
std::string toJson(const AppSettings &settings)
{
    return nlohmann::ordered_json{
        {"backendUrl", settings.backendUrl.toStdString()},
        {"centralApiUrl", settings.centralApiUrl.toStdString()},
        {"symbol", settings.symbol.toStdString()},
        {"lotSize", settings.lotSize},
        {"slPips", settings.slPips},
        {"tpPips", settings.tpPips},
        {"pollIntervalSeconds", settings.pollIntervalSeconds},
        {"autoTradeCooldownMinutes", settings.autoTradeCooldownMinutes},
        {"autoTradeEnabled", settings.autoTradeEnabled},
    }
        .dump();
}

// The second process: it keeps the folders it inherits, so it reads the store the test wrote,
// this time from the file alone.
int printStoredSettings(int argc, char *argv[])
{
    const QCoreApplication app(argc, argv);
    const AppSettings loaded = await(SettingsService().load());
    std::fputs(toJson(loaded).c_str(), stdout);
    return 0;
}

} // namespace

class SettingsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { brevenor::openPreferenceStore()->clear(); }

    void emptyStoreGivesDefaults()
    {
        const AppSettings loaded = await(SettingsService().load());
        QCOMPARE(loaded, AppSettings::defaults);
        QVERIFY(QUrl(loaded.backendUrl).port() == 8000);
        QCOMPARE(loaded.centralApiUrl, QStringLiteral("http://127.0.0.1:8001"));
        QCOMPARE(loaded.symbol, QStringLiteral("XAUUSD"));
    }

    void copyWithChangesOnlyWhatIsGiven()
    {
        const AppSettings &d = AppSettings::defaults;
        QCOMPARE(d.copyWith(), d);
        const AppSettings changed = d.copyWith({.lotSize = 0.05});
        QCOMPARE(changed.lotSize, 0.05);
        QCOMPARE(changed.copyWith({.lotSize = d.lotSize}), d);
        QCOMPARE(d.lotSize, 0.01);
        // The one setting that is never stored changes through copyWith like the others.
        const AppSettings on = d.copyWith({.autoTradeEnabled = true});
        QVERIFY(on.autoTradeEnabled);
        QCOMPARE(on.copyWith({.autoTradeEnabled = false}), d);
    }

    // One setting away from its default at a time, against the stored form fixed here: the key
    // and the type written, what loads back, and the default once the key is gone. A setting
    // mapped to the wrong member, key or type, or a wrong default, fails its own row.
    void eachSettingIsStoredUnderItsKeyAndType_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("written");
        QTest::addColumn<AppSettings>("saved");
        const AppSettings &d = AppSettings::defaults;
        const auto row = [](const char *key, const QVariant &written, const AppSettings &saved) {
            QTest::newRow(key) << QString::fromLatin1(key) << written << saved;
        };
        row("backend_url", QStringLiteral("http://127.0.0.1:9"),
            d.copyWith({.backendUrl = QStringLiteral("http://127.0.0.1:9")}));
        row("central_api_url", QStringLiteral("http://127.0.0.1:9/base"),
            d.copyWith({.centralApiUrl = QStringLiteral("http://127.0.0.1:9/base")}));
        row("symbol", QStringLiteral("EURUSD"), d.copyWith({.symbol = QStringLiteral("EURUSD")}));
        row("lot_size", 0.25, d.copyWith({.lotSize = 0.25}));
        row("sl_pips", 150.5, d.copyWith({.slPips = 150.5}));
        row("tp_pips", 1.0 / 3.0, d.copyWith({.tpPips = 1.0 / 3.0}));
        row("poll_interval_seconds", 42, d.copyWith({.pollIntervalSeconds = 42}));
        row("auto_trade_cooldown_minutes", 77, d.copyWith({.autoTradeCooldownMinutes = 77}));
        row("desktop_notifications", false, d.copyWith({.desktopNotifications = false}));
    }
    void eachSettingIsStoredUnderItsKeyAndType()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, written);
        QFETCH(AppSettings, saved);
        QVERIFY(saved != AppSettings::defaults);
        await(SettingsService().save(saved));

        const auto store = brevenor::openPreferenceStore();
        QCOMPARE(store->allKeys().size(), 9);
        // Within one process the store still holds the value as it was written.
        QCOMPARE(store->value(key).metaType(), written.metaType());
        QCOMPARE(store->value(key), written);
        QCOMPARE(await(SettingsService().load()), saved);

        store->remove(key);
        store->sync();
        QCOMPARE(await(SettingsService().load()), AppSettings::defaults);
    }

    void defaultsAreTheDocumentedOnes()
    {
        const AppSettings &d = AppSettings::defaults;
        QCOMPARE(d.backendUrl, QStringLiteral("http://192.168.1.100:8000"));
        QCOMPARE(d.centralApiUrl, QStringLiteral("http://127.0.0.1:8001"));
        QCOMPARE(d.symbol, QStringLiteral("XAUUSD"));
        QCOMPARE(d.lotSize, 0.01);
        QCOMPARE(d.slPips, 300.0);
        QCOMPARE(d.tpPips, 600.0);
        QCOMPARE(d.pollIntervalSeconds, 5);
        QCOMPARE(d.autoTradeCooldownMinutes, 15);
        QCOMPARE(d.desktopNotifications, true);
        QCOMPARE(d.autoTradeEnabled, false);
    }

    void saveAndLoadRoundTripExactly()
    {
        // Awkward doubles, an empty URL and an unclamped interval all come back as saved;
        // auto-trade never does.
        const AppSettings saved = AppSettings::defaults.copyWith({
            .backendUrl = QString(),
            .centralApiUrl = QStringLiteral("http://127.0.0.1:9/base/"),
            .symbol = QStringLiteral("EURUSD"),
            .lotSize = 0.1 + 0.2,
            .slPips = 1.0 / 3.0,
            .tpPips = 600.0,
            .pollIntervalSeconds = 1,
            .autoTradeCooldownMinutes = 1440,
            .autoTradeEnabled = true,
        });
        await(SettingsService().save(saved));
        const AppSettings loaded = await(SettingsService().load());
        QCOMPARE(loaded, saved.copyWith({.autoTradeEnabled = false}));
        QVERIFY(loaded.backendUrl.isEmpty());
        QCOMPARE(loaded.lotSize, 0.1 + 0.2);
    }

    void valuesSurviveAReopenedStoreAsText()
    {
        await(SettingsService().save(AppSettings::defaults.copyWith({.lotSize = 0.01, .pollIntervalSeconds = 7})));
        // A new store object reads the file afresh, where every value is text.
        const auto store = brevenor::openPreferenceStore();
        QCOMPARE(store->value("lot_size").toString(), QStringLiteral("0.01"));
        QVERIFY(!store->contains("auto_trade_enabled"));
        const AppSettings loaded = await(SettingsService().load());
        QCOMPARE(loaded.lotSize, 0.01);
        QCOMPARE(loaded.pollIntervalSeconds, 7);
    }

    // Within one process the store hands back the typed values it cached while writing; only a
    // new process reads them from the file, where every value is text.
    void settingsReadBackInANewProcess()
    {
        const AppSettings saved = AppSettings::defaults.copyWith({
            .backendUrl = QString(),
            .centralApiUrl = QStringLiteral("http://127.0.0.1:9/base/?a=1,2;b=\u00e9"),
            .symbol = QStringLiteral("XAU, USD"),
            .lotSize = 0.01,
            .slPips = 1.0 / 3.0,
            .tpPips = 0.1 + 0.2,
            .pollIntervalSeconds = 1,
            .autoTradeCooldownMinutes = 1440,
            .autoTradeEnabled = true,
        });
        await(SettingsService().save(saved));

        QProcess reader;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(readerVariable), QStringLiteral("1"));
        reader.setProcessEnvironment(environment);
        reader.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY2(reader.waitForFinished(60000), qPrintable(reader.errorString()));
        QVERIFY2(reader.exitStatus() == QProcess::NormalExit && reader.exitCode() == 0,
                 reader.readAllStandardError().constData());
        QCOMPARE(QString::fromUtf8(reader.readAllStandardOutput()),
                 QString::fromStdString(toJson(saved.copyWith({.autoTradeEnabled = false}))));
    }

    void unreadableValuesFallBackToDefaults()
    {
        {
            const auto store = brevenor::openPreferenceStore();
            store->setValue("lot_size", "a lot");
            store->setValue("poll_interval_seconds", "5.5");
            store->setValue("auto_trade_cooldown_minutes", "99999999999");
            store->setValue("sl_pips", "250.5");
            store->setValue("desktop_notifications", "no");
        }
        const AppSettings loaded = await(SettingsService().load());
        QCOMPARE(loaded.lotSize, AppSettings::defaults.lotSize);
        QCOMPARE(loaded.pollIntervalSeconds, AppSettings::defaults.pollIntervalSeconds);
        QCOMPARE(loaded.autoTradeCooldownMinutes, AppSettings::defaults.autoTradeCooldownMinutes);
        QCOMPARE(loaded.slPips, 250.5);
        QCOMPARE(loaded.desktopNotifications, AppSettings::defaults.desktopNotifications);
    }
};

namespace usual {
BREVENOR_TEST_MAIN(SettingsTest)
} // namespace usual

// The usual entry makes new folders for every run, so the reader of
// settingsReadBackInANewProcess, this binary started again, branches off before it.
int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet(readerVariable))
        return printStoredSettings(argc, argv);
    return usual::main(argc, argv);
}

#include "test_settings.moc"
