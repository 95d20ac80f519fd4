// SPDX-License-Identifier: MIT
#include "backend_fixture.h"
#include "shell_fixture.h"
#include "state/trading_provider.h"
#include "support/test_main.h"

#include <QQuickItem>
#include <QRegularExpression>

#include <ctime>
#include <memory>

using brevenor::test::colorOf;
using brevenor::test::FakeBackend;
using brevenor::test::FakeHttpServer;
using brevenor::test::FakeReply;
using brevenor::test::Shell;
using brevenor::test::shownIn;
using brevenor::test::textOf;
using brevenor::test::body::historyTrade;
using brevenor::test::body::list;

namespace {

const QString historyDestination = QStringLiteral("history");

// Long enough for a request sent by mistake to have reached the fake backend.
void dwell()
{
    QTest::qWait(300);
}

// The three rows share one time and differ in side, lots, price and profit, so each covers another
// case: BUY with zero profit, SELL with a loss, and a side that is neither, with a gain. Their
// order here is the order the tiles are checked in.
const QByteArray threeTrades = list({
    historyTrade(901, "BUY", 0.01, 2345.6, 0.0, 1700000000),
    historyTrade(902, "SELL", 1.0, 2300.0, -7.5, 1700000000),
    historyTrade(903, "HOLD", 0.5, 2310.25, 12.5, 1700000000),
});

} // namespace

