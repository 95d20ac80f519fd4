// SPDX-License-Identifier: MIT
#include "backend_fixture.h"
#include "services/preference_store.h"
#include "shell_fixture.h"
#include "state/trading_provider.h"
#include "support/test_main.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSignalSpy>

#include <memory>

using brevenor::test::colorOf;
using brevenor::test::FakeBackend;
using brevenor::test::FakeHttpServer;
using brevenor::test::FakeReply;
using brevenor::test::Shell;
using brevenor::test::shownIn;
using brevenor::test::textOf;
using brevenor::test::body::list;
using brevenor::test::body::pendingOrder;
using brevenor::test::body::position;

namespace {

const QString positionsDestination = QStringLiteral("positions");

// Long enough for a request sent by mistake to have reached the fake backend.
void dwell()
{
    // An absence can't be polled for, so this is a fixed wait. qWait keeps the event loop running
    // meanwhile, so the application can still send the request that the caller then finds missing.
    QTest::qWait(300);
}

} // namespace

// Drives the positions screen through the real window against a scripted HTTP backend. A test
// usually sets the GET replies first, then builds a Shell, enters the destination and looks items
// up by object name; replies set after that show up with the next refresh or poll. Loading is
// asynchronous, so a QTRY check on something that must appear comes before the plain checks that
// something is absent, which would otherwise pass on a screen that has not loaded yet.
class PositionsScreenTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A failure here makes Qt Test skip the test functions, so no token is written to a
        // keyring other than the private one.
        QVERIFY2(brevenor::test::usesPrivateKeyring(),
                 "run through tests/integration/run_with_keyring.sh: these tests store sign-in tokens");
    }

    void init()
    {
        // Runs before each test function and each data row, so request counts start afresh and no
        // scripted reply carries over. The backend must exist before the next line, which hands
        // its server on.
        m_backend = std::make_unique<FakeBackend>();
        brevenor::test::resetForTrading(m_accounts, m_backend->server);
        // Qt Test forgets this pattern when a test function ends, which is why it is set here and
        // not once in initTestCase. A warning that names one of the module's QML files then fails
        // the running test.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/Brevenor/")));
    }

    void emptyListsShowOnlyTheEmptyText()
    {
        // No reply is scripted here: the empty lists are what the fake backend answers by itself.
        Shell shell;
        QVERIFY(brevenor::test::enterDestination(shell, positionsDestination));
        QTRY_VERIFY(shell.shown(QStringLiteral("positionsEmpty")));
        QCOMPARE(textOf(shell.shown(QStringLiteral("positionsEmpty"))),
                 QStringLiteral("No open positions or pending orders"));
        // These need no waiting, because the empty text awaited above shows that the lists have
        // loaded.
        QVERIFY(!shell.shown(QStringLiteral("pendingOrdersSection")));
        QVERIFY(!shell.shown(QStringLiteral("positionsSection")));
    }

    // "Nothing open" that has not loaded for a while carries the mark the lists' headings would.
    void staleEmptyListsAreMarked()
    {
        // Stored before the Shell is built, so that the session starts with the short interval.
        // This test asks for no refresh itself; the mark has to come from polling alone.
        brevenor::openPreferenceStore()->setValue(QStringLiteral("poll_interval_seconds"), 2);
        Shell shell;
        QVERIFY(brevenor::test::enterDestination(shell, positionsDestination));
        // A first good load must be complete before the route fails, or there would be no last
        // update to speak of and the unmarked state could not be checked.
        QTRY_VERIFY(brevenor::test::tradingProvider(shell)->connectionStatus()
                    == brevenor::ConnectionStatus::connected);
        QVERIFY(shell.shown(QStringLiteral("positionsEmpty")));
        QVERIFY(!shell.shown(QStringLiteral("positionsEmptyUpdated")));

        // Replaces the reply for positions alone. Pending orders go on loading, so one failing
        // list is enough to bring the mark.
        m_backend->server.route("GET", QStringLiteral("/positions"), FakeReply::json(503, R"({"detail":"down"})"));
        // Polls come two seconds apart and the mark may take several, so the default five seconds
        // of QTRY could be too short.
        QTRY_VERIFY_WITH_TIMEOUT(shell.shown(QStringLiteral("positionsEmptyUpdated")), 15000);
        // The rest of the text depends on the time, so just its start is compared; the whole text
        // is printed if that fails.
        QVERIFY2(
            textOf(shell.shown(QStringLiteral("positionsEmptyUpdated"))).startsWith(QLatin1String("Last updated ")),
            qPrintable(textOf(shell.shown(QStringLiteral("positionsEmptyUpdated")))));
        QVERIFY(shell.shown(QStringLiteral("positionsEmpty")));
    }

    // What failed is said above the lists, which stay as they last loaded; once alike for both.
    void failuresAreSaidAboveTheLists_data()
    {
        QTest::addColumn<QByteArray>("positions");
        QTest::addColumn<QByteArray>("orders");
        QTest::addColumn<QString>("text");
        // Well-formed JSON that still has to be refused, because two entries share ticket 7001. It
        // will be sent with status 200, so the refusal is the application's own.
        const QByteArray twice = list({position(7001, "SELL", 0.01, 1), position(7001, "BUY", 0.01, 1)});
        const QByteArray down = R"({"detail":"down"})";
        // An empty orders body means that the pending orders' reply is left as it was, so this row
        // has a single failure.
        QTest::newRow("positions refused")
            << twice << QByteArray() << "Positions could not be refreshed: ticket #7001 appears twice";
        QTest::newRow("both alike") << down << down << "Positions and pending orders could not be refreshed: down";
        // Different reasons are not merged: each list gets its own line, pending orders first, in
        // the order the lists have on the screen.
        QTest::newRow("each its own") << down << QByteArray(R"({"detail":"busy"})")
                                      << "Pending orders could not be refreshed: busy\n"
                                         "Positions could not be refreshed: down";
    }
    void failuresAreSaidAboveTheLists()
    {
        QFETCH(QByteArray, positions);
        QFETCH(QByteArray, orders);
        QFETCH(QString, text);
        // The good first load. Ticket 3 occurs in none of the failing replies, so seeing it at the
        // end proves that the earlier list was kept.
        route("/positions", list({position(3, "BUY", 1.0, 0.0)}));
        Shell shell;
        QVERIFY(brevenor::test::enterDestination(shell, positionsDestination));
        QTRY_VERIFY(shell.shown(QStringLiteral("positionTile_3")));
        QVERIFY(!shell.shown(QStringLiteral("positionsFailure")));

        // The first character picks the status: a JSON array goes out as a 200, which the
        // application must judge by its content, and an object such as {"detail":"down"} as a 503.
        const auto failing = [](const QByteArray &body) {
            return body.startsWith('[') ? FakeReply::json(200, body) : FakeReply::json(503, body);
        };
        m_backend->server.route("GET", QStringLiteral("/positions"), failing(positions));
        if (!orders.isEmpty())
            m_backend->server.route("GET", QStringLiteral("/pending-orders"), failing(orders));
        // Asks for the refresh at once rather than waiting for the next poll.
        brevenor::test::refresh(shell);
        QTRY_VERIFY(shell.shown(QStringLiteral("positionsFailure")));
        QCOMPARE(textOf(shownIn(shell.shown(QStringLiteral("positionsFailure")), QStringLiteral("errorText"))), text);
        // The refused answer held two entries for 7001; neither it nor a 503 may clear or partly
        // replace what was on show.
        QVERIFY(shell.shown(QStringLiteral("positionTile_3")));
    }

    void onlyPendingOrdersShowTheirSectionAlone()
    {
        route("/pending-orders", list({pendingOrder(42, "BUY_STOP")}));
        Shell shell;
        QVERIFY(brevenor::test::enterDestination(shell, positionsDestination));
        QTRY_VERIFY(shell.shown(QStringLiteral("pendingOrderTile_42")));
        QVERIFY(shell.shown(QStringLiteral("pendingOrdersSection")));
        QVERIFY(!shell.shown(QStringLiteral("positionsSection")));
        // Positions are empty here, yet the empty text stays away: it stands for both lists being
        // empty, not for either one.
        QVERIFY(!shell.shown(QStringLiteral("positionsEmpty")));
    }

    // The badges and cells of several tiles at once, in the order the backend sent them.
    void tilesShowTypesVolumesAndProfits()
    {
        // The values are picked for their edges: a type that is neither buy nor sell, a loss that
        // needs rounding and a profit of exactly zero. Tickets 7 and 3 are out of numeric order.
        route("/positions", list({position(7, "HOLD", 0.5, -3.456), position(3, "BUY", 1.0, 0.0)}));
        route("/pending-orders",
              list({pendingOrder(12, "buy_limit"), pendingOrder(11, "BUY_STOP"), pendingOrder(10, "SELL_LIMIT")}));
        Shell shell;
        QVERIFY(brevenor::test::enterDestination(shell, positionsDestination));
        QTRY_VERIFY(shell.shown(QStringLiteral("positionTile_3")));

        // One expected badge. The tile's object name doubles as the failure message, so a failing
        // row of the table can be told from the others.
        struct Badge
        {
            const char *tile;
            const char *text;
            QRgb colour;
        };
        const Badge badges[] = {
            // Neither side: shown as received, in the neutral colour, never as a sell.
            {"positionTile_7", "HOLD", brevenor::test::neutral(shell)},
            {"positionTile_3", "BUY", brevenor::test::green},
            // Read without regard to case.
            {"pendingOrderTile_12", "buy_limit", brevenor::test::green},
            {"pendingOrderTile_11", "BUY_STOP", brevenor::test::green},
            {"pendingOrderTile_10", "SELL_LIMIT", brevenor::test::red},
        };
        for (const Badge &expected : badges) {
            // Badges share one object name across tiles, so the search starts inside the tile. The
            // pointer is checked before its properties are read, since a missing badge would
            // otherwise crash the test.
            QQuickItem *const badge = shownIn(shell.shown(QLatin1String(expected.tile)), QStringLiteral("badge"));
            QVERIFY2(badge, expected.tile);
            QCOMPARE(badge->property("label").toString(), QLatin1String(expected.text));
            QCOMPARE(badge->property("tone").value<QColor>().rgba(), expected.colour);
        }

        // Volumes are not padded to two decimals as prices are: 0.5 stays "0.5", while a whole lot
        // keeps one decimal, "1.0".
        QCOMPARE(cellText(shell, "positionTile_7", "volumeCell"), QStringLiteral("0.5"));
        QCOMPARE(cellText(shell, "positionTile_3", "volumeCell"), QStringLiteral("1.0"));
        // The test passes no prices to position(), so this value and the current price below come
        // from that helper's own body.
        QCOMPARE(cellText(shell, "positionTile_7", "openCell"), QStringLiteral("2340.00"));
        QCOMPARE(cellText(shell, "positionTile_7", "currentCell"), QStringLiteral("2345.60"));
        // -3.456 is rounded to two decimals, not cut off, which would give -3.45.
        QCOMPARE(cellText(shell, "positionTile_7", "profitCell"), QStringLiteral("-3.46"));
        QCOMPARE(colorOf(cell(shell, "positionTile_7", "profitCell")), brevenor::test::red);
        QCOMPARE(cellText(shell, "positionTile_3", "profitCell"), QStringLiteral("0.00"));
        // Zero counts with the gains: 0.00 is green, without a neutral colour of its own.
        QCOMPARE(colorOf(cell(shell, "positionTile_3", "profitCell")), brevenor::test::green);
        QCOMPARE(cellText(shell, "pendingOrderTile_11", "entryCell"), QStringLiteral("2350.50"));
        QCOMPARE(cellText(shell, "pendingOrderTile_11", "stopLossCell"), QStringLiteral("2320.00"));
        QCOMPARE(cellText(shell, "pendingOrderTile_11", "takeProfitCell"), QStringLiteral("2410.00"));

        // The backend's order, not a sorted one: ticket 12 comes before 11 and 10.
        QQuickItem *const first = shell.shown(QStringLiteral("pendingOrderTile_12"));
        // Positions are compared in scene coordinates, as an item's own y counts from its parent.
        // The check is retried because the layout may still be settling.
        QTRY_VERIFY(first->mapToScene({0, 0}).y()
                    < shell.shown(QStringLiteral("pendingOrderTile_10"))->mapToScene({0, 0}).y());
    }

    // Every main screen keeps its content the same distance from the window's sides, so that
    // moving between them shifts nothing sideways.
    void everyScreenHasTheSameSideMargins()
    {
        // Each list gets one entry, because the margins are measured on tiles and an empty list
        // would have none.
        route("/positions", list({position(3, "BUY", 1.0, 0.0)}));
        route("/pending-orders", list({pendingOrder(12, "buy_limit")}));
        route("/history", list({brevenor::test::body::historyTrade(5, "SELL", 0.1, 2350.0, -1.5, 1700000000)}));
        Shell shell;
        shell.window()->resize(600, 900);
        QVERIFY(brevenor::test::enterDestination(shell, QStringLiteral("home")));
        QTRY_VERIFY(shell.shown(QStringLiteral("accountCard")));

        // Positions appears twice, so that a tile from either section is measured. History tiles
        // are numbered by place, not by ticket: the trade with ticket 5 is looked up as
        // historyTile_0.
        const struct
        {
            const char *destination;
            const char *item;
        } contents[] = {
            {"home", "accountCard"},         {"chart", "chartCard"},       {"positions", "pendingOrderTile_12"},
            {"positions", "positionTile_3"}, {"history", "historyTile_0"}, {"settings", "themePicker"},
        };
        constexpr qreal margin = 16;
        // Read back from the window instead of repeating 600, so the check holds for the width the
        // window really got.
        const qreal width = shell.window()->width();
        for (const auto &content : contents) {
            shell.click(shell.shown(QStringLiteral("navigation_") + QLatin1String(content.destination)));
            QTRY_VERIFY2(shell.shown(QLatin1String(content.item)), content.item);
            QQuickItem *item = shell.shown(QLatin1String(content.item));
            // Mapped to the scene so that margins added by any parent count too. In a window 600
            // wide the item must span 16 to 584, with half a pixel allowed at either side for
            // rounding.
            const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
            const QString where =
                QStringLiteral("%1 spans %2..%3").arg(QLatin1String(content.item)).arg(box.left()).arg(box.right());
            QVERIFY2(qAbs(box.left() - margin) < 0.5 && qAbs(width - box.right() - margin) < 0.5, qPrintable(where));
        }
    }

    // A refresh that moves a position's figures changes them in place: the tile, with the
    // keyboard focus or a press on its Close button, is the same object afterwards. A tile goes
    // when its ticket goes, and only then.
    void tilesOutliveARefresh()
    {
        // Scripts the next answer without triggering a load. Ticket 43 is always served; withFirst
        // decides whether 41 stands before it.
        const auto serve = [this](double profit, bool withFirst) {
            QList<QByteArray> items;
            if (withFirst)
                items << position(41, "BUY", 0.01, profit);
            items << position(43, "SELL", 0.02, -1.0);
            route("/positions", list(items));
        };
        serve(5.6, true);
        Shell shell;
        QVERIFY(brevenor::test::enterDestination(shell, positionsDestination));
        QTRY_VERIFY(shell.shown(QStringLiteral("closeButton_41")));
        // A QPointer turns null when its item is destroyed. That allows two checks later: that the
        // item is still the same object, and that it has really been deleted.
        const QPointer<QQuickItem> tile = shell.shown(QStringLiteral("positionTile_41"));
        const QPointer<QQuickItem> other = shell.shown(QStringLiteral("positionTile_43"));
        const QPointer<QQuickItem> close = shell.shown(QStringLiteral("closeButton_41"));

        close->forceActiveFocus(Qt::TabFocusReason);
        serve(7.25, true);
        brevenor::test::refresh(shell);
        // Every refresh in this test that must change a figure brings a new profit, 5.6, then
        // 7.25, then 8.5. Waiting for the new text proves that the answer reached the tile before
        // its identity and focus are checked.
        QTRY_COMPARE(cellText(shell, "positionTile_41", "profitCell"), QStringLiteral("7.25"));
        QCOMPARE(shell.shown(QStringLiteral("positionTile_41")), tile.data());
        QVERIFY(close->hasActiveFocus());

        const QPoint centre = close->mapToScene(QPointF(close->width() / 2, close->height() / 2)).toPoint();
        // Press and release are sent apart so that a refresh falls between them. The dialog opens
        // just when the button that took the press is still there to take the release.
        QTest::mousePress(shell.window(), Qt::LeftButton, Qt::NoModifier, centre);
        serve(8.5, true);
        brevenor::test::refresh(shell);
        QTRY_COMPARE(cellText(shell, "positionTile_41", "profitCell"), QStringLiteral("8.50"));
        QTest::mouseRelease(shell.window(), Qt::LeftButton, Qt::NoModifier, centre);
        QTRY_VERIFY(shell.isOpen(QStringLiteral("closePositionDialog")));
        QCOMPARE(shell.object(QStringLiteral("closePositionDialog"))->property("text").toString(),
                 QStringLiteral("Close position #41 at the current market price?"));
        shell.press(Qt::Key_Escape);
        // Waits until the dialog object is gone, not merely closed, before the list changes
        // beneath it.
        QTRY_VERIFY(!shell.object(QStringLiteral("closePositionDialog")));

        serve(8.5, false);
        brevenor::test::refresh(shell);
        // Deletion may be deferred to the event loop, hence the retry.
        QTRY_VERIFY(tile.isNull());
        QVERIFY(!other.isNull());
        // Ticket 43 moves from second to first place here, so its tile has to follow the ticket
        // and not the row number.
        QCOMPARE(shell.shown(QStringLiteral("positionTile_43")), other.data());
    }

    // A long list makes only the tiles in sight, yet Tab and Shift+Tab still walk every Close
    // button in the list's order, scrolling each into view, also after the list was scrolled to
    // its end and back (which makes tiles in another order than they stand).
    void tabWalksALongListInOrder()
    {
        constexpr int count = 40;
        QList<QByteArray> items;
        // Tickets run from 1 to 40 in list order, so a ticket number is also the place in the list
        // that the loops below count through.
        for (int ticket = 1; ticket <= count; ++ticket)
            items << position(ticket, "BUY", 0.01, ticket);
        route("/positions", list(items));
        Shell shell;
        QVERIFY(brevenor::test::enterDestination(shell, positionsDestination));
        QTRY_VERIFY(shell.shown(QStringLiteral("closeButton_1")));
        QVERIFY2(!shell.shown(QStringLiteral("positionTile_%1").arg(count)), "every tile was made at once");

        QQuickItem *const view = shell.shown(QStringLiteral("positionsList"));
        QVERIFY(view);
        // The full content height lies beyond the last resting place of the view, so the view
        // surely gets to its end whatever its own height is.
        view->setProperty("contentY", view->property("contentHeight"));
        QTRY_VERIFY(shell.shown(QStringLiteral("positionTile_%1").arg(count)));
        // A list view may shift its origin while it estimates the heights of tiles it has not
        // made, so the top is originY, which need not be 0.
        view->setProperty("contentY", view->property("originY"));
        QTRY_VERIFY(shell.shown(QStringLiteral("positionTile_1")));

        // Gives an empty name when nothing has the focus, so a lost focus shows up as a readable
        // mismatch instead of a null access.
        const auto focused = [&shell] {
            const QQuickItem *item = shell.window()->activeFocusItem();
            return item ? item->objectName() : QString();
        };
        // True when the item's full height lies within the view: both edges are measured from the
        // view's top and must fall between 0 and its height.
        const auto inView = [view](const QQuickItem *item) {
            const QRectF box = item->mapRectToItem(view, QRectF(0, 0, item->width(), item->height()));
            return box.top() >= 0 && box.bottom() <= view->height();
        };
        shell.shown(QStringLiteral("closeButton_1"))->forceActiveFocus(Qt::TabFocusReason);
        // The wait after each key matters: another Tab sent before the focus and the scrolling
        // have settled would start from the wrong button. Forward this visits 2 to 40.
        for (int ticket = 2; ticket <= count; ++ticket) {
            shell.press(Qt::Key_Tab);
            QTRY_COMPARE(focused(), QStringLiteral("closeButton_%1").arg(ticket));
            QTRY_VERIFY(inView(shell.window()->activeFocusItem()));
        }
        for (int ticket = count - 1; ticket >= 1; --ticket) {
            // Qt reports Shift+Tab as Key_Backtab with the Shift modifier, not as Key_Tab. The way
            // back visits 39 down to 1.
            shell.press(Qt::Key_Backtab, Qt::ShiftModifier);
            QTRY_COMPARE(focused(), QStringLiteral("closeButton_%1").arg(ticket));
            QTRY_VERIFY(inView(shell.window()->activeFocusItem()));
        }
    }

    // A refresh that brings the same lists draws nothing, however long they are: no row, view or
    // highlight moves, so the window has no frame to draw.
    void anUnchangedRefreshDrawsNoFrame_data()
    {
        // The same demand, no frames at all, is made of both sizes, so work that grows with the
        // length of the list can't hide behind the short one.
        QTest::addColumn<int>("count");
        QTest::newRow("2 positions") << 2;
        QTest::newRow("2,000 positions") << 2000;
    }
    void anUnchangedRefreshDrawsNoFrame()
    {
        QFETCH(int, count);
        QList<QByteArray> items;
        for (int ticket = 1; ticket <= count; ++ticket)
            items << position(ticket, ticket % 2 ? "BUY" : "SELL", 0.01, ticket);
        route("/positions", list(items));
        brevenor::openPreferenceStore()->setValue(QStringLiteral("poll_interval_seconds"), 2);
        Shell shell;
        QVERIFY(brevenor::test::enterDestination(shell, positionsDestination));
        QTRY_VERIFY(shell.shown(QStringLiteral("positionTile_1")));
        // Past the first refreshes of the session, which bring the screen's first frames.
        const int settled = m_backend->count("GET", QStringLiteral("/account")) + 3;
        QTRY_VERIFY_WITH_TIMEOUT(m_backend->count("GET", QStringLiteral("/account")) >= settled, 15000);

        // Created after the settling above, so the frames of the first loads are not counted.
        QSignalSpy frames(shell.window(), &QQuickWindow::frameSwapped);
        // Counted afresh, since more requests may have come in than were waited for. Two further
        // ones make sure that at least one full refresh falls within the time the spy is
        // listening.
        const int from = m_backend->count("GET", QStringLiteral("/account"));
        QTRY_VERIFY_WITH_TIMEOUT(m_backend->count("GET", QStringLiteral("/account")) >= from + 2, 15000);
        // The last refresh's answers are in and taken.
        QTRY_COMPARE(brevenor::test::tradingProvider(shell)->positions().size(), count);
        QCOMPARE(frames.size(), 0);
    }

    void closeReportsTheOutcome_data()
    {
        QTest::addColumn<FakeReply>("answer");
        QTest::addColumn<QString>("notice");
        // Success is read from the body, not from the status alone: a 200 with "success":false
        // gives the same notice as a 500, and the backend's detail is not shown in either.
        QTest::newRow("closed") << FakeReply::json(200, R"({"success":true})") << QStringLiteral("Position #41 closed");
        QTest::newRow("refused") << FakeReply::json(200, R"({"success":false})")
                                 << QStringLiteral("Failed to close position #41");
        QTest::newRow("backend failed") << FakeReply::json(500, R"({"detail":"MT5 offline"})")
                                        << QStringLiteral("Failed to close position #41");
    }

    void closeReportsTheOutcome()
    {
        QFETCH(FakeReply, answer);
        QFETCH(QString, notice);
        route("/positions", list({position(41, "BUY", 0.01, 5.6)}));
        m_backend->server.route("POST", QStringLiteral("/positions/41/close"), answer);
        Shell shell;
        // The notice area is known here as a plain QObject, so its signal is named by string and
        // not by a member pointer. The spy starts before the close, so it can't miss the notice.
        QSignalSpy notices(notifier(shell), SIGNAL(textChanged()));
        QVERIFY(brevenor::test::enterDestination(shell, positionsDestination));
        QTRY_VERIFY(shell.shown(QStringLiteral("closeButton_41")));

        shell.click(shell.shown(QStringLiteral("closeButton_41")));
        QTRY_VERIFY(shell.isOpen(QStringLiteral("closePositionDialog")));
        shell.click(shell.shown(QStringLiteral("dialogConfirm")));
        QTRY_COMPARE(notices.count(), 1);
        QCOMPARE(notifier(shell)->property("text").toString(), notice);
        // Exactly one request, whatever the answer was: a failed close must not be sent again by
        // itself.
        QCOMPARE(m_backend->count("POST", QStringLiteral("/positions/41/close")), 1);
    }

    void cancelReportsTheOutcome_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("notice");
        QTest::newRow("canceled") << QByteArray(R"({"success":true})") << QStringLiteral("Pending order #42 canceled");
        // Unlike the notice for a refused close, this one carries no ticket number.
        QTest::newRow("refused") << QByteArray(R"({"success":false})")
                                 << QStringLiteral("Could not cancel pending order");
    }

    void cancelReportsTheOutcome()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, notice);
        route("/pending-orders", list({pendingOrder(42, "BUY_STOP")}));
        m_backend->server.route("DELETE", QStringLiteral("/pending-orders/42"), FakeReply::json(200, answer));
        Shell shell;
        QSignalSpy notices(notifier(shell), SIGNAL(textChanged()));
        QVERIFY(brevenor::test::enterDestination(shell, positionsDestination));
        QTRY_VERIFY(shell.shown(QStringLiteral("cancelButton_42")));

        shell.click(shell.shown(QStringLiteral("cancelButton_42")));
        QTRY_VERIFY(shell.isOpen(QStringLiteral("cancelOrderDialog")));
        // The object names follow the role in the dialog, not the label: dialogCancel is the
        // button that keeps the order, and dialogConfirm is the one labelled "Cancel order".
        QQuickItem *const keep = shell.shown(QStringLiteral("dialogCancel"));
        QCOMPARE(textOf(keep), QStringLiteral("Keep order"));
        QCOMPARE(textOf(shell.shown(QStringLiteral("dialogConfirm"))), QStringLiteral("Cancel order"));
        shell.click(shell.shown(QStringLiteral("dialogConfirm")));
        QTRY_COMPARE(notices.count(), 1);
        QCOMPARE(notifier(shell)->property("text").toString(), notice);
        QCOMPARE(m_backend->count("DELETE", QStringLiteral("/pending-orders/42")), 1);
    }

    // A close that could not reach the backend failed for sure; a cancel may have removed the
    // order before the connection dropped, so it claims nothing.
    void backendDownFailsACloseButSilencesACancel()
    {
        route("/positions", list({position(41, "BUY", 0.01, 5.6)}));
        route("/pending-orders", list({pendingOrder(42, "BUY_STOP")}));
        Shell shell;
        QSignalSpy notices(notifier(shell), SIGNAL(textChanged()));
        QVERIFY(brevenor::test::enterDestination(shell, positionsDestination));
        QTRY_VERIFY(shell.shown(QStringLiteral("cancelButton_42")));
        // The backend goes away next. A refresh still under way would be cut off by that and add a
        // failure of its own.
        QTRY_VERIFY(!brevenor::test::tradingProvider(shell)->isRefreshing());
        // Destroys the server while the window lives on with both tiles in place, so the requests
        // below have nothing to reach. m_backend is null from here on and must not be used again
        // in this test.
        m_backend.reset();

        shell.click(shell.shown(QStringLiteral("cancelButton_42")));
        QTRY_VERIFY(shell.isOpen(QStringLiteral("cancelOrderDialog")));
        shell.click(shell.shown(QStringLiteral("dialogConfirm")));
        QTRY_VERIFY(!shell.isOpen(QStringLiteral("cancelOrderDialog")));
        dwell();
        // The cancel has to come first: the spy's count is cumulative, so 0 here and 1 after the
        // close assigns the single notice to the close.
        QCOMPARE(notices.count(), 0);

        shell.click(shell.shown(QStringLiteral("closeButton_41")));
        QTRY_VERIFY(shell.isOpen(QStringLiteral("closePositionDialog")));
        shell.click(shell.shown(QStringLiteral("dialogConfirm")));
        QTRY_COMPARE(notices.count(), 1);
        QCOMPARE(notifier(shell)->property("text").toString(), QStringLiteral("Failed to close position #41"));
    }

    // Return answers with the focused button, and a money dialog opens on its cancel button.
    void declinedDialogsSendNothing_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("dialog");
        // Held as an int so that one column can carry both a key code and the 0 that stands for no
        // key.
        QTest::addColumn<int>("key"); // 0: a click on the cancel button
        QTest::newRow("Cancel") << QStringLiteral("closeButton_41") << QStringLiteral("closePositionDialog") << 0;
        QTest::newRow("Escape on close") << QStringLiteral("closeButton_41") << QStringLiteral("closePositionDialog")
                                         << int(Qt::Key_Escape);
        QTest::newRow("Return on close") << QStringLiteral("closeButton_41") << QStringLiteral("closePositionDialog")
                                         << int(Qt::Key_Return);
        QTest::newRow("Keep order") << QStringLiteral("cancelButton_42") << QStringLiteral("cancelOrderDialog") << 0;
        QTest::newRow("Escape on cancel")
            << QStringLiteral("cancelButton_42") << QStringLiteral("cancelOrderDialog") << int(Qt::Key_Escape);
        QTest::newRow("Return on cancel")
            << QStringLiteral("cancelButton_42") << QStringLiteral("cancelOrderDialog") << int(Qt::Key_Return);
    }

    void declinedDialogsSendNothing()
    {
        QFETCH(QString, button);
        QFETCH(QString, dialog);
        QFETCH(int, key);
        // Both tiles are served in every row, so the checks at the end can rule out a request of
        // either kind whichever dialog was declined.
        route("/positions", list({position(41, "BUY", 0.01, 5.6)}));
        route("/pending-orders", list({pendingOrder(42, "BUY_STOP")}));
        Shell shell;
        QSignalSpy notices(notifier(shell), SIGNAL(textChanged()));
        QVERIFY(brevenor::test::enterDestination(shell, positionsDestination));
        QTRY_VERIFY(shell.shown(button));

        shell.click(shell.shown(button));
        QTRY_VERIFY(shell.isOpen(dialog));
        if (key != 0)
            shell.press(Qt::Key(key));
        else
            shell.click(shell.shown(QStringLiteral("dialogCancel")));
        QTRY_VERIFY(!shell.isOpen(dialog));
        // The dialog closing proves nothing about requests, so one sent by mistake gets time to
        // arrive before the counts are read.
        dwell();
        QCOMPARE(m_backend->count("POST", QStringLiteral("/positions/41/close")), 0);
        QCOMPARE(m_backend->count("DELETE", QStringLiteral("/pending-orders/42")), 0);
        QCOMPARE(notices.count(), 0);
        // The answered dialog is gone, not merely closed.
        QTRY_VERIFY(!shell.object(dialog));
    }

