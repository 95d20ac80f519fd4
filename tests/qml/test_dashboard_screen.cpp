// SPDX-License-Identifier: MIT
#include "backend_fixture.h"
#include "shell_fixture.h"

#include "services/preference_store.h"
#include "state/auth_provider.h"
#include "state/trading_provider.h"
#include "support/fake_http_server.h"
#include "support/test_main.h"
#include "support/visual_tree.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>

using namespace std::chrono_literals;
using brevenor::AuthProvider;
using brevenor::TradingProvider;
using brevenor::test::await;
using brevenor::test::FakeHttpServer;
using brevenor::test::FakeReply;
using brevenor::test::named;
using brevenor::test::Shell;
using brevenor::test::shownItems;

namespace {

namespace body = brevenor::test::body;

// Long enough for a request that should not be sent, or a notice that should not come, to show.
void dwell()
{
    // qWait keeps the event loop running, so requests, timers and notices go on during the pause;
    // a plain sleep would hold back the very thing being looked for.
    QTest::qWait(300);
}

// A null object or a missing property gives an empty string, so a comparison fails with a readable
// difference instead of a crash. Dialogs and the title bar are read through "title".
QString textOf(const QObject *object, const char *property = "text")
{
    return object ? object->property(property).toString() : QString();
}

// The texts of the visible items under `item` that contain `fragment`.
QStringList shownTexts(QQuickItem *item, const QString &fragment)
{
    QStringList found;
    // Items without a text property, or with one that is not a string, are passed over. The match
    // is case-sensitive and takes any part of the text: "10000.00" finds "10000.00 USD".
    const auto items = shownItems(item, [&fragment](const QQuickItem *shown) {
        const QVariant text = shown->property("text");
        return text.typeId() == QMetaType::QString && text.toString().contains(fragment);
    });
    for (const QQuickItem *shown : items)
        found << shown->property("text").toString();
    return found;
}

// The turning animation inside a progress ring.
QObject *ringAnimation(QQuickItem *ring)
{
    const auto objects = ring->findChildren<QObject *>();
    for (QObject *object : objects) {
        // The class name is searched for a part only, because the C++ class behind the QML type
        // carries a prefix. The first match is returned, and callers must check for null.
        if (QByteArray(object->metaObject()->className()).contains("RotationAnimator"))
            return object;
    }
    return nullptr;
}

} // namespace

