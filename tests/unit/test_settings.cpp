// SPDX-License-Identifier: MIT
#include "services/preference_store.h"
#include "services/settings_service.h"
#include "support/test_main.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <functional>

#include <unistd.h>

using brevenor::AppSettings;
using brevenor::SettingsService;
using brevenor::test::await;

Q_DECLARE_METATYPE(AppSettings)

namespace {

QString storeFile()
{
    return brevenor::openPreferenceStore()->fileName();
}

QByteArray readStoreFile()
{
    QFile file(storeFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes the file as a hand edit would, behind the store's back.
void writeStoreFile(const QByteArray &bytes)
{
    QFile file(storeFile());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(file.fileName()));
}

// The same bytes every run, as random as a damaged disk block.
QByteArray randomBytes()
{
    QRandomGenerator generator(31);
    QByteArray bytes(4096, Qt::Uninitialized);
    for (char &byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

// The files set aside beside the store's.
QStringList setAside()
{
    const QFileInfo store(storeFile());
    QStringList found;
    for (const QFileInfo &entry :
         QDir(store.absolutePath()).entryInfoList({store.fileName() + ".damaged-*"}, QDir::AllEntries | QDir::Hidden))
        found << entry.absoluteFilePath();
    return found;
}

void removeSetAside()
{
    for (const QString &path : setAside()) {
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (QFileInfo(path).isDir())
            QDir(path).removeRecursively();
        else
            QFile::remove(path);
    }
}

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
    void init()
    {
        if (QFileInfo(storeFile()).isDir())
            QDir(storeFile()).removeRecursively();
        brevenor::openPreferenceStore()->clear();
    }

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

    // A value that does not read as its setting's type, as a hand edit leaves it, falls back to
    // its default alone and is named; the other stored values load as stored.
    void wrongTypeValuesFallBackOneKeyAtATime_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("problem");
        const auto problem = [](const char *label, const char *key, const char *fallback) {
            return QStringLiteral("The stored %1 (%2 in brevenor.ini) could not be read, so it is back at its "
                                  "default, %3.")
                .arg(QLatin1String(label), QLatin1String(key), QLatin1String(fallback));
        };
        // An unquoted comma makes a list of the value.
        QTest::newRow("symbol as a list") << QByteArray("symbol=XAU, USD") << problem("Symbol", "symbol", "XAUUSD");
        QTest::newRow("backend URL as a list") << QByteArray("backend_url=http://a, http://b")
                                               << problem("Backend URL", "backend_url", "http://192.168.1.100:8000");
        QTest::newRow("lot size as words") << QByteArray("lot_size=a lot") << problem("Lot size", "lot_size", "0.01");
        QTest::newRow("empty stop loss") << QByteArray("sl_pips=") << problem("Stop loss (pips)", "sl_pips", "300.0");
        QTest::newRow("interval with a fraction")
            << QByteArray("poll_interval_seconds=5.5")
            << problem("Refresh interval (seconds)", "poll_interval_seconds", "5");
        QTest::newRow("cool-down beyond an int")
            << QByteArray("auto_trade_cooldown_minutes=99999999999")
            << problem("Auto-trade cooldown (minutes)", "auto_trade_cooldown_minutes", "15");
        QTest::newRow("switch as no") << QByteArray("desktop_notifications=no")
                                      << problem("Desktop notifications", "desktop_notifications", "on");
    }

    void wrongTypeValuesFallBackOneKeyAtATime()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, problem);
        // tp_pips stands for the values that read: it loads whatever its neighbour does.
        writeStoreFile("[General]\n" + line + "\ntp_pips=450.5\n");

        QTest::ignoreMessage(QtWarningMsg, qPrintable(problem));
        const brevenor::LoadedSettings loaded = await(SettingsService().loadReporting());

        QCOMPARE(loaded.problems, QStringList{problem});
        QCOMPARE(loaded.settings, AppSettings::defaults.copyWith({.tpPips = 450.5}));
        // The file is left as it is: only what the user saves replaces the value.
        QVERIFY(readStoreFile().contains(line));
        QVERIFY(setAside().isEmpty());
    }

