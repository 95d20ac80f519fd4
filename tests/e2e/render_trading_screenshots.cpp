// SPDX-License-Identifier: MIT
// Renders every screen of the root navigation, named by its destination, in the light, dark and golden themes, at full
// size and 360 px wide, and every confirmation dialog, against brevenor-sim, to PNG files for a
// person to look at. The account holds a staged pending order, an open position and a closed
// trade, so that no list is empty.
//
//   brevenor_trading_screenshots OUTPUT_DIR   (run through tests/integration/run_with_keyring.sh)

#include "e2e_fixture.h"

#include "state/destinations.h"
#include "state/theme_provider.h"
#include "state/trading_provider.h"
#include "support/visual_tree.h"

#include <QDir>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <cstdio>

using brevenor::test::Json;
using brevenor::test::SimSession;

namespace {

class Renderer
{
public:
    Renderer(SimSession &session, QString outputDir) : m_session(session), m_outputDir(std::move(outputDir)) { }

    bool failed() const { return m_failed; }

    bool prepareAccount()
    {
        if (!m_session.registerAndEnter(QStringLiteral("screens@example.com"), QStringLiteral("a long passphrase")))
            return fail(QStringLiteral("could not sign in"));
        if (!m_session.waitShown(QStringLiteral("signalCard")))
            return fail(QStringLiteral("no signal card"));

        // A closed trade for the history: buy, then close from the positions screen.
        if (!buy())
            return false;
        const QString ticket = lastTicket();
        m_session.navigateTo(QStringLiteral("positions"));
        m_session.clickShown(QStringLiteral("closeButton_") + ticket);
        if (!m_session.confirmDialog(QStringLiteral("closePositionDialog")))
            return fail(QStringLiteral("the close dialog did not answer"));
        if (!QTest::qWaitFor([&] { return m_session.shell().shown(QStringLiteral("positionsEmpty")) != nullptr; },
                             15000))
            return fail(QStringLiteral("the closed position stayed"));

        // A staged breakout order: auto-trade on while the signal is forced, then off again.
        m_session.navigateTo(QStringLiteral("home"));
        call("POST", QStringLiteral("/__sim/market"), Json{{"signal", "BUY"}});
        m_session.clickShown(QStringLiteral("autoTradeSwitch"));
        if (!m_session.confirmDialog(QStringLiteral("autoTradeConfirmDialog")))
            return fail(QStringLiteral("the auto-trade dialog did not answer"));
        m_session.navigateTo(QStringLiteral("positions"));
        if (!QTest::qWaitFor([&] { return hasShownPrefix(QStringLiteral("pendingOrderTile_")); }, 20000))
            return fail(QStringLiteral("no pending order was staged; activity: ")
                        + activity().join(QStringLiteral(" | ")));
        m_session.navigateTo(QStringLiteral("home"));
        m_session.clickShown(QStringLiteral("autoTradeSwitch"));

        // And an open position.
        if (!buy())
            return false;
        m_openTicket = lastTicket();
        m_session.navigateTo(QStringLiteral("history"));
        m_session.clickShown(QStringLiteral("historyRefresh"));
        if (!m_session.waitShown(QStringLiteral("historyTile_0")))
            return fail(QStringLiteral("the history stayed empty"));
        return true;
    }

