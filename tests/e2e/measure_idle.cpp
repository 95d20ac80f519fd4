// SPDX-License-Identifier: MIT
// What the signed-in client costs while the market stands still: the frames the window draws and
// the CPU time of this process over a span of seconds, with Home shown and connected to
// brevenor-sim (its price frozen) and the refresh running every 5 s. bench/idle_dashboard.sh
// runs it and sets the CPU against a minimal Qt Quick window.
//
//   brevenor_idle_probe SECONDS   (run through tests/integration/run_with_keyring.sh)

#include "e2e_fixture.h"

#include "state/trading_provider.h"

#include <QElapsedTimer>
#include <QMetaEnum>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <sys/resource.h>

#include <cstdio>

using brevenor::test::SimSession;

namespace {

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    const brevenor::test::HeadlessTool tool(argc, argv);
    if (!tool.canRun("SECONDS"))
        return 2;
    const int seconds = tool.argument().toInt();
    if (seconds <= 0) {
        std::fprintf(stderr, "the span must be a whole number of seconds above 0\n");
        return 2;
    }

    // One simulated tick a day: prices, candles and the signal stay as they are.
    SimSession session({QStringLiteral("--tick-ms"), QStringLiteral("86400000"), QStringLiteral("--quiet")}, 5);
    if (!session.isReady()
        || !session.registerAndEnter(QStringLiteral("idle@example.com"), QStringLiteral("a long passphrase"))
        || !session.waitShown(QStringLiteral("accountCard")) || !session.waitShown(QStringLiteral("signalCard"))) {
        std::fprintf(stderr, "idle probe: the dashboard did not come up\n");
        return 1;
    }
    auto *trading = session.shell().engine().singletonInstance<brevenor::TradingProvider *>(
        qmlTypeId("Brevenor", 1, 0, "TradingProvider"));
    // Lets the first refreshes, the notices and the theme blend come to rest.
    QTest::qWait(8000);

    int frames = 0;
    int refreshes = 0;
    QObject::connect(session.shell().window(), &QQuickWindow::frameSwapped, [&frames] { ++frames; });
    // A refresh notifies when it starts and when it ends; the end is the one with isRefreshing off.
    QObject::connect(trading, &brevenor::TradingProvider::changed, [&refreshes, trading] {
        if (!trading->isRefreshing())
            ++refreshes;
    });

    const double cpuBefore = cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    QTest::qWait(seconds * 1000);
    const double elapsed = clock.elapsed() / 1000.0;
    const double cpu = cpuSeconds() - cpuBefore;

    std::printf("span %.1f s, refreshes %d, status %s, frames %d (%.1f per minute), cpu %.3f s (%.3f%% of a core)\n",
                elapsed, refreshes,
                QMetaEnum::fromType<brevenor::ConnectionStatus>().valueToKey(int(trading->connectionStatus())), frames,
                frames * 60.0 / elapsed, cpu, 100.0 * cpu / elapsed);
    return 0;
}
