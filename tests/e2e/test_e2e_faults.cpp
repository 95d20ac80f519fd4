// SPDX-License-Identifier: MIT
// The connection banner through backend faults scripted in the simulator: limited data, an
// unreachable backend and recovery, while the last good account and signal stay on screen.
#include "e2e_fixture.h"
#include "support/test_main.h"

#include <QQuickItem>
#include <QTest>

using brevenor::test::Json;
using brevenor::test::SimSession;

namespace {

QString bannerText(SimSession &session)
{
    QQuickItem *banner = session.shell().shown(QStringLiteral("statusBanner"));
    return banner ? banner->property("text").toString() : QString();
}

} // namespace

class EndToEndFaultsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(brevenor::test::usesPrivateKeyring(),
                 "run through tests/integration/run_with_keyring.sh: this test stores a sign-in token");
    }

    void bannerFollowsTheBackendAndLastGoodDataStays()
    {
        SimSession session;
        QVERIFY(session.isReady());
        QVERIFY(session.registerAndEnter(QStringLiteral("watcher@example.com"), QStringLiteral("a long passphrase")));
        QTRY_COMPARE_WITH_TIMEOUT(bannerText(session), QStringLiteral("DEMO MODE — no real money at risk"), 15000);
        QVERIFY(session.waitShown(QStringLiteral("accountCard")));
        QVERIFY(session.waitShown(QStringLiteral("signalCard")));

        // One resource fails: limited data, naming the failed load.
        QCOMPARE(
            session.addFault(Json{
                {"path", "/candles/*"}, {"count", -1}, {"status", 500}, {"body", {{"detail", "candle feed down"}}}}),
            201);
        QTRY_VERIFY_WITH_TIMEOUT(bannerText(session).startsWith(QStringLiteral("Connected with limited data · ")),
                                 15000);
        QVERIFY2(bannerText(session).contains(QStringLiteral("candle feed down")), qPrintable(bannerText(session)));

        // Everything fails: the error row, with the last account and signal still shown.
        QCOMPARE(session.addFault(
                     Json{{"path", "*"}, {"count", -1}, {"status", 503}, {"body", {{"detail", "maintenance"}}}}),
                 201);
        QTRY_VERIFY_WITH_TIMEOUT(bannerText(session).contains(QStringLiteral("maintenance"))
                                     && !bannerText(session).startsWith(QStringLiteral("Connected")),
                                 15000);
        QVERIFY(session.shell().shown(QStringLiteral("accountCard")));
        QVERIFY(session.shell().shown(QStringLiteral("signalCard")));
        QVERIFY(!session.shell().shown(QStringLiteral("accountSpinner")));

        QCOMPARE(session.clearFaults(), 200);
        QTRY_COMPARE_WITH_TIMEOUT(bannerText(session), QStringLiteral("DEMO MODE — no real money at risk"), 15000);
        QVERIFY(session.shell().shown(QStringLiteral("accountCard")));
    }
};

BREVENOR_TEST_MAIN(EndToEndFaultsTest)
#include "test_e2e_faults.moc"
