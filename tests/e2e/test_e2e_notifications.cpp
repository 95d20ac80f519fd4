// SPDX-License-Identifier: MIT
// Desktop notices from a running client against brevenor-sim, received by a stand-in
// notification service on the test's private session bus: an order staged by auto-trade, its
// fill, its stop loss, and the backend lost and found again, each told once and as urgently as
// it deserves, the comeback in the place of the loss.
#include "e2e_fixture.h"
#include "services/desktop_notifier.h"
#include "support/fake_notification_service.h"
#include "support/test_main.h"

#include <QTest>

using brevenor::DesktopNotifier;
using brevenor::test::FakeNotificationService;
using brevenor::test::Json;
using brevenor::test::SimSession;

namespace {

void steer(SimSession &session, const Json &change)
{
    const auto answer = brevenor::test::call("POST", session.sim().backendUrl() + QStringLiteral("/__sim/market"),
                                             QByteArray::fromStdString(change.dump()));
    QCOMPARE(answer.status, 200);
}

Json pendingOrders(SimSession &session)
{
    return brevenor::test::bodyJson(
        brevenor::test::call("GET", session.sim().backendUrl() + QStringLiteral("/pending-orders?symbol=XAUUSD")));
}

QStringList summaries(const FakeNotificationService &service)
{
    QStringList found;
    for (const auto &call : service.calls())
        found.append(call.summary);
    return found;
}

} // namespace

class EndToEndNotificationsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(brevenor::test::usesPrivateKeyring(),
                 "run through tests/integration/run_with_keyring.sh: this test stores a sign-in token and owns the "
                 "notification service of its session bus");
    }

    void autoTradeLifeAndOutageReachTheDesktop()
    {
        FakeNotificationService service;
        QVERIFY(service.isRegistered());
        DesktopNotifier notifier;
        SimSession session;
        QVERIFY(session.isReady());
        session.setDesktopNotifier(&notifier);
        QVERIFY(session.registerAndEnter(QStringLiteral("away@example.com"), QStringLiteral("a long passphrase")));

        // A buy setup, and auto-trade on: the next full refresh stages a buy stop.
        steer(session, Json{{"signal", "BUY"}});
        QVERIFY(session.clickShown(QStringLiteral("autoTradeSwitch")));
        QVERIFY(session.confirmDialog(QStringLiteral("autoTradeConfirmDialog")));
        QTRY_COMPARE_WITH_TIMEOUT(service.calls().size(), 1, 15000);
        QCOMPARE(service.calls().at(0).summary, "Auto-trade staged a pending order");
        QVERIFY2(service.calls().at(0).body.startsWith("Buy stop #"), qPrintable(service.calls().at(0).body));

        const Json orders = pendingOrders(session);
        QCOMPARE(orders.size(), 1u);
        const qint64 ticket = orders[0]["ticket"].get<qint64>();
        const QString number = QString::number(ticket);
        QVERIFY(service.calls().at(0).body.startsWith("Buy stop #" + number + " on XAUUSD at "));

        // The price runs through the entry: the order fills.
        steer(session, Json{{"price", orders[0]["price_open"].get<double>() + 0.5}, {"signal", nullptr}});
        QTRY_COMPARE_WITH_TIMEOUT(service.calls().size(), 2, 15000);
        QCOMPARE(service.calls().at(1).summary, "Pending order filled");
        QCOMPARE(service.calls().at(1).body, "Order #" + number + " is now an open position.");

        // Then falls through the stop loss: the broker closes the position.
        steer(session, Json{{"price", orders[0]["sl"].get<double>() - 1.0}});
        QTRY_COMPARE_WITH_TIMEOUT(service.calls().size(), 3, 15000);
        QCOMPARE(service.calls().at(2).summary, "Position closed");
        QCOMPARE(service.calls().at(2).body,
                 "Position #" + number
                     + " was closed outside this app (for example by its stop loss or take "
                       "profit).");

        // The backend fails every request, then comes back: the notice of its return takes the
        // place of the notice of its loss.
        QCOMPARE(session.addFault(
                     Json{{"path", "*"}, {"count", -1}, {"status", 503}, {"body", {{"detail", "maintenance"}}}}),
                 201);
        QTRY_COMPARE_WITH_TIMEOUT(service.calls().size(), 4, 15000);
        QCOMPARE(service.calls().at(3).summary, "Backend answered with an error");
        QCOMPARE(service.calls().at(3).body, "HTTP 503");
        QCOMPARE(session.clearFaults(), 200);
        QTRY_COMPARE_WITH_TIMEOUT(service.calls().size(), 5, 15000);
        QCOMPARE(service.calls().at(4).summary, "Backend connected again");
        QCOMPARE(service.calls().at(4).replacesId, service.calls().at(3).id);

        // Two more refreshes with nothing new tell nothing more.
        QTest::qWait(4500);
        QCOMPARE(summaries(service),
                 (QStringList{"Auto-trade staged a pending order", "Pending order filled", "Position closed",
                              "Backend answered with an error", "Backend connected again"}));
        QList<uchar> urgencies;
        for (const auto &call : service.calls()) {
            QCOMPARE(call.appName, "Brevenor");
            QCOMPARE(call.hints.value("desktop-entry").toString(), "io.brevenor.Brevenor");
            urgencies.append(call.hints.value("urgency").value<uchar>());
        }
        QCOMPARE(urgencies, (QList<uchar>{1, 1, 1, 1, 0}));
    }
};

BREVENOR_TEST_MAIN(EndToEndNotificationsTest)
#include "test_e2e_notifications.moc"
