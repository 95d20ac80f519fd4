// SPDX-License-Identifier: MIT
#include "state/settings_holder.h"
#include "test_trading_fixture.h"

#include <QSignalSpy>

using brevenor::AppSettings;
using brevenor::SettingsHolder;
using brevenor::SettingsService;
using brevenor::TradingProvider;
using brevenor::test::await;
using brevenor::test::FakeBackend;
using brevenor::test::FakeClock;
using brevenor::test::storeSettings;
using brevenor::test::waitUntilIdle;

class SettingsHolderTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readyTurnsTrueOnce()
    {
        storeSettings(QStringLiteral("http://127.0.0.1:9"), 30);
        SettingsHolder holder;
        QSignalSpy changes(&holder, &SettingsHolder::changed);
        QVERIFY(!holder.ready());
        QCOMPARE(holder.settings(), AppSettings::defaults);

        await(holder.load());
        QVERIFY(holder.ready());
        QCOMPARE(holder.settings().pollIntervalSeconds, 30);
        QCOMPARE(changes.size(), 1);

        // A second load keeps what is in force, even when the store changed meanwhile.
        storeSettings(QStringLiteral("http://127.0.0.1:9"), 60);
        await(holder.load());
        QCOMPARE(holder.settings().pollIntervalSeconds, 30);
        QCOMPARE(changes.size(), 1);
    }

    // A save made through the shared holder, not through the trading holder, still reaches it:
    // it announces the new settings and polls the new backend.
    void saveReachesTheTradingHolder()
    {
        FakeBackend first;
        FakeBackend second;
        storeSettings(first.server.baseUrl());
        SettingsHolder holder;
        TradingProvider trading(std::make_shared<FakeClock>(), brevenor::TimerSource::system(), &holder);
        await(trading.init());
        QVERIFY(waitUntilIdle(trading));
        QVERIFY(trading.settingsReady());
        QCOMPARE(first.count("GET", "/account"), 1);

        QSignalSpy settingsChanges(&trading, &TradingProvider::settingsChanged);
        const AppSettings next = holder.settings().copyWith({.backendUrl = second.server.baseUrl()});
        await(holder.save(next));
        QCOMPARE(settingsChanges.size(), 1);
        QCOMPARE(trading.settings(), next);
        QCOMPARE(trading.backendUrl(), second.server.baseUrl());
        QVERIFY(waitUntilIdle(trading));
        QCOMPARE(second.count("GET", "/account"), 1);
        QCOMPARE(first.count("GET", "/account"), 1);
        QCOMPARE(await(SettingsService().load()).backendUrl, second.server.baseUrl());

        // The auto-trade switch lives in the holder for this run only.
        trading.setAutoTradeEnabled(true);
        QVERIFY(holder.settings().autoTradeEnabled);
        QCOMPARE(settingsChanges.size(), 2);
        QVERIFY(!await(SettingsService().load()).autoTradeEnabled);
    }
};

BREVENOR_TEST_MAIN(SettingsHolderTest)
#include "test_settings_holder.moc"