// The tests drive the dashboard as a user would, with clicks and keys on a complete Shell, and
// compare three views of the result: what is drawn, what the TradingProvider holds and which
// requests the fake backend recorded. A test sets its routes, builds the Shell, passes the
// disclaimer with openDashboard and waits for the first refresh to end before it acts. Checks that
// nothing happened follow a dwell, since an immediate look would pass too early.
class DashboardScreenTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // init stores a token before every test, so this check has to come first.
        QVERIFY2(brevenor::test::usesPrivateKeyring(),
                 "run through tests/integration/run_with_keyring.sh: these tests store sign-in tokens");
    }

    void init()
    {
        brevenor::test::serveAccounts(m_accounts);
        // The backend is created before the stores are reset, because its base address is written
        // into them. Preferences and token follow the reset, so they are set on top of a known
        // state.
        m_backend = std::make_unique<FakeHttpServer>();
        brevenor::test::FakeBackend::serveHealthy(*m_backend, QStringLiteral("XAUUSD"));
        brevenor::test::resetStores(m_accounts.baseUrl(), m_backend->baseUrl());
        // One refresh at start and then only what a test asks for.
        setPreference("poll_interval_seconds", 300);
        // With a token in store the shell starts signed in, and openDashboard has only the
        // disclaimer to pass.
        brevenor::test::storeToken(QStringLiteral("token-1"));
        QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/Brevenor/")));
    }

    void titleNamesTheMarket_data()
    {
        // The title is the symbol exactly as stored, followed by the market's name. "xagusd" keeps
        // its lower case yet is known as Silver, "GOLD.m" is known in spite of its suffix, and a
        // symbol with no known name, such as EURUSD, stands in for the name itself.
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<QString>("title");
        QTest::newRow("gold") << "XAUUSD"
                              << "XAUUSD · Gold";
        QTest::newRow("silver, stored in lower case") << "xagusd"
                                                      << "xagusd · Silver";
        QTest::newRow("gold by name") << "GOLD.m"
                                      << "GOLD.m · Gold";
        QTest::newRow("anything else") << "EURUSD"
                                       << "EURUSD · EURUSD";
    }

    void titleNamesTheMarket()
    {
        QFETCH(QString, symbol);
        QFETCH(QString, title);
        // The symbol is saved before the Shell is built, and the healthy routes are laid out for
        // the same symbol, so that the fetches which follow find their answers.
        setPreference("symbol", symbol);
        brevenor::test::FakeBackend::serveHealthy(*m_backend, symbol);
        Shell shell;
        QQuickItem *dashboard = openDashboard(shell);
        // The title depends on the stored symbol, so it is read only once the settings have been
        // loaded.
        QTRY_VERIFY(trading(shell)->settingsReady());

        // The bar is found from its refresh button by climbing the parents to the first object
        // that has a title. If there is none the loop ends on null, and the check below it reports
        // that.
        QObject *bar = shell.shown(QStringLiteral("dashboardRefresh"));
        while (bar && !bar->property("title").isValid())
            bar = bar->parent();
        QVERIFY(bar);
        QCOMPARE(textOf(bar, "title"), title);
        QVERIFY(dashboard);
    }

    // No account yet: greeting, spinner, switch, buttons and activity, with the connecting
    // banner. The account then replaces the spinner; a hidden dashboard stops the ring.
    void spinnerWaitsForTheFirstAccount()
    {
        // Everything up to the return from the chart has to run while this answer is still out.
        // The 1500 ms leave time for that and still lie within the five seconds a QTRY check waits
        // by default.
        FakeReply slowAccount = FakeReply::json(200, body::account);
        slowAccount.delay = 1500ms;
        m_backend->route("GET", QStringLiteral("/account"), slowAccount);
        Shell shell;
        openDashboard(shell);

        QQuickItem *spinner = shell.shown(QStringLiteral("accountSpinner"));
        QVERIFY(spinner);
        QCOMPARE(textOf(shell.shown(QStringLiteral("statusBanner"))), QStringLiteral("Connecting to backend…"));
        for (const char *name : {"greeting", "autoTradeSwitch", "buyButton", "sellButton", "activityLog"})
            QVERIFY2(shell.shown(QString::fromLatin1(name)), name);
        QVERIFY(!shell.shown(QStringLiteral("accountCard")));
        // This pointer is used again after the screen has been left and after the account has
        // come. That relies on the dashboard and its spinner being hidden, not destroyed; loading
        // them anew would leave it dangling.
        QObject *turning = ringAnimation(spinner);
        QVERIFY(turning);
        QVERIFY(turning->property("running").toBool());

        // Another destination hides the dashboard: its ring must stop while it waits.
        shell.click(shell.shown(QStringLiteral("navigation_chart")));
        QTRY_VERIFY(!shell.shown(QStringLiteral("dashboardScreen")));
        QVERIFY(!turning->property("running").toBool());
        shell.click(shell.shown(QStringLiteral("navigation_home")));
        QTRY_VERIFY(shell.shown(QStringLiteral("dashboardScreen")));
        // The account is still awaited here, so the ring has to turn again on return.
        QVERIFY(turning->property("running").toBool());

        // The card's arrival marks the end of the wait; from then on spinner and animation must
        // both be off, and the banner has moved from connecting to the account's mode.
        QTRY_VERIFY(shell.shown(QStringLiteral("accountCard")));
        QVERIFY(!shell.shown(QStringLiteral("accountSpinner")));
        QVERIFY(!turning->property("running").toBool());
        QVERIFY(shell.shown(QStringLiteral("signalCard")));
        QCOMPARE(textOf(shell.shown(QStringLiteral("statusBanner"))),
                 QStringLiteral("DEMO MODE — no real money at risk"));
    }

    // Every fetch fails before any account came: the banner alone tells it, with no spinner.
    void failureWithoutAccountRemovesTheSpinner()
    {
        // The handler does not look at the request, so all backend calls get the same 503. The
        // accounts server is not touched, and sign-in still works.
        m_backend->setHandler([](const brevenor::test::RecordedRequest &) {
            return FakeReply::json(503, R"({"detail":"terminal offline"})");
        });
        Shell shell;
        openDashboard(shell);
        // The status is error here, where nothing could be fetched; a single failed part beside
        // good ones gives degraded.
        QTRY_COMPARE(trading(shell)->connectionStatus(), brevenor::ConnectionStatus::error);
        QVERIFY(!shell.shown(QStringLiteral("accountSpinner")));
        QVERIFY(!shell.shown(QStringLiteral("accountCard")));
        QVERIFY(!shell.shown(QStringLiteral("signalCard")));
        const QString banner = textOf(shell.shown(QStringLiteral("statusBanner")));
        // Only the backend's detail is looked for, so the wording around it may change.
        QVERIFY2(banner.contains(QStringLiteral("terminal offline")), qPrintable(banner));
    }

    void activityShowsTheTenNewestLines()
    {
        Shell shell;
        openDashboard(shell);
        TradingProvider *provider = trading(shell);
        // The first refresh has to be over and an account present, so that the empty log belongs
        // to a loaded dashboard and not to one still starting.
        QTRY_VERIFY(!provider->isRefreshing() && provider->account());
        QVERIFY(shell.shown(QStringLiteral("activityEmpty")));
        QCOMPARE(textOf(shell.shown(QStringLiteral("activityEmpty"))), QStringLiteral("No activity yet."));

        // Auto-trade starts off and i = 0 turns it on, so each of the 25 calls is a real change
        // and adds one line. Calling the provider directly avoids the confirmation dialog.
        for (int i = 0; i < 25; ++i)
            provider->setAutoTradeEnabled(i % 2 == 0);
        QCOMPARE(provider->activityLog().size(), 25);
        QQuickItem *log = shell.shown(QStringLiteral("activityLog"));
        QTRY_COMPARE(shownItems(log, named(QStringLiteral("activityLine"))).size(), 10);
        const QList<QQuickItem *> lines = shownItems(log, named(QStringLiteral("activityLine")));
        // The log keeps its newest line first, so line i on the screen must be entry i of the log.
        // Neighbouring entries alternate between enabled and disabled, so a list shifted by one
        // would not match.
        for (int i = 0; i < lines.size(); ++i)
            QCOMPARE(textOf(lines.at(i)), provider->activityLog().at(i));
        QVERIFY(!shell.shown(QStringLiteral("activityEmpty")));
    }

    // The notice comes after the follow-up refresh, with the answer's outcome.
    void manualOrderNotice_data()
    {
        // The rows cover the forms of the notice: a ticket is added in brackets when there is one
        // and left out when not, a rejection quotes the message even when it is empty, which
        // leaves "Order rejected: " with its trailing space, and an HTTP error quotes the detail.
        // The side is named only in the notice of a placed order.
        QTest::addColumn<QString>("side");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("notice");
        QTest::newRow("placed") << "BUY" << 200
                                << QByteArray(R"({"success":true,"ticket":123456789,"price":2345.6,"message":"done"})")
                                << "BUY order placed (#123456789)";
        QTest::newRow("placed without a ticket")
            << "SELL" << 200 << QByteArray(R"({"success":true,"price":2345.6})") << "SELL order placed";
        QTest::newRow("rejected with an empty message")
            << "SELL" << 200 << QByteArray(R"({"success":false,"message":""})") << "Order rejected: ";
        QTest::newRow("rejected") << "BUY" << 200 << QByteArray(R"({"success":false,"message":"Market closed"})")
                                  << "Order rejected: Market closed";
        QTest::newRow("failed") << "SELL" << 502 << QByteArray(R"({"detail":"MT5 terminal not connected"})")
                                << "Trade failed: MT5 terminal not connected";
    }

    void manualOrderNotice()
    {
        QFETCH(QString, side);
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QString, notice);
        m_backend->route("POST", QStringLiteral("/trade"), FakeReply::json(status, answer));
        Shell shell;
        openDashboard(shell);
        TradingProvider *provider = trading(shell);
        QTRY_VERIFY(!provider->isRefreshing() && provider->account());
        // The notifier is known here only as a QObject, so the signal is named by string and
        // checked at run time. isValid catches a missing object or a changed signature, which
        // would otherwise look like a notice that never came.
        QSignalSpy notices(notifier(shell), SIGNAL(posted(QString)));
        QVERIFY(notices.isValid());

        // The click only opens the question; the title then has to name the side that was clicked.
        shell.click(
            shell.shown(side == QLatin1String("BUY") ? QStringLiteral("buyButton") : QStringLiteral("sellButton")));
        QTRY_VERIFY(shell.isOpen(QStringLiteral("tradeConfirmDialog")));
        QCOMPARE(textOf(shell.object(QStringLiteral("tradeConfirmDialog")), "title"),
                 QStringLiteral("Confirm ") + side);
        // The count is taken before confirming, so a larger one when the notice arrives proves
        // that the follow-up refresh had already asked for the account.
        const int accountFetches = count("GET", QStringLiteral("/account"));
        shell.click(qobject_cast<QQuickItem *>(shell.object(QStringLiteral("dialogConfirm"))));

        QTRY_COMPARE(notices.size(), 1);
        QCOMPARE(notices.at(0).at(0).toString(), notice);
        QCOMPARE(count("POST", QStringLiteral("/trade")), 1);
        // A rejected order also answers 200 and is held to this order of events. For the 502 row
        // the test says nothing about a refresh.
        if (status == 200)
            QVERIFY2(count("GET", QStringLiteral("/account")) > accountFetches,
                     "the notice came before the follow-up refresh");
        QTRY_VERIFY(!shell.object(QStringLiteral("tradeConfirmDialog")));
        // A second notice or a late repeat would arrive in this pause.
        dwell();
        QCOMPARE(notices.size(), 1);
    }

    void dismissedOrderSendsNothing()
    {
        Shell shell;
        openDashboard(shell);
        QTRY_VERIFY(!trading(shell)->isRefreshing());
        QSignalSpy notices(notifier(shell), SIGNAL(posted(QString)));
        QVERIFY(notices.isValid());

        // BUY is dismissed with Escape and SELL with the Cancel button, so both ways out are
        // covered.
        shell.click(shell.shown(QStringLiteral("buyButton")));
        QTRY_VERIFY(shell.isOpen(QStringLiteral("tradeConfirmDialog")));
        shell.press(Qt::Key_Escape);
        QTRY_VERIFY(!shell.object(QStringLiteral("tradeConfirmDialog")));

        shell.click(shell.shown(QStringLiteral("sellButton")));
        QTRY_VERIFY(shell.isOpen(QStringLiteral("tradeConfirmDialog")));
        shell.click(qobject_cast<QQuickItem *>(shell.object(QStringLiteral("dialogCancel"))));
        QTRY_VERIFY(!shell.object(QStringLiteral("tradeConfirmDialog")));

        // One pause serves both dismissals, since the counts cover the whole test.
        dwell();
        QCOMPARE(count("POST", QStringLiteral("/trade")), 0);
        QCOMPARE(notices.size(), 0);
    }

    // The keyboard stays where the mouse left it, on BUY. Return then reopens the question, but
    // only a deliberate move to Confirm can answer yes.
    void returnNeverConfirmsAnOrderByItself()
    {
        // The route would accept an order, so one sent by mistake would succeed and be counted.
        m_backend->route("POST", QStringLiteral("/trade"), FakeReply::json(200, R"({"success":true,"ticket":9})"));
        Shell shell;
        openDashboard(shell);
        QTRY_VERIFY(!trading(shell)->isRefreshing() && trading(shell)->account());

        shell.click(shell.shown(QStringLiteral("buyButton")));
        QTRY_VERIFY(shell.isOpen(QStringLiteral("tradeConfirmDialog")));
        // Closing the dialog gives the focus back to BUY, where the click had put it. The next
        // Return depends on that.
        shell.click(qobject_cast<QQuickItem *>(shell.object(QStringLiteral("dialogCancel"))));
        QTRY_VERIFY(!shell.object(QStringLiteral("tradeConfirmDialog")));
        shell.press(Qt::Key_Return);
        QTRY_VERIFY(shell.isOpen(QStringLiteral("tradeConfirmDialog")));
        // This Return goes to the open dialog and must close it without an order: the answer that
        // has the focus at first is not Confirm.
        shell.press(Qt::Key_Return);
        QTRY_VERIFY(!shell.object(QStringLiteral("tradeConfirmDialog")));
        dwell();
        QCOMPARE(count("POST", QStringLiteral("/trade")), 0);

        shell.press(Qt::Key_Return);
        QTRY_VERIFY(shell.isOpen(QStringLiteral("tradeConfirmDialog")));
        // One Tab moves from the first focused answer to Confirm, so a change in the order or
        // number of the dialog's buttons also changes this step.
        shell.press(Qt::Key_Tab);
        shell.press(Qt::Key_Enter);
        QTRY_COMPARE(count("POST", QStringLiteral("/trade")), 1);
        QTRY_VERIFY(!shell.object(QStringLiteral("tradeConfirmDialog")));
        // The count is read again after a pause, so an order sent twice by one key press would
        // show.
        dwell();
        QCOMPARE(count("POST", QStringLiteral("/trade")), 1);
    }

    // A sign-out while the order is under way takes the dashboard, and the notice with it.
    void noNoticeAfterTheDashboardIsGone()
    {
        // The answer is held back for 600 ms so that the sign-out can finish before it arrives.
        FakeReply slowTrade = FakeReply::json(200, R"({"success":true,"ticket":77})");
        slowTrade.delay = 600ms;
        m_backend->route("POST", QStringLiteral("/trade"), slowTrade);
        Shell shell;
        openDashboard(shell);
        TradingProvider *provider = trading(shell);
        QTRY_VERIFY(!provider->isRefreshing());
        QSignalSpy notices(notifier(shell), SIGNAL(posted(QString)));
        QVERIFY(notices.isValid());

        shell.click(shell.shown(QStringLiteral("buyButton")));
        QTRY_VERIFY(shell.isOpen(QStringLiteral("tradeConfirmDialog")));
        shell.click(qobject_cast<QQuickItem *>(shell.object(QStringLiteral("dialogConfirm"))));
        // The backend must have received the order before the sign-out; otherwise the test would
        // cover an order that was never sent.
        QTRY_COMPARE(count("POST", QStringLiteral("/trade")), 1);
        await(qobject_cast<AuthProvider *>(shell.authProvider())->logout());
        // The dashboard is looked up with object(), not shown(), so it has to be gone and not
        // merely hidden.
        QTRY_VERIFY(!shell.object(QStringLiteral("dashboardScreen")));

        // The answer reaches a holder whose session has ended: no line and no notice.
        QTest::qWait(int(slowTrade.delay.count()));
        dwell();
        // Auto-trade was never on, so the sign-out itself writes no line and the log must be quite
        // empty. The provider belongs to the engine and outlives the dashboard, so it can still be
        // asked.
        QVERIFY(provider->activityLog().isEmpty());
        QCOMPARE(notices.size(), 0);
    }

    // The switch shows the holder's value only: a refused confirmation leaves it and the log as
    // they were, a confirmed one turns auto-trade on, and switching off never asks.
    void autoTradeSwitchFollowsTheHolder()
    {
        Shell shell;
        openDashboard(shell);
        TradingProvider *provider = trading(shell);
        QTRY_VERIFY(!provider->isRefreshing());
        QQuickItem *toggle = shell.shown(QStringLiteral("autoTradeSwitch"));
        // The whole log is kept for comparison, so a cancelled question may neither add a line nor
        // change one.
        const QStringList logBefore = provider->activityLog();

        shell.click(toggle);
        QTRY_VERIFY(shell.isOpen(QStringLiteral("autoTradeConfirmDialog")));
        // This is read while the question is still open: the click alone must not move the switch.
        QVERIFY2(!toggle->property("checked").toBool(), "the switch moved before the holder did");
        shell.click(qobject_cast<QQuickItem *>(shell.object(QStringLiteral("dialogCancel"))));
        QTRY_VERIFY(!shell.object(QStringLiteral("autoTradeConfirmDialog")));
        dwell();
        QVERIFY(!provider->autoTradeEnabled());
        QVERIFY(!toggle->property("checked").toBool());
        QCOMPARE(provider->activityLog(), logBefore);

        shell.click(toggle);
        QTRY_VERIFY(shell.isOpen(QStringLiteral("autoTradeConfirmDialog")));
        shell.click(qobject_cast<QQuickItem *>(shell.object(QStringLiteral("dialogConfirm"))));
        // Once the provider has changed, the switch is read without a further wait, because its
        // binding is updated in the same step.
        QTRY_VERIFY(provider->autoTradeEnabled());
        QVERIFY(toggle->property("checked").toBool());
        QTRY_VERIFY(!shell.object(QStringLiteral("autoTradeConfirmDialog")));

        shell.click(toggle);
        QTRY_VERIFY(!provider->autoTradeEnabled());
        QVERIFY(!toggle->property("checked").toBool());
        // Switching off takes effect without a dialog, so none may be open once the provider is
        // off.
        QVERIFY(!shell.isOpen(QStringLiteral("autoTradeConfirmDialog")));

        // A change made elsewhere reaches the switch too.
        provider->setAutoTradeEnabled(true);
        // The clicks above must have left the binding in place. Had a handler assigned `checked`
        // in QML, the binding would be gone and this change would not reach the switch.
        QTRY_VERIFY(toggle->property("checked").toBool());
    }

    // A sign-out ends the trading session: auto-trade goes off with its usual line, and nothing
    // of the session, figures, positions or activity, is drawn for the account that signs in
    // next, not even in the frames before its own figures arrive.
    void signOutEndsTheSession()
    {
        // Ticket 41 gives the first session a position that can be recognised later by "#41".
        m_backend->route(
            "GET", QStringLiteral("/positions"),
            FakeReply::json(200, brevenor::test::body::list({brevenor::test::body::position(41, "BUY", 0.01, 5.6)})));
        Shell shell;
        openDashboard(shell);
        TradingProvider *provider = trading(shell);
        QTRY_VERIFY(!provider->isRefreshing() && provider->account() && !provider->positions().isEmpty());
        provider->setAutoTradeEnabled(true);
        // The search starts at the window's root item, so leftovers anywhere on the screen are
        // found, not just those on the dashboard.
        const auto everShown = [&](const QString &text) {
            return !shownTexts(shell.window()->contentItem(), text).isEmpty();
        };
        // The old figures have to be on the screen once; if they had never been drawn, their
        // absence later would prove nothing.
        QTRY_VERIFY(everShown(QStringLiteral("10000.00 USD")) && everShown(QStringLiteral("Auto-trade ENABLED")));

        await(qobject_cast<AuthProvider *>(shell.authProvider())->logout());
        QTRY_VERIFY(shell.shown(QStringLiteral("emailField")));
        QVERIFY(!provider->autoTradeEnabled());
        // The newest line comes first. Other text stands before the message, so only the end is
        // compared. This line is still in the log after the sign-out and must be gone after the
        // next sign-in.
        QVERIFY2(provider->activityLog().first().endsWith(QLatin1String("  Auto-trade disabled")),
                 qPrintable(provider->activityLog().first()));
        QVERIFY(!provider->polling().active);

        // The next account's figures come late, so frames are drawn while they are awaited.
        FakeReply laterAccount = FakeReply::json(200, QByteArray(body::account).replace("10000.0", "20000.0"));
        // The delay of 800 ms opens the gap in which old figures could still be drawn.
        laterAccount.delay = 800ms;
        m_backend->route("GET", QStringLiteral("/account"), laterAccount);
        // The new account has no positions, so a "#41" seen from here on can only come from the
        // old session.
        m_backend->route("GET", QStringLiteral("/positions"), FakeReply::json(200, body::noItems));
        QStringList leaked;
        int frames = 0;
        // The fragments belong to the first session alone: "20000.00" does not contain "10000.00",
        // so the new balance raises no false alarm.
        const QStringList oldSession{QStringLiteral("10000.00"), QStringLiteral("Auto-trade ENABLED"),
                                     QStringLiteral("#41")};
        // frameSwapped may be emitted from the render thread. Passing `this` as context makes the
        // lambda run in the test's own thread, where the items may be read.
        const auto connection = connect(shell.window(), &QQuickWindow::frameSwapped, this, [&] {
            ++frames;
            for (const QString &text : oldSession)
                leaked << shownTexts(shell.window()->contentItem(), text);
        });
        QVERIFY(brevenor::test::enterDestination(shell, QStringLiteral("home")));
        QTRY_VERIFY(everShown(QStringLiteral("20000.00 USD")));
        disconnect(connection);
        // Without at least one frame the empty list of leaks would mean nothing.
        QVERIFY(frames > 0);
        QVERIFY2(leaked.isEmpty(), qPrintable(leaked.join(QStringLiteral(" | "))));
        QVERIFY(!provider->autoTradeEnabled());
        QVERIFY(!shell.shown(QStringLiteral("autoTradeSwitch"))->property("checked").toBool());
        QVERIFY(provider->activityLog().isEmpty());
    }

    // A refresh that brings only new bars re-evaluates nothing bound to the account: the probe's
    // binding reads the balance as the account card does, and counts each evaluation.
    void balanceIsNotReevaluatedForNewBars()
    {
        Shell shell;
        openDashboard(shell);
        TradingProvider *provider = trading(shell);
        QTRY_VERIFY(!provider->isRefreshing() && shell.shown(QStringLiteral("accountCard")));
        // The probe is created in the shell's own engine, so its TradingProvider is the same
        // instance that the dashboard is bound to.
        QQmlComponent probeComponent(&shell.engine());
        // Each run of the binding pushes one entry into the array. A push changes the array in
        // place without a change signal, so counting does not trigger the binding again.
        probeComponent.setData(
            "import QtQml\nimport Brevenor\nQtObject {\n"
            "    property var evaluations: []\n"
            "    readonly property real balance: { evaluations.push(1); return TradingProvider.account.balance; }\n"
            "}",
            QUrl());
        const std::unique_ptr<QObject> probe(probeComponent.create());
        QVERIFY2(probe, qPrintable(probeComponent.errorString()));
        const auto evaluations = [&probe] { return probe->property("evaluations").toList().size(); };
        // One evaluation comes from creating the probe; later counts are measured from this one.
        QCOMPARE(evaluations(), 1);
        QCOMPARE(probe->property("balance").toDouble(), 10000.0);
        // The spies start after the first refresh, so they record only what the two refreshes
        // below cause.
        QSignalSpy bars(provider, &TradingProvider::candlesChanged);
        QSignalSpy account(provider, &TradingProvider::accountChanged);

        m_backend->route(
            "GET", QStringLiteral("/candles/XAUUSD"),
            FakeReply::json(200, R"([{"time":2,"open":1.5,"high":3.0,"low":1.0,"close":2.5,"volume":4}])"));
        // The refresh is awaited to its end, so the counts below are final and need no retry.
        await(provider->refresh());
        QCOMPARE(bars.size(), 1);
        // The account was fetched again with the same figures, yet no change may be signalled. The
        // provider therefore has to compare before it emits, or each poll would redraw the account
        // card.
        QCOMPARE(account.size(), 0);
        QCOMPARE(evaluations(), 1);

        // The same probe does follow a new balance.
        m_backend->route("GET", QStringLiteral("/account"),
                         FakeReply::json(200, QByteArray(body::account).replace("10000.0", "10500.0")));
        await(provider->refresh());
        // This guards the check above: a probe that never followed the provider would have stayed
        // at 1 as well. The changed balance takes it from 1 to 2.
        QCOMPARE(evaluations(), 2);
        QCOMPARE(probe->property("balance").toDouble(), 10500.0);
    }

    void refreshButtonAndF5Refresh()
    {
        Shell shell;
        openDashboard(shell);
        QTRY_VERIFY(!trading(shell)->isRefreshing() && trading(shell)->account());
        // With polling set to 300 seconds no other refresh falls into the test, so the counts can
        // be exact: one more for the button, two more after F5.
        const int before = count("GET", QStringLiteral("/account"));

        shell.click(shell.shown(QStringLiteral("dashboardRefresh")));
        QTRY_COMPARE(count("GET", QStringLiteral("/account")), before + 1);
        // The first refresh has to be over before F5 is pressed, so that the two are counted
        // apart.
        QTRY_VERIFY(!trading(shell)->isRefreshing());

        shell.press(Qt::Key_F5);
        QTRY_COMPARE(count("GET", QStringLiteral("/account")), before + 2);
        QTRY_VERIFY(!trading(shell)->isRefreshing());

        // Every button can be reached from the keyboard.
        QSet<QString> reached;
        // Only that each control gets the focus within 40 presses is checked, not the order.
        // Focused items without a name add an empty string, which does no harm in the set.
        for (int i = 0; i < 40; ++i) {
            shell.press(Qt::Key_Tab);
            if (QQuickItem *focused = shell.window()->activeFocusItem())
                reached << focused->objectName();
        }
        for (const char *name : {"dashboardRefresh", "autoTradeSwitch", "buyButton", "sellButton"})
            QVERIFY2(reached.contains(QString::fromLatin1(name)), name);
    }

    // The narrowest window still shows the whole width of every part, the buttons side by side.
    void layoutHoldsAt360()
    {
        Shell shell;
        // The window is resized before the dashboard is opened, so the parts are first laid out at
        // the narrow width.
        shell.window()->resize(360, 740);
        openDashboard(shell);
        QTRY_VERIFY(shell.shown(QStringLiteral("accountCard")) && shell.shown(QStringLiteral("signalCard")));
        QQuickItem *buy = shell.shown(QStringLiteral("buyButton"));
        QQuickItem *sell = shell.shown(QStringLiteral("sellButton"));
        // Equal widths are waited for, since the layout may need a few passes to settle; the boxes
        // below are measured after that.
        QTRY_COMPARE(buy->width(), sell->width());
        QVERIFY(buy->width() > 100);
        for (const char *name :
             {"statusBanner", "accountCard", "signalCard", "activityLog", "buyButton", "sellButton"}) {
            QQuickItem *item = shell.shown(QString::fromLatin1(name));
            // The parts are nested at different depths, so each box is mapped to the scene before
            // it is held against the window's edges. The half pixel over 360 allows for rounding.
            const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            QVERIFY2(box.left() >= 0 && box.right() <= 360.5, name);
        }
        // The switch's track lies inside the switch, so the card that lays it out keeps it whole.
        QQuickItem *autoSwitch = shell.shown(QStringLiteral("autoTradeSwitch"));
        // The track is the control's `indicator` item, whose position is relative to the switch,
        // so it can be compared with the switch's width directly.
        auto *track = autoSwitch->property("indicator").value<QQuickItem *>();
        QVERIFY(track);
        QVERIFY2(track->x() >= 0 && track->x() + track->width() <= autoSwitch->width() + 0.5,
                 qPrintable(QStringLiteral("track %1+%2 in a switch %3 wide")
                                .arg(track->x())
                                .arg(track->width())
                                .arg(autoSwitch->width())));
    }

    // On a wide window the cards and the trade buttons keep a readable width, centred, as the
    // settings' column does, while the title bar and the status strip span the window.
    void contentKeepsAReadableWidthOnAWideWindow()
    {
        Shell shell;
        shell.window()->resize(1600, 1000);
        openDashboard(shell);
        QTRY_VERIFY(shell.shown(QStringLiteral("accountCard")));
        QQuickItem *buy = shell.shown(QStringLiteral("buyButton"));
        QQuickItem *sell = shell.shown(QStringLiteral("sellButton"));
        QTRY_COMPARE(buy->width(), sell->width());
        // The two buttons are joined into one box, which stands for the width of the content
        // column.
        const QRectF buttons = buy->mapRectToScene(QRectF(0, 0, buy->width(), buy->height()))
                                   .united(sell->mapRectToScene(QRectF(0, 0, sell->width(), sell->height())));
        QVERIFY2(buttons.width() <= 720, qPrintable(QString::number(buttons.width())));
        // Centred means equal margins: a column 720 wide in a window of 1600 runs from 440 to 1160
        // and leaves 440 on both sides.
        QVERIFY2(qAbs(buttons.left() - (1600 - buttons.right())) < 1, "the buttons are not centred");
        for (const char *name : {"accountCard", "activityLog"}) {
            QQuickItem *item = shell.shown(QString::fromLatin1(name));
            const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            // The cards must share the edges of the button row, so they are held to the same width
            // and centre without measuring them again.
            QVERIFY2(qAbs(box.left() - buttons.left()) < 0.5 && qAbs(box.right() - buttons.right()) < 0.5, name);
        }
        QCOMPARE(shell.shown(QStringLiteral("statusBanner"))->width(), 1600.0);
    }

    // The notice of an order never lies over BUY or SELL, which the user may want again at
    // once: not where it floats by default, near the bottom, nor when the buttons are scrolled
    // to that place or half out of sight while it shows.
    void orderNoticeKeepsClearOfTheTradeButtons()
    {
        m_backend->route("POST", QStringLiteral("/trade"),
                         FakeReply::json(200, R"({"success":true,"ticket":123456789,"price":2345.6})"));
        Shell shell;
        openDashboard(shell);
        TradingProvider *provider = trading(shell);
        QTRY_VERIFY(!provider->isRefreshing() && provider->account());
        auto *list = qobject_cast<QQuickItem *>(shell.shown(QStringLiteral("dashboardList")));
        QQuickItem *buy = shell.shown(QStringLiteral("buyButton"));
        QQuickItem *sell = shell.shown(QStringLiteral("sellButton"));
        QVERIFY(list && buy && sell);
        // The buttons' bottom `above` pixels over the bottom of the list's view.
        const auto scrollButtonsTo = [&](qreal above) {
            // The button's bottom is taken in the coordinates of the view. In a view 600 high with
            // the bottom at 700 and `above` at 8, contentY grows by 700 - 600 + 8 = 108, which
            // brings the bottom to 592. A negative `above` puts it below the edge.
            const qreal bottom = buy->mapToItem(list, QPointF(0, buy->height())).y();
            list->setProperty("contentY", list->property("contentY").toReal() + bottom - list->height() + above);
        };
        scrollButtonsTo(8);
        // At least part of BUY has to lie in the view before it can be clicked.
        QTRY_VERIFY(!buy->mapRectToScene(QRectF(0, 0, buy->width(), buy->height()))
                         .intersected(list->mapRectToScene(QRectF(0, 0, list->width(), list->height())))
                         .isEmpty());

        shell.click(buy);
        QTRY_VERIFY(shell.isOpen(QStringLiteral("tradeConfirmDialog")));
        shell.click(qobject_cast<QQuickItem *>(shell.object(QStringLiteral("dialogConfirm"))));
        QTRY_VERIFY(shell.shown(QStringLiteral("notice")));
        QQuickItem *notice = shell.shown(QStringLiteral("notice"));
        // The notice is measured only when it is fully opaque, after it has finished appearing.
        QTRY_COMPARE(notice->opacity(), 1.0);

        // A failed QVERIFY2 leaves only this lambda, not the test, so the caller has to ask for
        // the failure itself.
        const auto clear = [&](const char *when) {
            const QRectF shown = notice->mapRectToScene(QRectF(0, 0, notice->width(), notice->height()));
            const QRectF view = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
            for (QQuickItem *button : {buy, sell}) {
                // Only the part of a button inside the list's view counts; what is scrolled out of
                // sight cannot be covered.
                const QRectF box =
                    button->mapRectToScene(QRectF(0, 0, button->width(), button->height())).intersected(view);
                QVERIFY2(!shown.intersects(box),
                         qPrintable(QStringLiteral("%1: notice %2..%3 over %4 %5..%6")
                                        .arg(QLatin1String(when))
                                        .arg(shown.top())
                                        .arg(shown.bottom())
                                        .arg(button->objectName())
                                        .arg(box.top())
                                        .arg(box.bottom())));
            }
            // Making way for the buttons must not push the notice out of the window.
            QVERIFY2(shown.top() >= 0 && shown.bottom() <= shell.window()->height(), when);
        };
        // The values are the distances given to scrollButtonsTo. Minus half a button's height
        // leaves the lower half under the edge, and half the view's height puts the buttons in the
        // middle.
        const struct
        {
            const char *name;
            qreal above;
        } places[] = {{"at the bottom of the view", 8},
                      {"half out of sight", -buy->height() / 2},
                      {"in the middle", list->height() / 2}};
        for (const auto &place : places) {
            // The positions are compared right after the scroll, with no wait, so the notice has
            // to move in the same step as the list.
            scrollButtonsTo(place.above);
            clear(place.name);
            // Stopping at the first bad place keeps its message from being followed by others.
            if (QTest::currentTestFailed())
                return;
        }
    }

