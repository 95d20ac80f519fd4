// SPDX-License-Identifier: MIT
// Every text of every screen and dialog can be read whole, at the window's first size, at the
// program's text sizes of 100, 150 and 200 %: ctest runs this binary at the desktop's scales of
// 1, 1.5 and 2. A text is cut only where it ends in an ellipsis, no text is drawn over another,
// and the navigation bar stays inside the window.
#include "backend_fixture.h"
#include "shell_fixture.h"
#include "state/destinations.h"
#include "state/theme_provider.h"
#include "support/test_main.h"
#include "support/visual_tree.h"

#include <QMetaEnum>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>

#include <memory>

using brevenor::test::FakeBackend;
using brevenor::test::FakeHttpServer;
using brevenor::test::FakeReply;
using brevenor::test::Shell;
using brevenor::test::body::historyTrade;
using brevenor::test::body::list;
using brevenor::test::body::pendingOrder;
using brevenor::test::body::position;

namespace {

// What a text may overrun or overlap by before a reader sees it: rounding of positions.
constexpr qreal slack = 1.0;

const QList<int> textSizes{100, 150, 200};

QRectF sceneRect(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

bool hasAncestor(const QQuickItem *item, const QQuickItem *ancestor)
{
    for (const QQuickItem *parent = item->parentItem(); parent; parent = parent->parentItem()) {
        if (parent == ancestor)
            return true;
    }
    return false;
}

bool hasAncestorOfClass(const QQuickItem *item, const char *className)
{
    for (const QQuickItem *parent = item->parentItem(); parent; parent = parent->parentItem()) {
        if (parent->inherits(className))
            return true;
    }
    return false;
}

// How a failure names a text: its objectName or its words, and the nearest named item around it.
QString nameOf(const QQuickItem *text)
{
    QString name = QStringLiteral("\"%1\"").arg(text->property("text").toString().left(40));
    if (!text->objectName().isEmpty())
        name = text->objectName() + QLatin1Char(' ') + name;
    for (const QQuickItem *parent = text->parentItem(); parent; parent = parent->parentItem()) {
        if (!parent->objectName().isEmpty())
            return name + QStringLiteral(" in ") + parent->objectName();
    }
    return name;
}

// A text that a reader sees: shown, not faded out, with words, and not an icon's ligature (its
// glyph fills the icon's box by design, and where the icon font is missing the ligature's
// letters stand in for it).
bool isReadText(const QQuickItem *item)
{
    if (!item->inherits("QQuickText") || item->property("text").toString().isEmpty())
        return false;
    if (item->property("font").value<QFont>().family() == QLatin1String("Material Icons"))
        return false;
    for (const QQuickItem *each = item; each; each = each->parentItem()) {
        if (each->opacity() <= 0.01)
            return false;
    }
    return true;
}

// The scrolling area whose content holds `item`, or null.
const QQuickItem *scrollerOf(const QQuickItem *item)
{
    for (const QQuickItem *parent = item->parentItem(); parent; parent = parent->parentItem()) {
        if (parent->inherits("QQuickFlickable"))
            return parent;
    }
    return nullptr;
}

// Where the words of `text` are drawn, in the scene, cut to what its clipping items let through
// below `scroller` (null: all of them, and the window). Texts of one scrolling area are
// compared as laid out in its content, whether scrolled into view or not.
QRectF drawnRect(const QQuickItem *text, const QQuickItem *scroller = nullptr)
{
    QRectF rect = text->mapRectToScene(text->boundingRect());
    for (const QQuickItem *parent = text->parentItem(); parent && parent != scroller; parent = parent->parentItem()) {
        if (parent->clip())
            rect &= sceneRect(parent);
    }
    return scroller ? rect : rect & QRectF(QPointF(0, 0), QSizeF(text->window()->size()));
}

// Whether the enumerated `property` of `item` holds the value called `key`. (The numbers of
// Text's enumerations are not in the order of their names: ElideNone is 3.)
bool hasValue(const QQuickItem *item, const char *property, const char *key)
{
    const QMetaObject *const type = item->metaObject();
    const QMetaEnum values = type->property(type->indexOfProperty(property)).enumerator();
    return item->property(property).toInt() == values.keyToValue(key);
}

// Why the typed text of `field` is cut, or empty: a field scrolls its line sideways, but must be
// tall enough for it.
QString fieldProblem(const QQuickItem *field)
{
    const qreal room =
        field->height() - field->property("topPadding").toReal() - field->property("bottomPadding").toReal();
    const qreal line = field->property("contentHeight").toReal();
    if (line <= room + slack)
        return {};
    return QStringLiteral("the text of field %1 is cut: %2 px high in %3 px")
        .arg(field->objectName())
        .arg(line, 0, 'f', 1)
        .arg(room, 0, 'f', 1);
}

// Why `text` is cut, or empty: by the window's edge, or without an ellipsis. Unwrapped text must
// fit its width; wrapped text its width (a word too long to break) and, unless it scrolls, its
// height.
QString clipProblem(const QQuickItem *text)
{
    const QRectF drawn = text->boundingRect();
    // Outside a scrolling area, the window's edge cuts it, ellipsis or not.
    const QRectF window = QRectF(QPointF(0, 0), QSizeF(text->window()->size())).adjusted(-slack, -slack, slack, slack);
    if (!scrollerOf(text) && !window.contains(text->mapRectToScene(drawn)))
        return QStringLiteral("%1 runs out of the window").arg(nameOf(text));
    if (!hasValue(text, "elide", "ElideNone"))
        return {};
    const QRectF box = QRectF(0, 0, text->width(), text->height()).adjusted(-slack, -slack, slack, slack);
    if (drawn.left() < box.left() || drawn.right() > box.right()) {
        return QStringLiteral("%1 is cut: %2 px wide in %3 px")
            .arg(nameOf(text))
            .arg(drawn.width(), 0, 'f', 1)
            .arg(text->width(), 0, 'f', 1);
    }
    const bool wraps = !hasValue(text, "wrapMode", "NoWrap");
    if (wraps && (drawn.top() < box.top() || drawn.bottom() > box.bottom()) && !scrollerOf(text)) {
        return QStringLiteral("%1 is cut: %2 px high in %3 px")
            .arg(nameOf(text))
            .arg(drawn.height(), 0, 'f', 1)
            .arg(text->height(), 0, 'f', 1);
    }
    return {};
}

// What keeps the texts under `root` from being read whole: each text cut without an ellipsis
// and each pair of texts drawn over each other. Texts in the overlay (dialogs, tooltips) are
// another layer than the screens and are left out unless `root` is in it.
QStringList readingProblems(QQuickItem *root)
{
    const bool inOverlay = root->inherits("QQuickOverlay") || hasAncestorOfClass(root, "QQuickOverlay");
    const QList<QQuickItem *> texts = brevenor::test::shownItems(root, [inOverlay](const QQuickItem *item) {
        return isReadText(item) && (inOverlay || !hasAncestorOfClass(item, "QQuickOverlay"));
    });
    QStringList problems;
    for (const QQuickItem *text : texts) {
        const QString problem = clipProblem(text);
        if (!problem.isEmpty())
            problems << problem;
    }
    for (qsizetype i = 0; i < texts.size(); ++i) {
        for (qsizetype j = i + 1; j < texts.size(); ++j) {
            const QQuickItem *const one = texts[i];
            const QQuickItem *const other = texts[j];
            if (hasAncestor(one, other) || hasAncestor(other, one))
                continue;
            const QQuickItem *const scroller = scrollerOf(one) == scrollerOf(other) ? scrollerOf(one) : nullptr;
            const QRectF both = drawnRect(one, scroller) & drawnRect(other, scroller);
            if (both.width() > slack && both.height() > slack)
                problems << QStringLiteral("%1 overlaps %2").arg(nameOf(one), nameOf(other));
        }
    }
    const QList<QQuickItem *> fields =
        brevenor::test::shownItems(root, [](const QQuickItem *item) { return item->inherits("QQuickTextField"); });
    for (const QQuickItem *field : fields) {
        const QString problem = fieldProblem(field);
        if (!problem.isEmpty())
            problems << problem;
    }
    return problems;
}

// The item of a popup that holds its header, content and footer.
QQuickItem *popupItemOf(const QObject *popup)
{
    QQuickItem *item = popup->property("contentItem").value<QQuickItem *>();
    while (item && !item->inherits("QQuickPopupItem"))
        item = item->parentItem();
    return item;
}

} // namespace

class TextFitsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One backend and one signed-in shell for every case: signing in is the slow part.
    void initTestCase()
    {
        QVERIFY2(brevenor::test::usesPrivateKeyring(),
                 "run through tests/integration/run_with_keyring.sh: these tests store sign-in tokens");
        m_backend = std::make_unique<FakeBackend>();
        const auto serve = [this](const char *path, const QByteArray &body) {
            m_backend->server.route("GET", QLatin1String(path), FakeReply::json(200, body));
        };
        serve("/positions",
              list({position(41, "BUY", 0.01, 5.6), position(43, "SELL", 12.5, -1234.56),
                    position(45, "HOLD", 100.0, 98765.43)}));
        serve("/pending-orders", list({pendingOrder(42, "BUY_STOP"), pendingOrder(44, "sell_limit")}));
        serve("/history",
              list({historyTrade(901, "BUY", 0.01, 2345.6, 0.0, 1700000000),
                    historyTrade(902, "SELL", 100.0, 2300.0, -12345.5, 1700000000),
                    historyTrade(903, "HOLD", 0.5, 2310.25, 12.5, 1700000000)}));
        brevenor::test::resetForTrading(m_accounts, m_backend->server);
        QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/Brevenor/")));
        m_shell = std::make_unique<Shell>();
        QTRY_VERIFY(m_shell->shown(QStringLiteral("loginScreen")));
        qInfo() << "window" << m_shell->window()->size() << "scale" << m_shell->window()->devicePixelRatio();
    }

    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/Brevenor/"))); }

