// SPDX-License-Identifier: MIT
// The trading backend of brevenor-sim, read through the client's own ApiService and records,
// plus the raw JSON types that the readers accept more loosely than the server must write them.
#include "services/api_service.h"
#include "sim_process.h"
#include "state/trading_feeds.h"
#include "support/test_main.h"

#include <QTemporaryDir>

using namespace brevenor;
using namespace brevenor::test;
using brevenor::feeds::fetch;

// Drives one brevenor-sim process through the whole class: initTestCase starts it with a fixed
// seed and a temporary data directory, and the slots then talk to it through ApiService. Qt Test
// runs the slots in the order they are declared, and the simulated account carries over from one
// to the next. The first reads need an untouched account, the trade slot needs the starting
// balance and an empty history, and the last two lean on trades closed earlier. steer sets the
// market so that orders and stops happen on demand, and rawGet bypasses the client's records to
// see the JSON itself.
class SimBackendTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // A failed check in initTestCase makes Qt Test skip the other slots, so none of them runs
        // without a simulator or with m_api still null.
        QVERIFY(m_data.isValid());
        QVERIFY(m_sim.start(
            m_data.path(),
            {QStringLiteral("--seed"), QStringLiteral("11"), QStringLiteral("--tick-ms"), QStringLiteral("50")}));
        // The base URL ends in a slash here, so the loads below also show that such a base joins
        // correctly with the request paths.
        m_api = std::make_unique<ApiService>(m_sim.backendUrl() + QLatin1Char('/'));
    }

    void everyGetReadsThroughTheClientRecords()
    {
        const AccountInfo account = finish(fetch<feeds::Account>(*m_api));
        QVERIFY(account.isDemo);
        QCOMPARE(account.balance, 10000.0);
        QCOMPARE(account.currency, QStringLiteral("USD"));

        const AnalysisResult analysis = finish(fetch<feeds::Analysis>(*m_api, QStringLiteral("XAUUSD")));
        QCOMPARE(analysis.symbol, QStringLiteral("XAUUSD"));
        QVERIFY(analysis.confidence >= 0.0 && analysis.confidence <= 1.0);
        QCOMPARE(analysis.votes.size(), 4);
        QVERIFY(analysis.price > 0);
        // The expected names are not in alphabetical order, so the comparison passes only if the
        // indicators keep the order the server wrote them in. A sorting map would put macd first.
        QStringList names;
        for (auto it = analysis.indicators.begin(); it != analysis.indicators.end(); ++it)
            names << QString::fromStdString(it.key());
        QCOMPARE(names,
                 QStringList(
                     {"sma_20", "sma_50", "rsi_14", "macd", "macd_signal", "macd_histogram", "support", "resistance"}));

        const QList<Candle> candles = finish(fetch<feeds::Candles>(*m_api, QStringLiteral("XAUUSD")));
        QCOMPARE(candles.size(), 300);
        for (const Candle &c : candles)
            QVERIFY(c.low <= c.open && c.low <= c.close && c.high >= c.open && c.high >= c.close);

        // These three lists are empty only because no earlier slot has traded. A slot that leaves
        // a position, an order or a closed trade behind has to come after this one.
        QVERIFY(finish(fetch<feeds::Positions>(*m_api, QStringLiteral("XAUUSD"))).isEmpty());
        QVERIFY(finish(fetch<feeds::PendingOrders>(*m_api, QStringLiteral("XAUUSD"))).isEmpty());
        QVERIFY(finish(m_api->history()).isEmpty());
    }

    void otherSymbolsAre404()
    {
        try {
            finish(fetch<feeds::Candles>(*m_api, QStringLiteral("EURUSD")));
            // QFAIL records the failure and returns; it does not raise an ApiException, so the
            // handler below cannot swallow it.
            QFAIL("no error");
        } catch (const ApiException &e) {
            QCOMPARE(e.statusCode(), std::optional<int>(404));
            QVERIFY(e.detail().contains(QStringLiteral("EURUSD")));
        }
    }

    void tradeCloseAndHistory()
    {
        const TradeResponse trade =
            finish(m_api->placeTrade(QStringLiteral("BUY"), QStringLiteral("manual"), QStringLiteral("manual"),
                                     QStringLiteral("XAUUSD"), 300.0, 600.0, 0.01));
        QVERIFY(trade.success);
        // Both are optional values, and the lines below dereference them, so this check has to
        // come first.
        QVERIFY(trade.ticket && trade.price);

        const QList<Position> positions = finish(fetch<feeds::Positions>(*m_api, QStringLiteral("XAUUSD")));
        QCOMPARE(positions.size(), 1);
        QCOMPARE(positions[0].ticket, *trade.ticket);
        QCOMPARE(positions[0].side, TradeSide::buy);
        QCOMPARE(positions[0].priceOpen, *trade.price);
        // The element is copied out of the temporary that rawGet returns; a reference would dangle
        // after this line.
        const Json raw = rawGet("/positions?symbol=XAUUSD")[0];
        // The distances 300 and 600 come back as 30.0 and 60.0 in price, a tenth of what was sent.
        // A fill at 2345.67 gives a stop of 2315.67 and a target of 2405.67. Rounding to cents
        // removes the binary residue of the subtraction.
        QCOMPARE(raw["sl"].get<double>(), std::round((*trade.price - 30.0) * 100) / 100);
        QCOMPARE(raw["tp"].get<double>(), std::round((*trade.price + 60.0) * 100) / 100);

        QVERIFY(finish(m_api->closePosition(*trade.ticket)));
        // Closing the same ticket twice gives false the second time, not an exception, which would
        // end the slot.
        QVERIFY(!finish(m_api->closePosition(*trade.ticket)));
        const QList<HistoryTrade> history = finish(m_api->history());
        QCOMPARE(history.size(), 1);
        QCOMPARE(history[0].side, TradeSide::buy);
        QCOMPARE(history[0].volume, 0.01);
        const AccountInfo account = finish(fetch<feeds::Account>(*m_api));
        // This holds only while the trade above is the single one closed since the start: a profit
        // of -0.35 must leave 9999.65.
        QCOMPARE(account.balance, std::round((10000.0 + history[0].profit) * 100) / 100);

        // A refused trade comes back as an ordinary response with success false, a message and no
        // ticket. It also opens nothing that later slots would have to account for.
        const TradeResponse rejected =
            finish(m_api->placeTrade(QStringLiteral("SELL"), QStringLiteral("manual"), QStringLiteral("manual"),
                                     QStringLiteral("XAUUSD"), 300.0, 600.0, 0.015));
        QVERIFY(!rejected.success);
        QVERIFY(!rejected.ticket);
        QVERIFY(!rejected.message.isEmpty());
    }

    void eliteOrderFollowsTheAnalysisAndCancels()
    {
        // With the signal on HOLD the request is still answered, with success false and a reason,
        // and no order is staged. The count of one order further down depends on that.
        steer(R"({"signal": "HOLD"})");
        const Json none = finish(m_api->createElitePendingOrder(QStringLiteral("XAUUSD")));
        QVERIFY(none["success"] == Json(false));
        QVERIFY(
            QString::fromStdString(none["message"].get<std::string>()).contains(QStringLiteral("No high-confluence")));

        steer(R"({"signal": "BUY"})");
        const Json staged = finish(m_api->createElitePendingOrder(QStringLiteral("XAUUSD")));
        QVERIFY(staged["success"] == Json(true));
        QVERIFY(staged["order_type"] == Json("BUY_STOP"));
        QVERIFY(staged["ticket"].is_number_integer());
        QVERIFY(staged["price"].is_number_float());
        QVERIFY(staged["risk_reward"].is_number());

        const QList<PendingOrder> orders = finish(fetch<feeds::PendingOrders>(*m_api, QStringLiteral("XAUUSD")));
        QCOMPARE(orders.size(), 1);
        QCOMPARE(orders[0].ticket, staged["ticket"].get<qint64>());
        QCOMPARE(orders[0].type, QStringLiteral("BUY_STOP"));
        QCOMPARE(orders[0].side, TradeSide::buy);
        QCOMPARE(orders[0].kind, OrderKind::stop);
        // For a buy stop the loss limit lies below the entry and the target above it.
        QVERIFY(orders[0].sl < orders[0].priceOpen && orders[0].priceOpen < orders[0].tp);

        QVERIFY(finish(m_api->cancelPendingOrder(orders[0].ticket)));
        QVERIFY(!finish(m_api->cancelPendingOrder(orders[0].ticket)));
        // Puts the signal back to null, so that later slots do not inherit the forced BUY.
        steer(R"({"signal": null})");
    }

    void stopOrderTriggersAndStopLossCloses()
    {
        steer(R"({"signal": "BUY"})");
        const Json staged = finish(m_api->createElitePendingOrder(QStringLiteral("XAUUSD")));
        QVERIFY(staged["success"] == Json(true));
        const double entry = staged["price"].get<double>();
        // Half a unit above the entry is enough to trigger a buy stop: an entry of 2350.0 is
        // steered to 2350.5. The order then becomes a position under the same ticket. Nothing
        // waits between steering and reading, so the change must already show in the next answer.
        steer(QByteArray::fromStdString(Json{{"price", entry + 0.5}}.dump()));
        const QList<Position> positions = finish(fetch<feeds::Positions>(*m_api, QStringLiteral("XAUUSD")));
        QCOMPARE(positions.size(), 1);
        QCOMPARE(positions[0].ticket, staged["ticket"].get<qint64>());
        QVERIFY(finish(fetch<feeds::PendingOrders>(*m_api, QStringLiteral("XAUUSD"))).isEmpty());

        // One unit below the stop closes the position at a loss, and the same request clears the
        // forced signal.
        steer(QByteArray::fromStdString(Json{{"price", staged["sl"].get<double>() - 1.0}, {"signal", nullptr}}.dump()));
        QVERIFY(finish(fetch<feeds::Positions>(*m_api, QStringLiteral("XAUUSD"))).isEmpty());
        const QList<HistoryTrade> history = finish(m_api->history());
        // One trade comes from tradeCloseAndHistory and one from the stop loss just hit.
        QVERIFY(history.size() >= 2);
        QVERIFY(history[0].profit < 0); // newest first
    }

    void numbersHaveTheirJsonKinds()
    {
        const Json account = rawGet("/account");
        QVERIFY(account["login"].is_number_integer());
        QVERIFY(account["leverage"].is_number_integer());
        // is_number_float tells 10000.0 from 10000, a difference that the client's reader lets
        // pass. The second argument names the member in the failure message.
        for (const char *member : {"balance", "equity", "margin", "margin_free", "profit"})
            QVERIFY2(account[member].is_number_float(), member);
        QVERIFY(account["server"].is_string());

        const Json analysis = rawGet("/analysis/XAUUSD");
        QVERIFY(analysis["confidence"].is_number_float());
        QVERIFY(analysis["generated_at"].is_number());
        QVERIFY(analysis["votes"][0]["weight"].is_number_float());

        const Json candle = rawGet("/candles/XAUUSD")[0];
        QVERIFY(candle["time"].is_number_integer());
        for (const char *member : {"open", "high", "low", "close"})
            QVERIFY2(candle[member].is_number_float(), member);

        // Needs at least one closed trade from the slots above, so this slot cannot run on its
        // own.
        const Json trade = rawGet("/history?hours=168")[0];
        QVERIFY(trade["ticket"].is_number_integer());
        QVERIFY(trade["time"].is_number_integer());
        QVERIFY(trade["price"].is_number_float());
    }

    void cleanupTestCase() { QVERIFY(m_sim.stop()); }

private:
    Json rawGet(const char *path)
    {
        const auto response = call("GET", m_sim.backendUrl() + QLatin1String(path));
        return bodyJson(response);
    }
    void steer(const QByteArray &body)
    {
        // By default a failed QCOMPARE returns from this helper only. The calling slot is marked
        // as failed but carries on.
        QCOMPARE(call("POST", m_sim.backendUrl() + QStringLiteral("/__sim/market"), body).status, 200);
    }

    // Members are destroyed in reverse order: the client goes first, then the simulator, and last
    // the directory it was given.
    QTemporaryDir m_data;
    SimProcess m_sim;
    std::unique_ptr<ApiService> m_api;
};

BREVENOR_TEST_MAIN(SimBackendTest)
#include "test_sim_backend.moc"