    // A file that cannot be read, or is no settings file, is named and moved aside, not
    // overwritten by the next save. A file of mode 000 stops everyone but root, so a folder in
    // the file's place stands in for it there.
    void anUnusableFileIsSetAsideAndNamed_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("cause");
        QTest::newRow("random bytes") << "bytes"
                                      << "is damaged";
        QTest::newRow("mode 000") << "mode 000"
                                  << "could not be read (Permission denied)";
        QTest::newRow("a folder in its place") << "folder"
                                               << "could not be read (it is a folder, not a file)";
    }

    void anUnusableFileIsSetAsideAndNamed()
    {
        QFETCH(QString, damage);
        QFETCH(QString, cause);
        if (damage == "mode 000" && ::geteuid() == 0)
            QSKIP("root reads a file of mode 000; the folder row covers an unreadable file there");
        await(SettingsService().save(AppSettings::defaults.copyWith({.symbol = QStringLiteral("XAGUSD")})));
        const QString file = storeFile();
        QByteArray kept;
        if (damage == "bytes") {
            kept = randomBytes();
            writeStoreFile(kept);
        } else if (damage == "mode 000") {
            kept = readStoreFile();
            QVERIFY(QFile::setPermissions(file, {}));
        } else {
            QVERIFY(QFile::remove(file));
            QVERIFY(QDir().mkpath(file + "/inside"));
        }
        const auto cleanUp = qScopeGuard([] { removeSetAside(); });

        const QRegularExpression said(QStringLiteral("^The preference file %1 %2\\. It was kept as "
                                                     "brevenor\\.ini\\.damaged-\\d{8}-\\d{6}, and the default "
                                                     "settings are in use\\.$")
                                          .arg(QRegularExpression::escape(file), QRegularExpression::escape(cause)));
        QTest::ignoreMessage(QtWarningMsg, said);
        const brevenor::LoadedSettings loaded = await(SettingsService().loadReporting());

        QCOMPARE(loaded.settings, AppSettings::defaults);
        QCOMPARE(loaded.problems.size(), 1);
        QVERIFY2(said.match(loaded.problems.constFirst()).hasMatch(), qPrintable(loaded.problems.constFirst()));
        const QStringList aside = setAside();
        QCOMPARE(aside.size(), 1);
        QVERIFY(!QFileInfo::exists(file));

        // The next save makes a new file beside the one set aside, which stays as it was.
        await(SettingsService().save(AppSettings::defaults.copyWith({.lotSize = 0.02})));
        QCOMPARE(await(SettingsService().load()).lotSize, 0.02);
        QCOMPARE(setAside(), aside);
        if (damage == "folder") {
            QVERIFY(QFileInfo(aside.constFirst()).isDir());
        } else {
            QFile asideFile(aside.constFirst());
            QVERIFY(QFile::setPermissions(asideFile.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
            QVERIFY(asideFile.open(QIODevice::ReadOnly));
            QCOMPARE(asideFile.readAll(), kept);
        }
    }

    // A save that cannot write says why and stores nothing: neither the file nor the store's
    // cache in this process takes the refused values, and the next load gives the last saved.
    void aSaveThatCannotWriteSaysWhyAndStoresNothing_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");
        QTest::newRow("file mode 000") << "file mode 000"
                                       << "Permission denied";
        QTest::newRow("folder read-only") << "folder read-only"
                                          << "Permission denied";
        QTest::newRow("a folder in the file's place") << "folder as file"
                                                      << "it is a folder, not a file";
        QTest::newRow("a file in the folder's place") << "file as folder"
                                                      << "its folder %1 could not be made";
    }

    void aSaveThatCannotWriteSaysWhyAndStoresNothing()
    {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        if (fault.startsWith("file mode") || fault.startsWith("folder read-only")) {
            if (::geteuid() == 0)
                QSKIP("root writes whatever the permissions say; the rows with a folder or file in the way cover it");
        }
        const AppSettings saved = AppSettings::defaults.copyWith({.symbol = QStringLiteral("XAGUSD")});
        await(SettingsService().save(saved));
        const QString file = storeFile();
        const QString folder = QFileInfo(file).absolutePath();
        std::function<void()> repair;
        if (fault == "file mode 000") {
            QVERIFY(QFile::setPermissions(file, {}));
            repair = [file] { QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner); };
        } else if (fault == "folder read-only") {
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            repair = [folder] {
                QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            };
        } else if (fault == "folder as file") {
            QVERIFY(QFile::rename(file, file + ".moved"));
            QVERIFY(QDir().mkpath(file));
            repair = [file] {
                QDir(file).removeRecursively();
                QFile::rename(file + ".moved", file);
                // Reading the folder emptied the store's cache in this process; a newer time
                // on the file makes it read the file again.
                QFile restored(file);
                restored.open(QIODevice::ReadWrite);
                restored.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime);
            };
        } else {
            QVERIFY(QDir().rename(folder, folder + ".moved"));
            QFile blocker(folder);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            repair = [folder] {
                QFile::remove(folder);
                QDir().rename(folder + ".moved", folder);
            };
        }
        auto repairOnce = qScopeGuard([&] { repair(); });

        try {
            await(SettingsService().save(saved.copyWith({.symbol = QStringLiteral("EURUSD"), .lotSize = 0.5})));
            QFAIL("the save went through");
        } catch (const brevenor::PreferenceStoreError &error) {
            QCOMPARE(QString::fromStdString(error.what()),
                     QStringLiteral("the preference store %1 could not be written: %2")
                         .arg(file, reason.contains(QLatin1String("%1")) ? reason.arg(folder) : reason));
        }
        repairOnce.dismiss();
        repair();
        QCOMPARE(await(SettingsService().load()), saved);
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
