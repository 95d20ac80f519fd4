// SPDX-License-Identifier: MIT
#include "backend_fixture.h"
#include "items/accessible_quick_item.h"
#include "shell_fixture.h"
#include "state/destinations.h"
#include "state/theme_provider.h"
#include "state/trading_provider.h"
#include "support/test_main.h"
#include "support/visual_tree.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>

#include <memory>

using brevenor::test::FakeBackend;
using brevenor::test::FakeHttpServer;
using brevenor::test::FakeReply;
using brevenor::test::named;
using brevenor::test::Shell;
using brevenor::test::shownItems;
using brevenor::test::textOf;
using brevenor::test::body::list;
using brevenor::test::body::pendingOrder;
using brevenor::test::body::position;

namespace {

// Long enough for a dialog opened, or an order sent, by mistake to show.
void dwell()
{
    QTest::qWait(300);
}

// A key with its modifiers, as a user presses it.
struct Keys
{
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

constexpr Keys buyKeys{Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier};
constexpr Keys sellKeys{Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier};
constexpr Keys helpKey{Qt::Key_F1, Qt::NoModifier};

void press(const Shell &shell, Keys keys)
{
    shell.press(keys.key, keys.modifiers);
}

// What a tooltip and a screen reader say of a control: its tooltip's text and its accessible
// description.
QString tooltipOf(const QObject *control)
{
    const auto children = control ? control->children() : QObjectList();
    for (const QObject *child : children) {
        if (child->inherits("QQuickToolTip"))
            return child->property("text").toString();
    }
    return {};
}

QString descriptionOf(const QObject *control)
{
    const QObject *attached = brevenor::accessibleAttached(control);
    return attached ? attached->property("description").toString() : QString();
}

// The texts of the shown items named `name` under `item`, in the order of the visual tree.
QStringList shownTexts(QQuickItem *item, const QString &name)
{
    QStringList found;
    const auto items = shownItems(item, named(name));
    for (const QQuickItem *shown : items)
        found << textOf(shown);
    return found;
}

int currentDestination(const Shell &shell)
{
    return shell.object(QStringLiteral("destinations"))->property("currentIndex").toInt();
}

// The position of a destination in the navigation bar.
int positionOf(const QString &name)
{
    return brevenor::Destinations().indexOf(name);
}

// What keeps a user from seeing where the keyboard is, or empty when the ring shows on a control
// of the destination's screen or on its page tab. The controls draw their ring from
// `visualFocus`.
QString ringProblem(const Shell &shell, const QString &destination)
{
    const QQuickItem *const focused = shell.window()->activeFocusItem();
    if (!focused)
        return QStringLiteral("nothing has the keyboard");
    const QString name =
        QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(focused->metaObject()->className()), focused->objectName());
    if (!focused->isVisible())
        return name + QStringLiteral(" is hidden");
    const QQuickItem *const screen =
        shell.shown(QStringLiteral("destinations"))->childItems().value(positionOf(destination));
    bool onScreen = false;
    for (const QQuickItem *item = focused; item; item = item->parentItem())
        onScreen = onScreen || item == screen;
    if (!onScreen && focused->objectName() != QStringLiteral("navigation_") + destination)
        return name + QStringLiteral(" is neither on the screen nor on its page tab");
    if (!focused->property("visualFocus").toBool())
        return name + QStringLiteral(" shows no ring");
    return {};
}

// The ring sits on the shown screen of `destination` or its page tab.
#define VERIFY_RING_ON(shell, destination)                                                                             \
    QTRY_VERIFY2(ringProblem(shell, destination).isEmpty(), qPrintable(ringProblem(shell, destination)))

} // namespace

Q_DECLARE_METATYPE(Keys)

class KeyboardShortcutsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(brevenor::test::usesPrivateKeyring(),
                 "run through tests/integration/run_with_keyring.sh: these tests store sign-in tokens");
    }

    void init()
    {
        m_backend = std::make_unique<FakeBackend>();
        m_backend->server.route("POST", QStringLiteral("/trade"),
                                FakeReply::json(200, R"({"success":true,"ticket":9,"price":2345.6})"));
        brevenor::test::resetForTrading(m_accounts, m_backend->server);
        QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/Brevenor/")));
    }

    // Each key shows its destination, in its place of the bar, from another one, and the
    // destination's button names it.
    void destinationKeys_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("destination");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("Ctrl+1") << "positions"
                                << "home" << 0 << "dashboardScreen" << Qt::Key_1 << "Home (Ctrl+1)";
        QTest::newRow("Ctrl+2") << "history"
                                << "chart" << 1 << "chartScreen" << Qt::Key_2 << "Chart (Ctrl+2)";
        QTest::newRow("Ctrl+3") << "settings"
                                << "positions" << 2 << "positionsScreen" << Qt::Key_3 << "Positions (Ctrl+3)";
        QTest::newRow("Ctrl+4") << "home"
                                << "history" << 3 << "historyScreen" << Qt::Key_4 << "History (Ctrl+4)";
        QTest::newRow("Ctrl+5") << "chart"
                                << "settings" << 4 << "settingsScreen" << Qt::Key_5 << "Settings (Ctrl+5)";
    }

    void destinationKeys()
    {
        QFETCH(QString, from);
        QFETCH(QString, destination);
        QFETCH(int, position);
        QFETCH(QString, screen);
        QFETCH(Qt::Key, key);
        QFETCH(QString, tooltip);
        Shell shell;
        QVERIFY(brevenor::test::enterDestination(shell, from));

        shell.press(key, Qt::ControlModifier);
        QTRY_VERIFY(shell.shown(screen));
        QCOMPARE(brevenor::test::shownDestination(shell), destination);
        QCOMPARE(currentDestination(shell), position);
        QCOMPARE(shell.object(QStringLiteral("navigationBar"))->property("currentIndex").toInt(), position);

        const QObject *button = shell.shown(QStringLiteral("navigation_") + destination);
        QCOMPARE(tooltipOf(button), tooltip);
        QCOMPARE(descriptionOf(button), QStringLiteral("Ctrl+%1").arg(position + 1));
    }

    // From another destination a trade key goes Home and asks there. With the question open, no
    // key opens a second dialog or moves the screens under it; only a deliberate confirmation
    // sends the order, once.
    void tradeKeysAskFirst_data()
    {
        QTest::addColumn<QString>("side");
        QTest::addColumn<Keys>("keys");
        QTest::newRow("BUY") << "BUY" << buyKeys;
        QTest::newRow("SELL") << "SELL" << sellKeys;
    }

    void tradeKeysAskFirst()
    {
        QFETCH(QString, side);
        QFETCH(Keys, keys);
        Shell shell;
        QVERIFY(brevenor::test::enterDestination(shell, QStringLiteral("history")));

        press(shell, keys);
        QTRY_VERIFY(shell.isOpen(QStringLiteral("tradeConfirmDialog")));
        QCOMPARE(shell.object(QStringLiteral("tradeConfirmDialog"))->property("title").toString(),
                 QStringLiteral("Confirm ") + side);
        QVERIFY(shell.shown(QStringLiteral("dashboardScreen")));

        for (const Keys &more : {buyKeys, sellKeys, helpKey, Keys{Qt::Key_3, Qt::ControlModifier}})
            press(shell, more);
        dwell();
        QCOMPARE(shell.window()->findChildren<QObject *>(QStringLiteral("tradeConfirmDialog")).size(), 1);
        QCOMPARE(shell.object(QStringLiteral("tradeConfirmDialog"))->property("title").toString(),
                 QStringLiteral("Confirm ") + side);
        QVERIFY(!shell.isOpen(QStringLiteral("shortcutSheet")));
        QCOMPARE(currentDestination(shell), positionOf(QStringLiteral("home")));
        QCOMPARE(m_backend->count("POST", QStringLiteral("/trade")), 0);

        shell.press(Qt::Key_Tab);
        shell.press(Qt::Key_Enter);
        QTRY_COMPARE(m_backend->count("POST", QStringLiteral("/trade")), 1);
        QTRY_VERIFY(!shell.object(QStringLiteral("tradeConfirmDialog")));
        dwell();
        QCOMPARE(m_backend->count("POST", QStringLiteral("/trade")), 1);
    }

    // A side whose button takes no click takes no key either, and stays where it is; the other
    // side's key still works.
    void tradeKeysFollowTheirButtons()
    {
        Shell shell;
        QVERIFY(brevenor::test::enterDestination(shell, QStringLiteral("positions")));
        QObject *buy = shell.object(QStringLiteral("buyButton"));
        QVERIFY(buy);
        buy->setProperty("busy", true);
        QVERIFY(!buy->property("enabled").toBool());

        press(shell, buyKeys);
        dwell();
        QVERIFY(!shell.object(QStringLiteral("tradeConfirmDialog")));
        QVERIFY(shell.shown(QStringLiteral("positionsScreen")));

        press(shell, sellKeys);
        QTRY_VERIFY(shell.isOpen(QStringLiteral("tradeConfirmDialog")));
        QCOMPARE(shell.object(QStringLiteral("tradeConfirmDialog"))->property("title").toString(),
                 QStringLiteral("Confirm SELL"));
        shell.press(Qt::Key_Escape);
        QTRY_VERIFY(!shell.object(QStringLiteral("tradeConfirmDialog")));
        dwell();
        QCOMPARE(m_backend->count("POST", QStringLiteral("/trade")), 0);
    }

    // BUY, SELL and Refresh name their keys to the pointer and to screen readers.
    void buttonsNameTheirKeys()
    {
        Shell shell;
        QVERIFY(brevenor::test::enterDestination(shell, QStringLiteral("home")));
        const struct
        {
            const char *button;
            QString tooltip;
            QString description;
        } expected[] = {
            {"buyButton", QStringLiteral("BUY (Ctrl+Shift+B)"), QStringLiteral("Ctrl+Shift+B")},
            {"sellButton", QStringLiteral("SELL (Ctrl+Shift+S)"), QStringLiteral("Ctrl+Shift+S")},
            {"dashboardRefresh", QStringLiteral("Refresh (F5)"), QStringLiteral("F5")},
        };
        for (const auto &row : expected) {
            const QObject *button = shell.shown(QLatin1String(row.button));
            QVERIFY2(button, row.button);
            QCOMPARE(tooltipOf(button), row.tooltip);
            QCOMPARE(descriptionOf(button), row.description);
        }
    }

    // Whatever shows another destination takes the keyboard along: a control left behind on the
    // hidden screen takes no key. Each row leaves the focus on a control whose key press would
    // be felt (auto-trade switched off, an order's question, another theme) and then moves away.
    void hiddenScreensTakeNoKeys_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("to");
        // The key that shows it, or none for a click on its page tab.
        QTest::addColumn<Qt::Key>("key");
        const QString home = QStringLiteral("home");
        const QString positions = QStringLiteral("positions");
        const QString settings = QStringLiteral("settings");
        QTest::newRow("auto-trade switch, Ctrl+3") << home << "autoTradeSwitch" << positions << Qt::Key_3;
        QTest::newRow("BUY, Ctrl+5") << home << "buyButton" << settings << Qt::Key_5;
        QTest::newRow("theme tab, Ctrl+1") << settings << "themePicker" << home << Qt::Key_1;
        QTest::newRow("auto-trade switch, Positions clicked")
            << home << "autoTradeSwitch" << positions << Qt::Key_unknown;
        QTest::newRow("BUY, Settings clicked") << home << "buyButton" << settings << Qt::Key_unknown;
        QTest::newRow("theme tab, Home clicked") << settings << "themePicker" << home << Qt::Key_unknown;
    }

    void hiddenScreensTakeNoKeys()
    {
        QFETCH(QString, from);
        QFETCH(QString, control);
        QFETCH(QString, to);
        QFETCH(Qt::Key, key);
        const bool byClick = key == Qt::Key_unknown;
        Shell shell;
        QVERIFY(brevenor::test::enterDestination(shell, from));
        brevenor::test::refresh(shell);
        brevenor::TradingProvider *provider = brevenor::test::tradingProvider(shell);
        provider->setAutoTradeEnabled(true);
        QObject *theme = shell.themeProvider();
        const QVariant themeBefore = theme->property("mode");

        QQuickItem *target = shell.shown(control);
        QVERIFY(target);
        // A picker's first segment, not the picker, is what holds the focus.
        if (control == QLatin1String("themePicker"))
            target = target->nextItemInFocusChain(true);
        target->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(target->hasActiveFocus());

        if (byClick)
            shell.click(shell.shown(QStringLiteral("navigation_") + to));
        else
            shell.press(key, Qt::ControlModifier);
        QTRY_COMPARE(brevenor::test::shownDestination(shell), to);
        const QQuickItem *screen = shell.shown(QStringLiteral("destinations"))->childItems().value(positionOf(to));

        const QQuickItem *focused = shell.window()->activeFocusItem();
        QVERIFY(focused);
        QVERIFY2(focused->isVisible(), qPrintable(focused->objectName()));
        bool onShownScreen = false;
        for (const QQuickItem *item = focused; item; item = item->parentItem())
            onShownScreen = onShownScreen || item == screen;
        const bool onPageTab = focused->objectName() == QStringLiteral("navigation_") + to;
        // A click stays on the page tab it pressed; a key goes into the screen, or to its page
        // tab where the screen has nothing to take the keyboard (Positions with nothing open).
        QVERIFY2(byClick ? onPageTab : onShownScreen || onPageTab, qPrintable(focused->objectName()));

        for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
            shell.press(key);
            dwell();
            // Whatever the shown screen's own control did, nothing of the hidden one happened.
            if (shell.window()->findChild<QObject *>(QStringLiteral("tradeConfirmDialog")))
                QFAIL("an order's question opened from a hidden screen");
            QVERIFY(provider->autoTradeEnabled());
            if (to != QLatin1String("settings"))
                QCOMPARE(theme->property("mode"), themeBefore);
            QCOMPARE(currentDestination(shell), positionOf(to));
        }
    }

    // F5 is a key of the window: it works with the keyboard on the page tab that was clicked as
    // well as inside the screen. History reloads its list; every other screen runs the refresh.
    void f5RefreshesWhatIsShown_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("path");
        for (const char *destination : {"home", "chart", "positions", "settings"})
            QTest::newRow(destination) << destination << "/account";
        QTest::newRow("history") << "history"
                                 << "/history";
    }
    void f5RefreshesWhatIsShown()
    {
        QFETCH(QString, destination);
        QFETCH(QString, path);
        Shell shell;
        QVERIFY(brevenor::test::enterDestination(shell, QStringLiteral("home")));
        brevenor::test::refresh(shell);
        shell.click(shell.shown(QStringLiteral("navigation_") + destination));
        QTRY_COMPARE(brevenor::test::shownDestination(shell), destination);
        QTRY_VERIFY(!brevenor::test::tradingProvider(shell)->isRefreshing());
        dwell();
        const int accountBefore = m_backend->count("GET", QStringLiteral("/account"));
        const int historyBefore = m_backend->count("GET", QStringLiteral("/history"));

        shell.press(Qt::Key_F5);
        const bool history = path == QLatin1String("/history");
        QTRY_COMPARE(m_backend->count("GET", path), (history ? historyBefore : accountBefore) + 1);
        dwell();
        QCOMPARE(m_backend->count("GET", QStringLiteral("/history")), historyBefore + (history ? 1 : 0));
    }

    // Whatever shows a screen by key, or closes what covered it, leaves a ring where the keyboard
    // is: on a control of the shown screen or on its page tab. Each row moves there by key from
    // another destination, then opens and closes the key sheet over it.
    void ringAfterKeysAndTheKeySheet_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<QString>("to");
        QTest::addColumn<Qt::Key>("closeSheet");
        QTest::newRow("Ctrl+1, sheet closed by Escape") << "positions" << Qt::Key_1 << "home" << Qt::Key_Escape;
        QTest::newRow("Ctrl+2, sheet closed by Return") << "history" << Qt::Key_2 << "chart" << Qt::Key_Return;
        QTest::newRow("Ctrl+3, sheet closed by Space") << "settings" << Qt::Key_3 << "positions" << Qt::Key_Space;
        QTest::newRow("Ctrl+4, sheet closed by Escape") << "home" << Qt::Key_4 << "history" << Qt::Key_Escape;
        QTest::newRow("Ctrl+5, sheet closed by Return") << "chart" << Qt::Key_5 << "settings" << Qt::Key_Return;
    }

    void ringAfterKeysAndTheKeySheet()
    {
        QFETCH(QString, from);
        QFETCH(Qt::Key, key);
        QFETCH(QString, to);
        QFETCH(Qt::Key, closeSheet);
        Shell shell;
        QVERIFY(brevenor::test::enterDestination(shell, from));

        shell.press(key, Qt::ControlModifier);
        QTRY_COMPARE(brevenor::test::shownDestination(shell), to);
        VERIFY_RING_ON(shell, to);
        const QQuickItem *const before = shell.window()->activeFocusItem();

        press(shell, helpKey);
        QTRY_VERIFY(shell.isOpen(QStringLiteral("shortcutSheet")));
        shell.press(closeSheet);
        QTRY_VERIFY(!shell.object(QStringLiteral("shortcutSheet"))->property("visible").toBool());
        VERIFY_RING_ON(shell, to);
        QCOMPARE(shell.window()->activeFocusItem(), before);
    }

    // Settings is entered on the theme in force, not on the first theme, and Space there keeps
    // it; the arrows move the choice.
    void settingsKeyEntersOnTheChosenTheme()
    {
        Shell shell;
        QVERIFY(brevenor::test::enterDestination(shell, QStringLiteral("home")));
        auto *theme = qobject_cast<brevenor::ThemeProvider *>(shell.themeProvider());
        QCOMPARE(theme->mode(), brevenor::AppThemeMode::golden);

        shell.press(Qt::Key_5, Qt::ControlModifier);
        VERIFY_RING_ON(shell, QStringLiteral("settings"));
        const QQuickItem *golden = shell.window()->activeFocusItem();
        QVERIFY(shell.shown(QStringLiteral("themePicker"))->isAncestorOf(golden));
        QCOMPARE(brevenor::accessibleAttached(golden)->property("name").toString(), QStringLiteral("Golden"));

        shell.press(Qt::Key_Space);
        dwell();
        QCOMPARE(theme->mode(), brevenor::AppThemeMode::golden);

        shell.press(Qt::Key_Left);
        QTRY_COMPARE(theme->mode(), brevenor::AppThemeMode::dark);
        VERIFY_RING_ON(shell, QStringLiteral("settings"));
        QCOMPARE(brevenor::accessibleAttached(shell.window()->activeFocusItem())->property("name").toString(),
                 QStringLiteral("Dark"));
    }

    // After a dialog the keyboard is back on the control that opened it, marked; where that
    // control has gone with what the dialog did, on the screen's first control.
    void ringAfterDialogs_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("openerStays");
        QTest::newRow("trade confirm, cancelled") << "home"
                                                  << "buyButton"
                                                  << "tradeConfirmDialog"
                                                  << "dialogCancel" << true;
        QTest::newRow("trade confirm, Escape") << "home"
                                               << "sellButton"
                                               << "tradeConfirmDialog"
                                               << "Escape" << true;
        // Sending keeps the button from a second click until the answer is in.
        QTest::newRow("trade confirm, sent") << "home"
                                             << "buyButton"
                                             << "tradeConfirmDialog"
                                             << "dialogConfirm" << false;
        QTest::newRow("auto-trade confirm, cancelled") << "home"
                                                       << "autoTradeSwitch"
                                                       << "autoTradeConfirmDialog"
                                                       << "dialogCancel" << true;
        QTest::newRow("close position, kept") << "positions"
                                              << "closeButton_41"
                                              << "closePositionDialog"
                                              << "dialogCancel" << true;
        QTest::newRow("close position, closed") << "positions"
                                                << "closeButton_41"
                                                << "closePositionDialog"
                                                << "dialogConfirm" << false;
        QTest::newRow("cancel order, kept") << "positions"
                                            << "cancelButton_42"
                                            << "cancelOrderDialog"
                                            << "Escape" << true;
        QTest::newRow("cancel order, cancelled") << "positions"
                                                 << "cancelButton_42"
                                                 << "cancelOrderDialog"
                                                 << "dialogConfirm" << false;
    }

    void ringAfterDialogs()
    {
        QFETCH(QString, destination);
        QFETCH(QString, opener);
        QFETCH(QString, dialog);
        QFETCH(QString, answer);
        QFETCH(bool, openerStays);
        m_backend->server.route("GET", QStringLiteral("/positions"),
                                FakeReply::json(200, list({position(41, "BUY", 0.01, 5.6)})));
        m_backend->server.route("GET", QStringLiteral("/pending-orders"),
                                FakeReply::json(200, list({pendingOrder(42, "BUY_STOP")})));
        m_backend->server.route("POST", QStringLiteral("/positions/41/close"),
                                FakeReply::json(200, R"({"success":true})"));
        m_backend->server.route("DELETE", QStringLiteral("/pending-orders/42"),
                                FakeReply::json(200, R"({"success":true})"));
        Shell shell;
        QVERIFY(brevenor::test::enterDestination(shell, destination));
        QTRY_VERIFY(shell.shown(opener));
        QTRY_VERIFY(!brevenor::test::tradingProvider(shell)->isRefreshing());

        // Clicked: a pointer user sees the ring after the dialog as well.
        QQuickItem *const button = shell.shown(opener);
        shell.click(button);
        QTRY_VERIFY(shell.isOpen(dialog));
        if (answer == QLatin1String("Escape"))
            shell.press(Qt::Key_Escape);
        else
            shell.click(shell.shown(answer));
        QTRY_VERIFY(!shell.isOpen(dialog));

        VERIFY_RING_ON(shell, destination);
        if (openerStays) {
            QCOMPARE(shell.window()->activeFocusItem(), button);
            return;
        }
        if (opener == QLatin1String("buyButton")) {
            // The order's outcome told, before the shell goes: nothing may be left waiting for it.
            QTRY_VERIFY(shell.shown(QStringLiteral("notice")));
            return;
        }
        // Gone once the refresh after the close or cancel no longer lists it.
        m_backend->server.route("GET", QStringLiteral("/positions"), FakeReply::json(200, list({})));
        m_backend->server.route("GET", QStringLiteral("/pending-orders"), FakeReply::json(200, list({})));
        brevenor::test::refresh(shell);
        QTRY_VERIFY(!shell.shown(opener));
        VERIFY_RING_ON(shell, destination);
    }

    // The disclaimer that opens the main screens leaves the keyboard, marked, on Home.
    void ringAfterTheDisclaimer()
    {
        brevenor::test::storeToken(QStringLiteral("token-1"));
        Shell shell;
        QTRY_VERIFY(shell.isOpen(QStringLiteral("disclaimerDialog")));
        shell.press(Qt::Key_Return);
        QTRY_VERIFY(shell.shown(QStringLiteral("rootScreen")));
        VERIFY_RING_ON(shell, QStringLiteral("home"));
    }

    // F1 lists every key with what it does, from any destination, and closes with its one button.
    void helpListsEveryShortcut()
    {
        Shell shell;
        QVERIFY(brevenor::test::enterDestination(shell, QStringLiteral("chart")));

        press(shell, helpKey);
        QTRY_VERIFY(shell.isOpen(QStringLiteral("shortcutSheet")));
        QObject *sheet = shell.object(QStringLiteral("shortcutSheet"));
        QCOMPARE(sheet->property("title").toString(), QStringLiteral("Keyboard shortcuts"));
        QQuickItem *content = sheet->property("contentItem").value<QQuickItem *>();
        QCOMPARE(shownTexts(content, QStringLiteral("shortcutKeys")),
                 (QStringList{"Ctrl+1", "Ctrl+2", "Ctrl+3", "Ctrl+4", "Ctrl+5", "Ctrl+Shift+B", "Ctrl+Shift+S", "F5",
                              "Ctrl++", "Ctrl+-", "Ctrl+0", "F1"}));
        QCOMPARE(shownTexts(content, QStringLiteral("shortcutAction")),
                 (QStringList{"Go to Home", "Go to Chart", "Go to Positions", "Go to History", "Go to Settings",
                              "Buy (asks for confirmation)", "Sell (asks for confirmation)", "Refresh", "Larger text",
                              "Smaller text", "Default text size", "Show keyboard shortcuts"}));

        QCOMPARE(shownTexts(content, QStringLiteral("dialogConfirm")), QStringList{QStringLiteral("Close")});
        QVERIFY(shownTexts(content, QStringLiteral("dialogCancel")).isEmpty());
        shell.click(brevenor::test::shownIn(content, QStringLiteral("dialogConfirm")));
        // Gone, not just closing: while it fades out it still keeps the keys from the screens.
        QTRY_VERIFY(!sheet->property("visible").toBool());
        QVERIFY(shell.shown(QStringLiteral("chartScreen")));

        press(shell, helpKey);
        QTRY_VERIFY(shell.isOpen(QStringLiteral("shortcutSheet")));
        shell.press(Qt::Key_Escape);
        QTRY_VERIFY(!shell.isOpen(QStringLiteral("shortcutSheet")));
    }

    // Before the main screens show, no key does anything: not on the login screen, not behind
    // the disclaimer.
    void noKeysBeforeTheMainScreens_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("login screen") << false;
        QTest::newRow("behind the disclaimer") << true;
    }

    void noKeysBeforeTheMainScreens()
    {
        QFETCH(bool, signedIn);
        if (signedIn)
            brevenor::test::storeToken(QStringLiteral("token-1"));
        Shell shell;
        const QString waitingOn = signedIn ? QStringLiteral("disclaimerDialog") : QStringLiteral("loginScreen");
        QTRY_VERIFY(signedIn ? shell.isOpen(waitingOn) : shell.shown(waitingOn) != nullptr);

        const Keys everyKind[] = {
            {Qt::Key_2, Qt::ControlModifier}, {Qt::Key_5, Qt::ControlModifier}, buyKeys, sellKeys, helpKey};
        for (const Keys &keys : everyKind)
            press(shell, keys);
        dwell();
        QVERIFY(signedIn ? shell.isOpen(waitingOn) : shell.shown(waitingOn) != nullptr);
        QVERIFY(!shell.object(QStringLiteral("rootScreen")));
        QVERIFY(!shell.object(QStringLiteral("tradeConfirmDialog")));
        QVERIFY(!shell.isOpen(QStringLiteral("shortcutSheet")));
        QCOMPARE(m_backend->count("POST", QStringLiteral("/trade")), 0);
    }

private:
    FakeHttpServer m_accounts;
    std::unique_ptr<FakeBackend> m_backend;
};

BREVENOR_TEST_MAIN(KeyboardShortcutsTest)
#include "test_keyboard_shortcuts.moc"
