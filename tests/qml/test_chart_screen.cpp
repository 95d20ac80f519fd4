// SPDX-License-Identifier: MIT
#include "backend_fixture.h"
#include "services/preference_store.h"
#include "shell_fixture.h"
#include "state/trading_provider.h"
#include "support/test_main.h"

#include <QQuickItem>
#include <QRegularExpression>

#include <memory>

using brevenor::test::FakeBackend;
using brevenor::test::FakeHttpServer;
using brevenor::test::FakeReply;
using brevenor::test::Shell;
using brevenor::test::shownIn;
using brevenor::test::textOf;

namespace {

const QString chartDestination = QStringLiteral("chart");

} // namespace

// Each test starts the whole application shell against local fake servers and looks at the chart
// screen by object name. Routes that the first fetch must see are set before the Shell is built; a
// route replaced afterwards changes what a later poll or refresh brings. Checks that something is
// absent come after a wait on the provider or a refresh, since an item is also absent before any
// data has come.
class ChartScreenTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // A failure here makes Qt Test skip the test functions, so no token is stored outside the
        // private keyring.
        QVERIFY2(brevenor::test::usesPrivateKeyring(),
                 "run through tests/integration/run_with_keyring.sh: these tests store sign-in tokens");
    }

    void init()
    {
        // A new backend for each test drops the routes the last one replaced. It must exist before
        // resetForTrading, which is given its server.
        m_backend = std::make_unique<FakeBackend>();
        brevenor::test::resetForTrading(m_accounts, m_backend->server);
        // A warning that names a QML file of the application fails the running test, so a broken
        // binding cannot pass unseen. Qt Test forgets the pattern after each test function, which
        // is why it is set here and not in initTestCase.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/Brevenor/")));
    }

    void noCandlesShowTheMessageInsteadOfTheChart()
    {
        m_backend->server.route("GET", QStringLiteral("/candles/XAUUSD"),
                                FakeReply::json(200, brevenor::test::body::noItems));
        Shell shell;
        QVERIFY(brevenor::test::enterDestination(shell, chartDestination));
        // An empty list is a good answer, so the status becomes connected and not degraded.
        // Waiting for it also makes sure the message is read after the fetch.
        QTRY_VERIFY(brevenor::test::tradingProvider(shell)->connectionStatus()
                    == brevenor::ConnectionStatus::connected);
        QCOMPARE(textOf(shell.shown(QStringLiteral("chartEmptyMessage"))),
                 QStringLiteral("No candle data yet. Check that the selected symbol is enabled in MT5 Market Watch."));
        QVERIFY(!shell.shown(QStringLiteral("candlestickChart")));
    }

    // The indicator values come with the analysis, and are marked like the cards beside them when
    // it stops loading.
    void staleIndicatorValuesAreMarked()
    {
        // The test never calls refresh: the failing analysis has to be picked up by polling, so
        // the interval is cut to two seconds before the shell starts.
        brevenor::openPreferenceStore()->setValue(QStringLiteral("poll_interval_seconds"), 2);
        m_backend->server.route("GET", QStringLiteral("/analysis/XAUUSD"),
                                FakeReply::json(200, brevenor::test::body::analysis(R"({"rsi":28.0})")));
        Shell shell;
        QVERIFY(brevenor::test::enterDestination(shell, chartDestination));
        QTRY_VERIFY(shell.shown(QStringLiteral("indicatorCard")));
        QTRY_VERIFY(brevenor::test::tradingProvider(shell)->connectionStatus()
                    == brevenor::ConnectionStatus::connected);
        // The card is looked up again at each call, and the mark is searched inside it, so finding
        // the mark also shows that the card stayed with its old values.
        const auto mark = [&shell] {
            return shownIn(shell.shown(QStringLiteral("indicatorCard")), QStringLiteral("updatedMark"));
        };
        QVERIFY(!mark());

        m_backend->server.route("GET", QStringLiteral("/analysis/XAUUSD"),
                                FakeReply::json(503, R"({"detail":"down"})"));
        // Fifteen seconds leave room for several polls of two seconds.
        QTRY_VERIFY_WITH_TIMEOUT(mark(), 15000);
        QVERIFY2(textOf(mark()).startsWith(QLatin1String("Last updated ")), qPrintable(textOf(mark())));
    }

    void aCandleErrorIsNamedInTheMessage()
    {
        m_backend->server.route("GET", QStringLiteral("/candles/XAUUSD"),
                                FakeReply::json(500, R"({"detail":"MT5 not ready"})"));
        Shell shell;
        QVERIFY(brevenor::test::enterDestination(shell, chartDestination));
        // With one failing route among good ones the status is degraded.
        QTRY_VERIFY(brevenor::test::tradingProvider(shell)->connectionStatus() == brevenor::ConnectionStatus::degraded);
        // The expected text is built from the provider's own error, so the screen is held to its
        // prefix and the provider to passing on the backend's detail.
        const QString error = brevenor::test::tradingProvider(shell)->candlesError();
        QVERIFY(error.contains(QLatin1String("MT5 not ready")));
        QCOMPARE(textOf(shell.shown(QStringLiteral("chartEmptyMessage"))),
                 QStringLiteral("Candle history could not load: ") + error);
    }

    // The chart takes the message's place as soon as candles arrive, and gives it back when a
    // later fetch brings none.
    void candlesReplaceTheMessage()
    {
        m_backend->server.route("GET", QStringLiteral("/candles/XAUUSD"),
                                FakeReply::json(200, brevenor::test::body::candles));
        Shell shell;
        QVERIFY(brevenor::test::enterDestination(shell, chartDestination));
        QTRY_VERIFY(shell.shown(QStringLiteral("candlestickChart")));
        QVERIFY(!shell.shown(QStringLiteral("chartEmptyMessage")));
        QCOMPARE(shell.shown(QStringLiteral("candlestickChart"))->height(), 280.0);

        // The same symbol now answers with an empty list, so the bars already drawn must be
        // dropped and not kept as the last good ones.
        m_backend->server.route("GET", QStringLiteral("/candles/XAUUSD"),
                                FakeReply::json(200, brevenor::test::body::noItems));
        brevenor::test::refresh(shell);
        QTRY_VERIFY(shell.shown(QStringLiteral("chartEmptyMessage")));
        QVERIFY(!shell.shown(QStringLiteral("candlestickChart")));
    }

    void indicatorCardFollowsTheAnalysis_data()
    {
        // An empty `rows` means that the card must not be shown at all, whether the analysis has
        // no indicators or could not be fetched.
        QTest::addColumn<FakeReply>("analysis");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("no indicators") << FakeReply::json(200, brevenor::test::body::analysis()) << QStringList();
        QTest::newRow("no analysis") << FakeReply::json(500, R"({"detail":"analysis failed"})") << QStringList();
        // Not in alphabetical order, so a sorted table would show.
        QTest::newRow("backend order, null as a dash")
            << FakeReply::json(200, brevenor::test::body::analysis(R"({"trend":"up","sma_fast":null,"rsi":28.0})"))
            << QStringList{QStringLiteral("trend=up"), QStringLiteral("sma_fast=—"), QStringLiteral("rsi=28.0")};
    }

    void indicatorCardFollowsTheAnalysis()
    {
        QFETCH(FakeReply, analysis);
        QFETCH(QStringList, rows);
        m_backend->server.route("GET", QStringLiteral("/analysis/XAUUSD"), analysis);
        Shell shell;
        QVERIFY(brevenor::test::enterDestination(shell, chartDestination));
        brevenor::test::refresh(shell);
        if (rows.isEmpty()) {
            QVERIFY(!shell.shown(QStringLiteral("indicatorCard")));
            return;
        }
        QVERIFY(shell.shown(QStringLiteral("indicatorCard")));
        QStringList shown;
        // Rows are numbered from 0 and the loop ends at the first number not shown. For the last
        // data row it collects "trend=up", "sma_fast=—" and "rsi=28.0"; comparing whole lists
        // checks order, count and text together.
        for (int i = 0; QQuickItem *row = shell.shown(QStringLiteral("indicatorRow_%1").arg(i)); ++i)
            shown << textOf(shownIn(row, QStringLiteral("indicatorName"))) + u'='
                    + textOf(shownIn(row, QStringLiteral("indicatorValue")));
        QCOMPARE(shown, rows);
    }

private:
    // The accounts server serves the whole class and is set up again by init, while the backend is
    // replaced for each test.
    FakeHttpServer m_accounts;
    std::unique_ptr<FakeBackend> m_backend;
};

BREVENOR_TEST_MAIN(ChartScreenTest)
#include "test_chart_screen.moc"