private:
    static void setPreference(const char *key, const QVariant &value)
    {
        const auto store = brevenor::openPreferenceStore();
        store->setValue(QString::fromLatin1(key), value);
        // The value is written out at once, so the Shell built afterwards reads it from its own
        // store.
        store->sync();
    }

    // Through the stored sign-in and the disclaimer to Home.
    static QQuickItem *openDashboard(Shell &shell)
    {
        // qWaitFor is used because the QTRY macros return without a value and do not fit a
        // function that returns a pointer. If the disclaimer does not come within ten seconds the
        // result is null; callers that ignore it fail at their next check.
        if (!QTest::qWaitFor([&] { return shell.isOpen(QStringLiteral("disclaimerDialog")); }, 10000))
            return nullptr;
        shell.click(qobject_cast<QQuickItem *>(shell.object(QStringLiteral("dialogConfirm"))));
        const bool home =
            QTest::qWaitFor([&] { return shell.shown(QStringLiteral("dashboardScreen")) != nullptr; }, 10000);
        return home ? shell.shown(QStringLiteral("dashboardScreen")) : nullptr;
    }

    static TradingProvider *trading(Shell &shell)
    {
        // The type is looked up by module and name, version 1.0, which gives the engine's own
        // singleton: the instance the views are bound to, not a second one.
        return shell.engine().singletonInstance<TradingProvider *>(qmlTypeId("Brevenor", 1, 0, "TradingProvider"));
    }

    // The notice singleton of the shell's engine, reached the way a view reaches it.
    QObject *notifier(Shell &shell)
    {
        // A small QML object holds a reference to the singleton, and its property hands that to
        // C++. m_reach keeps the object until the next call. If it cannot be created the result is
        // null, which the spy's isValid check reports.
        QQmlComponent reach(&shell.engine());
        reach.setData("import QtQml\nimport Brevenor\nQtObject { readonly property QtObject notices: Notices }",
                      QUrl());
        m_reach.reset(reach.create());
        return m_reach ? qvariant_cast<QObject *>(m_reach->property("notices")) : nullptr;
    }

    int count(const QByteArray &method, const QString &path) const
    {
        int n = 0;
        const auto requests = m_backend->requests();
        // Method and path both have to match exactly. The count runs from the server's creation,
        // which means from the start of the test, so tests that look for new requests take a
        // number first and compare with it.
        for (const auto &request : requests)
            n += request.method == method && request.path == path ? 1 : 0;
        return n;
    }

    // The accounts server lives as long as the class. The backend is replaced in init, so its
    // recorded requests start from zero in each test.
    FakeHttpServer m_accounts;
    std::unique_ptr<FakeHttpServer> m_backend;
    std::unique_ptr<QObject> m_reach;
};

BREVENOR_TEST_MAIN(DashboardScreenTest)
#include "test_dashboard_screen.moc"
