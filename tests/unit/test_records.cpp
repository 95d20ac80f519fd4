// SPDX-License-Identifier: MIT
#include "records/account_info.h"
#include "records/analysis.h"
#include "records/candle.h"
#include "records/position.h"
#include "records/type_error.h"
#include "support/test_main.h"

#include <functional>

using namespace brevenor;
using Json = nlohmann::ordered_json;

namespace {

const Json account = Json::parse(R"({"login": 5012345, "server": "Demo-Server", "is_demo": true,
    "balance": 10000.0, "equity": 10012.5, "margin": 23.4, "margin_free": 9989.1, "profit": 12.5,
    "currency": "USD", "leverage": 100})");
const Json analysis = Json::parse(R"({"symbol": "XAUUSD", "action": "buy", "confidence": 0.73, "price": 2345.6,
    "votes": [{"name": "RSI", "action": "SELL", "detail": "RSI 71.2 overbought", "weight": 1.0}],
    "indicators": {"sma_fast": 2340.1, "rsi": 71.2, "macd": {"hist": -0.5}}, "generated_at": 1765843200})");
const Json position = Json::parse(R"({"ticket": 123, "symbol": "XAUUSD", "type": "SELL", "volume": 0.01,
    "price_open": 2345.6, "price_current": 2340.0, "sl": 2375.6, "tp": 2285.6, "profit": 5.6,
    "open_time": 1765843200, "magic": 0, "comment": "manual"})");
const Json pending = Json::parse(R"({"ticket": 7, "symbol": "XAUUSD", "type": "buy_stop", "volume": 0.01,
    "price_open": 2350.5, "sl": 2340.0, "tp": 2376.75, "time_setup": 1765843200, "magic": 777})");

Json with(Json object, const char *member, Json value)
{
    object[member] = std::move(value);
    return object;
}

Json without(Json object, const char *member)
{
    object.erase(member);
    return object;
}

} // namespace

using Reader = std::function<void(const Json &)>;
Q_DECLARE_METATYPE(Reader)
Q_DECLARE_METATYPE(Json)

class RecordsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsCompleteRecords()
    {
        const AccountInfo a = AccountInfo::fromJson(account);
        QCOMPARE(a.login, 5012345);
        QVERIFY(a.isDemo);
        QCOMPARE(a.equity, 10012.5);
        QCOMPARE(a.currency, QStringLiteral("USD"));

        const AnalysisResult r = AnalysisResult::fromJson(analysis);
        QCOMPARE(r.action, SignalAction::buy);
        QCOMPARE(r.votes.size(), 1);
        QCOMPARE(r.votes[0].action, SignalAction::sell);
        QCOMPARE(r.votes[0].detail, QStringLiteral("RSI 71.2 overbought"));
        QCOMPARE(QString::fromStdString(r.indicators.dump()),
                 QStringLiteral(R"({"sma_fast":2340.1,"rsi":71.2,"macd":{"hist":-0.5}})"));

        const Position p = Position::fromJson(position);
        QCOMPARE(p.type, SignalAction::sell);
        QCOMPARE(p.ticket, 123);
        QCOMPARE(p.priceCurrent, 2340.0);

        const PendingOrder o = PendingOrder::fromJson(pending);
        QCOMPARE(o.type, QStringLiteral("buy_stop"));
        QCOMPARE(o.comment, QString());
        QCOMPARE(o.tp, 2376.75);
    }

    void optionalMembersTakeTheirDefaults()
    {
        const AccountInfo a = AccountInfo::fromJson(
            without(without(without(without(account, "server"), "currency"), "leverage"), "is_demo"));
        QCOMPARE(a.currency, QString());
        QVERIFY(a.isDemo);
        QVERIFY(!AccountInfo::fromJson(with(account, "is_demo", false)).isDemo);
        QCOMPARE(AccountInfo::fromJson(with(account, "login", 5012345.0)).login, 5012345);
        QCOMPARE(AccountInfo::fromJson(with(account, "login", 12.9)).login, 12);

        const AnalysisResult r = AnalysisResult::fromJson(without(without(analysis, "votes"), "indicators"));
        QVERIFY(r.votes.isEmpty());
        QVERIFY(r.indicators.is_object() && r.indicators.empty());
        QCOMPARE(AnalysisResult::fromJson(with(analysis, "votes", nullptr)).votes.size(), 0);

        const Json candle =
            Json::parse(R"({"time": 1, "open": 1.0, "high": 2.0, "low": 0.5, "close": 1.5, "volume": null})");
        QCOMPARE(Candle::fromJson(candle), (Candle{1.0, 2.0, 0.5, 1.5}));

        const TradeResponse empty = TradeResponse::fromJson(Json::object());
        QCOMPARE(empty, TradeResponse{});
        QVERIFY(!empty.ticket && !empty.price && empty.message.isEmpty() && !empty.success);
    }

    void signalActionMapping_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("BUY") << "BUY" << int(SignalAction::buy);
        QTest::newRow("buy") << "buy" << int(SignalAction::buy);
        QTest::newRow("Sell") << "Sell" << int(SignalAction::sell);
        QTest::newRow("HOLD") << "HOLD" << int(SignalAction::hold);
        QTest::newRow("empty") << "" << int(SignalAction::hold);
        QTest::newRow("leading space") << " BUY" << int(SignalAction::hold);
        QTest::newRow("other word") << "STRONG_BUY" << int(SignalAction::hold);
    }
    void signalActionMapping()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        QCOMPARE(int(signalActionFromString(text)), expected);
    }

    // The first member that breaks the contract decides the error, and its text names it.
    void contractViolations_data()
    {
        QTest::addColumn<Reader>("read");
        QTest::addColumn<Json>("json");
        QTest::addColumn<QString>("error");
        const Reader readAccount = [](const Json &j) { AccountInfo::fromJson(j); };
        const Reader readAnalysis = [](const Json &j) { AnalysisResult::fromJson(j); };
        const Reader readCandle = [](const Json &j) { Candle::fromJson(j); };
        const Reader readPosition = [](const Json &j) { Position::fromJson(j); };
        const Reader readPending = [](const Json &j) { PendingOrder::fromJson(j); };
        const Reader readTrade = [](const Json &j) { TradeResponse::fromJson(j); };
        const Json candle = Json::parse(R"({"time": 1, "open": 1, "high": 2, "low": 0.5, "close": 1.5})");

        QTest::newRow("margin missing") << readAccount << without(account, "margin")
                                        << R"("margin": expected a number, got nothing (the member is missing))";
        QTest::newRow("margin null") << readAccount << with(account, "margin", nullptr)
                                     << R"("margin": expected a number, got null)";
        QTest::newRow("is_demo as text") << readAccount << with(account, "is_demo", "false")
                                         << R"("is_demo": expected a boolean, got a string)";
        QTest::newRow("first failure wins") << readAccount << with(with(account, "login", "x"), "profit", nullptr)
                                            << R"("login": expected a number, got a string)";
        QTest::newRow("login out of range") << readAccount << with(account, "login", 1e300)
                                            << R"("login": expected a number within the integer range, got 1e+300)";
        QTest::newRow("not an object") << readAccount << Json() << "account: expected an object, got null";
        QTest::newRow("confidence missing")
            << readAnalysis << without(analysis, "confidence")
            << R"("confidence": expected a number, got nothing (the member is missing))";
        QTest::newRow("vote not an object")
            << readAnalysis << with(analysis, "votes", Json::array({1})) << "vote: expected an object, got a number";
        QTest::newRow("vote without weight")
            << readAnalysis << with(analysis, "votes", Json::parse(R"([{"name":"a","action":"BUY","detail":"d"}])"))
            << R"("weight": expected a number, got nothing (the member is missing))";
        QTest::newRow("indicators as array") << readAnalysis << with(analysis, "indicators", Json::array())
                                             << R"("indicators": expected an object, got an array)";
        QTest::newRow("generated_at as text") << readAnalysis << with(analysis, "generated_at", "now")
                                              << R"("generated_at": expected a number, got a string)";
        QTest::newRow("candle volume as text")
            << readCandle << with(candle, "volume", "12") << R"("volume": expected a number, got a string)";
        QTest::newRow("candle time missing") << readCandle << without(candle, "time")
                                             << R"("time": expected a number, got nothing (the member is missing))";
        QTest::newRow("position without magic") << readPosition << without(position, "magic")
                                                << R"("magic": expected a number, got nothing (the member is missing))";
        QTest::newRow("position comment as number")
            << readPosition << with(position, "comment", 5) << R"("comment": expected a string, got a number)";
        QTest::newRow("pending without time_setup")
            << readPending << without(pending, "time_setup")
            << R"("time_setup": expected a number, got nothing (the member is missing))";
        QTest::newRow("trade success as 1")
            << readTrade << Json::parse(R"({"success": 1})") << R"("success": expected a boolean, got a number)";
        QTest::newRow("trade retcode as text") << readTrade << Json::parse(R"({"success": true, "retcode": "10009"})")
                                               << R"("retcode": expected a number, got a string)";
    }
    void contractViolations()
    {
        QFETCH(Reader, read);
        QFETCH(Json, json);
        QFETCH(QString, error);
        try {
            read(json);
            QFAIL("the reader accepted a broken answer");
        } catch (const TypeError &e) {
            QCOMPARE(QString::fromUtf8(e.what()), error);
        }
    }

    void historyTradeReadsTimeAsWholeSeconds()
    {
        const Json trade = Json::parse(R"({"ticket": 1, "symbol": "XAUUSD", "type": "buy", "volume": 0.01,
            "price": 2345.6, "profit": -3.25, "time": 1765843200.9})");
        const HistoryTrade h = HistoryTrade::fromJson(trade);
        QCOMPARE(h.time, 1765843200);
        QCOMPARE(h.type, SignalAction::buy);
        QCOMPARE(h.profit, -3.25);
    }
};

BREVENOR_TEST_MAIN(RecordsTest)
#include "test_records.moc"