    void cleanupTestCase()
    {
        if (m_shell)
            brevenor::test::await(themeProvider()->stepTextSize(0));
        m_shell.reset();
    }

    void signInScreen_data() { textSizeRows(); }
    void signInScreen()
    {
        QFETCH(int, textSize);
        setTextSize(textSize);
        QQuickItem *const screen = m_shell->shown(QStringLiteral("loginScreen"));
        QVERIFY(screen);
        verifyReadable(m_shell->window()->contentItem());
    }

    void disclaimer_data() { textSizeRows(); }
    void disclaimer()
    {
        QFETCH(int, textSize);
        QVERIFY(signIn());
        setTextSize(textSize);
        verifyReadable(popupItemOf(m_shell->object(QStringLiteral("disclaimerDialog"))));
    }

    void mainScreens_data()
    {
        QTest::addColumn<int>("textSize");
        QTest::addColumn<QString>("destination");
        for (const int size : textSizes) {
            for (const auto &destination : brevenor::Destinations::table())
                QTest::addRow("%s at %d %%", qPrintable(destination.name), size) << size << destination.name;
        }
    }
    void mainScreens()
    {
        QFETCH(int, textSize);
        QFETCH(QString, destination);
        QVERIFY(showDestination(destination));
        setTextSize(textSize);
        // The lists are checked with what they hold, not while they load.
        const QString filled = destination == QLatin1String("positions") ? QStringLiteral("positionTile_41")
            : destination == QLatin1String("history")                    ? QStringLiteral("historyTile_0")
                                                                         : QString();
        if (!filled.isEmpty())
            QTRY_VERIFY(m_shell->shown(filled));

        const QRectF window(QPointF(0, 0), QSizeF(m_shell->window()->size()));
        const QQuickItem *const bar = m_shell->shown(QStringLiteral("navigationBar"));
        QVERIFY(bar);
        QVERIFY2(window.adjusted(-slack, -slack, slack, slack).contains(sceneRect(bar)),
                 "the navigation bar lies outside the window");
        verifyReadable(m_shell->window()->contentItem());
    }

