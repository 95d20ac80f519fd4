// SPDX-License-Identifier: MIT
#pragma once

#include "services/clock.h"
#include "services/preference_store.h"
#include "services/settings_service.h"
#include "state/auto_trade_policy.h"
#include "state/trading_provider.h"
#include "support/fake_backend.h"
#include "support/fake_http_server.h"
#include "support/fake_timers.h"
#include "support/refused_port.h"
#include "support/test_main.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <memory>

// Shared by the trading holder's tests: a clock the test moves by hand, and a holder initialised
// against the loopback backend.
namespace brevenor::test {

class FakeClock final : public Clock
{
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2024, 3, 1), QTime(9, 5, 3))) : m_now(std::move(start)) { }
    QDateTime now() const override { return m_now; }
    void advance(std::chrono::seconds by) { m_now = m_now.addSecs(by.count()); }

private:
    QDateTime m_now;
};

// The labels of the failed loads, in the order they were reported.
inline QStringList labelsOf(const FeedErrors &errors)
{
    QStringList labels;
    for (const auto &entry : errors)
        labels.append(entry.first);
    return labels;
}

// A loopback address where connections are refused at once, for the whole test run.
inline QString unreachableUrl()
{
    static const RefusedPort refused;
    return refused.url();
}

// Forgets every auto-trade stamp in the preference store. They outlive the holder that wrote
// them, and a later test's backend may well get an earlier one's port.
inline void forgetAutoTradeStamps()
{
    const auto store = openPreferenceStore();
    store->remove(QLatin1String(AutoTradePolicy::storeRoot));
    store->sync();
}

// While it lives, the preference store is a copy of its file in a new folder. The QSettings
// objects of one process share what they have read of a file; the copy is read from disk alone,
// as a program started afresh reads it.
class StoreOfANewProcess
{
public:
    StoreOfANewProcess()
    {
        // The file is <config>/brevenor/brevenor.ini.
        const QFileInfo file(openPreferenceStore()->fileName());
        QDir config = file.absoluteDir();
        config.cdUp();
        m_previousConfig = config.absolutePath();
        const QString copy = m_config.filePath(file.absoluteDir().dirName() + QLatin1Char('/') + file.fileName());
        m_ready =
            m_config.isValid() && QDir().mkpath(QFileInfo(copy).absolutePath()) && QFile::copy(file.filePath(), copy);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_config.path());
    }
    ~StoreOfANewProcess() { QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_previousConfig); }
    StoreOfANewProcess(const StoreOfANewProcess &) = delete;
    StoreOfANewProcess &operator=(const StoreOfANewProcess &) = delete;

    // False when the file could not be copied.
    bool isReady() const { return m_ready; }

private:
    QTemporaryDir m_config;
    QString m_previousConfig;
    bool m_ready = false;
};

// Stores settings that point at `backendUrl` (the holder reads them in init), so the default
// backend address is never polled. Auto-trade starts without a history.
inline void storeSettings(const QString &backendUrl, int pollIntervalSeconds = 300)
{
    forgetAutoTradeStamps();
    await(SettingsService().save(
        AppSettings::defaults.copyWith({.backendUrl = backendUrl, .pollIntervalSeconds = pollIntervalSeconds})));
}

[[nodiscard]] inline bool waitUntilIdle(const TradingProvider &provider, int timeoutMs = 15000)
{
    return QTest::qWaitFor([&] { return !provider.isRefreshing(); }, timeoutMs);
}

// A holder after init and its first refresh, polling every `pollIntervalSeconds`.
inline std::unique_ptr<TradingProvider>
startedProvider(const QString &backendUrl, std::shared_ptr<const Clock> clock = std::make_shared<FakeClock>(),
                int pollIntervalSeconds = 300, std::shared_ptr<TimerSource> timers = TimerSource::system())
{
    storeSettings(backendUrl, pollIntervalSeconds);
    auto provider = std::make_unique<TradingProvider>(std::move(clock), std::move(timers));
    await(provider->init());
    if (!waitUntilIdle(*provider))
        qFatal("the first refresh did not end");
    return provider;
}

inline std::unique_ptr<TradingProvider>
startedProvider(const FakeBackend &backend, std::shared_ptr<const Clock> clock = std::make_shared<FakeClock>())
{
    return startedProvider(backend.server.baseUrl(), std::move(clock));
}

} // namespace brevenor::test