    void renderTheme(const QString &mode, brevenor::AppThemeMode themeMode)
    {
        // Lets the notice of the last order fade before the pictures.
        QTest::qWait(4500);
        // Shown at once; the store is written behind it.
        qobject_cast<brevenor::ThemeProvider *>(m_session.shell().themeProvider())->setMode(themeMode);
        const QList<brevenor::Destination> destinations = brevenor::Destinations::table();
        for (const brevenor::Destination &destination : destinations) {
            m_session.navigateTo(destination.name);
            scrollToTop(m_session.shell().window()->contentItem());
            settle();
            save(destination.name, mode);
        }
        // The end of the settings form, where the notifications switch is.
        if (QQuickItem *toggle = m_session.shell().shown(QStringLiteral("desktopNotificationsSwitch"))) {
            toggle->forceActiveFocus(Qt::TabFocusReason);
            settle();
            save(QStringLiteral("settings-notifications"), mode);
        } else {
            fail(QStringLiteral("no notifications switch on the settings screen"));
        }
        m_session.shell().window()->resize(360, 720);
        settle();
        for (const brevenor::Destination &destination : destinations) {
            m_session.navigateTo(destination.name);
            scrollToTop(m_session.shell().window()->contentItem());
            settle();
            save(destination.name + QStringLiteral("-narrow"), mode);
        }
        m_session.shell().window()->resize(1100, 760);
        settle();
        dialogs(mode);
        staleViews(mode);
    }

private:
    // The backend stops answering: the figures stay, muted, with the time they last loaded.
    void staleViews(const QString &mode)
    {
        call("POST", QStringLiteral("/__sim/faults"), Json{{"path", "*"}, {"method", "GET"}, {"count", -1}});
        const auto marked = [this] {
            return trading() && !trading()->staleness().value("account").toString().isEmpty();
        };
        if (!QTest::qWaitFor(marked, 20000)) {
            fail(QStringLiteral("no figure was marked old"));
        } else {
            for (const QString &destination :
                 {QStringLiteral("home"), QStringLiteral("chart"), QStringLiteral("positions")}) {
                m_session.navigateTo(destination);
                scrollToTop(m_session.shell().window()->contentItem());
                settle();
                save(destination + QStringLiteral("-stale"), mode);
            }
        }
        call("DELETE", QStringLiteral("/__sim/faults"), Json::object());
        m_session.navigateTo(QStringLiteral("home"));
    }

    void dialogs(const QString &mode)
    {
        m_session.navigateTo(QStringLiteral("home"));
        dialog(QStringLiteral("sellButton"), QStringLiteral("tradeConfirmDialog"), QStringLiteral("dialog-trade-sell"),
               mode);
        dialog(QStringLiteral("buyButton"), QStringLiteral("tradeConfirmDialog"), QStringLiteral("dialog-trade-buy"),
               mode);
        dialog(QStringLiteral("autoTradeSwitch"), QStringLiteral("autoTradeConfirmDialog"),
               QStringLiteral("dialog-auto-trade"), mode);
        m_session.navigateTo(QStringLiteral("positions"));
        dialog(QStringLiteral("closeButton_") + m_openTicket, QStringLiteral("closePositionDialog"),
               QStringLiteral("dialog-close"), mode);
        if (QQuickItem *cancel = firstShownWithPrefix(QStringLiteral("cancelButton_")))
            dialog(cancel->objectName(), QStringLiteral("cancelOrderDialog"), QStringLiteral("dialog-cancel-order"),
                   mode);
        m_session.navigateTo(QStringLiteral("settings"));
        dialog(QStringLiteral("logoutButton"), QStringLiteral("logoutDialog"), QStringLiteral("dialog-logout"), mode);
    }

    // Opens a dialog from its button, saves it, and answers no with Escape.
    void dialog(const QString &button, const QString &dialogName, const QString &view, const QString &mode)
    {
        if (!m_session.clickShown(button)) {
            fail(QStringLiteral("no %1 for %2").arg(button, view));
            return;
        }
        if (!QTest::qWaitFor([&] { return m_session.shell().isOpen(dialogName); }, 5000)) {
            fail(QStringLiteral("%1 did not open").arg(dialogName));
            return;
        }
        settle();
        save(view, mode);
        m_session.shell().press(Qt::Key_Escape);
        if (!SimSession::waitClosed(m_session.shell().object(dialogName)))
            fail(QStringLiteral("%1 stayed open after Escape").arg(dialogName));
    }

