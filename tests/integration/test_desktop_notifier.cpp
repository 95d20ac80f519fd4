// SPDX-License-Identifier: MIT
// Desktop notices against a stand-in notification service on a private session bus
// (run_with_session_bus.sh): what each notice carries, its urgency and the notice it replaces,
// that a service slow to answer or silent delays no notice, that a click on one of ours raises
// the window, and that a desktop without the service costs one line of output and nothing else.
#include "services/desktop_notifier.h"
#include "services/preference_store.h"
#include "state/holder_wiring.h"
#include "state/notices.h"
#include "state/settings_holder.h"
#include "support/fake_notification_service.h"
#include "support/test_main.h"

#include <QQmlEngine>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using brevenor::DesktopNotice;
using brevenor::DesktopNotifier;
using brevenor::Notice;
using brevenor::NoticeKind;
using brevenor::NoticeUrgency;
using brevenor::test::FakeNotificationService;

Q_DECLARE_METATYPE(NoticeUrgency)

namespace {

const QRegularExpression unavailableLine(QStringLiteral("^Desktop notifications are not shown: "));

// A notice of its own kind, as a test sends it.
DesktopNotice notice(const QString &title, const QString &body)
{
    return {title, body};
}

// Sends `kind`'s notice the way the holders do.
void send(DesktopNotifier &notifier, NoticeKind kind, const QString &body)
{
    notifier.notify(brevenor::desktopNotice(Notice{kind, QStringLiteral("title"), body}));
}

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

        notifier.notify(notice(QStringLiteral("Position closed"), QStringLiteral("Position #41 was closed.")));

