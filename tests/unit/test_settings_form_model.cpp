// SPDX-License-Identifier: MIT
#include "models/settings_form_model.h"
#include "services/preference_store.h"
#include "state/auth_provider.h"
#include "test_trading_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSignalSpy>

#include <memory>
#include <stdexcept>

using brevenor::AppSettings;
using brevenor::AuthProvider;
using brevenor::QmlSettingsForm;
using brevenor::SettingsService;
using brevenor::TimerSource;
using brevenor::TokenStore;
using brevenor::TradingProvider;
using brevenor::test::await;
using brevenor::test::FakeBackend;
using brevenor::test::FakeClock;
using brevenor::test::startedProvider;
using brevenor::test::waitUntilIdle;

namespace {

// Nobody signed in: the sign-in holder then takes a new address without asking the server.
class NoTokenStore final : public TokenStore
{
public:
    QCoro::Task<std::optional<QString>> readToken(QString) override { co_return std::nullopt; }
    QCoro::Task<> saveToken(QString, QString) override { co_return; }
    QCoro::Task<> clearToken(QString) override { co_return; }
};

QString storePath()
{
    return brevenor::openPreferenceStore()->fileName();
}

// A folder where the store's file should be: every write then fails.
void breakStore()
{
    QFile::remove(storePath());
    QVERIFY(QDir().mkpath(storePath()));
}

// What a write to the broken store is refused with.
QString refusal()
{
    return QStringLiteral("the preference store %1 could not be written: it is a folder, not a file").arg(storePath());
}

int rowOf(const QmlSettingsForm &form, const QString &fieldId)
{
    for (int row = 0; row < form.rowCount(); ++row) {
        if (form.data(form.index(row), QmlSettingsForm::FieldIdRole).toString() == fieldId)
            return row;
    }
    return -1;
}

QString textOf(const QmlSettingsForm &form, const QString &fieldId)
{
    return form.data(form.index(rowOf(form, fieldId)), QmlSettingsForm::TextRole).toString();
}

void type(QmlSettingsForm &form, const QString &fieldId, const QString &text)
{
    form.setText(rowOf(form, fieldId), text);
}

} // namespace

class SettingsFormModelTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        if (QFileInfo(storePath()).isDir())
            QDir(storePath()).removeRecursively();
        brevenor::openPreferenceStore()->clear();
    }

    // Word for word what the screen shows around each field, in reading order.
    void formTextOfEveryField_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("section");
        QTest::addColumn<bool>("startsSection");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<bool>("numeric");
        QTest::addColumn<QString>("note");
        const QString none;
        QTest::newRow("backendUrlField")
            << 0 << "Backend connection" << true << "Backend URL" << AppSettings::defaults.backendUrl << false
            << "This is the address of the FastAPI bridge server running on the Windows PC with your MT5 terminal. "
               "Use its LAN IP if this computer and that PC are on the same network.";
        QTest::newRow("centralApiUrlField")
            << 1 << "Account server" << true << "Central API URL" << AppSettings::defaults.centralApiUrl << false
            << "This is the address of the account server that keeps your login. It is deployed separately and is "
               "not the same as the backend URL above.";
        QTest::newRow("symbolField") << 2 << "Market" << true << "Symbol"
                                     << "XAUUSD" << false << none;
        QTest::newRow("lotSizeField") << 3 << "Risk per trade" << true << "Lot size" << none << true << none;
        QTest::newRow("slPipsField") << 4 << "Risk per trade" << false << "Stop loss (pips)" << none << true << none;
        QTest::newRow("tpPipsField") << 5 << "Risk per trade" << false << "Take profit (pips)" << none << true << none;
        QTest::newRow("pollIntervalField")
            << 6 << "Polling & automation" << true << "Refresh interval (seconds)" << none << true << none;
        QTest::newRow("cooldownField") << 7 << "Polling & automation" << false << "Auto-trade cooldown (minutes)"
                                       << none << true << none;
        QTest::newRow("desktopNotificationsSwitch")
            << 8 << "Notifications" << true << "Desktop notifications" << none << false
            << "Shows a desktop notification when auto-trade stages an order or switches itself off, when a pending "
               "order is filled, when a position is closed outside this app, when the backend stops or starts "
               "answering, when the stored settings could not be read, and when you are signed out.";
    }
    void formTextOfEveryField()
    {
        QFETCH(int, row);
        const QmlSettingsForm form;
        QCOMPARE(form.rowCount(), 9);
        const auto role = [&](QmlSettingsForm::Role r) { return form.data(form.index(row), r); };
        QCOMPARE(role(QmlSettingsForm::FieldIdRole).toString(), QString::fromLatin1(QTest::currentDataTag()));
        QTEST(role(QmlSettingsForm::SectionRole).toString(), "section");
        QTEST(role(QmlSettingsForm::StartsSectionRole).toBool(), "startsSection");
        QTEST(role(QmlSettingsForm::LabelRole).toString(), "label");
        QTEST(role(QmlSettingsForm::HintRole).toString(), "hint");
        QTEST(role(QmlSettingsForm::NumericRole).toBool(), "numeric");
        QCOMPARE(role(QmlSettingsForm::SwitchRole).toBool(), row == 8);
        QTEST(role(QmlSettingsForm::NoteRole).toString(), "note");
        QCOMPARE(role(QmlSettingsForm::TextRole).toString(), QString());
        QCOMPARE(role(QmlSettingsForm::WarningRole).toString(), QString());
        QTEST(role(QmlSettingsForm::DescriptionRole).toString(), "note");
    }

    // The account server's field warns, as it is typed, while its address would carry the
    // password and the token unencrypted, and a screen reader hears the warning first in the
    // field's description. The backend lives on the user's own network: never a warning there.
    void plainHttpToARemoteAccountServerIsFlaggedAsTyped()
    {
        QmlSettingsForm form;
        const int account = rowOf(form, QStringLiteral("centralApiUrlField"));
        const int backend = rowOf(form, QStringLiteral("backendUrlField"));
        const QModelIndex accountIndex = form.index(account);
        const QString warning =
            QStringLiteral("This address is not encrypted: your password and sign-in token would travel in the clear.");
        const QString note = form.data(accountIndex, QmlSettingsForm::NoteRole).toString();
        QSignalSpy changes(&form, &QmlSettingsForm::dataChanged);

        type(form, QStringLiteral("centralApiUrlField"), QStringLiteral("http://accounts.example.com"));
        QCOMPARE(form.data(accountIndex, QmlSettingsForm::WarningRole).toString(), warning);
        QCOMPARE(form.data(accountIndex, QmlSettingsForm::DescriptionRole).toString(), warning + u' ' + note);
        QCOMPARE(changes.size(), 1);
        QCOMPARE(changes.at(0).at(0).value<QModelIndex>(), accountIndex);
        QVERIFY(changes.at(0).at(2).value<QList<int>>().contains(QmlSettingsForm::WarningRole));
        QVERIFY(changes.at(0).at(2).value<QList<int>>().contains(QmlSettingsForm::DescriptionRole));

        type(form, QStringLiteral("centralApiUrlField"), QStringLiteral("https://accounts.example.com"));
        QCOMPARE(form.data(accountIndex, QmlSettingsForm::WarningRole).toString(), QString());
        QCOMPARE(form.data(accountIndex, QmlSettingsForm::DescriptionRole).toString(), note);

        type(form, QStringLiteral("backendUrlField"), QStringLiteral("http://accounts.example.com"));
        QCOMPARE(form.data(form.index(backend), QmlSettingsForm::WarningRole).toString(), QString());
    }

    // The holder holds the defaults until it has read the store: the fields stay empty until
    // then, fill once, and keep what was typed when the holder's settings change later.
    void fieldsFillOnceTheStoredSettingsAreIn()
    {
        FakeBackend backend;
        await(SettingsService().save(AppSettings::defaults.copyWith(
            {.backendUrl = backend.server.baseUrl(), .lotSize = 0.07, .pollIntervalSeconds = 300})));
        TradingProvider trading(std::make_shared<FakeClock>());
        QmlSettingsForm form;
        form.setTrading(&trading);
        QSignalSpy filled(&form, &QmlSettingsForm::filledChanged);
        QSignalSpy texts(&form, &QmlSettingsForm::dataChanged);
        QVERIFY(!form.filled());
        QCOMPARE(textOf(form, QStringLiteral("lotSizeField")), QString());

        await(trading.init());
        QVERIFY(form.filled());
        QCOMPARE(filled.count(), 1);
        QCOMPARE(texts.count(), 1);
        QCOMPARE(textOf(form, QStringLiteral("backendUrlField")), backend.server.baseUrl());
        QCOMPARE(textOf(form, QStringLiteral("lotSizeField")), QStringLiteral("0.07"));
        QCOMPARE(textOf(form, QStringLiteral("pollIntervalField")), QStringLiteral("300"));

        type(form, QStringLiteral("lotSizeField"), QStringLiteral("0,5"));
        QCOMPARE(texts.count(), 2);
        await(trading.updateSettings(trading.settings().copyWith({.symbol = QStringLiteral("EURUSD")})));
        QCOMPARE(textOf(form, QStringLiteral("symbolField")), QStringLiteral("XAUUSD"));
        QCOMPARE(textOf(form, QStringLiteral("lotSizeField")), QStringLiteral("0,5"));
        QCOMPARE(filled.count(), 1);
        QVERIFY(waitUntilIdle(trading));
    }

    // What the fields give goes to the trading holder, which stores it and renews its timer;
    // the sign-in holder that follows the same settings takes the account server address.
    // Auto-trade stays as it was.
    void saveAppliesToBothHolders()
    {
        FakeBackend backend;
        const auto trading = startedProvider(backend);
        trading->setAutoTradeEnabled(true);
        AuthProvider auth(std::make_shared<NoTokenStore>(), TimerSource::system(), trading->settingsHolder());
        QmlSettingsForm form;
        form.setTrading(trading.get());
        QVERIFY(form.filled());

        type(form, QStringLiteral("centralApiUrlField"), QStringLiteral(" http://127.0.0.1:9/accounts "));
        type(form, QStringLiteral("lotSizeField"), QStringLiteral("0.05"));
        type(form, QStringLiteral("pollIntervalField"), QStringLiteral("1"));
        type(form, QStringLiteral("cooldownField"), QStringLiteral("99999"));
        type(form, QStringLiteral("symbolField"), QString());
        await(form.save());

        const AppSettings expected = AppSettings::defaults.copyWith({
            .backendUrl = backend.server.baseUrl(),
            .centralApiUrl = QStringLiteral("http://127.0.0.1:9/accounts"),
            .lotSize = 0.05,
            .pollIntervalSeconds = 2,
            .autoTradeCooldownMinutes = 1440,
            .autoTradeEnabled = true,
        });
        QCOMPARE(trading->settings(), expected);
        QCOMPARE(await(SettingsService().load()), expected.copyWith({.autoTradeEnabled = false}));
        QCOMPARE(trading->polling().period, std::chrono::milliseconds(2000));
        QCOMPARE(auth.baseUrl(), expected.centralApiUrl);
        // The fields show what was stored, not what was typed.
        QCOMPARE(textOf(form, QStringLiteral("pollIntervalField")), QStringLiteral("2"));
        QCOMPARE(textOf(form, QStringLiteral("cooldownField")), QStringLiteral("1440"));
        QCOMPARE(textOf(form, QStringLiteral("symbolField")), QStringLiteral("XAUUSD"));
        QCOMPARE(textOf(form, QStringLiteral("centralApiUrlField")), QStringLiteral("http://127.0.0.1:9/accounts"));
        QCOMPARE(form.storeProblem(), QString());
        QVERIFY(waitUntilIdle(*trading));
    }

    // The notifications switch is put in force and stored the moment it is flipped, like the
    // theme: only its own key is written, what was typed into other fields waits for Save, and
    // no refresh follows as after a save. Save then stores it again with the rest.
    void theNotificationsSwitchAppliesAndStoresAtOnce()
    {
        FakeBackend backend;
        const auto trading = startedProvider(backend);
        QmlSettingsForm form;
        form.setTrading(trading.get());
        QVERIFY(form.filled());
        const int row = rowOf(form, QStringLiteral("desktopNotificationsSwitch"));
        const AppSettings before = trading->settings();
        QVERIFY(before.desktopNotifications);
        // Stored by other means since it was read: a save of everything in force would undo it.
        brevenor::openPreferenceStore()->setValue(QStringLiteral("symbol"), QStringLiteral("XAGUSD"));
        QSignalSpy saved(trading->settingsHolder(), &brevenor::SettingsHolder::saved);
        const qsizetype requests = backend.server.requests().size();
        type(form, QStringLiteral("lotSizeField"), QStringLiteral("0.5"));

        form.setChecked(row, false);
        QCOMPARE(trading->settings(), before.copyWith({.desktopNotifications = false}));
        const AppSettings stored = await(SettingsService().load());
        QCOMPARE(stored, before.copyWith({.symbol = QStringLiteral("XAGUSD"), .desktopNotifications = false}));
        QVERIFY(!form.data(form.index(row), QmlSettingsForm::CheckedRole).toBool());

        form.setChecked(row, true);
        QVERIFY(trading->settings().desktopNotifications);
        QVERIFY(await(SettingsService().load()).desktopNotifications);
        QCOMPARE(saved.size(), 0);
        QTest::qWait(50);
        QCOMPARE(backend.server.requests().size(), requests);

        form.setChecked(row, false);
        await(form.save());
        QCOMPARE(await(SettingsService().load()).lotSize, 0.5);
        QVERIFY(!await(SettingsService().load()).desktopNotifications);
        QVERIFY(waitUntilIdle(*trading));
    }

    // Until the stored settings are in, the holder holds the defaults: flipping the switch then
    // stores nothing. A store that cannot be written leaves the switch in force and says why.
    void theSwitchStoresNothingBeforeTheFieldsAreFilledAndFailsAloud()
    {
        TradingProvider unread(std::make_shared<FakeClock>());
        QmlSettingsForm early;
        early.setTrading(&unread);
        early.setChecked(rowOf(early, QStringLiteral("desktopNotificationsSwitch")), false);
        QVERIFY(unread.settings().desktopNotifications);
        QVERIFY(!brevenor::openPreferenceStore()->contains(QStringLiteral("desktop_notifications")));

        FakeBackend backend;
        const auto trading = startedProvider(backend);
        QmlSettingsForm form;
        form.setTrading(trading.get());
        breakStore();
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("A setting could not be stored: ") + refusal()));
        form.setChecked(rowOf(form, QStringLiteral("desktopNotificationsSwitch")), false);
        QVERIFY(!trading->settings().desktopNotifications);
        QCOMPARE(form.saveError(), QStringLiteral("Could not save settings: ") + refusal());
        QVERIFY(waitUntilIdle(*trading));
    }

    // A store that cannot be written ends the save before the sign-in holder hears of it, says
    // why, keeps the fields as typed and the settings in force as they were; QML receives the
    // error as the outcome instead of a rejection. The next save that works clears the error.
    void failedStoreLeavesTheAccountServerAlone()
    {
        FakeBackend backend;
        const auto trading = startedProvider(backend);
        const AppSettings inForce = trading->settings();
        AuthProvider auth(std::make_shared<NoTokenStore>(), TimerSource::system(), trading->settingsHolder());
        const QString before = auth.baseUrl();
        QmlSettingsForm form;
        form.setTrading(trading.get());
        type(form, QStringLiteral("centralApiUrlField"), QStringLiteral("http://127.0.0.1:9/elsewhere"));
        type(form, QStringLiteral("pollIntervalField"), QStringLiteral("2147483647"));
        breakStore();
        const QString said = QStringLiteral("Could not save settings: ") + refusal();

        QSignalSpy changed(trading->settingsHolder(), &brevenor::SettingsHolder::changed);
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, await(form.save()));
        QCOMPARE(form.saveError(), said);
        QCOMPARE(trading->settings(), inForce);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(textOf(form, QStringLiteral("pollIntervalField")), QStringLiteral("2147483647"));
        QCOMPARE(auth.baseUrl(), before);

        QQmlEngine engine;
        QJSEngine::setObjectOwnership(&form, QJSEngine::CppOwnership);
        engine.globalObject().setProperty(QStringLiteral("form"), engine.newQObject(&form));
        const QJSValue started = engine.evaluate(QStringLiteral("var outcome; form.qmlSave().then(r => outcome = r);"));
        QVERIFY2(!started.isError(), qPrintable(started.toString()));
        QTRY_VERIFY(engine.evaluate(QStringLiteral("outcome")).isObject());
        QCOMPARE(engine.evaluate(QStringLiteral("outcome.ok")).toBool(), false);
        QCOMPARE(engine.evaluate(QStringLiteral("outcome.error")).toString(), said);
        QCOMPARE(auth.baseUrl(), before);

        QDir(storePath()).removeRecursively();
        await(form.save());
        QCOMPARE(form.saveError(), QString());
        QCOMPARE(textOf(form, QStringLiteral("pollIntervalField")), QStringLiteral("300"));
        QVERIFY(waitUntilIdle(*trading));
    }

    // What the load found wrong shows above the fields, which hold what is in force.
    void theLoadsProblemsShowAboveTheFields()
    {
        FakeBackend backend;
        brevenor::test::storeSettings(backend.server.baseUrl(), 300);
        // How the store reads a hand-edited "symbol=XAU, USD".
        brevenor::openPreferenceStore()->setValue(QStringLiteral("symbol"),
                                                  QStringList{QStringLiteral("XAU"), QStringLiteral("USD")});
        const QString problem = QStringLiteral("The stored Symbol (symbol in brevenor.ini) could not be read, so it "
                                               "is back at its default, XAUUSD.");
        QTest::ignoreMessage(QtWarningMsg, qPrintable(problem));
        TradingProvider trading(std::make_shared<FakeClock>());
        await(trading.init());
        QmlSettingsForm form;
        form.setTrading(&trading);

        QVERIFY(form.filled());
        QCOMPARE(form.storeProblem(), problem);
        QCOMPARE(textOf(form, QStringLiteral("symbolField")), QStringLiteral("XAUUSD"));
        QVERIFY(waitUntilIdle(trading));
    }
};

BREVENOR_TEST_MAIN(SettingsFormModelTest)
#include "test_settings_form_model.moc"
