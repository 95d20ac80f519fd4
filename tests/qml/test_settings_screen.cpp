// SPDX-License-Identifier: MIT
#include "shell_fixture.h"

#include "records/auth.h"
#include "services/desktop_notifier.h"
#include "services/offline_network.h"
#include "services/preference_store.h"
#include "state/auth_provider.h"
#include "state/holder_wiring.h"
#include "state/theme_provider.h"
#include "state/trading_provider.h"
#include "support/fake_http_server.h"
#include "support/fake_notification_service.h"
#include "support/test_main.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>

#include <algorithm>
#include <memory>

using brevenor::AuthProvider;
using brevenor::AuthStatus;
using brevenor::ThemeProvider;
using brevenor::TradingProvider;
using brevenor::test::FakeHttpServer;
using brevenor::test::FakeNotificationService;
using brevenor::test::FakeReply;
using brevenor::test::RecordedRequest;
using brevenor::test::Shell;

namespace {

// The fields in reading order, which is also the Tab order.
const QStringList fieldNames{
    QStringLiteral("backendUrlField"),   QStringLiteral("centralApiUrlField"), QStringLiteral("symbolField"),
    QStringLiteral("lotSizeField"),      QStringLiteral("slPipsField"),        QStringLiteral("tpPipsField"),
    QStringLiteral("pollIntervalField"), QStringLiteral("cooldownField"),
};

// Settings away from every default, stored as a previous session leaves them.
void storeSettings()
{
    const auto store = brevenor::openPreferenceStore();
    store->setValue(QStringLiteral("symbol"), QStringLiteral("XAGUSD"));
    store->setValue(QStringLiteral("lot_size"), 0.07);
    store->setValue(QStringLiteral("sl_pips"), 250.5);
    store->setValue(QStringLiteral("tp_pips"), 480.0);
    store->setValue(QStringLiteral("poll_interval_seconds"), 7);
    store->setValue(QStringLiteral("auto_trade_cooldown_minutes"), 33);
    // The values are written out here, before a test builds its Shell, so the program starts from
    // them and not from its defaults.
    store->sync();
}

// Reads the key through a newly opened store and not through TradingProvider. A test can so tell
// what was saved from what the running program merely holds in memory.
QVariant stored(const char *key)
{
    return brevenor::openPreferenceStore()->value(QLatin1String(key));
}

// A missing item gives "<missing>", so a failed comparison shows that the item was not there,
// which an empty string would confuse with an empty field.
QString textOf(const QQuickItem *item)
{
    return item ? item->property("text").toString() : QStringLiteral("<missing>");
}

// An item without an accessible interface gives an empty name, which the Tab test counts as a
// failure.
QString accessibleName(QQuickItem *item)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(item);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

QString accessibleDescription(QQuickItem *item)
{
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(item);
    return accessible ? accessible->text(QAccessible::Description) : QString();
}

// The visual tree below `item`, which holds what a Repeater made.
QList<QQuickItem *> descendants(QQuickItem *item)
{
    // Depth first, each child followed at once by its own subtree. The item passed in is not part
    // of the result.
    QList<QQuickItem *> found;
    const auto children = item->childItems();
    for (QQuickItem *child : children)
        found << child << descendants(child);
    return found;
}

// The item named `name` in the visual tree, shown or not: a Repeater's items are found there
// but not among the window's QObject children.
const QQuickItem *anyItem(const Shell &shell, const QString &name)
{
    // The first match in depth-first order wins, and nullptr means that no item has the name yet.
    // Callers that sample while the window is still loading must expect that.
    const QList<QQuickItem *> items = descendants(shell.window()->contentItem());
    const auto found = std::find_if(items.cbegin(), items.cend(),
                                    [&name](const QQuickItem *item) { return item->objectName() == name; });
    return found == items.cend() ? nullptr : *found;
}

// Whether the item lies wholly inside the window, so that a user can see and click it.
bool insideWindow(const Shell &shell, const QQuickItem *item)
{
    // The item's own rectangle is mapped to scene coordinates and compared with the window's
    // edges. Touching an edge still counts as inside: in a window 360 wide, an item from 0 to 360
    // passes and one ending at 361 does not.
    const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    return rect.left() >= 0 && rect.top() >= 0 && rect.right() <= shell.window()->width()
        && rect.bottom() <= shell.window()->height();
}

} // namespace