    void dialogs_data()
    {
        QTest::addColumn<int>("textSize");
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("dialog");
        for (const int size : textSizes) {
            QTest::addRow("trade confirm at %d %%", size) << size << "home"
                                                          << "buyButton"
                                                          << "tradeConfirmDialog";
            QTest::addRow("auto-trade confirm at %d %%", size) << size << "home"
                                                               << "autoTradeSwitch"
                                                               << "autoTradeConfirmDialog";
            QTest::addRow("close position at %d %%", size) << size << "positions"
                                                           << "closeButton_43"
                                                           << "closePositionDialog";
            // Opened by F1 rather than by a control.
            QTest::addRow("shortcut sheet at %d %%", size) << size << "chart" << QString() << "shortcutSheet";
        }
    }
    void dialogs()
    {
        QFETCH(int, textSize);
        QFETCH(QString, destination);
        QFETCH(QString, opener);
        QFETCH(QString, dialog);
        QVERIFY(showDestination(destination));
        setTextSize(textSize);

        if (opener.isEmpty()) {
            m_shell->press(Qt::Key_F1);
        } else {
            // By the keyboard, which scrolls the opener into view first.
            QTRY_VERIFY(m_shell->shown(opener));
            m_shell->shown(opener)->forceActiveFocus(Qt::TabFocusReason);
            m_shell->press(Qt::Key_Space);
        }
        m_openDialog = dialog;
        QTRY_VERIFY(m_shell->isOpen(dialog));
        QQuickItem *const popup = popupItemOf(m_shell->object(dialog));
        QVERIFY(popup);
        verifyReadable(popup);
    }

