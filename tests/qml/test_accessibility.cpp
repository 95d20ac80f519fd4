// SPDX-License-Identifier: MIT
// The screens as a screen reader meets them, through Qt's in-process accessibility interface:
// roles and names, the order of Tab, what a modal dialog hides, and what is announced.
#include "backend_fixture.h"
#include "items/accessible_quick_item.h"
#include "shell_fixture.h"
#include "support/test_main.h"

#include <QAccessible>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <functional>
#include <memory>

using brevenor::test::FakeBackend;
using brevenor::test::FakeHttpServer;
using brevenor::test::FakeReply;
using brevenor::test::Shell;

namespace {

// One element as a screen reader names it: "PageTab Home".
QString spoken(QAccessibleInterface *element)
{
    if (!element)
        return QStringLiteral("<nothing>");
    const QString role = QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(element->role()));
    return role + QLatin1Char(' ') + element->text(QAccessible::Name);
}

QString focused(const Shell &shell)
{
    QQuickItem *item = shell.window()->activeFocusItem();
    return item ? spoken(QAccessible::queryAccessibleInterface(item)) : QStringLiteral("<nothing>");
}

// Every element reachable from `root` in the accessible tree, depth first, in reading order.
QList<QAccessibleInterface *> elements(QAccessibleInterface *root)
{
    QList<QAccessibleInterface *> found;
    if (!root)
        return found;
    for (int i = 0; i < root->childCount(); ++i) {
        QAccessibleInterface *child = root->child(i);
        if (!child)
            continue;
        found << child << elements(child);
    }
    return found;
}

QList<QAccessibleInterface *> shownElements(const Shell &shell)
{
    QList<QAccessibleInterface *> shown;
    const auto all = elements(QAccessible::queryAccessibleInterface(shell.window()));
    for (QAccessibleInterface *element : all) {
        if (!element->state().invisible)
            shown << element;
    }
    return shown;
}

QStringList spokenAll(const QList<QAccessibleInterface *> &list)
{
    QStringList out;
    for (QAccessibleInterface *element : list)
        out << spoken(element);
    return out;
}

// What Tab (or Shift+Tab) reaches, `count` presses from where the keyboard is now.
QStringList tabStops(const Shell &shell, int count, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QStringList stops;
    for (int i = 0; i < count; ++i) {
        shell.press(Qt::Key_Tab, modifiers);
        stops << focused(shell);
    }
    return stops;
}

QStringList reversed(QStringList list)
{
    std::reverse(list.begin(), list.end());
    return list;
}

// The first shown element with this role and name, or null.
QAccessibleInterface *find(const Shell &shell, QAccessible::Role role, const QString &name)
{
    const auto shown = shownElements(shell);
    for (QAccessibleInterface *element : shown) {
        if (element->role() == role && element->text(QAccessible::Name) == name)
            return element;
    }
    return nullptr;
}

// The roles a user can operate: none may repeat its name in a child.
bool isControl(QAccessible::Role role)
{
    return role == QAccessible::Button || role == QAccessible::CheckBox || role == QAccessible::PageTab
        || role == QAccessible::EditableText;
}

// Every element shown has a name, but the panes that only hold the others; no control has a
// child that says its name again.
void checkElementsAreNamed(const Shell &shell)
{
    const auto shown = shownElements(shell);
    for (QAccessibleInterface *element : shown) {
        const QAccessible::Role role = element->role();
        if (role == QAccessible::Pane || role == QAccessible::LayeredPane)
            continue;
        QVERIFY2(!element->text(QAccessible::Name).isEmpty(), qPrintable(spoken(element) + " has no name"));
        for (int i = 0; isControl(role) && i < element->childCount(); ++i) {
            QAccessibleInterface *child = element->child(i);
            QVERIFY2(!child || child->role() != QAccessible::StaticText || child->state().invisible,
                     qPrintable(spoken(element) + " repeats itself in " + spoken(child)));
        }
    }
}

// What a screen reader is told of while one lives: each notification element that appears, as
// "objectName: name". Qt hands every accessibility event to the update handler, which stands in
// for the bridge a screen reader listens to; the offscreen platform has none of its own.
class AnnouncementRecorder
{
public:
    AnnouncementRecorder()
    {
        Q_ASSERT(!current);
        current = this;
        m_previous = QAccessible::installUpdateHandler(&AnnouncementRecorder::heard);
    }
    ~AnnouncementRecorder()
    {
        QAccessible::installUpdateHandler(m_previous);
        current = nullptr;
    }
    AnnouncementRecorder(const AnnouncementRecorder &) = delete;
    AnnouncementRecorder &operator=(const AnnouncementRecorder &) = delete;