private:
    // Sets a 200 reply for a GET path, and replaces the one set before for the same path. Call it
    // before building the Shell for what the first load should bring; afterwards it takes effect
    // with the next refresh.
    void route(const char *path, const QByteArray &body)
    {
        m_backend->server.route("GET", QLatin1String(path), FakeReply::json(200, body));
    }

    // The window's notice area: its text is the notice on show. Every test starts with a fresh
    // window, so each notice changes that text.
    static QObject *notifier(const Shell &shell)
    {
        // The item named "notice" is a child of the one that holds the text and its change signal,
        // hence the step up to the parent. Null if there is no such item.
        const auto *notice = qobject_cast<QQuickItem *>(shell.object(QStringLiteral("notice")));
        return notice ? notice->parentItem() : nullptr;
    }

    // Goes from tile to cell to value, because cell names such as profitCell recur in every
    // position tile and "value" in every cell; a search of the whole window could find another
    // tile's.
    static QQuickItem *cell(const Shell &shell, const char *tile, const char *cellName)
    {
        return shownIn(shownIn(shell.shown(QLatin1String(tile)), QLatin1String(cellName)), QStringLiteral("value"));
    }

    static QString cellText(const Shell &shell, const char *tile, const char *cellName)
    {
        return textOf(cell(shell, tile, cellName));
    }

    // Lives as long as the test object and is handed to resetForTrading before each test, unlike
    // the trading backend, which is replaced each time.
    FakeHttpServer m_accounts;
    // Held by pointer so that init can replace it and a test can destroy it midway to play an
    // unreachable backend.
    std::unique_ptr<FakeBackend> m_backend;
};

// The class uses Q_OBJECT inside a .cpp file, so the code moc generates for it has to be included
// here, after the class definition.
BREVENOR_TEST_MAIN(PositionsScreenTest)
#include "test_positions_screen.moc"
