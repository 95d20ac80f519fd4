// SPDX-License-Identifier: MIT
#include "state/activity_log.h"
#include "test_trading_fixture.h"

using brevenor::ActivityLog;
using brevenor::test::FakeClock;
using namespace std::chrono_literals;

namespace {

// Checks that an ActivityLog keeps its list of lines and its model in step, with time supplied by
// a fake clock. One test takes a log in order through a first line, an overflow, a clear and a
// line after the clear. Added lines are checked after publish, whose result tells whether there
// was anything new to show. modelLine reads a row's text from the model, so that it can be
// compared with the same row of lines.
QString modelLine(const brevenor::KeyedListModel &model, int row)
{
    return model.data(model.index(row), Qt::UserRole + 1).toString();
}

} // namespace

class ActivityLogTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each line is stamped with the injected clock's local time; the newest comes first, in
    // the lines and in the model, and only the newest 200 are kept by both.
    void keepsTheNewestLinesFirst()
    {
        const auto clock = std::make_shared<FakeClock>();
        QObject owner;
        ActivityLog log(clock, &owner);
        QCOMPARE(log.model()->parent(), &owner);

        const QString firstStamp = clock->now().toLocalTime().time().toString(Qt::ISODate);
        log.add(QStringLiteral("line 1"));
        QVERIFY(log.publish());
        QCOMPARE(log.lines(), QStringList{firstStamp + QStringLiteral("  line 1")});
        QCOMPARE(log.model()->rowCount(), 1);
        // A second publish with nothing added in between reports false.
        QVERIFY(!log.publish());

        for (int i = 2; i <= ActivityLog::maxLines + 5; ++i) {
            clock->advance(1s);
            log.add(QStringLiteral("line %1").arg(i));
        }
        const QString lastStamp = clock->now().toLocalTime().time().toString(Qt::ISODate);
        QVERIFY(log.publish());

        QCOMPARE(log.lines().size(), ActivityLog::maxLines);
        QCOMPARE(log.lines().first(), lastStamp + QStringLiteral("  line 205"));
        QVERIFY(log.lines().last().endsWith(QLatin1String("  line 6")));
        QCOMPARE(log.model()->rowCount(), ActivityLog::maxLines);
        for (const int row : {0, 1, ActivityLog::maxLines - 1})
            QCOMPARE(modelLine(*log.model(), row), log.lines().at(row));

        // The clear shows in both the lines and the model without a publish.
        log.clear();
        QVERIFY(log.lines().isEmpty());
        QCOMPARE(log.model()->rowCount(), 0);
        log.add(QStringLiteral("after"));
        QVERIFY(log.publish());
        QCOMPARE(log.model()->rowCount(), 1);
        QVERIFY(modelLine(*log.model(), 0).endsWith(QLatin1String("  after")));
    }
};

BREVENOR_TEST_MAIN(ActivityLogTest)
#include "test_activity_log.moc"