    // A dialog left open would take the next case's clicks.
    void cleanup()
    {
        if (m_openDialog.isEmpty())
            return;
        m_shell->press(Qt::Key_Escape);
        // Until its closing transition ends, its dimmed backdrop still takes the clicks.
        // The dialog is deleted once closed.
        const QPointer<QObject> dialog = m_shell->object(m_openDialog);
        QTRY_VERIFY(dialog.isNull() || !dialog->property("visible").toBool());
        m_openDialog.clear();
    }

private:
    static void textSizeRows()
    {
        QTest::addColumn<int>("textSize");
        for (const int size : textSizes)
            QTest::addRow("%d %%", size) << size;
    }

    brevenor::ThemeProvider *themeProvider() const
    {
        return qobject_cast<brevenor::ThemeProvider *>(m_shell->themeProvider());
    }

    // Steps the program's text size as Ctrl+0 and Ctrl+Plus do until it is `percent`.
    void setTextSize(int percent) const
    {
        brevenor::ThemeProvider *const provider = themeProvider();
        brevenor::test::await(provider->stepTextSize(0));
        while (provider->typeScale()->textSizePercent() < percent)
            brevenor::test::await(provider->stepTextSize(1));
        QCOMPARE(provider->typeScale()->textSizePercent(), percent);
    }

    void typeInto(const QString &field, const QString &text) const
    {
        m_shell->shown(field)->forceActiveFocus(Qt::TabFocusReason);
        for (const QChar character : text)
            QTest::sendKeyEvent(QTest::Click, m_shell->window(), Qt::Key_unknown, QString(character), Qt::NoModifier);
    }

    // Signs in, once, up to the disclaimer.
    [[nodiscard]] bool signIn() const
    {
        if (!m_shell->shown(QStringLiteral("loginScreen")))
            return true;
        // By the keyboard: at a large scale the password field lies below the window's edge.
        typeInto(QStringLiteral("emailField"), QString::fromLatin1(brevenor::test::userEmail));
        typeInto(QStringLiteral("passwordField"), QStringLiteral("correct horse"));
        m_shell->press(Qt::Key_Return);
        return QTest::qWaitFor([this] { return m_shell->isOpen(QStringLiteral("disclaimerDialog")); });
    }

    // Past the disclaimer, shows `destination` from its page tab, as a click does.
    [[nodiscard]] bool showDestination(const QString &destination) const
    {
        if (!signIn())
            return false;
        if (m_shell->isOpen(QStringLiteral("disclaimerDialog")))
            m_shell->press(Qt::Key_Return);
        if (!QTest::qWaitFor([this] { return m_shell->shown(QStringLiteral("navigation_home")) != nullptr; }))
            return false;
        m_shell->click(m_shell->shown(QStringLiteral("navigation_") + destination));
        return QTest::qWaitFor([&] { return brevenor::test::shownDestination(*m_shell) == destination; });
    }

    // Lets the layouts settle to the text size and the transitions end, then fails with every
    // text under `root` that cannot be read whole.
    void verifyReadable(QQuickItem *root) const
    {
        QStringList problems;
        // Layouts follow a new text size over a few frames; a dialog grows in as it opens.
        const auto readable = [&] {
            m_shell->grab();
            problems = root ? readingProblems(root) : QStringList{QStringLiteral("nothing shows")};
            return problems.isEmpty();
        };
        QVERIFY2(QTest::qWaitFor(readable, 1000), qPrintable(QLatin1Char('\n') + problems.join(QLatin1Char('\n'))));
    }

    FakeHttpServer m_accounts;
    std::unique_ptr<FakeBackend> m_backend;
    std::unique_ptr<Shell> m_shell;
    QString m_openDialog;
};

BREVENOR_TEST_MAIN(TextFitsTest)
#include "test_text_fits.moc"
