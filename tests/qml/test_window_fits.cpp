// SPDX-License-Identifier: MIT
// The window on the screen it opens on, whatever that screen's size and scale: ctest runs this
// binary on the default offscreen screen and again at a scale of 2 on a 1366x768 screen, where
// the desktop has 683x384 logical pixels to give.
#include "backend_fixture.h"
#include "shell_fixture.h"
#include "state/destinations.h"
#include "support/test_main.h"
#include "support/visual_tree.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScreen>

#include <memory>

using brevenor::test::FakeBackend;
using brevenor::test::FakeHttpServer;
using brevenor::test::Shell;
using brevenor::test::shownItems;

namespace {

// The size the design asks for, where there is room.
constexpr QSize designSize(1100, 760);

QRectF sceneRect(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

QString nameOf(const QQuickItem *item)
{
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(item->metaObject()->className()), item->objectName());
}

// What keeps part of the content under `root` out of reach, or empty: every shown scrolling
// area must lie inside `area`, keep room to show something, and scroll when its content is
// taller than it.
QString reachProblem(QQuickItem *root, const QRectF &area)
{
    const auto flickables = shownItems(root, [](const QQuickItem *item) { return item->inherits("QQuickFlickable"); });
    for (const QQuickItem *view : flickables) {
        const QRectF rect = sceneRect(view);
        if (!area.adjusted(-0.5, -0.5, 0.5, 0.5).contains(rect))
            return nameOf(view) + QStringLiteral(" reaches out of the window");
        if (rect.height() < 40)
            return nameOf(view) + QStringLiteral(" has no room left");
        if (view->property("contentHeight").toReal() > view->height() + 0.5 && !view->property("interactive").toBool())
            return nameOf(view) + QStringLiteral(" holds more than it shows and does not scroll");
    }
    return {};
}

} // namespace

class WindowFitsTest : public QObject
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
        brevenor::test::resetForTrading(m_accounts, m_backend->server);
        QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/Brevenor/")));
    }

    // The window opens at the design's size where the screen has room for it, else within the
    // room there is; and the user can make it as small as that room.
    void firstSizeFitsTheScreen()
    {
        Shell shell;
        QQuickWindow *window = shell.window();
        const QRect room = window->screen()->availableGeometry();
        const QSize expected(std::min(designSize.width(), room.width() - 16),
                             std::min(designSize.height(), room.height() - 40));
        QCOMPARE(window->size(), expected);
        QVERIFY(window->minimumWidth() <= room.width());
        QVERIFY(window->minimumHeight() <= room.height());
        QVERIFY(window->minimumWidth() <= expected.width());
        QVERIFY(window->minimumHeight() <= expected.height());
    }

    // At the smallest size the window takes, the sign-in screens reach all of their content by
    // scrolling.
    void signInScreensReachableAtTheSmallestSize()
    {
        Shell shell;
        const QRectF whole = shrink(shell);

        QTRY_VERIFY(shell.shown(QStringLiteral("loginScreen")));
        QString problem = reachProblem(shell.shown(QStringLiteral("loginScreen")), whole);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));

        // By keyboard, each control comes into view as Tab reaches it, down to the way to the
        // registration, which then shows its own form the same way.
        const QStringList login{"emailField", "passwordField", "eyeButton", "signInButton", "createAccountButton"};
        shell.shown(QStringLiteral("emailField"))->forceActiveFocus(Qt::TabFocusReason);
        QCOMPARE(focusWalk(shell, int(login.size()), whole), login);
        shell.press(Qt::Key_Space);
        QTRY_VERIFY(shell.shown(QStringLiteral("registerScreen")));
        QTRY_VERIFY(!shell.object(QStringLiteral("pages"))->property("busy").toBool());
        problem = reachProblem(shell.shown(QStringLiteral("registerScreen")), whole);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        shell.shown(QStringLiteral("registerScreen"))
            ->findChild<QQuickItem *>(QStringLiteral("emailField"))
            ->forceActiveFocus(Qt::TabFocusReason);
        const QStringList registration = focusWalk(shell, 4, whole);
        QCOMPARE(registration.last(), QStringLiteral("registerButton"));
    }

    // At the smallest size the window takes, the navigation bar is inside it, and the disclaimer
    // and every main screen reach all of their content by scrolling.
    void mainScreensReachableAtTheSmallestSize()
    {
        Shell shell;
        const QRectF whole = shrink(shell);
        QTRY_VERIFY(shell.shown(QStringLiteral("emailField")));
        QString problem;

        shell.typeInto(shell.shown(QStringLiteral("emailField")), QString::fromLatin1(brevenor::test::userEmail));
        shell.typeInto(shell.shown(QStringLiteral("passwordField")), QStringLiteral("correct horse"));
        shell.press(Qt::Key_Return);
        QTRY_VERIFY(shell.isOpen(QStringLiteral("disclaimerDialog")));
        QQuickItem *const disclaimer =
            shell.object(QStringLiteral("disclaimerDialog"))->property("contentItem").value<QQuickItem *>();
        problem = reachProblem(disclaimer, whole);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QQuickItem *const accept = brevenor::test::shownIn(disclaimer, QStringLiteral("dialogConfirm"));
        QVERIFY(whole.contains(sceneRect(accept)));
        shell.click(accept);
        QTRY_VERIFY(shell.shown(QStringLiteral("rootScreen")));

        const QQuickItem *const bar = shell.shown(QStringLiteral("navigationBar"));
        QVERIFY2(whole.contains(sceneRect(bar)), "the navigation bar lies outside the window");
        const QRectF above(QPointF(0, 0), QPointF(whole.right(), sceneRect(bar).top()));
        for (const char *destination : {"home", "chart", "positions", "history", "settings"}) {
            shell.click(shell.shown(QStringLiteral("navigation_") + QLatin1String(destination)));
            QTRY_COMPARE(brevenor::test::shownDestination(shell), QLatin1String(destination));
            QQuickItem *const screen = shell.shown(QStringLiteral("destinations"))
                                           ->childItems()
                                           .value(brevenor::Destinations().indexOf(QLatin1String(destination)));
            problem = reachProblem(screen, above);
            QVERIFY2(problem.isEmpty(), qPrintable(QLatin1String(destination) + QStringLiteral(": ") + problem));
        }
    }

private:
    // Makes the window as small as it lets itself be made; returns its area.
    // The object names of `stops` items that Tab walks, from the one focused now (where the focus
    // is left), each marked where it is not inside `area` once the view has had time to follow.
    static QStringList focusWalk(const Shell &shell, int stops, const QRectF &area)
    {
        QStringList names;
        for (int stop = 0; stop < stops; ++stop) {
            QQuickItem *const focused = shell.window()->activeFocusItem();
            const bool inView =
                QTest::qWaitFor([&] { return area.adjusted(-0.5, -0.5, 0.5, 0.5).contains(sceneRect(focused)); }, 1000);
            names << focused->objectName() + (inView ? QString() : QStringLiteral(" (out of view)"));
            if (stop + 1 < stops)
                shell.press(Qt::Key_Tab);
        }
        return names;
    }

    static QRectF shrink(const Shell &shell)
    {
        QQuickWindow *const window = shell.window();
        window->resize(window->minimumSize());
        if (!QTest::qWaitFor([window] { return window->size() == window->minimumSize(); }))
            QTest::qFail("the window kept its size", __FILE__, __LINE__);
        return {QPointF(0, 0), QSizeF(window->size())};
    }

    FakeHttpServer m_accounts;
    std::unique_ptr<FakeBackend> m_backend;
};

BREVENOR_TEST_MAIN(WindowFitsTest)
#include "test_window_fits.moc"