// Drives the settings screen of the running program with clicks and keys, then checks the screen,
// the live holders and the preference store against each other. init() seeds stores and servers
// before each test, and most tests then build a Shell and call openSettings(). Helpers that use
// QTRY_VERIFY can only leave themselves on failure, so a test has to check currentTestFailed()
// before it touches items that may not exist.
class SettingsScreenTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A failure in initTestCase() keeps Qt Test from running the test functions, so no token
        // is stored when the private keyring is absent.
        QVERIFY2(brevenor::test::usesPrivateKeyring(),
                 "run through tests/integration/run_with_keyring.sh: these tests store sign-in tokens");
        // Turns accessibility on with no screen reader attached, since several tests read names
        // and descriptions through QAccessible.
        QAccessible::setActive(true);
    }

    // Runs before each test function and each data row. The order matters: resetStores() comes
    // first, and storeSettings() and storeToken() then write on top of the reset stores. The
    // servers outlive a single test, so their request lists are emptied and their accounts served
    // anew; one test replaces the handler of m_accounts with one that answers 401.
    void init()
    {
        m_accounts.clearRequests();
        m_otherAccounts.clearRequests();
        brevenor::test::serveAccounts(m_accounts);
        brevenor::test::serveAccounts(m_otherAccounts);
        brevenor::test::resetStores(m_accounts.baseUrl(), m_backend.baseUrl());
        storeSettings();
        // With this token stored the program starts signed in, which openSettings() relies on to
        // get past the login screen.
        brevenor::test::storeToken(QStringLiteral("token-1"));
        // Qt Test drops this pattern at the end of each test function, so it has to be set again
        // here. A warning that names a file of the QML module, such as a failed binding, then
        // fails the test that caused it.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/Brevenor/")));
    }

    // Every frame from the start on: the fields never show the defaults the trading holder
    // holds before it has read the store, only what the store holds.
    void fieldsShowTheStoredSettings()
    {
        Shell shell;
        QStringList lotSizesDrawn;
        QStringList symbolsDrawn;
        // afterAnimating comes on the GUI thread just before the scene is handed over for drawing,
        // so each sample is what that frame shows. The connection is made before openSettings() so
        // that the first frame with the fields is sampled too.
        connect(shell.window(), &QQuickWindow::afterAnimating, this, [&] {
            if (const QQuickItem *field = anyItem(shell, QStringLiteral("lotSizeField")))
                lotSizesDrawn << field->property("text").toString();
            if (const QQuickItem *field = anyItem(shell, QStringLiteral("symbolField")))
                symbolsDrawn << field->property("text").toString();
        });
        openSettings(shell);
        // A failed wait in openSettings() has only returned from that helper; without this check
        // the test would go on and use items that are not there.
        if (QTest::currentTestFailed())
            return;

        // Same order as fieldNames. Prices and distances keep a decimal (480.0 shows as "480.0")
        // while the two whole-number settings show none.
        const QStringList expected{m_backend.baseUrl(),    m_accounts.baseUrl(),    QStringLiteral("XAGUSD"),
                                   QStringLiteral("0.07"), QStringLiteral("250.5"), QStringLiteral("480.0"),
                                   QStringLiteral("7"),    QStringLiteral("33")};
        QStringList shown;
        for (const QString &name : fieldNames)
            shown << textOf(shell.shown(name));
        QCOMPARE(shown, expected);
        // Without a single sample the two checks below would pass without having tested anything.
        QVERIFY(!lotSizesDrawn.isEmpty());
        // 0.01 and XAUUSD are the defaults, while storeSettings() wrote 0.07 and XAGUSD, so one
        // frame with a default is enough to fail.
        QVERIFY2(!lotSizesDrawn.contains(QStringLiteral("0.01")), qPrintable(lotSizesDrawn.join(u' ')));
        QVERIFY2(!symbolsDrawn.contains(QStringLiteral("XAUUSD")), qPrintable(symbolsDrawn.join(u' ')));

        QCOMPARE(textOf(shell.shown(QStringLiteral("signedInAs"))),
                 QStringLiteral("Signed in as ") + QLatin1String(brevenor::test::userEmail));
        // The hint shows the default even though the field holds another value.
        QCOMPARE(shell.shown(QStringLiteral("backendUrlField"))->property("hint").toString(),
                 brevenor::AppSettings::defaults.backendUrl);
        QCOMPARE(shell.shown(QStringLiteral("symbolField"))->property("hint").toString(), QStringLiteral("XAUUSD"));
    }

    // One save with auto-trade on: bounds and fallbacks applied to what is stored, the fields
    // showing what was stored, auto-trade still on, then the notice.
    void saveStoresWhatTheRulesGiveAndSaysSo()
    {
        Shell shell;
        openSettings(shell);
        if (QTest::currentTestFailed())
            return;
        TradingProvider *trading = tradingProvider(shell);
        // Switched on before the save so that the check after it can prove that saving leaves
        // auto-trade running.
        trading->setAutoTradeEnabled(true);
        // No notice may be up yet, or the wait after the save could be met by an older one.
        QVERIFY(!shell.shown(QStringLiteral("notice")));

        // Each field tries one rule. 1000 is above the upper bound and becomes 300; " 0 " is
        // trimmed and raised to 1; "0,05" with a comma does not read, so the stored 0.07 stays;
        // "1e2" reads as 100; -0.5 is accepted as it is; an empty symbol leaves XAGUSD in place.
        retype(shell, QStringLiteral("pollIntervalField"), QStringLiteral("1000"));
        retype(shell, QStringLiteral("cooldownField"), QStringLiteral(" 0 "));
        retype(shell, QStringLiteral("lotSizeField"), QStringLiteral("0,05"));
        retype(shell, QStringLiteral("slPipsField"), QStringLiteral("1e2"));
        retype(shell, QStringLiteral("tpPipsField"), QStringLiteral("-0.5"));
        retype(shell, QStringLiteral("symbolField"), QString());
        clickRevealed(shell, QStringLiteral("desktopNotificationsSwitch"));
        clickRevealed(shell, QStringLiteral("saveButton"));

        QTRY_VERIFY(shell.shown(QStringLiteral("notice")));
        QCOMPARE(noticeText(shell), QStringLiteral("Settings saved"));
        QCOMPARE(stored("poll_interval_seconds").toInt(), 300);
        QCOMPARE(stored("auto_trade_cooldown_minutes").toInt(), 1);
        // The fallback is the value stored before, 0.07, and not the default of 0.01.
        QCOMPARE(stored("lot_size").toDouble(), 0.07);
        QCOMPARE(stored("sl_pips").toDouble(), 100.0);
        QCOMPARE(stored("tp_pips").toDouble(), -0.5);
        QCOMPARE(stored("symbol").toString(), QStringLiteral("XAGUSD"));
        // A field nobody touched is saved with the value it already had.
        QCOMPARE(stored("backend_url").toString(), m_backend.baseUrl());
        // The switch is stored as the text "true" or "false", hence the comparison with a string.
        QCOMPARE(stored("desktop_notifications").toString(), QStringLiteral("false"));
        QVERIFY(!trading->settings().desktopNotifications);
        QVERIFY(trading->autoTradeEnabled());
        // The running holder has the bounded value too, so the new interval applies without a
        // restart.
        QCOMPARE(trading->settings().pollIntervalSeconds, 300);

        // The fields show what was stored, not what was typed.
        QCOMPARE(textOf(shell.shown(QStringLiteral("pollIntervalField"))), QStringLiteral("300"));
        QCOMPARE(textOf(shell.shown(QStringLiteral("cooldownField"))), QStringLiteral("1"));
        QCOMPARE(textOf(shell.shown(QStringLiteral("lotSizeField"))), QStringLiteral("0.07"));
        QCOMPARE(textOf(shell.shown(QStringLiteral("slPipsField"))), QStringLiteral("100.0"));
        QCOMPARE(textOf(shell.shown(QStringLiteral("symbolField"))), QStringLiteral("XAGUSD"));
        QVERIFY(!shell.shown(QStringLiteral("saveError")));
    }

    // A token belongs to the server that issued it: saving another account server ends the
    // session there and then, says why on the login screen, and sends the new server nothing.
    void savingAnotherAccountServerEndsTheSession()
    {
        Shell shell;
        openSettings(shell);
        if (QTest::currentTestFailed())
            return;
        // The spaces around the address check that it is trimmed: the stored value below is the
        // bare address.
        retype(shell, QStringLiteral("centralApiUrlField"), QStringLiteral("  ") + m_otherAccounts.baseUrl() + u' ');
        clickRevealed(shell, QStringLiteral("saveButton"));

        QTRY_VERIFY(shell.shown(QStringLiteral("loginScreen")));
        QCOMPARE(stored("central_api_url").toString(), m_otherAccounts.baseUrl());
        // The reason has to name the new server, so that the user knows why the session ended.
        // Only the start of the sentence is compared.
        const QString reason = textOf(shell.shown(QStringLiteral("errorBox")));
        QVERIFY2(reason.startsWith(QStringLiteral("The account server is now ") + m_otherAccounts.baseUrl()),
                 qPrintable(reason));
        // init() emptied this list, and the login screen is already up, so a request found here
        // would have been sent by the save or the sign-out.
        QVERIFY2(m_otherAccounts.requests().isEmpty(), "the new account server was sent the old sign-in");
    }

    // A stored value that does not read stays named above the fields, which show its default.
    void aValueThatDoesNotReadIsNamedAboveTheFields()
    {
        // How the store reads a hand-edited "symbol=XAU, USD".
        brevenor::openPreferenceStore()->setValue(QStringLiteral("symbol"),
                                                  QStringList{QStringLiteral("XAU"), QStringLiteral("USD")});
        const QString problem = QStringLiteral("The stored Symbol (symbol in brevenor.ini) could not be read, so it "
                                               "is back at its default, XAUUSD.");
        // Has to be set before the Shell exists, as the warning comes while the program reads its
        // settings at start. Qt Test also fails the test if the announced message never comes, so
        // this checks the log line as well.
        QTest::ignoreMessage(QtWarningMsg, qPrintable(problem));
        Shell shell;
        openSettings(shell);
        if (QTest::currentTestFailed())
            return;

        // Checked first, so that a missing line fails here and is not dereferenced below.
        QVERIFY(shell.shown(QStringLiteral("storeProblem")));
        QCOMPARE(shell.shown(QStringLiteral("storeProblem"))->property("text").toString(), problem);
        QCOMPARE(textOf(shell.shown(QStringLiteral("symbolField"))), QStringLiteral("XAUUSD"));
    }

    // A save that cannot write says why, in the notice and below Save, and keeps what was
    // typed; once the store is mended the next save goes through and the reason goes.
    void aSaveThatCannotWriteSaysWhyAndKeepsTheEdits()
    {
        Shell shell;
        openSettings(shell);
        if (QTest::currentTestFailed())
            return;
        // The path is taken while the store is still intact, as the file itself is replaced by a
        // folder next.
        const QString file = brevenor::openPreferenceStore()->fileName();
        // A folder in the place of the file: every write fails, for root too.
        QVERIFY(QFile::remove(file));
        QVERIFY(QDir().mkpath(file));
        // If a check fails and the test returns early, the guard removes the folder, which would
        // otherwise stand in the way of the store in the tests that follow. It holds its own copy
        // of the path.
        auto mend = qScopeGuard([file] { QDir(file).removeRecursively(); });

        // The largest 32-bit signed integer: it still reads as a number, so the write is what
        // fails here, and the second save can show the bound at work on the same text.
        retype(shell, QStringLiteral("pollIntervalField"), QStringLiteral("2147483647"));
        clickRevealed(shell, QStringLiteral("saveButton"));

        const QString said = QStringLiteral("Could not save settings: the preference store %1 could not be written: "
                                            "it is a folder, not a file")
                                 .arg(file);
        QTRY_VERIFY(shell.shown(QStringLiteral("notice")));
        QCOMPARE(noticeText(shell), said);
        QTRY_VERIFY(shell.shown(QStringLiteral("saveError")));
        QCOMPARE(shell.shown(QStringLiteral("saveError"))->property("text").toString(), said);
        QCOMPARE(textOf(shell.shown(QStringLiteral("pollIntervalField"))), QStringLiteral("2147483647"));
        // The holder still has the 7 from storeSettings(): a save that could not be written must
        // not take effect in memory either.
        QCOMPARE(tradingProvider(shell)->settings().pollIntervalSeconds, 7);

        // The test now removes the folder itself, because the second save needs the path free, so
        // the guard has nothing left to do.
        mend.dismiss();
        QDir(file).removeRecursively();
        clickRevealed(shell, QStringLiteral("saveButton"));
        // The notice of the failed save may still be up, so this waits for the text to change and
        // not just for a notice to be there.
        QTRY_COMPARE(noticeText(shell), QStringLiteral("Settings saved"));
        QVERIFY(!shell.shown(QStringLiteral("saveError")));
        // The edit kept from the failed save is what was saved now: 2147483647 is cut to the upper
        // bound of 300, in the field and in the store.
        QCOMPARE(textOf(shell.shown(QStringLiteral("pollIntervalField"))), QStringLiteral("300"));
        QCOMPARE(stored("poll_interval_seconds").toInt(), 300);
    }

    // As typed: plain http to another machine under the account server's address, and in what a
    // screen reader hears of the field, since the line itself is hidden from it. The backend
    // lives on the user's own network and never warns.
    void plainHttpToARemoteAccountServerWarns()
    {
        Shell shell;
        openSettings(shell);
        if (QTest::currentTestFailed())
            return;
        const QString warning =
            QStringLiteral("This address is not encrypted: your password and sign-in token would travel in the clear.");
        const QString warningName = QStringLiteral("centralApiUrlFieldWarning");
        // The field starts with the address of m_accounts, which must not warn.
        QVERIFY(!shell.shown(warningName));

        retype(shell, QStringLiteral("centralApiUrlField"), QStringLiteral("http://accounts.example.com"));
        QQuickItem *field = shell.shown(QStringLiteral("centralApiUrlField"));
        QCOMPARE(textOf(shell.shown(warningName)), warning);
        // Waits, because a line that has just appeared may get its place below the field only with
        // the next layout pass.
        QTRY_VERIFY(shell.shown(warningName)->mapToScene({}).y() > field->mapToScene({}).y());
        // The warning is read out first, and the trailing space shows that the field's usual
        // description still follows it.
        QVERIFY2(accessibleDescription(field).startsWith(warning + u' '), qPrintable(accessibleDescription(field)));

        // ::1 is the IPv6 loopback address, so plain http does not leave this machine and the
        // warning has to go, from the line and from the description.
        retype(shell, QStringLiteral("centralApiUrlField"), QStringLiteral("http://[::1]:8001"));
        QVERIFY(!shell.shown(warningName));
        QVERIFY(!accessibleDescription(field).contains(warning));

        // The very address that warned in the account server field, so the difference lies in the
        // field and not in the address.
        retype(shell, QStringLiteral("backendUrlField"), QStringLiteral("http://accounts.example.com"));
        QVERIFY(!shell.shown(QStringLiteral("backendUrlFieldWarning")));
    }

    void themePickerAppliesAndStoresAtOnce()
    {
        Shell shell;
        openSettings(shell);
        if (QTest::currentTestFailed())
            return;
        // The live provider is what the picker acts on, so its mode is checked directly beside the
        // picker's own index.
        auto *theme = qobject_cast<ThemeProvider *>(shell.themeProvider());
        QQuickItem *picker = shell.shown(QStringLiteral("themePicker"));
        QCOMPARE(picker->property("currentIndex").toInt(), 2);

        // Each segment's glyph is one icon of the font, not its ligature name spelt out.
        int icons = 0;
        // An icon font draws a ligature name as one glyph about as wide as the pixel size. If the
        // ligature were not applied, the name would be laid out letter by letter and be several
        // times wider, which the width check catches.
        for (const QQuickItem *item : descendants(picker)) {
            if (item->property("font").value<QFont>().family() != QLatin1String("Material Icons"))
                continue;
            ++icons;
            QVERIFY2(item->property("contentWidth").toReal() <= item->property("font").value<QFont>().pixelSize(),
                     qPrintable(item->property("text").toString()));
        }
        // Guards the loop above: with no item in the icon font it would have checked nothing.
        QCOMPARE(icons, 3);

        // The middle of a picker with three segments lies in the second one, index 1.
        const QPoint darkSegment = picker->mapToScene(QPointF(picker->width() / 2, picker->height() / 2)).toPoint();
        shell.clickAt(darkSegment);
        QCOMPARE(int(theme->mode()), 1);
        QCOMPARE(picker->property("currentIndex").toInt(), 1);
        // The stored value is waited for, while the mode and the index must have changed by the
        // time the click returns.
        QTRY_COMPARE(stored("app_theme_mode").toString(), QStringLiteral("dark"));

        // The spy starts after the first change, so it counts only what a second click on the
        // segment already chosen sets off, which must be nothing.
        QSignalSpy changes(theme, &ThemeProvider::changed);
        shell.clickAt(darkSegment);
        // A signal that ought not to come cannot be waited for, so a late one is given a moment to
        // show up.
        QTest::qWait(50);
        QCOMPARE(changes.size(), 0);
        QCOMPARE(int(theme->mode()), 1);
    }

    // The text size steps with its keys from anywhere and with its buttons here; the whole
    // window's text follows at once and the choice is stored.
    void textSizeStepsWithKeysAndButtonsAndIsStored()
    {
        Shell shell;
        openSettings(shell);
        if (QTest::currentTestFailed())
            return;
        const QQuickItem *value = shell.shown(QStringLiteral("textSizeValue"));
        // Reads the font afresh at each call, as it changes with every step.
        const auto bodySize = [&] { return value->property("font").value<QFont>().pixelSize(); };
        QCOMPARE(value->property("text").toString(), QStringLiteral("Text size: 100 %"));
        QCOMPARE(bodySize(), 14);
        // At 100 % there is nothing to go back to, so the Default button is off.
        QVERIFY(!shell.shown(QStringLiteral("defaultText"))->isEnabled());

        // Each row starts from the size the one before left: 100 to 110 to 125, back to 110, reset
        // to 100, down to 90. The last row presses minus again at the smallest size and must stay
        // at 90. Ctrl with the equals key counts as plus, so that Shift is not needed on layouts
        // where both share a key.
        const struct
        {
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            int percent;
        } steps[] = {
            {Qt::Key_Plus, Qt::ControlModifier, 110},  {Qt::Key_Equal, Qt::ControlModifier, 125},
            {Qt::Key_Minus, Qt::ControlModifier, 110}, {Qt::Key_0, Qt::ControlModifier, 100},
            {Qt::Key_Minus, Qt::ControlModifier, 90},  {Qt::Key_Minus, Qt::ControlModifier, 90},
        };
        for (const auto &step : steps) {
            shell.press(step.key, step.modifiers);
            QCOMPARE(value->property("text").toString(), QStringLiteral("Text size: %1 %").arg(step.percent));
            // The body size is 14 pixels at 100 %, rounded to whole pixels: 110 % gives 15.4 and
            // so 15, 125 % gives 17.5 and so 18, 90 % gives 12.6 and so 13.
            QCOMPARE(bodySize(), qRound(14 * step.percent / 100.0));
            QTRY_COMPARE(stored("text_size_percent").toInt(), step.percent);
        }
        QVERIFY(!shell.shown(QStringLiteral("smallerText"))->isEnabled());

        // Starts from the 90 % the keys left. Seven clicks have to reach the largest size, 200 %,
        // where the button goes off.
        for (int i = 0; i < 7; ++i)
            shell.click(shell.shown(QStringLiteral("largerText")));
        QCOMPARE(value->property("text").toString(), QStringLiteral("Text size: 200 %"));
        QVERIFY(!shell.shown(QStringLiteral("largerText"))->isEnabled());
        QCOMPARE(bodySize(), 28);
        shell.click(shell.shown(QStringLiteral("defaultText")));
        QCOMPARE(bodySize(), 14);
        QTRY_COMPARE(stored("text_size_percent").toInt(), 100);
    }

    // Like the theme above it, the switch takes effect and is stored when it is flipped, with
    // no Save and no "Settings saved".
    void notificationsSwitchAppliesAndStoresAtOnce()
    {
        Shell shell;
        openSettings(shell);
        if (QTest::currentTestFailed())
            return;
        TradingProvider *trading = tradingProvider(shell);
        // storeSettings() writes nothing for this switch, and it starts on.
        QVERIFY(trading->settings().desktopNotifications);

        clickRevealed(shell, QStringLiteral("desktopNotificationsSwitch"));
        // There is no wait here: the holder and the store must both be up to date as soon as the
        // click has been handled.
        QVERIFY(!trading->settings().desktopNotifications);
        QCOMPARE(stored("desktop_notifications").toString(), QStringLiteral("false"));
        // Flipping the switch must leave the other stored settings alone.
        QCOMPARE(stored("lot_size").toDouble(), 0.07);

        clickRevealed(shell, QStringLiteral("desktopNotificationsSwitch"));
        QVERIFY(trading->settings().desktopNotifications);
        QCOMPARE(stored("desktop_notifications").toString(), QStringLiteral("true"));
        // Gives a notice time to appear before its absence is checked.
        QTest::qWait(100);
        QVERIFY(!shell.shown(QStringLiteral("notice")));
    }

    // The program as main() starts it, with a stored sign-in that the account server no longer
    // accepts: the stored switch decides, from the first moment, whether the sign-out is told.
    void aSignInRefusedAtStartIsToldOnlyWhenNoticesAreOn_data()
    {
        QTest::addColumn<bool>("on");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }

    // Builds the engine itself and not through Shell, because the notifier has to be attached
    // before Main.qml is loaded; a sign-out told during the start would otherwise have nowhere to
    // go.
    void aSignInRefusedAtStartIsToldOnlyWhenNoticesAreOn()
    {
        QFETCH(bool, on);
        {
            // The inner block closes this store object, already synced, before the program opens
            // its own.
            const auto store = brevenor::openPreferenceStore();
            store->setValue(QStringLiteral("desktop_notifications"),
                            on ? QStringLiteral("true") : QStringLiteral("false"));
            store->sync();
        }
        // Every request gets a 401, so the token stored by init() is refused the first time the
        // program uses it.
        m_accounts.setHandler([](const RecordedRequest &) {
            return FakeReply::json(401, R"({"detail":"Could not validate credentials"})");
        });
        // The order of these locals matters. The service is registered before the notifier exists,
        // and destruction runs the other way round: the engine, which was given the notifier's
        // address, goes first, then the notifier, then the service.
        FakeNotificationService service;
        QVERIFY(service.isRegistered());
        brevenor::DesktopNotifier notifier;
        QQmlApplicationEngine engine;
        brevenor::holder_wiring::attachNotifier(engine, &notifier);
        engine.addImportPath(QStringLiteral("qrc:/"));
        brevenor::keepEngineOffline(engine);
        engine.load(QUrl(QStringLiteral("qrc:/Brevenor/Main.qml")));
        // The instance that the QML code itself uses, not a second one.
        auto *auth = engine.singletonInstance<AuthProvider *>(qmlTypeId("Brevenor", 1, 0, "AuthProvider"));
        QVERIFY(auth);

        QTRY_COMPARE(auth->status(), AuthStatus::loggedOut);
        // Shows that the server was really asked, so the sign-out comes from its refusal and not
        // from a token that was never found.
        QVERIFY(!m_accounts.requests().isEmpty());
        if (!on) {
            // Allows a notification time to arrive before none is taken as the answer.
            QTest::qWait(300);
            QCOMPARE(service.calls().size(), 0);
            return;
        }
        QTRY_COMPARE(service.calls().size(), 1);
        const brevenor::test::NotifyCall &call = service.calls().constFirst();
        QCOMPARE(call.summary, QStringLiteral("Signed out"));
        QCOMPARE(call.body,
                 QStringLiteral("Your sign-in is no longer accepted by the account server, so auto-trade is "
                                "off. Sign in again to continue."));
        // The desktop notification standard carries urgency as one byte, where 2 means critical,
        // so the type is checked along with the value.
        QCOMPARE(call.hints.value(QStringLiteral("urgency")).value<uchar>(), uchar(2));
    }

    // Cancel, a click outside and Escape all answer no; each answered dialog is gone.
    void logoutAnsweredNoKeepsTheUserSignedIn()
    {
        Shell shell;
        openSettings(shell);
        if (QTest::currentTestFailed())
            return;
        auto *auth = qobject_cast<AuthProvider *>(shell.authProvider());

        openLogoutDialog(shell);
        QCOMPARE(shell.object(QStringLiteral("logoutDialog"))->property("title").toString(),
                 QStringLiteral("Log out?"));
        QCOMPARE(shell.object(QStringLiteral("logoutDialog"))->property("text").toString(),
                 QStringLiteral("You can log back in any time with your email and password."));
        QCOMPARE(textOf(shell.shown(QStringLiteral("dialogCancel"))), QStringLiteral("Cancel"));
        QCOMPARE(textOf(shell.shown(QStringLiteral("dialogConfirm"))), QStringLiteral("Log out"));
        shell.click(shell.shown(QStringLiteral("dialogCancel")));
        // Waits until the object is gone and not just hidden, so that the next openLogoutDialog()
        // cannot be met by the dialog just answered.
        QTRY_VERIFY(!shell.object(QStringLiteral("logoutDialog")));
        QCOMPARE(auth->status(), AuthStatus::loggedIn);

        openLogoutDialog(shell);
        // A point in the window's top left corner, clear of the dialog.
        shell.clickAt(QPoint(4, 4));
        QTRY_VERIFY(!shell.object(QStringLiteral("logoutDialog")));
        QCOMPARE(auth->status(), AuthStatus::loggedIn);

        openLogoutDialog(shell);
        shell.press(Qt::Key_Escape);
        QTRY_VERIFY(!shell.object(QStringLiteral("logoutDialog")));
        // A logout set off late by the closing dialog would show up within this wait.
        QTest::qWait(50);
        QCOMPARE(auth->status(), AuthStatus::loggedIn);
        QVERIFY(shell.shown(QStringLiteral("settingsScreen")));
    }

    void logoutConfirmedReturnsToLogin()
    {
        Shell shell;
        openSettings(shell);
        if (QTest::currentTestFailed())
            return;
        openLogoutDialog(shell);
        shell.click(shell.shown(QStringLiteral("dialogConfirm")));
        QTRY_VERIFY(shell.shown(QStringLiteral("loginScreen")));
        // The screen must be destroyed, not left alive beneath the login screen.
        QTRY_VERIFY(!shell.object(QStringLiteral("settingsScreen")));
        QCOMPARE(qobject_cast<AuthProvider *>(shell.authProvider())->status(), AuthStatus::loggedOut);
    }

    // Tab walks every control in reading order, each named for a screen reader and scrolled
    // into view, on the narrowest window the program allows.
    void tabReachesEveryControlOnANarrowWindow()
    {
        Shell shell;
        // Resized before Settings is opened, so that the screen is laid out narrow from the
        // beginning.
        shell.window()->resize(360, 560);
        openSettings(shell);
        if (QTest::currentTestFailed())
            return;
        QQuickItem *picker = shell.shown(QStringLiteral("themePicker"));
        // The width the picker needs must fit the width it gets, or its segments would be squeezed
        // or cut off.
        QVERIFY(picker->implicitWidth() <= picker->width());

        shell.shown(QStringLiteral("backendUrlField"))->forceActiveFocus(Qt::TabFocusReason);
        // Back over the text size (its Default is off at the default size) to the theme picker.
        QStringList textSize;
        for (int step = 0; step < 2; ++step) {
            shell.press(Qt::Key_Backtab);
            textSize << shell.window()->activeFocusItem()->objectName();
            QVERIFY(insideWindow(shell, shell.window()->activeFocusItem()));
        }
        QCOMPARE(textSize, (QStringList{"largerText", "smallerText"}));
        // The third step back leaves the text size buttons. The focus lands on a segment inside
        // the picker, so the check is for an ancestor and not for a name.
        shell.press(Qt::Key_Backtab);
        QQuickItem *segment = shell.window()->activeFocusItem();
        QVERIFY(picker->isAncestorOf(segment));
        QCOMPARE(accessibleName(segment), QStringLiteral("Golden"));
        // Three steps forward undo the three steps back: over smallerText and largerText to
        // backendUrlField, where the walk below has to start.
        shell.press(Qt::Key_Tab);
        shell.press(Qt::Key_Tab);
        shell.press(Qt::Key_Tab);

        QStringList expected = fieldNames;
        expected << QStringLiteral("desktopNotificationsSwitch") << QStringLiteral("saveButton")
                 << QStringLiteral("logoutButton");
        QStringList visited;
        // The focused item is noted before Tab is pressed, so the first entry is backendUrlField
        // and the last of the 11 is logoutButton. Name and position are checked at each stop,
        // since scrolling happens as the focus moves.
        for (int step = 0; step < expected.size(); ++step) {
            QQuickItem *focused = shell.window()->activeFocusItem();
            visited << focused->objectName();
            QVERIFY2(!accessibleName(focused).isEmpty(), qPrintable(focused->objectName()));
            QVERIFY2(insideWindow(shell, focused), qPrintable(focused->objectName()));
            shell.press(Qt::Key_Tab);
        }
        QCOMPARE(visited, expected);
    }

    // Ctrl+5 puts the keyboard on the first control, and the view shows the heading above it
    // whole, wherever Settings was scrolled to before and however short the window.
    void ctrl5ShowsTheFirstHeading_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("scrolledDown");
        QTest::newRow("first visit") << QSize(1100, 760) << false;
        QTest::newRow("back from the end of the page") << QSize(1100, 760) << true;
        QTest::newRow("short window, back from the end") << QSize(360, 560) << true;
    }

    // Does not use openSettings(), which would click its way to Settings; on a first visit Ctrl+5
    // itself has to be what opens the screen.
    void ctrl5ShowsTheFirstHeading()
    {
        QFETCH(QSize, size);
        QFETCH(bool, scrolledDown);
        Shell shell;
        shell.window()->resize(size);
        QTRY_VERIFY(shell.isOpen(QStringLiteral("disclaimerDialog")));
        shell.click(qobject_cast<QQuickItem *>(shell.object(QStringLiteral("dialogConfirm"))));
        QTRY_VERIFY(shell.shown(QStringLiteral("dashboardScreen")));
        if (scrolledDown) {
            shell.click(shell.shown(QStringLiteral("navigation_settings")));
            QTRY_VERIFY(shell.shown(QStringLiteral("logoutButton")));
            // Focusing the last control scrolls the page to its end. The next line makes sure the
            // heading has left the view, as the final check would otherwise prove nothing about
            // scrolling back.
            revealed(shell, QStringLiteral("logoutButton"));
            QTRY_VERIFY(!visibleIn(shell, shell.shown(QStringLiteral("lookAndFeelSection"))));
            shell.press(Qt::Key_1, Qt::ControlModifier);
            QTRY_VERIFY(shell.shown(QStringLiteral("dashboardScreen")));
        }

        shell.press(Qt::Key_5, Qt::ControlModifier);
        QTRY_VERIFY(shell.shown(QStringLiteral("settingsScreen")));
        QTRY_VERIFY(shell.shown(QStringLiteral("themePicker"))->isAncestorOf(shell.window()->activeFocusItem()));
        // Lets scrolling that follows the focus come to rest, so the checks below see the final
        // position and not one on the way.
        QTest::qWait(100);
        QVERIFY(visibleIn(shell, shell.shown(QStringLiteral("lookAndFeelSection"))));
        QVERIFY(visibleIn(shell, shell.window()->activeFocusItem()));
    }