    QStringList said;

private:
    static void heard(QAccessibleEvent *event)
    {
        if (event->type() != QAccessible::ObjectShow)
            return;
        QAccessibleInterface *element = event->accessibleInterface();
        if (element && element->role() == QAccessible::Notification)
            current->said << element->object()->objectName() + QStringLiteral(": ") + element->text(QAccessible::Name);
    }

    static inline AnnouncementRecorder *current = nullptr;
    QAccessible::UpdateHandler m_previous = nullptr;
};

const QStringList dashboardStops = {
    "Button Refresh", "CheckBox Elite auto-trade", "Button BUY",      "Button SELL",      "PageTab Home",
    "PageTab Chart",  "PageTab Positions",         "PageTab History", "PageTab Settings",
};

} // namespace

class AccessibilityTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(brevenor::test::usesPrivateKeyring(),
                 "run through tests/integration/run_with_keyring.sh: these tests store sign-in tokens");
        // As when a screen reader is running. Qt Quick then gives every control and text item an
        // Accessible object of its own, and rewrites some of what the QML declared in it.
        QPlatformAccessibility *platform = QGuiApplicationPrivate::platformIntegration()->accessibility();
        QVERIFY(platform);
        platform->setActive(true);
        QVERIFY(QAccessible::isActive());
    }

    void init()
    {
        m_backend = std::make_unique<FakeBackend>();
        brevenor::test::resetForTrading(m_accounts, m_backend->server);
        QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/Brevenor/")));
    }

    // The other screens, with a position, a pending order and a closed trade to show: their
    // titles are headings, their cards named groups, each figure one element with its caption.
    void tradingScreens_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QStringList>("expected");
        // Names read as speech: no type codes or abbreviations, and each button says what it acts on.
        QTest::newRow("chart") << "chart"
                               << QStringList{"Heading XAUUSD Chart", "Grouping Price chart", "Chart Candlestick chart",
                                              "StaticText sma_20 2603.06"};
        QTest::newRow("positions") << "positions" << QStringList{"Heading Orders & positions",
                                                                 "Grouping Buy stop order #12",
                                                                 "StaticText Buy stop",
                                                                 "StaticText Entry 2350.50",
                                                                 "Button Cancel order #12",
                                                                 "Grouping BUY position #11",
                                                                 "StaticText Profit and loss 5.50",
                                                                 "Button Close position #11"};
        QTest::newRow("history") << "history"
                                 << QStringList{"Heading Trade History", "Button Refresh",
                                                "Grouping Closed SELL trade, \\d.*\\d", "StaticText SELL"};
    }

    void tradingScreens()
    {
        QFETCH(QString, destination);
        QFETCH(QStringList, expected);
        using namespace brevenor::test;
        m_backend->server.route("GET", QStringLiteral("/candles/XAUUSD"), FakeReply::json(200, body::candles));
        m_backend->server.route("GET", QStringLiteral("/analysis/XAUUSD"),
                                FakeReply::json(200, body::analysis(R"({"sma_20":2603.06})")));
        m_backend->server.route("GET", QStringLiteral("/positions"),
                                FakeReply::json(200, body::list({body::position(11, "BUY", 0.1, 5.5)})));
        m_backend->server.route("GET", QStringLiteral("/pending-orders"),
                                FakeReply::json(200, body::list({body::pendingOrder(12, "BUY_STOP")})));
        m_backend->server.route(
            "GET", QStringLiteral("/history"),
            FakeReply::json(200,
                            body::list({body::historyTrade(900, "SELL", 0.1, 2300.0, -3.0,
                                                           QDateTime::currentSecsSinceEpoch() - 100)})));
        Shell shell;
        QVERIFY(enterDestination(shell, destination));
        for (const QString &element : expected) {
            const QRegularExpression pattern(QRegularExpression::anchoredPattern(element));
            QTRY_VERIFY2(spokenAll(shownElements(shell)).indexOf(pattern) >= 0, qPrintable(element));
        }
        checkElementsAreNamed(shell);
        // A value is read by its text as well as its name, and is not offered to the keyboard
        // unless Tab stops on it.
        const auto values = shownElements(shell);
        for (QAccessibleInterface *element : values) {
            if (element->role() != QAccessible::StaticText)
                continue;
            QVERIFY2(!element->state().focusable, qPrintable(spoken(element)));
            if (QAccessibleTextInterface *text = element->textInterface())
                QCOMPARE(text->text(0, text->characterCount()), element->text(QAccessible::Name));
        }
        const auto shown = shownElements(shell);
        for (QAccessibleInterface *element : shown) {
            if (element->role() == QAccessible::Grouping)
                QVERIFY2(!element->text(QAccessible::Name).isEmpty(), "a card without a name");
        }
    }

    // The sign-in screens, each with its Tab stops in reading order; the Tab order is checked
    // once round in each direction from the first field.
    void signInScreens_data()
    {
        QTest::addColumn<bool>("registration");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QStringList>("stops");
        QTest::newRow("login") << false << "Brevenor"
                               << QStringList{"EditableText Email", "EditableText Password", "Button Show password",
                                              "Button Sign in", "Button Create an account"};
        QTest::newRow("register") << true << "Create account"
                                  << QStringList{"EditableText Email", "EditableText Password (min 8 characters)",
                                                 "EditableText Confirm password", "Button Create account",
                                                 "Button Back"};
    }

    void signInScreens()
    {
        QFETCH(bool, registration);
        QFETCH(QString, heading);
        QFETCH(QStringList, stops);
        Shell shell;
        QTRY_VERIFY(shell.shown(QStringLiteral("emailField")));
        if (registration) {
            shell.click(shell.shown(QStringLiteral("createAccountButton")));
            QTRY_VERIFY(shell.shown(QStringLiteral("registerScreen")));
            QTRY_VERIFY(!shell.shown(QStringLiteral("loginScreen")));
        }
        checkElementsAreNamed(shell);
        QVERIFY2(find(shell, QAccessible::Heading, heading), qPrintable(spokenAll(shownElements(shell)).join('\n')));

        shell.click(brevenor::test::shownIn(
            shell.shown(registration ? QStringLiteral("registerScreen") : QStringLiteral("loginScreen")),
            QStringLiteral("emailField")));
        QCOMPARE(tabStops(shell, int(stops.size())), stops.mid(1) + stops.mid(0, 1));
        QCOMPARE(tabStops(shell, int(stops.size()), Qt::ShiftModifier), reversed(stops));
    }

    // A failed attempt on either form is told as it comes up, each time, the same failure again
    // included: a screen reader does not speak the alert box that shows it away from the focus.
    void signInFailuresAreTold_data()
    {
        QTest::addColumn<bool>("registration");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("told");
        QTest::newRow("wrong password") << false << "wrong password"
                                        << "Invalid email or password";
        QTest::newRow("short new password") << true << "short"
                                            << "Password must be at least 8 characters";
    }

    void signInFailuresAreTold()
    {
        QFETCH(bool, registration);
        QFETCH(QString, password);
        QFETCH(QString, told);
        m_accounts.setHandler([](const brevenor::test::RecordedRequest &) {
            return FakeReply::json(401, R"({"detail":"Invalid email or password"})");
        });
        Shell shell;
        QTRY_VERIFY(shell.shown(QStringLiteral("emailField")));
        QString screen = QStringLiteral("loginScreen");
        if (registration) {
            shell.click(shell.shown(QStringLiteral("createAccountButton")));
            screen = QStringLiteral("registerScreen");
            QTRY_VERIFY(shell.shown(screen));
            QTRY_VERIFY(!shell.shown(QStringLiteral("loginScreen")));
        }
        const auto field = [&](const char *name) {
            return brevenor::test::shownIn(shell.shown(screen), QString::fromLatin1(name));
        };
        shell.typeInto(field("emailField"), QStringLiteral("ann@example.com"));
        shell.typeInto(field("passwordField"), password);
        if (registration)
            shell.typeInto(field("confirmField"), password);

        AnnouncementRecorder recorder;
        for (int attempt = 1; attempt <= 2; ++attempt) {
            shell.press(Qt::Key_Return);
            QTRY_COMPARE(recorder.said.size(), attempt);
            QCOMPARE(recorder.said.last(), QStringLiteral("errorAnnouncement: ") + told);
            QTRY_VERIFY(field("emailField")->isEnabled());
        }
        // Nothing else told meanwhile, and nothing twice.
        QTest::qWait(300);
        QCOMPARE(recorder.said.size(), 2);
    }

    // The password reads as the role of a password entry, its name and as many mask characters as
    // were typed: in the element's value and in its text, however it is asked.
    void passwordIsMasked()
    {
        Shell shell;
        QTRY_VERIFY(shell.shown(QStringLiteral("passwordField")));
        shell.typeInto(shell.shown(QStringLiteral("passwordField")), QStringLiteral("hunter2!"));

        QAccessibleInterface *field =
            QAccessible::queryAccessibleInterface(shell.shown(QStringLiteral("passwordField")));
        QVERIFY(field);
        QCOMPARE(spoken(field), QStringLiteral("EditableText Password"));
        QVERIFY(field->state().passwordEdit);
        const QString masked(8, QChar(0x2022));
        QCOMPARE(field->text(QAccessible::Value), masked);
        QAccessibleTextInterface *text = field->textInterface();
        QVERIFY(text);
        QCOMPARE(text->characterCount(), 8);
        QCOMPARE(text->text(0, text->characterCount()), masked);
        int start = 0;
        int end = 0;
        QCOMPARE(text->textAtOffset(0, QAccessible::LineBoundary, &start, &end), masked);
        for (QAccessibleInterface *element : shownElements(shell))
            QVERIFY2(!element->text(QAccessible::Value).contains(QStringLiteral("hunter2")),
                     qPrintable(spoken(element)));

        // Shown on screen at the user's request, it reads as it shows; hidden again, it is masked
        // again and keeps its name.
        shell.click(shell.shown(QStringLiteral("eyeButton")));
        QTRY_VERIFY(!field->state().passwordEdit);
        QCOMPARE(field->text(QAccessible::Value), QStringLiteral("hunter2!"));
        shell.click(shell.shown(QStringLiteral("eyeButton")));
        QTRY_VERIFY(field->state().passwordEdit);
        QCOMPARE(field->text(QAccessible::Value), masked);
        QCOMPARE(spoken(field), QStringLiteral("EditableText Password"));
    }

    // Every text query a screen reader makes of a field returns, whatever the offset and the
    // boundary, with a piece of what the field shows; the attribute run covers the whole text,
    // since a screen reader drops what no run covers; a masked field gives only mask characters.
    void textFieldInterface()
    {
        struct Case
        {
            QString text;
            bool masked;
        };
        const QList<Case> cases = {
            {"XAUUSD", false},
            {"0.01", false},
            {"15", false},
            {"2", false},
            {"", false},
            {"demo@brevenor.local", false},
            {"http://127.0.0.1:8000", false},
            {"two words. Then more", false},
            {"hunter2!", true},
            {"correct horse", true},
        };
        const QList<QAccessible::TextBoundaryType> boundaries = {QAccessible::CharBoundary, QAccessible::WordBoundary,
                                                                 QAccessible::SentenceBoundary,
                                                                 QAccessible::LineBoundary, QAccessible::NoBoundary};
        using Query = QString (QAccessibleTextInterface::*)(int, QAccessible::TextBoundaryType, int *, int *) const;
        const QList<Query> queries = {&QAccessibleTextInterface::textBeforeOffset,
                                      &QAccessibleTextInterface::textAtOffset,
                                      &QAccessibleTextInterface::textAfterOffset};

        Shell shell;
        QTRY_VERIFY(shell.shown(QStringLiteral("emailField")));
        QQuickItem *item = shell.shown(QStringLiteral("emailField"));
        QAccessibleInterface *field = QAccessible::queryAccessibleInterface(item);
        QVERIFY(field);
        QAccessibleTextInterface *text = field->textInterface();
        QVERIFY(text);
        for (const Case &fieldCase : cases) {
            item->setProperty("echoMode", fieldCase.masked ? 2 : 0);
            item->setProperty("text", fieldCase.text);
            const int count = int(fieldCase.text.size());
            const QString shown = fieldCase.masked ? QString(count, QChar(0x2022)) : fieldCase.text;
            QCOMPARE(text->characterCount(), count);
            QCOMPARE(text->text(0, count), shown);
            for (const int offset : {0, count / 2, count}) {
                const QString where = QStringLiteral("\"%1\" at %2").arg(fieldCase.text).arg(offset);
                int start = -2;
                int end = -2;
                QCOMPARE(text->attributes(offset, &start, &end), QString());
                QVERIFY2(start == 0 && end == count, qPrintable(where));
                for (const QAccessible::TextBoundaryType boundary : boundaries) {
                    for (const Query query : queries) {
                        start = -2;
                        end = -2;
                        const QString piece = (text->*query)(offset, boundary, &start, &end);
                        const QString what = where + QStringLiteral(" by ") + QString::number(boundary);
                        QVERIFY2(0 <= start && start <= end && end <= count, qPrintable(what));
                        QVERIFY2(piece == shown.mid(start, end - start), qPrintable(what));
                    }
                    // The line, and the word the caret follows at the end, are whole.
                    const QString at = text->textAtOffset(offset, boundary, &start, &end);
                    if (boundary == QAccessible::LineBoundary || boundary == QAccessible::NoBoundary)
                        QVERIFY2(at == shown, qPrintable(where));
                    if (boundary == QAccessible::CharBoundary)
                        QVERIFY2(at == shown.mid(offset, 1), qPrintable(where));
                    if (boundary == QAccessible::WordBoundary && offset == count && count > 0)
                        QVERIFY2(!at.isEmpty() && shown.endsWith(at), qPrintable(where));
                }
            }
        }
        // Words are the words of the text, before and after one another.
        item->setProperty("echoMode", 0);
        item->setProperty("text", QStringLiteral("demo@brevenor.local"));
        int start = 0;
        int end = 0;
        QCOMPARE(text->textAtOffset(1, QAccessible::WordBoundary, &start, &end), QStringLiteral("demo"));
        QCOMPARE(text->textAfterOffset(1, QAccessible::WordBoundary, &start, &end), QStringLiteral("@"));
        QCOMPARE(text->textBeforeOffset(19, QAccessible::WordBoundary, &start, &end), QStringLiteral("."));
        QCOMPARE(text->textAtOffset(19, QAccessible::WordBoundary, &start, &end), QStringLiteral("local"));
        QCOMPARE(start, 14);
        QCOMPARE(end, 19);
    }

    void dashboard()
    {
        Shell shell;
        QVERIFY(brevenor::test::enterDestination(shell, QStringLiteral("home")));
        QTRY_VERIFY(find(shell, QAccessible::StaticText, QStringLiteral("Signal BUY")));
        checkElementsAreNamed(shell);

        struct Expected
        {
            QAccessible::Role role;
            QString name;
        };
        const QList<Expected> expected = {
            {QAccessible::Heading, "XAUUSD, Gold"},
            {QAccessible::StaticText, "DEMO MODE — no real money at risk"},
            {QAccessible::Grouping, "Account"},
            {QAccessible::StaticText, "Balance 10000.00 USD"},
            {QAccessible::StaticText, "Equity 10012.50 USD"},
            {QAccessible::StaticText, "Profit and loss 12.50 USD"},
            {QAccessible::Grouping, "Signal"},
            {QAccessible::StaticText, "Signal BUY"},
            {QAccessible::Grouping, "Elite auto-trade"},
            {QAccessible::Grouping, "Activity"},
            {QAccessible::PageTabList, "Main navigation"},
        };
        for (const Expected &element : expected)
            QTRY_VERIFY2(find(shell, element.role, element.name), qPrintable(element.name));
        // Each figure is one element with its caption, not a caption and a lone number.
        const QStringList shown = spokenAll(shownElements(shell));
        QVERIFY2(!shown.contains(QStringLiteral("StaticText Balance")), qPrintable(shown.join('\n')));
        QVERIFY2(!shown.contains(QStringLiteral("StaticText 10000.00 USD")), qPrintable(shown.join('\n')));
        // A figure answers a screen reader's word query at its end, where Qt's own search never
        // returns, and one attribute run covers it.
        QAccessibleTextInterface *figure =
            find(shell, QAccessible::StaticText, QStringLiteral("Balance 10000.00 USD"))->textInterface();
        QVERIFY(figure);
        const int figureEnd = figure->characterCount();
        int start = -2;
        int end = -2;
        QCOMPARE(figure->textAtOffset(figureEnd, QAccessible::WordBoundary, &start, &end), QStringLiteral("USD"));
        QCOMPARE(figure->attributes(figureEnd, &start, &end), QString());
        QCOMPARE(end, figureEnd);

        shell.shown(QStringLiteral("dashboardRefresh"))->forceActiveFocus(Qt::TabFocusReason);
        // Twice round in each direction: a control skipped only from the second round on is a
        // fault users met.
        QCOMPARE(tabStops(shell, 18), dashboardStops.mid(1) + dashboardStops + dashboardStops.mid(0, 1));
        QCOMPARE(tabStops(shell, 18, Qt::ShiftModifier), reversed(dashboardStops) + reversed(dashboardStops));

        // The list scrolls to show the control Tab lands on: in the smallest window SELL starts
        // below the bottom of the list.
        shell.window()->resize(shell.window()->minimumSize());
        QTRY_COMPARE(shell.window()->contentItem()->height(), qreal(shell.window()->minimumHeight()));
        shell.shown(QStringLiteral("buyButton"))->forceActiveFocus(Qt::TabFocusReason);
        shell.press(Qt::Key_Tab);
        QCOMPARE(focused(shell), QStringLiteral("Button SELL"));
        const QQuickItem *list = shell.shown(QStringLiteral("dashboardList"));
        const QQuickItem *sell = shell.shown(QStringLiteral("sellButton"));
        const QRectF viewport = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
        QTRY_VERIFY(viewport.contains(sell->mapRectToScene(QRectF(0, 0, sell->width(), sell->height()))));
    }

    void settingsScreen()
    {
        Shell shell;
        QVERIFY(brevenor::test::enterDestination(shell, QStringLiteral("settings")));
        checkElementsAreNamed(shell);
        QVERIFY(find(shell, QAccessible::Heading, QStringLiteral("Settings")));
        QVERIFY(find(shell, QAccessible::PageTabList, QStringLiteral("Theme")));

        // Help texts are the fields' descriptions, and not read a second time after them.
        const QList<QPair<QString, QString>> described = {
            {"Backend URL", "This is the address of the FastAPI bridge server"},
            {"Central API URL", "This is the address of the account server"},
            {"Desktop notifications", "Shows a desktop notification"},
        };
        for (const auto &[name, help] : described) {
            QAccessibleInterface *field = find(shell, QAccessible::EditableText, name);
            if (!field)
                field = find(shell, QAccessible::CheckBox, name);
            QVERIFY2(field, qPrintable(name));
            QVERIFY2(field->text(QAccessible::Description).startsWith(help), qPrintable(name));
            QVERIFY2(!spokenAll(shownElements(shell)).join('\n').contains(help), qPrintable(help));
        }

        const QStringList stops = {
            // The theme picker is one stop, on the theme in force; the arrows move within it.
            "PageTab Golden",
            "Button Smaller text",
            "Button Larger text",
            "EditableText Backend URL",
            "EditableText Central API URL",
            "EditableText Symbol",
            "EditableText Lot size",
            "EditableText Stop loss (pips)",
            "EditableText Take profit (pips)",
            "EditableText Refresh interval (seconds)",
            "EditableText Auto-trade cooldown (minutes)",
            "CheckBox Desktop notifications",
            "Button Save",
            "Button Log out",
            "PageTab Home",
            "PageTab Chart",
            "PageTab Positions",
            "PageTab History",
            "PageTab Settings",
        };
        QQuickItem *firstTab = shell.shown(QStringLiteral("navigation_settings"));
        QVERIFY(firstTab);
        firstTab->forceActiveFocus(Qt::TabFocusReason);
        QCOMPARE(tabStops(shell, int(stops.size())), stops);
        QCOMPARE(tabStops(shell, int(stops.size()), Qt::ShiftModifier), reversed(stops).mid(1) + stops.mid(18));
    }

    // Each dialog: the screen behind it is gone from the tree, the dialog is one element named
    // by its title and described by its text, which comes before its buttons.
    void dialogsHideTheScreenBehind_data()
    {
        // None for the disclaimer, which shows before any destination.
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("textStart");
        // Where the keyboard is once the dialog has been answered from the keyboard: after the
        // disclaimer on the first control of the main screen, else back where it was.
        QTest::addColumn<QString>("focusAfter");
        QTest::newRow("disclaimer") << QString() << QString() << "Before you start"
                                    << "This app analyzes XAUUSD"
                                    << "Button Refresh";
        QTest::newRow("manual order") << "home"
                                      << "buyButton"
                                      << "Confirm BUY"
                                      << "Place a BUY market order on XAUUSD"
                                      << "Button BUY";
        QTest::newRow("auto-trade") << "home"
                                    << "autoTradeSwitch"
                                    << "Enable auto-trade?"
                                    << "While enabled, this app asks the backend"
                                    << "CheckBox Elite auto-trade";
        QTest::newRow("log out") << "settings"
                                 << "logoutButton"
                                 << "Log out?"
                                 << "You can log back in any time"
                                 << "Button Log out";
    }

    void dialogsHideTheScreenBehind()
    {
        QFETCH(QString, destination);
        QFETCH(QString, opener);
        QFETCH(QString, title);
        QFETCH(QString, textStart);
        QFETCH(QString, focusAfter);
        Shell shell;
        if (destination.isEmpty()) {
            QTRY_VERIFY(shell.shown(QStringLiteral("emailField")));
            shell.typeInto(shell.shown(QStringLiteral("emailField")), QString::fromLatin1(brevenor::test::userEmail));
            shell.typeInto(shell.shown(QStringLiteral("passwordField")), QStringLiteral("correct horse"));
            shell.press(Qt::Key_Return);
        } else {
            QVERIFY(brevenor::test::enterDestination(shell, destination));
            // From the keyboard, which also scrolls the control into view. A switch that asks
            // before it moves does not move on the way: a screen reader would hear each move.
            shell.shown(opener)->forceActiveFocus(Qt::TabFocusReason);
            QSignalSpy moves(shell.shown(opener), SIGNAL(checkedChanged()));
            shell.press(Qt::Key_Space);
            QTRY_VERIFY(find(shell, QAccessible::Dialog, title));
            QCOMPARE(moves.count(), 0);
        }
        QTRY_VERIFY(find(shell, QAccessible::Dialog, title));
        QTRY_VERIFY(shell.window()->activeFocusItem()
                    && shell.window()->activeFocusItem()->objectName().startsWith(QStringLiteral("dialog")));
        // A notice that only needs acknowledging opens on its button, so that it is read once.
        if (destination.isEmpty())
            QCOMPARE(focused(shell), QStringLiteral("Button I understand"));
        // Only the control that takes the keys says it is focused, not the panes around it.
        QStringList focusedElements;
        for (QAccessibleInterface *element : elements(QAccessible::queryAccessibleInterface(shell.window()))) {
            if (element->state().focused)
                focusedElements << spoken(element);
        }
        QCOMPARE(focusedElements, QStringList{focused(shell)});

        QAccessibleInterface *dialog = find(shell, QAccessible::Dialog, title);
        QVERIFY(dialog->text(QAccessible::Description).startsWith(textStart));
        const QList<QAccessibleInterface *> inside = elements(dialog);
        for (QAccessibleInterface *element : shownElements(shell)) {
            const bool partOfDialog = element == dialog || inside.contains(element);
            QVERIFY2(partOfDialog || element->role() == QAccessible::Notification,
                     qPrintable(spoken(element) + " shows behind the dialog"));
        }
        QStringList order;
        for (QAccessibleInterface *element : inside) {
            if (!element->state().invisible)
                order << spoken(element);
        }
        QCOMPARE(order.first(), QStringLiteral("Heading ") + title);
        const qsizetype firstButton = order.indexOf(QRegularExpression(QStringLiteral("Button .*")));
        QVERIFY2(firstButton > 1, qPrintable(order.join('\n')));
        for (qsizetype i = firstButton; i < order.size(); ++i)
            QVERIFY2(order.at(i).startsWith(QStringLiteral("Button ")), qPrintable(order.join('\n')));
        checkElementsAreNamed(shell);

        shell.press(destination.isEmpty() ? Qt::Key_Return : Qt::Key_Escape);
        QTRY_VERIFY(!find(shell, QAccessible::Dialog, title));
        QTRY_COMPARE(focused(shell), focusAfter);
    }

    // Each change is told once, by a notification element that appears with it; a refresh that
    // changes nothing tells nothing. The steps run one after the other on one session.
    void changesAreAnnounced()
    {
        using namespace brevenor::test;
        const auto reply = [this](const char *path, const QByteArray &json) {
            m_backend->server.route("GET", QString::fromLatin1(path), FakeReply::json(200, json));
        };
        const QByteArray losing = R"({"login":5012,"server":"Demo-1","is_demo":true,"balance":10000.0,)"
                                  R"("equity":9990.0,"margin":0.0,"margin_free":10000.0,"profit":-10.0,)"
                                  R"("currency":"USD","leverage":100})";
        struct Step
        {
            const char *change;
            std::function<void(Shell &)> make;
            QStringList told;
        };
        const QList<Step> steps = {
            {"a refresh with nothing new", [](Shell &shell) { refresh(shell); }, {}},
            {"the signal turns SELL",
             [&](Shell &shell) {
                 QByteArray sell = body::analysis();
                 sell.replace(R"("action":"BUY")", R"("action":"SELL")");
                 reply("/analysis/XAUUSD", sell);
                 refresh(shell);
             },
             {"signalAnnouncement: Signal SELL"}},
            {"the profit turns to a loss",
             [&](Shell &shell) {
                 reply("/account", losing);
                 refresh(shell);
             },
             {"metricAlert: Profit and loss negative"}},
            {"the same again", [](Shell &shell) { refresh(shell); }, {}},
            {"the backend fails",
             [&](Shell &shell) {
                 for (const char *path :
                      {"/account", "/analysis/XAUUSD", "/candles/XAUUSD", "/positions", "/pending-orders"})
                     m_backend->server.route("GET", QString::fromLatin1(path),
                                             FakeReply::json(500, R"({"detail":"down"})"));
                 refresh(shell);
             },
             {"statusAnnouncement: .+"}},
            {"the backend is back with a pending order",
             [&](Shell &shell) {
                 reply("/account", losing);
                 reply("/analysis/XAUUSD", body::analysis().replace(R"("action":"BUY")", R"("action":"SELL")"));
                 reply("/candles/XAUUSD", body::noItems);
                 reply("/positions", body::noItems);
                 reply("/pending-orders", body::list({body::pendingOrder(12, "BUY_STOP")}));
                 refresh(shell);
             },
             {"statusAnnouncement: DEMO MODE — no real money at risk"}},
            {"the order fills",
             [&](Shell &shell) {
                 reply("/pending-orders", body::noItems);
                 reply("/positions", body::list({body::position(12, "BUY", 0.1, -10.0)}));
                 refresh(shell);
             },
             {"tradeNewsAnnouncement: .*12.*"}},
            {"the settings are saved",
             [](Shell &shell) {
                 shell.click(shell.shown(QStringLiteral("navigation_settings")));
                 QTRY_VERIFY(shell.shown(QStringLiteral("saveButton")));
                 // From the keyboard: the button may be below the fold.
                 shell.shown(QStringLiteral("saveButton"))->forceActiveFocus(Qt::TabFocusReason);
                 shell.press(Qt::Key_Space);
             },
             {"noticeAnnouncement: Settings saved"}},
        };

        Shell shell;
        QVERIFY(enterDestination(shell, QStringLiteral("home")));
        QTRY_VERIFY(find(shell, QAccessible::StaticText, QStringLiteral("Signal BUY")));
        AnnouncementRecorder recorder;
        for (const Step &step : steps) {
            recorder.said.clear();
            step.make(shell);
            if (QTest::currentTestFailed())
                return;
            // Long enough for what a change sets off; a second telling would come within it.
            QTest::qWait(300);
            QTRY_VERIFY2_WITH_TIMEOUT(recorder.said.size() == step.told.size(),
                                      qPrintable(QStringLiteral("%1: %2").arg(step.change, recorder.said.join(" | "))),
                                      2000);
            for (qsizetype i = 0; i < step.told.size(); ++i) {
                const QRegularExpression pattern(QRegularExpression::anchoredPattern(step.told.at(i)));
                QVERIFY2(pattern.match(recorder.said.at(i)).hasMatch(),
                         qPrintable(QStringLiteral("%1: %2").arg(step.change, recorder.said.join(" | "))));
            }
        }
    }

private:
    FakeHttpServer m_accounts;
    std::unique_ptr<FakeBackend> m_backend;
};

BREVENOR_TEST_MAIN(AccessibilityTest)
#include "test_accessibility.moc"