    bool buy()
    {
        const qsizetype before = m_session.notices().size();
        m_session.navigateTo(QStringLiteral("home"));
        m_session.clickShown(QStringLiteral("buyButton"));
        if (!m_session.confirmDialog(QStringLiteral("tradeConfirmDialog")))
            return fail(QStringLiteral("the trade dialog did not answer"));
        if (!QTest::qWaitFor([&] { return m_session.notices().size() > before; }, 15000))
            return fail(QStringLiteral("the order gave no notice"));
        return true;
    }

    // The ticket of the order whose notice came last: "BUY order placed (#123)".
    QString lastTicket() const
    {
        const QString notice = m_session.notices().isEmpty() ? QString() : m_session.notices().constLast();
        const qsizetype hash = notice.lastIndexOf(QLatin1Char('#'));
        return hash < 0 ? QString() : notice.mid(hash + 1).chopped(1);
    }

    // Every list on show back at its top, as a screen first appears.
    static void scrollToTop(QQuickItem *item)
    {
        if (!item->isVisible())
            return;
        if (item->inherits("QQuickFlickable"))
            item->setProperty("contentY", item->property("originY"));
        const auto children = item->childItems();
        for (QQuickItem *child : children)
            scrollToTop(child);
    }

    // The first item on show whose objectName starts with `prefix`, in the visual tree (views
    // made by repeaters and lists are not QObject children of the window's items).
    QQuickItem *firstShownWithPrefix(const QString &prefix) const
    {
        return brevenor::test::firstShown(m_session.shell().window()->contentItem(), [&prefix](const QQuickItem *item) {
            return item->objectName().startsWith(prefix);
        });
    }

    const brevenor::TradingProvider *trading()
    {
        return m_session.shell().engine().singletonInstance<brevenor::TradingProvider *>(
            qmlTypeId("Brevenor", 1, 0, "TradingProvider"));
    }

    QStringList activity() { return trading() ? trading()->activityLog() : QStringList(); }

    bool hasShownPrefix(const QString &prefix) const { return firstShownWithPrefix(prefix) != nullptr; }

    void call(const QByteArray &method, const QString &path, const Json &body)
    {
        brevenor::test::call(method, m_session.sim().backendUrl() + path, QByteArray::fromStdString(body.dump()));
    }

    // Lets the theme blend finish and transitions come to rest.
    static void settle() { QTest::qWait(700); }

    void save(const QString &view, const QString &mode)
    {
        const QString path = QDir(m_outputDir).filePath(QStringLiteral("%1-%2.png").arg(view, mode));
        if (!m_session.shell().grab().save(path))
            fail(QStringLiteral("could not write %1").arg(path));
        else
            std::printf("%s\n", qPrintable(path));
    }

    // Says what went wrong and keeps the window as it was then, as failure.png.
    bool fail(const QString &why)
    {
        std::fprintf(stderr, "screenshots: %s\n", qPrintable(why));
        m_session.shell().grab().save(QDir(m_outputDir).filePath(QStringLiteral("failure.png")));
        m_failed = true;
        return false;
    }

    SimSession &m_session;
    const QString m_outputDir;
    QString m_openTicket;
    bool m_failed = false;
};

} // namespace

int main(int argc, char *argv[])
{
    const brevenor::test::HeadlessTool tool(argc, argv);
    if (!tool.canRun("OUTPUT_DIR"))
        return 2;
    const QString outputDir = tool.argument();
    if (!QDir().mkpath(outputDir)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(outputDir));
        return 1;
    }

    SimSession session;
    if (!session.isReady()) {
        std::fprintf(stderr, "screenshots: brevenor-sim did not start\n");
        return 1;
    }
    Renderer renderer(session, outputDir);
    if (!renderer.prepareAccount())
        return 1;
    renderer.renderTheme(QStringLiteral("light"), brevenor::AppThemeMode::light);
    renderer.renderTheme(QStringLiteral("dark"), brevenor::AppThemeMode::dark);
    renderer.renderTheme(QStringLiteral("golden"), brevenor::AppThemeMode::golden);
    return renderer.failed() ? 1 : 0;
}