private:
    // Whether the whole of `item` shows inside the settings' scrolling view.
    static bool visibleIn(const Shell &shell, const QQuickItem *item)
    {
        // A missing view or item counts as not visible.
        const QQuickItem *view = shell.shown(QStringLiteral("settingsList"));
        if (!view || !item)
            return false;
        const QRectF shown = view->mapRectToScene(QRectF(0, 0, view->width(), view->height()));
        const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        // True only if the whole box lies within the view, edges included. This is stricter than
        // insideWindow(), which knows nothing of what the scrolling view cuts off.
        return shown.contains(box);
    }

    // Gives the instance that the QML code uses, so a test reads and changes the live settings.
    static TradingProvider *tradingProvider(Shell &shell)
    {
        return shell.engine().singletonInstance<TradingProvider *>(qmlTypeId("Brevenor", 1, 0, "TradingProvider"));
    }

    // Takes the way a user has to take: confirm the disclaimer, wait for the root screen, click
    // the Settings entry. It ends when Save is enabled, so that no test edits the fields before
    // the screen is ready.
    void openSettings(Shell &shell)
    {
        QTRY_VERIFY(shell.isOpen(QStringLiteral("disclaimerDialog")));
        shell.click(qobject_cast<QQuickItem *>(shell.object(QStringLiteral("dialogConfirm"))));
        QTRY_VERIFY(shell.shown(QStringLiteral("rootScreen")));
        shell.click(shell.shown(QStringLiteral("navigation_settings")));
        QTRY_VERIFY(shell.shown(QStringLiteral("settingsScreen")));
        QTRY_VERIFY(shell.shown(QStringLiteral("saveButton"))->isEnabled());
    }

    // Tab and a click land on what they can reach; the screen scrolls a focused control into view.
    static QQuickItem *revealed(const Shell &shell, const QString &name)
    {
        QQuickItem *item = shell.shown(name);
        // Gives null when the item is not shown, which callers have to allow for.
        if (item)
            item->forceActiveFocus(Qt::TabFocusReason);
        return item;
    }

    // Reveals first because a click goes to a place in the window, and a control scrolled out of
    // view would not be there.
    static void clickRevealed(const Shell &shell, const QString &name) { shell.click(revealed(shell, name)); }

    // Empties a field and types into it like a user.
    static void retype(const Shell &shell, const QString &name, const QString &text)
    {
        QQuickItem *field = revealed(shell, name);
        if (!field)
            return;
        // Cleared first so that the typed text replaces the old one and does not join it. With an
        // empty `text` nothing is typed and the field stays empty, as the save test needs for the
        // symbol.
        field->setProperty("text", QString());
        shell.typeInto(field, text);
    }

    // Returns with the dialog open, unless the wait fails; that failure ends only this helper,
    // while the calling test goes on.
    static void openLogoutDialog(const Shell &shell)
    {
        clickRevealed(shell, QStringLiteral("logoutButton"));
        QTRY_VERIFY(shell.isOpen(QStringLiteral("logoutDialog")));
    }

    // The text is a property of the notice's parent, not of the notice itself. With no notice
    // shown the result is empty, so a QTRY_COMPARE on it simply keeps waiting.
    static QString noticeText(const Shell &shell)
    {
        const QQuickItem *notice = shell.shown(QStringLiteral("notice"));
        const QQuickItem *area = notice ? notice->parentItem() : nullptr;
        return area ? area->property("text").toString() : QString();
    }

    // The servers live as long as the test object, so their addresses hold from one test to the
    // next while init() clears what they recorded.
    FakeHttpServer m_accounts;
    FakeHttpServer m_otherAccounts;
    // Only its address is used here, as the backend URL the program is set to.
    FakeHttpServer m_backend;
};

BREVENOR_TEST_MAIN(SettingsScreenTest)
#include "test_settings_screen.moc"