// Each test sets the answer for /history on the fake backend before it makes the Shell, because
// entering the main screens already requests the history. The tests then read what the screen
// shows and count the requests that reached the backend.
class HistoryScreenTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Checked before any test runs, so that no token is stored in a keyring that is not
        // private to the tests.
        QVERIFY2(brevenor::test::usesPrivateKeyring(),
                 "run through tests/integration/run_with_keyring.sh: these tests store sign-in tokens");
        // Trade times are shown in local time; pinning the zone makes the expected text fixed.
        qputenv("TZ", "UTC");
        // Makes the C library read TZ again; changing the environment alone need not affect a zone
        // it has already loaded.
        tzset();
    }

    // Runs before each test and each data row. A new backend starts without the routes and request
    // counts of the test before, which the exact counts below rely on.
    void init()
    {
        m_backend = std::make_unique<FakeBackend>();
        brevenor::test::resetForTrading(m_accounts, m_backend->server);
        // Qt Test forgets this at the end of each test function, so it is set here and not once in
        // initTestCase.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/Brevenor/")));
    }

    // An empty list and a failed request must look the same to the user: both rows are held to one
    // expected text.
    void nothingToShowGivesTheEmptyText_data()
    {
        QTest::addColumn<FakeReply>("answer");
        QTest::newRow("empty list") << FakeReply::json(200, "[]");
        QTest::newRow("backend failed") << FakeReply::json(500, R"({"detail":"MT5 offline"})");
    }

    void nothingToShowGivesTheEmptyText()
    {
        QFETCH(FakeReply, answer);
        m_backend->server.route("GET", QStringLiteral("/history"), answer);
        Shell shell;
        QVERIFY(brevenor::test::enterDestination(shell, historyDestination));
        // The count shows only that the request arrived. The dwell after it gives the answer time
        // to be handled, so the text is checked after the load and not just before it.
        QTRY_COMPARE(m_backend->count("GET", QStringLiteral("/history")), 1);
        dwell();
        QCOMPARE(textOf(shell.shown(QStringLiteral("historyEmpty"))),
                 QStringLiteral("No closed trades in this window"));
        QVERIFY(!shell.shown(QStringLiteral("historyList")));
    }

    void tilesShowTheTradesInTheBackendsOrder()
    {
        m_backend->server.route("GET", QStringLiteral("/history"), FakeReply::json(200, threeTrades));
        Shell shell;
        QVERIFY(brevenor::test::enterDestination(shell, historyDestination));
        // The last tile is waited for, so the whole list is in before the tiles are compared.
        QTRY_VERIFY(shell.shown(QStringLiteral("historyTile_2")));
        QVERIFY(!shell.shown(QStringLiteral("historyEmpty")));

        struct Row
        {
            const char *letter;
            QRgb letterColour;
            // Read as UTF-8 because of the middle dot; the letter and the profit are plain ASCII
            // and are read as Latin-1.
            const char *title;
            const char *profit;
            QRgb profitColour;
        };
        // The price has two decimals (2345.6 gives 2345.60), while the lots keep only what they
        // need, with at least one (1.0, 0.01). Zero profit counts as a gain: it has a plus sign
        // and is green.
        const Row rows[] = {
            {"B", brevenor::test::green, "XAUUSD · 0.01 lots @ 2345.60", "+0.00", brevenor::test::green},
            {"S", brevenor::test::red, "XAUUSD · 1.0 lots @ 2300.00", "-7.50", brevenor::test::red},
            // A side that is not known is neither letter nor colour of a side.
            {"?", brevenor::test::neutral(shell), "XAUUSD · 0.5 lots @ 2310.25", "+12.50", brevenor::test::green},
        };
        for (int i = 0; i < 3; ++i) {
            QQuickItem *const tile = shell.shown(QStringLiteral("historyTile_%1").arg(i));
            QVERIFY(tile);
            const Row &row = rows[i];
            QCOMPARE(textOf(shownIn(tile, QStringLiteral("typeLetter"))), QLatin1String(row.letter));
            QCOMPARE(colorOf(shownIn(tile, QStringLiteral("typeLetter"))), row.letterColour);
            QCOMPARE(textOf(shownIn(tile, QStringLiteral("tradeTitle"))), QString::fromUtf8(row.title));
            // 1700000000 seconds after the epoch, in UTC. In another zone the text would differ,
            // hence the zone set in initTestCase.
            QCOMPARE(textOf(shownIn(tile, QStringLiteral("tradeTime"))), QStringLiteral("2023-11-14 22:13:20"));
            QCOMPARE(textOf(shownIn(tile, QStringLiteral("tradeProfit"))), QLatin1String(row.profit));
            QCOMPARE(colorOf(shownIn(tile, QStringLiteral("tradeProfit"))), row.profitColour);
        }
    }

    // Only the first frame loads the history: polls, notifications and coming back to the
    // screen do not, and the refresh button does every time.
    void historyLoadsOnceThenOnlyOnRequest()
    {
        Shell shell;
        QVERIFY(brevenor::test::enterDestination(shell, QStringLiteral("home")));
        // The one load happens with Home in front; the History screen has not been visited yet.
        QTRY_COMPARE(m_backend->count("GET", QStringLiteral("/history")), 1);

        brevenor::test::refresh(shell);
        brevenor::test::refresh(shell);
        shell.click(shell.shown(QStringLiteral("navigation_history")));
        QTRY_VERIFY(shell.shown(QStringLiteral("historyScreen")));
        shell.click(shell.shown(QStringLiteral("navigation_home")));
        QTRY_VERIFY(shell.shown(QStringLiteral("dashboardScreen")));
        shell.click(shell.shown(QStringLiteral("navigation_history")));
        QTRY_VERIFY(shell.shown(QStringLiteral("historyScreen")));
        // Nothing can be waited for when no request is expected, so a late one gets time to arrive
        // before the count is compared.
        dwell();
        QCOMPARE(m_backend->count("GET", QStringLiteral("/history")), 1);

        // Set before the click, so that the tiles show the answer to this refresh. The count then
        // goes from 1 to 2.
        m_backend->server.route("GET", QStringLiteral("/history"), FakeReply::json(200, threeTrades));
        shell.click(shell.shown(QStringLiteral("historyRefresh")));
        QTRY_VERIFY(shell.shown(QStringLiteral("historyTile_2")));
        QCOMPARE(m_backend->count("GET", QStringLiteral("/history")), 2);
    }

    // Two failures in a row, a refused answer and then a backend that is gone, must each show
    // their reason and leave the first three trades in place.
    void aFailedRefreshKeepsTheList()
    {
        m_backend->server.route("GET", QStringLiteral("/history"), FakeReply::json(200, threeTrades));
        Shell shell;
        QVERIFY(brevenor::test::enterDestination(shell, historyDestination));
        QTRY_VERIFY(shell.shown(QStringLiteral("historyTile_2")));
        brevenor::TradingProvider *const provider = brevenor::test::tradingProvider(shell);
        // The status message is read only once the refresh has ended, so that a later change in it
        // comes from what follows.
        QTRY_VERIFY(!provider->isRefreshing());
        const QVariant statusBefore = provider->property("statusMessage");

        QVERIFY(!shell.shown(QStringLiteral("historyFailure")));

        // A list that repeats a ticket is refused as a whole; the screen says so above the list.
        m_backend->server.route("GET", QStringLiteral("/history"),
                                FakeReply::json(200,
                                                list({historyTrade(905, "BUY", 0.01, 2345.6, 0.0, 1700000000),
                                                      historyTrade(905, "SELL", 0.01, 2345.6, 0.0, 1700000000)})));
        shell.click(shell.shown(QStringLiteral("historyRefresh")));
        QTRY_VERIFY(shell.shown(QStringLiteral("historyFailure")));
        QCOMPARE(textOf(shownIn(shell.shown(QStringLiteral("historyFailure")), QStringLiteral("errorText"))),
                 QStringLiteral("The trade history could not be loaded: ticket #905 appears twice"));
        // The refused answer has two trades, so a third tile can only come from the list loaded
        // before.
        QVERIFY(shell.shown(QStringLiteral("historyTile_2")));

        // Destroys the fake server, so the next request finds nothing listening. The pointer is
        // null from here until init makes a new backend, so nothing below may use it.
        m_backend.reset();
        shell.click(shell.shown(QStringLiteral("historyRefresh")));
        QTRY_VERIFY(provider->property("statusMessage") != statusBefore);
        // The failure text of the refused list is still up and begins with the same words, so the
        // comparison runs on into the new reason. Only the start is compared because the address
        // that follows is not fixed.
        QTRY_VERIFY(
            textOf(shownIn(shell.shown(QStringLiteral("historyFailure")), QStringLiteral("errorText")))
                .startsWith(QStringLiteral("The trade history could not be loaded: Could not reach backend at ")));
        QVERIFY(shell.shown(QStringLiteral("historyTile_2")));
        QCOMPARE(textOf(shownIn(shell.shown(QStringLiteral("historyTile_0")), QStringLiteral("tradeProfit"))),
                 QStringLiteral("+0.00"));
        QVERIFY(!shell.shown(QStringLiteral("historyEmpty")));
    }

private:
    FakeHttpServer m_accounts;
    // Replaced in init for each test, unlike the accounts server, which lives as long as the test
    // object.
    std::unique_ptr<FakeBackend> m_backend;
};

BREVENOR_TEST_MAIN(HistoryScreenTest)
#include "test_history_screen.moc"
