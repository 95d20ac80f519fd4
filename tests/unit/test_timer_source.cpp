// SPDX-License-Identifier: MIT
#include "services/timer_source.h"
#include "support/test_main.h"

#include <memory>

using brevenor::TimerSource;

namespace {

// Short, so that a test waits a few of them; the bounds below are generous on a busy machine.
constexpr int intervalMs = 20;
constexpr int settleMs = 10 * intervalMs;
constexpr int boundMs = 5000;

std::unique_ptr<TimerSource::Timer> startSystemTimer(bool repeating, std::function<void()> callback)
{
    return TimerSource::system()->start(std::chrono::milliseconds(intervalMs), repeating, std::move(callback));
}

} // namespace

// The event-loop timers behind the sign-in holder's ping and retries. The holder's own tests use
// hand-moved fake timers, so these are the only checks of the real ones.
class TimerSourceTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void singleShotFiresExactlyOnce()
    {
        int calls = 0;
        const auto timer = startSystemTimer(false, [&calls] { ++calls; });
        QTRY_COMPARE_WITH_TIMEOUT(calls, 1, boundMs);
        QTest::qWait(settleMs);
        QCOMPARE(calls, 1);
    }

    void repeatingFiresUntilDestroyed()
    {
        int calls = 0;
        auto timer = startSystemTimer(true, [&calls] { ++calls; });
        QTRY_VERIFY_WITH_TIMEOUT(calls >= 3, boundMs);
        timer.reset();
        const int callsWhenDestroyed = calls;
        QTest::qWait(settleMs);
        QCOMPARE(calls, callsWhenDestroyed);
    }

    // The holder also drops a timer from inside its own callback: a retry that fails at once
    // replaces the timer that started it.
    void aDestroyedTimerCallsNoMore_data()
    {
        QTest::addColumn<bool>("repeating");
        QTest::addColumn<bool>("dropInCallback");
        QTest::addColumn<int>("expectedCalls");
        QTest::newRow("single shot, before it fires") << false << false << 0;
        QTest::newRow("repeating, before it fires") << true << false << 0;
        QTest::newRow("repeating, in its own callback") << true << true << 1;
    }
    void aDestroyedTimerCallsNoMore()
    {
        QFETCH(bool, repeating);
        QFETCH(bool, dropInCallback);
        QFETCH(int, expectedCalls);
        int calls = 0;
        std::unique_ptr<TimerSource::Timer> timer;
        timer = startSystemTimer(repeating, [&] {
            ++calls;
            if (dropInCallback)
                timer.reset();
        });
        if (dropInCallback)
            QTRY_VERIFY_WITH_TIMEOUT(!timer, boundMs);
        else
            timer.reset();
        QTest::qWait(settleMs);
        QCOMPARE(calls, expectedCalls);
    }
};

BREVENOR_TEST_MAIN(TimerSourceTest)
#include "test_timer_source.moc"
