// SPDX-License-Identifier: MIT
#include "state/startup_retry.h"
#include "support/fake_timers.h"
#include "support/test_main.h"

#include <QTest>

#include <chrono>
#include <memory>

using brevenor::StartupRetry;
using brevenor::test::FakeTimers;
using namespace std::chrono_literals;

namespace {

const QString unreachable = QStringLiteral("http://127.0.0.1:9");

// A retry on fake timers whose tries all fail at once, as an account server that is down does.
struct FailingStartup
{
    std::shared_ptr<FakeTimers> timers = std::make_shared<FakeTimers>();
    StartupRetry retry{timers};
    int tries = 0;
    bool gaveUp = false;

    void fail()
    {
        if (!retry.failed(unreachable, [this] {
                ++tries;
                QVERIFY(retry.tryStarted());
                fail();
            }))
            gaveUp = true;
    }
};

} // namespace

class StartupRetryTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each failure waits longer, the splash shows the wait and the address, and after the last
    // wait nothing more runs.
    void waitsLongerEachTimeThenGivesUp()
    {
        FailingStartup startup;
        startup.fail();
        for (const auto wait : {2s, 4s, 8s, 16s}) {
            QCOMPARE(startup.retry.unreachableUrl(), unreachable);
            QCOMPARE(startup.retry.secondsToNextTry(), int(wait.count()));
            QCOMPARE(startup.timers->nextIn(), std::optional<std::chrono::milliseconds>(wait));
            const int triesBefore = startup.tries;
            startup.timers->advance(wait - 1ms);
            QCOMPARE(startup.tries, triesBefore);
            startup.timers->advance(1ms);
            QCOMPARE(startup.tries, triesBefore + 1);
        }
        QVERIFY(startup.gaveUp);
        QCOMPARE(startup.timers->running(), 0);
        QCOMPARE(startup.tries, int(StartupRetry::delays.size()));
    }

    // "Try now" runs the waiting try at once; the wait after it is the next one, not the first.
    // Outside a wait it does nothing.
    void tryNowKeepsTheScheduleAndNeedsAWait()
    {
        FailingStartup startup;
        startup.retry.tryNow();
        QCOMPARE(startup.tries, 0);

        startup.fail();
        startup.retry.tryNow();
        QCOMPARE(startup.tries, 1);
        QCOMPARE(startup.retry.secondsToNextTry(), 4);
        QCOMPARE(startup.timers->running(), 1);
    }

    // A stopped wait never runs its try; a finished start-up shows nothing and starts over.
    void stopAndFinish()
    {
        FailingStartup startup;
        startup.fail();
        startup.retry.stop();
        startup.timers->advance(60s);
        QCOMPARE(startup.tries, 0);
        startup.retry.tryNow();
        QCOMPARE(startup.tries, 0);

        startup.retry.finish();
        QCOMPARE(startup.retry.unreachableUrl(), QString());
        QCOMPARE(startup.retry.secondsToNextTry(), 0);
        QVERIFY(!startup.retry.tryStarted());
        startup.fail();
        QCOMPARE(startup.retry.secondsToNextTry(), 2);
    }
};

BREVENOR_TEST_MAIN(StartupRetryTest)
#include "test_startup_retry.moc"
