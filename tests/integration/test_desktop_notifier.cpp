// SPDX-License-Identifier: MIT
// Desktop notices against a stand-in notification service on a private session bus
// (run_with_session_bus.sh): what each notice carries, that a click on one of ours raises the
// window, and that a desktop without the service costs one line of output and nothing else.
#include "services/desktop_notifier.h"
#include "state/holder_wiring.h"
#include "state/settings_holder.h"
#include "support/fake_notification_service.h"
#include "support/test_main.h"

#include <QQmlEngine>

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using brevenor::DesktopNotifier;
using brevenor::test::FakeNotificationService;

namespace {

const QRegularExpression unavailableLine(QStringLiteral("^Desktop notifications are not shown: "));

} // namespace

class DesktopNotifierTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        const QString bus = qEnvironmentVariable("BREVENOR_PRIVATE_SESSION_BUS");
        QVERIFY2(!bus.isEmpty() && bus == qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"),
                 "run through tests/integration/run_with_session_bus.sh: this test owns the notification service");
    }

    void aNoticeNamesTheProgramAndOffersTheWindow()
    {
        FakeNotificationService service;
        QVERIFY(service.isRegistered());
        DesktopNotifier notifier;

        notifier.notify(QStringLiteral("Position closed"),
                        QStringLiteral("Position #41 closed by stop loss or take profit."));

        QTRY_COMPARE(service.calls().size(), 1);
        const brevenor::test::NotifyCall &call = service.calls().constFirst();
        QCOMPARE(call.appName, "Brevenor");
        QCOMPARE(call.appIcon, "io.brevenor.Brevenor");
        QCOMPARE(call.hints.value("desktop-entry").toString(), "io.brevenor.Brevenor");
        QCOMPARE(call.summary, "Position closed");
        QCOMPARE(call.body, "Position #41 closed by stop loss or take profit.");
        QCOMPARE(call.replacesId, 0u);
        QCOMPARE(call.expireTimeout, -1);
        // Actions come as key and label pairs; "default" is a click on the notice itself.
        QCOMPARE(call.actions.size() % 2, 0);
        const qsizetype defaultAt = call.actions.indexOf("default");
        QVERIFY(defaultAt >= 0 && defaultAt % 2 == 0);
        QVERIFY(!call.actions.at(defaultAt + 1).isEmpty());
    }

    void onlyAClickOnOurOpenNoticeRaisesTheWindow()
    {
        FakeNotificationService service;
        QVERIFY(service.isRegistered());
        DesktopNotifier notifier;
        QSignalSpy activated(&notifier, &DesktopNotifier::activated);

        notifier.notify(QStringLiteral("Pending order filled"), QStringLiteral("Order #42 is now an open position."));
        notifier.notify(QStringLiteral("Backend unreachable"), QStringLiteral("connection refused"));
        QTRY_COMPARE(service.calls().size(), 2);
        const uint first = service.calls().at(0).id;
        const uint second = service.calls().at(1).id;

        // Another program's notice, and another action on ours: not a request to show the window.
        service.invokeAction(second + 100, QStringLiteral("default"));
        service.invokeAction(first, QStringLiteral("snooze"));
        service.invokeAction(first, QStringLiteral("default"));
        QTRY_COMPARE(activated.size(), 1);

        // A notice that went is forgotten: a stale click on its id is someone else's by now.
        service.close(second);
        service.invokeAction(second, QStringLiteral("default"));
        service.invokeAction(first, QStringLiteral("default"));
        QTRY_COMPARE(activated.size(), 2);
        QTest::qWait(200);
        QCOMPARE(activated.size(), 2);
    }

    void aDisabledNotifierSendsNothing()
    {
        FakeNotificationService service;
        QVERIFY(service.isRegistered());
        DesktopNotifier notifier;

        notifier.setEnabled(false);
        notifier.notify(QStringLiteral("Position closed"), QStringLiteral("not to be shown"));
        notifier.setEnabled(true);
        notifier.notify(QStringLiteral("Backend reachable again"), QStringLiteral("shown"));

        // Calls cross the bus in the order they were sent, so the first to arrive tells.
        QTRY_COMPARE(service.calls().size(), 1);
        QCOMPARE(service.calls().constFirst().body, "shown");
    }

    // The settings switch reaches the notifier that the engine's holders report to, both ways.
    void theSettingsSwitchDecidesWhetherNoticesGoOut()
    {
        FakeNotificationService service;
        QVERIFY(service.isRegistered());
        QQmlEngine engine;
        DesktopNotifier notifier;
        brevenor::holder_wiring::attachNotifier(engine, &notifier);
        brevenor::SettingsHolder &settings = brevenor::holder_wiring::settingsOf(engine);
        const brevenor::AppSettings defaults = brevenor::AppSettings::defaults;

        QVERIFY(settings.apply(defaults.copyWith({.desktopNotifications = false})));
        notifier.notify(QStringLiteral("Position closed"), QStringLiteral("not to be shown"));
        QVERIFY(settings.apply(defaults.copyWith({.desktopNotifications = true})));
        notifier.notify(QStringLiteral("Position closed"), QStringLiteral("shown"));

        // Calls cross the bus in the order they were sent, so one call means the first was held back.
        QTRY_COMPARE(service.calls().size(), 1);
        QCOMPARE(service.calls().constFirst().body, "shown");
        QTest::qWait(100);
        QCOMPARE(service.calls().size(), 1);
    }

    void withoutTheServiceOneLineAndThenGoesOn()
    {
        DesktopNotifier notifier;
        QTest::ignoreMessage(QtWarningMsg, unavailableLine);
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));

        notifier.notify(QStringLiteral("Position closed"), QStringLiteral("first"));
        notifier.notify(QStringLiteral("Position closed"), QStringLiteral("second"));
        notifier.notify(QStringLiteral("Position closed"), QStringLiteral("third"));
        // The bus refuses each call at once; give the refusals time to come back and be told.
        QTest::qWait(500);

        // A service that comes later gets the next notice.
        FakeNotificationService service;
        QVERIFY(service.isRegistered());
        notifier.notify(QStringLiteral("Backend reachable again"), QStringLiteral("fourth"));
        QTRY_COMPARE(service.calls().size(), 1);
        QCOMPARE(service.calls().constFirst().body, "fourth");
    }

    void withoutABusOneLine()
    {
        DesktopNotifier notifier{QDBusConnection(QStringLiteral("never-connected"))};
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(unavailableLine.pattern() + "there is no session bus$"));
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));

        notifier.notify(QStringLiteral("Position closed"), QStringLiteral("first"));
        notifier.notify(QStringLiteral("Position closed"), QStringLiteral("second"));
    }
};

BREVENOR_TEST_MAIN(DesktopNotifierTest)
#include "test_desktop_notifier.moc"