        QTRY_COMPARE(service.calls().size(), 1);
        const brevenor::test::NotifyCall &call = service.calls().constFirst();
        QCOMPARE(call.appName, "Brevenor");
        QCOMPARE(call.appIcon, "io.brevenor.Brevenor");
        QCOMPARE(call.hints.value("desktop-entry").toString(), "io.brevenor.Brevenor");
        QCOMPARE(call.summary, "Position closed");
        QCOMPARE(call.body, "Position #41 was closed.");
        QCOMPARE(call.replacesId, 0u);
        QCOMPARE(call.expireTimeout, -1);
        // Actions come as key and label pairs; "default" is a click on the notice itself.
        QCOMPARE(call.actions.size() % 2, 0);
        const qsizetype defaultAt = call.actions.indexOf("default");
        QVERIFY(defaultAt >= 0 && defaultAt % 2 == 0);
        QVERIFY(!call.actions.at(defaultAt + 1).isEmpty());
    }

    // How insistently each kind is shown: the "urgency" hint, a byte.
    void eachKindCarriesItsUrgency_data()
    {
        QTest::addColumn<NoticeKind>("kind");
        QTest::addColumn<NoticeUrgency>("urgency");
        QTest::newRow("staged") << NoticeKind::autoTradeStaged << NoticeUrgency::normal;
        QTest::newRow("filled") << NoticeKind::pendingOrderFilled << NoticeUrgency::normal;
        QTest::newRow("closed") << NoticeKind::positionClosed << NoticeUrgency::normal;
        QTest::newRow("lost") << NoticeKind::backendUnreachable << NoticeUrgency::normal;
        QTest::newRow("back") << NoticeKind::backendReachable << NoticeUrgency::low;
        QTest::newRow("signed out") << NoticeKind::signedOut << NoticeUrgency::critical;
    }

    void eachKindCarriesItsUrgency()
    {
        QFETCH(NoticeKind, kind);
        QFETCH(NoticeUrgency, urgency);
        FakeNotificationService service;
        QVERIFY(service.isRegistered());
        DesktopNotifier notifier;

        send(notifier, kind, QStringLiteral("body"));

        QTRY_COMPARE(service.calls().size(), 1);
        const QVariant hint = service.calls().constFirst().hints.value("urgency");
        QCOMPARE(hint.typeId(), QMetaType::UChar);
        QCOMPARE(hint.value<uchar>(), uchar(urgency));
    }

    // The notice of a backend that came back takes the place of the notice of its loss, while
    // that one shows; nothing else replaces anything.
    void backReplacesLost()
    {
        FakeNotificationService service;
        QVERIFY(service.isRegistered());
        DesktopNotifier notifier;

        // As refreshes tell them, one after the other.
        int told = 0;
        for (const auto &[kind, body] : QList<std::pair<NoticeKind, QString>>{
                 {NoticeKind::backendUnreachable, QStringLiteral("lost 1")},
                 {NoticeKind::backendReachable, QStringLiteral("back 1")},
                 {NoticeKind::positionClosed, QStringLiteral("closed")},
                 {NoticeKind::backendUnreachable, QStringLiteral("lost 2")},
             }) {
            send(notifier, kind, body);
            ++told;
            QTRY_COMPARE(service.calls().size(), told);
        }
        const uint lost1 = service.calls().at(0).id;
        QCOMPARE(service.calls().at(0).replacesId, 0u);
        QCOMPARE(service.calls().at(1).replacesId, lost1);
        QCOMPARE(service.calls().at(2).replacesId, 0u);
        QCOMPARE(service.calls().at(3).replacesId, 0u);
        const uint lost2 = service.calls().at(3).id;
        QVERIFY(lost2 != lost1);

        // The second loss is dismissed: its comeback shows as a new notice, and clicks on the
        // replaced notice still raise the window.
        service.close(lost2);
        QSignalSpy activated(&notifier, &DesktopNotifier::activated);
        service.invokeAction(lost1, QStringLiteral("default"));
        QTRY_COMPARE(activated.size(), 1);
        send(notifier, NoticeKind::backendReachable, QStringLiteral("back 2"));
        QTRY_COMPARE(service.calls().size(), 5);
        QCOMPARE(service.calls().at(4).replacesId, 0u);
    }

    // A service that answers late, or never, holds no notice back: each reaches it within a
    // second of being handed over. The notice of a comeback takes the place of the loss's where
    // the service gives that one's id in time; otherwise it shows as new, and the notice of the
    // loss goes as soon as its id is known, since the loss has ended.
    void noNoticeWaitsOnTheService_data()
    {
        QTest::addColumn<int>("answerMs");
        QTest::addColumn<bool>("backReplacesLost");
        QTest::addColumn<bool>("lostIsClosed");
        QTest::newRow("answers at once") << 0 << true << false;
        QTest::newRow("answers in 150 ms") << 150 << true << false;
        QTest::newRow("answers after 3 s") << 3000 << false << true;
        QTest::newRow("never answers") << -1 << false << false;
    }

    void noNoticeWaitsOnTheService()
    {
        QFETCH(int, answerMs);
        QFETCH(bool, backReplacesLost);
        QFETCH(bool, lostIsClosed);
        FakeNotificationService service;
        QVERIFY(service.isRegistered());
        service.setAnswerDelay(answerMs < 0
                                   ? std::nullopt
                                   : std::optional<std::chrono::milliseconds>(std::chrono::milliseconds(answerMs)));
        DesktopNotifier notifier;

        const QList<std::pair<NoticeKind, QString>> sent{
            {NoticeKind::backendUnreachable, QStringLiteral("lost")},
            {NoticeKind::pendingOrderFilled, QStringLiteral("filled")},
            {NoticeKind::positionClosed, QStringLiteral("closed")},
            {NoticeKind::backendReachable, QStringLiteral("back")},
            {NoticeKind::autoTradeStaged, QStringLiteral("staged")},
            {NoticeKind::signedOut, QStringLiteral("signed out")},
        };
        QHash<QString, qint64> handedOverAt;
        for (const auto &[kind, body] : sent) {
            handedOverAt.insert(body, service.elapsed());
            send(notifier, kind, body);
            QTest::qWait(50);
        }

        QTRY_COMPARE_WITH_TIMEOUT(service.calls().size(), sent.size(), 2000);
        QHash<QString, qsizetype> arrival;
        for (qsizetype i = 0; i < service.calls().size(); ++i) {
            const brevenor::test::NotifyCall &call = service.calls().at(i);
            arrival.insert(call.body, i);
            const qint64 took = call.arrivedAtMs - handedOverAt.value(call.body);
            QVERIFY2(took < 1000, qPrintable(QStringLiteral("%1 took %2 ms").arg(call.body).arg(took)));
        }
        // The loss is never told after its end.
        QVERIFY(arrival.value(QStringLiteral("lost")) < arrival.value(QStringLiteral("back")));
        const brevenor::test::NotifyCall &lost = service.calls().at(arrival.value(QStringLiteral("lost")));
        const brevenor::test::NotifyCall &back = service.calls().at(arrival.value(QStringLiteral("back")));
        QCOMPARE(back.replacesId, backReplacesLost ? lost.id : 0u);

        if (lostIsClosed) {
            QTRY_COMPARE_WITH_TIMEOUT(service.closeCalls(), QList<uint>{lost.id}, 5000);
        } else {
            // Every answer that comes is in by now.
            QTest::qWait(answerMs < 0 ? 200 : answerMs + 200);
            QCOMPARE(service.closeCalls(), QList<uint>());
        }
    }

    // A comeback still waiting for the id of its loss when the backend is lost again is news of
    // a state that has ended: it is not sent at all.
    void aComebackOvertakenByANewLossIsNotSent()
    {
        FakeNotificationService service;
        QVERIFY(service.isRegistered());
        service.setAnswerDelay(std::chrono::milliseconds(200));
        DesktopNotifier notifier;

        send(notifier, NoticeKind::backendUnreachable, QStringLiteral("lost 1"));
        send(notifier, NoticeKind::backendReachable, QStringLiteral("back"));
        QTest::qWait(50);
        send(notifier, NoticeKind::backendUnreachable, QStringLiteral("lost 2"));

        QTRY_COMPARE(service.calls().size(), 2);
        QTest::qWait(int(DesktopNotifier::replaceWait.count()) + 300);
        QStringList bodies;
        for (const brevenor::test::NotifyCall &call : service.calls())
            bodies << call.body;
        QCOMPARE(bodies, QStringList({QStringLiteral("lost 1"), QStringLiteral("lost 2")}));
    }

    // The body as the service receives it: one line of plain text that markup cannot change.
    void bodyIsPlainText_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("sent");

        const QString ellipsis = QStringLiteral("\u2026");
        QTest::newRow("as it is") << "Order #42 is now an open position."
                                  << "Order #42 is now an open position.";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("markup characters") << "<b>P&L</b> > 0"
                                           << "&lt;b&gt;P&amp;L&lt;/b&gt; &gt; 0";
        QTest::newRow("an entity stays as typed") << "&amp;"
                                                  << "&amp;amp;";
        QTest::newRow("first line only") << "Bad gateway\n<html>\n<body>"
                                         << "Bad gateway";
        QTest::newRow("first line of CR LF") << "Bad gateway\r\nmore"
                                             << "Bad gateway";
        QTest::newRow("line separator") << QString("one") + QChar(0x2028) + "two"
                                        << "one";
        QTest::newRow("blank lines around") << "\n  maintenance  \n\n"
                                            << "maintenance";
        QTest::newRow("200 characters stay") << QString(200, 'a') << QString(200, 'a');
        QTest::newRow("201 are cut") << QString(201, 'a') << QString(199, 'a') + ellipsis;
        QTest::newRow("no space before the ellipsis") << QString(198, 'a') + "  bbb" << QString(198, 'a') + ellipsis;
        QTest::newRow("cut counts characters, not entities")
            << QString(198, '&') + "bbb" << QString(198, '&').replace("&", "&amp;") + "b" + ellipsis;
        const QString smile = QString::fromUcs4(U"\U0001F600");
        QTest::newRow("a whole character at the cut")
            << QString(197, 'a') + smile + "bbb" << QString(197, 'a') + smile + ellipsis;
        QTest::newRow("no half character") << QString(198, 'a') + smile + "bbb" << QString(198, 'a') + ellipsis;
    }

    void bodyIsPlainText()
    {
        QFETCH(QString, body);
        QTEST(DesktopNotifier::plainBody(body), "sent");
    }

    void theServiceReceivesThePlainBody()
    {
        FakeNotificationService service;
        QVERIFY(service.isRegistered());
        DesktopNotifier notifier;

        notifier.notify(notice(QStringLiteral("Cannot reach backend"), QStringLiteral("a < b\nsecond line")));

        QTRY_COMPARE(service.calls().size(), 1);
        QCOMPARE(service.calls().constFirst().body, "a &lt; b");
    }

    void onlyAClickOnOurOpenNoticeRaisesTheWindow()
    {
        FakeNotificationService service;
        QVERIFY(service.isRegistered());
        DesktopNotifier notifier;
        QSignalSpy activated(&notifier, &DesktopNotifier::activated);

        notifier.notify(
            notice(QStringLiteral("Pending order filled"), QStringLiteral("Order #42 is now an open position.")));
        notifier.notify(notice(QStringLiteral("Cannot reach backend"), QStringLiteral("connection refused")));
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
        notifier.notify(notice(QStringLiteral("Position closed"), QStringLiteral("not to be shown")));
        notifier.setEnabled(true);
        notifier.notify(notice(QStringLiteral("Backend connected again"), QStringLiteral("shown")));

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
        notifier.notify(notice(QStringLiteral("Position closed"), QStringLiteral("not to be shown")));
        QVERIFY(settings.apply(defaults.copyWith({.desktopNotifications = true})));
        notifier.notify(notice(QStringLiteral("Position closed"), QStringLiteral("shown")));

        // Calls cross the bus in the order they were sent, so one call means the first was held back.
        QTRY_COMPARE(service.calls().size(), 1);
        QCOMPARE(service.calls().constFirst().body, "shown");
        QTest::qWait(100);
        QCOMPARE(service.calls().size(), 1);
    }

    // The switch as stored holds from the moment the notifier is attached, before any holder
    // has read the settings: nothing is sent while it is off.
    void theStoredSwitchHoldsFromTheStart()
    {
        FakeNotificationService service;
        QVERIFY(service.isRegistered());
        {
            const auto store = brevenor::openPreferenceStore();
            store->setValue(QStringLiteral("desktop_notifications"), QStringLiteral("false"));
            store->sync();
        }
        QQmlEngine engine;
        DesktopNotifier notifier;

        brevenor::holder_wiring::attachNotifier(engine, &notifier);
        send(notifier, NoticeKind::signedOut, QStringLiteral("not to be shown"));
        brevenor::openPreferenceStore()->remove(QStringLiteral("desktop_notifications"));

        QVERIFY(!notifier.isEnabled());
        QTest::qWait(100);
        QCOMPARE(service.calls().size(), 0);
    }

    // A preference file that is no settings file is told on the desktop as the holders start,
    // naming the file and where it was kept.
    void aStoreInABadWayIsToldAtStart()
    {
        FakeNotificationService service;
        QVERIFY(service.isRegistered());
        const QString file = brevenor::openPreferenceStore()->fileName();
        {
            QFile damaged(file);
            QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QVERIFY(damaged.write(QByteArray("\x00\xff\xfe[General]\x00", 13)) == 13);
        }
        QQmlEngine engine;
        DesktopNotifier notifier;
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^The preference file .* is damaged")));

        brevenor::holder_wiring::attachNotifier(engine, &notifier);

        QTRY_COMPARE(service.calls().size(), 1);
        const brevenor::test::NotifyCall &call = service.calls().constFirst();
        QCOMPARE(call.summary, "Settings could not be read");
        QVERIFY2(call.body.startsWith(QStringLiteral("The preference file %1 is damaged. It was kept as "
                                                     "brevenor.ini.damaged-")
                                          .arg(file)),
                 qPrintable(call.body));
        QVERIFY(!QFileInfo::exists(file));
        const QFileInfo store(file);
        for (const QString &aside : QDir(store.absolutePath()).entryList({store.fileName() + ".damaged-*"}))
            QVERIFY(QFile::remove(store.absoluteDir().filePath(aside)));
    }

    void withoutTheServiceOneLineAndThenGoesOn()
    {
        DesktopNotifier notifier;
        QTest::ignoreMessage(QtWarningMsg, unavailableLine);
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));

        notifier.notify(notice(QStringLiteral("Position closed"), QStringLiteral("first")));
        notifier.notify(notice(QStringLiteral("Position closed"), QStringLiteral("second")));
        notifier.notify(notice(QStringLiteral("Position closed"), QStringLiteral("third")));
        // The bus refuses each call at once; give the refusals time to come back and be told.
        QTest::qWait(500);

        // A service that comes later gets the next notice.
        FakeNotificationService service;
        QVERIFY(service.isRegistered());
        notifier.notify(notice(QStringLiteral("Backend connected again"), QStringLiteral("fourth")));
        QTRY_COMPARE(service.calls().size(), 1);
        QCOMPARE(service.calls().constFirst().body, "fourth");
    }

    void withoutABusOneLine()
    {
        DesktopNotifier notifier{QDBusConnection(QStringLiteral("never-connected"))};
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(unavailableLine.pattern() + "there is no session bus$"));
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));

        notifier.notify(notice(QStringLiteral("Position closed"), QStringLiteral("first")));
        notifier.notify(notice(QStringLiteral("Position closed"), QStringLiteral("second")));
    }
};

BREVENOR_TEST_MAIN(DesktopNotifierTest)
#include "test_desktop_notifier.moc"
