// SPDX-License-Identifier: MIT
#include "models/keyed_list_model.h"
#include "records/account_info.h"
#include "records/activity_line.h"
#include "records/analysis.h"
#include "records/answer_checks.h"
#include "records/auth.h"
#include "records/candle.h"
#include "records/elite_order_answer.h"
#include "records/position.h"
#include "records/shortcut_sheet_row.h"
#include "records/type_error.h"
#include "services/http_client_detail.h"
#include "support/test_main.h"

#include <QMetaProperty>

#include <functional>
#include <limits>
#include <utility>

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
const Json trade = Json::parse(R"({"ticket": 41, "symbol": "XAUUSD", "type": "buy", "volume": 0.01,
    "price": 2345.6, "profit": -3.25, "time": 1765843200.9})");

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

// What a view reads off a record: the name and value of each property in order and, for a list
// row, the key that keeps its delegate.
struct Shown
{
    QList<std::pair<QByteArray, QVariant>> values;
    QVariant key;
};

// As a list's delegate sees a record: through the roles of a model holding it.
template<typename Record>
Shown asListRow(const Record &record)
{
    KeyedListModel model{Record::staticMetaObject};
    model.setRecords(QList{record});
    const QHash<int, QByteArray> names = model.roleNames();
    Shown shown{{}, model.rows().at(0).key};
    for (int role = Qt::UserRole + 1; names.contains(role); ++role)
        shown.values.append({names.value(role), model.data(model.index(0), role)});
    return shown;
}

// As QML sees a value type: through the properties of its meta-object.
template<typename Record>
Shown asValue(const Record &record)
{
    Shown shown;
    const QMetaObject &meta = Record::staticMetaObject;
    for (int i = 0; i < meta.propertyCount(); ++i)
        shown.values.append({meta.property(i).name(), meta.property(i).readOnGadget(&record)});
    return shown;
}

} // namespace

using Reader = std::function<void(const Json &)>;
using Show = std::function<Shown()>;
using ReadText = std::function<QString()>;
using Values = QList<std::pair<QByteArray, QVariant>>;
Q_DECLARE_METATYPE(Reader)
Q_DECLARE_METATYPE(Show)
Q_DECLARE_METATYPE(ReadText)
Q_DECLARE_METATYPE(Values)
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
        QCOMPARE(p.type, QStringLiteral("SELL"));
        QCOMPARE(p.side, TradeSide::sell);
        QCOMPARE(p.ticket, 123);
        QCOMPARE(p.priceCurrent, 2340.0);

        const PendingOrder o = PendingOrder::fromJson(pending);
        QCOMPARE(o.type, QStringLiteral("buy_stop"));
        QCOMPARE(o.side, TradeSide::buy);
        QCOMPARE(o.kind, OrderKind::stop);
        QCOMPARE(o.tp, 2376.75);
    }

    // The side is read without regard to case and never guessed: text that is not plainly a buy
    // or a sell is unknown, kept as received for the view to show.
    void sidesAndKinds_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<TradeSide>("positionSide");
        QTest::addColumn<TradeSide>("orderSide");
        QTest::addColumn<OrderKind>("orderKind");
        const auto unknown = TradeSide::unknown;
        QTest::newRow("BUY") << "BUY" << TradeSide::buy << unknown << OrderKind::unknown;
        QTest::newRow("sell") << "sell" << TradeSide::sell << unknown << OrderKind::unknown;
        QTest::newRow("Buy") << "Buy" << TradeSide::buy << unknown << OrderKind::unknown;
        QTest::newRow("HOLD") << "HOLD" << unknown << unknown << OrderKind::unknown;
        QTest::newRow("markup") << "<i>BUY</i>" << unknown << unknown << OrderKind::unknown;
        QTest::newRow("leading space") << " BUY" << unknown << unknown << OrderKind::unknown;
        QTest::newRow("empty") << "" << unknown << unknown << OrderKind::unknown;
        QTest::newRow("BUY_STOP") << "BUY_STOP" << unknown << TradeSide::buy << OrderKind::stop;
        QTest::newRow("buy_stop") << "buy_stop" << unknown << TradeSide::buy << OrderKind::stop;
        QTest::newRow("Sell_Limit") << "Sell_Limit" << unknown << TradeSide::sell << OrderKind::limit;
        QTest::newRow("buy_limit") << "buy_limit" << unknown << TradeSide::buy << OrderKind::limit;
        QTest::newRow("SELL_STOP") << "SELL_STOP" << unknown << TradeSide::sell << OrderKind::stop;
        QTest::newRow("sell_stop_limit") << "sell_stop_limit" << unknown << TradeSide::sell << OrderKind::stopLimit;
        QTest::newRow("BUY_STOP_LIMIT") << "BUY_STOP_LIMIT" << unknown << TradeSide::buy << OrderKind::stopLimit;
        QTest::newRow("buy prefix, unknown kind") << "BUY_SOMETHING" << unknown << unknown << OrderKind::unknown;
        QTest::newRow("order markup") << "<b>SELL_STOP</b>" << unknown << unknown << OrderKind::unknown;
        QTest::newRow("trailing space") << "BUY_STOP " << unknown << unknown << OrderKind::unknown;
    }
    void sidesAndKinds()
    {
        QFETCH(QString, type);
        QFETCH(TradeSide, positionSide);
        QFETCH(TradeSide, orderSide);
        QFETCH(OrderKind, orderKind);

        const Position p = Position::fromJson(with(position, "type", type.toStdString()));
        QCOMPARE(p.side, positionSide);
        QCOMPARE(p.type, type);
        const HistoryTrade h = HistoryTrade::fromJson(with(trade, "type", type.toStdString()));
        QCOMPARE(h.side, positionSide);
        QCOMPARE(h.type, type);
        const PendingOrder o = PendingOrder::fromJson(with(pending, "type", type.toStdString()));
        QCOMPARE(o.side, orderSide);
        QCOMPARE(o.kind, orderKind);
        QCOMPARE(o.type, type);
    }

    // An answer no account can hold is refused as a whole, and the reason names the row.
    void implausibleAnswersAreRefused_data()
    {
        QTest::addColumn<Reader>("read");
        QTest::addColumn<Json>("json");
        QTest::addColumn<QString>("reason");
        const Reader positions = [](const Json &j) { detail::readList<Position>(j, "positions"); };
        const Reader orders = [](const Json &j) { detail::readList<PendingOrder>(j, "pending orders"); };
        const Reader history = [](const Json &j) { detail::readList<HistoryTrade>(j, "history"); };
        const Reader readAccount = [](const Json &j) { AccountInfo::fromJson(j); };
        const double infinity = std::numeric_limits<double>::infinity();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const QString limit = QStringLiteral("beyond any real price or account (the limit is 1e+12)");

        QTest::newRow("position twice") << positions
                                        << Json::array({with(position, "ticket", 7001),
                                                        with(with(position, "ticket", 7001), "type", "BUY")})
                                        << "ticket #7001 appears twice";
        QTest::newRow("pending order twice")
            << orders << Json::array({pending, with(pending, "sl", 2339.0), pending}) << "ticket #7 appears twice";
        QTest::newRow("history trade twice")
            << history << Json::array({trade, with(trade, "ticket", 42), with(trade, "profit", 1.0)})
            << "ticket #41 appears twice";
        QTest::newRow("volume -5") << positions << Json::array({with(position, "volume", -5.0)})
                                   << "ticket #123 has volume -5.0, which is not above zero";
        QTest::newRow("volume 0") << positions
                                  << Json::array({position, with(with(position, "ticket", 9), "volume", 0)})
                                  << "ticket #9 has volume 0.0, which is not above zero";
        QTest::newRow("order volume 0") << orders << Json::array({with(pending, "volume", 0.0)})
                                        << "ticket #7 has volume 0.0, which is not above zero";
        QTest::newRow("history volume -0.01") << history << Json::array({with(trade, "volume", -0.01)})
                                              << "ticket #41 has volume -0.01, which is not above zero";
        QTest::newRow("profit 1e308") << positions << Json::array({with(position, "profit", 1e308)})
                                      << "ticket #123 has profit 1e+308, " + limit;
        QTest::newRow("profit -1e13") << positions << Json::array({with(position, "profit", -1e13)})
                                      << "ticket #123 has profit -1e+13, " + limit;
        QTest::newRow("profit infinite") << positions << Json::array({with(position, "profit", infinity)})
                                         << "ticket #123 has a profit that is not a finite number";
        QTest::newRow("price not a number") << positions << Json::array({with(position, "price_current", nan)})
                                            << "ticket #123 has a price_current that is not a finite number";
        QTest::newRow("sl out of bound") << positions << Json::array({with(position, "sl", 2e12)})
                                         << "ticket #123 has sl 2e+12, " + limit;
        QTest::newRow("volume 1e300") << positions << Json::array({with(position, "volume", 1e300)})
                                      << "ticket #123 has volume 1e+300, " + limit;
        QTest::newRow("order tp infinite") << orders << Json::array({with(pending, "tp", -infinity)})
                                           << "ticket #7 has a tp that is not a finite number";
        QTest::newRow("order price 1e15")
            << orders << Json::array({with(pending, "price_open", 1e15)}) << "ticket #7 has price_open 1e+15, " + limit;
        QTest::newRow("history profit 1e308")
            << history << Json::array({with(trade, "profit", 1e308)}) << "ticket #41 has profit 1e+308, " + limit;
        QTest::newRow("balance 1e308") << readAccount << with(account, "balance", 1e308) << "balance 1e+308, " + limit;
        QTest::newRow("equity infinite") << readAccount << with(account, "equity", infinity)
                                         << "equity is not a finite number";
        QTest::newRow("margin -1e13") << readAccount << with(account, "margin", -1e13) << "margin -1e+13, " + limit;
    }
    void implausibleAnswersAreRefused()
    {
        QFETCH(Reader, read);
        QFETCH(Json, json);
        QFETCH(QString, reason);
        try {
            read(json);
            QFAIL("an implausible answer was read");
        } catch (const checks::RefusedAnswer &e) {
            QCOMPARE(QString::fromUtf8(e.what()), reason);
        }
    }

    // The edges of what is accepted: the bound itself, the smallest volume, a negative profit.
    void plausibleEdgesAreRead()
    {
        const QList<Position> read = detail::readList<Position>(
            Json::array({with(with(position, "profit", -checks::plausibleMagnitude), "volume", 1e-9),
                         with(with(position, "ticket", 124), "price_open", checks::plausibleMagnitude)}),
            "positions");
        QCOMPARE(read.size(), 2);
        QCOMPARE(read[0].profit, -1e12);
        QCOMPARE(AccountInfo::fromJson(with(account, "profit", -5000.0)).profit, -5000.0);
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
        QTest::newRow("pending comment as number")
            << readPending << with(pending, "comment", 5) << R"("comment": expected a string, got a number)";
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
        const HistoryTrade h = HistoryTrade::fromJson(trade);
        QCOMPARE(h.time, 1765843200);
        QCOMPARE(h.side, TradeSide::buy);
        QCOMPARE(h.profit, -3.25);
    }

    // Each field a view shows reaches it under its name, with its type: qint64 tickets and times,
    // action and side texts worked out from the enum, an indicator's text and whether it was null.
    void viewsReadEachFieldByName_data()
    {
        QTest::addColumn<Show>("show");
        QTest::addColumn<Values>("expected");
        QTest::addColumn<QVariant>("key");
        const auto ticket = [](qint64 value) { return QVariant::fromValue(value); };
        const AnalysisResult read = AnalysisResult::fromJson(analysis);

        QTest::newRow("position") << Show([] { return asListRow(Position::fromJson(position)); })
                                  << Values{{"ticket", ticket(123)},
                                            {"symbol", QStringLiteral("XAUUSD")},
                                            {"type", QStringLiteral("SELL")},
                                            {"side", int(TradeSide::sell)},
                                            {"volume", 0.01},
                                            {"priceOpen", 2345.6},
                                            {"priceCurrent", 2340.0},
                                            {"profit", 5.6}}
                                  << QVariant(QStringLiteral("123/1"));
        QTest::newRow("pending order") << Show([] { return asListRow(PendingOrder::fromJson(pending)); })
                                       << Values{{"ticket", ticket(7)},
                                                 {"symbol", QStringLiteral("XAUUSD")},
                                                 {"type", QStringLiteral("buy_stop")},
                                                 {"side", int(TradeSide::buy)},
                                                 {"kind", int(OrderKind::stop)},
                                                 {"priceOpen", 2350.5},
                                                 {"sl", 2340.0},
                                                 {"tp", 2376.75}}
                                       << QVariant(QStringLiteral("7/0"));
        QTest::newRow("history trade") << Show([] { return asListRow(HistoryTrade::fromJson(trade)); })
                                       << Values{{"symbol", QStringLiteral("XAUUSD")},
                                                 {"type", QStringLiteral("buy")},
                                                 {"side", int(TradeSide::buy)},
                                                 {"volume", 0.01},
                                                 {"price", 2345.6},
                                                 {"profit", -3.25},
                                                 {"time", ticket(1765843200)}}
                                       << QVariant(41.0);
        QTest::newRow("vote") << Show([read] {
            return asListRow(read.votes.at(0));
        }) << Values{{"action", QStringLiteral("SELL")}, {"detail", QStringLiteral("RSI 71.2 overbought")}}
                              << QVariant(QStringLiteral("RSI"));
        QTest::newRow("indicator") << Show([read] {
            return asListRow(read.indicatorValues().at(2));
        }) << Values{{"name", QStringLiteral("macd")}, {"text", QStringLiteral("{hist: -0.5}")}, {"isNull", false}}
                                   << QVariant(QStringLiteral("macd"));
        QTest::newRow("null indicator") << Show([] {
            const Json nullAdx = with(analysis, "indicators", Json::parse(R"({"adx": null})"));
            return asListRow(AnalysisResult::fromJson(nullAdx).indicatorValues().at(0));
        }) << Values{{"name", QStringLiteral("adx")}, {"text", QStringLiteral("null")}, {"isNull", true}}
                                        << QVariant(QStringLiteral("adx"));
        QTest::newRow("activity line") << Show([] {
            return asListRow(ActivityLine{3, QStringLiteral("09:05:03  Refresh")});
        }) << Values{{"line", QStringLiteral("09:05:03  Refresh")}}
                                       << QVariant::fromValue(quint64(3));
        QTest::newRow("shortcut sheet row") << Show([] {
            return asListRow(ShortcutSheetRow{"Ctrl+Shift+B", "Ctrl+Shift+B", "Buy"});
        }) << Values{{"keys", QStringLiteral("Ctrl+Shift+B")}, {"action", QStringLiteral("Buy")}}
                                            << QVariant(QStringLiteral("Ctrl+Shift+B"));
        QTest::newRow("account") << Show([] { return asValue(AccountInfo::fromJson(account)); })
                                 << Values{{"login", 5012345.0}, {"isDemo", true}, {"balance", 10000.0},
                                           {"equity", 10012.5},  {"profit", 12.5}, {"currency", QStringLiteral("USD")}}
                                 << QVariant();
        QTest::newRow("account before any answer") << Show([] { return asValue(AccountInfo()); })
                                                   << Values{{"login", 0.0},  {"isDemo", true}, {"balance", 0.0},
                                                             {"equity", 0.0}, {"profit", 0.0},  {"currency", QString()}}
                                                   << QVariant();
        QTest::newRow("analysis") << Show([read] { return asValue(read); })
                                  << Values{{"symbol", QStringLiteral("XAUUSD")},
                                            {"action", QStringLiteral("BUY")},
                                            {"confidence", 0.73},
                                            {"price", 2345.6}}
                                  << QVariant();
        QTest::newRow("analysis before any answer")
            << Show([] { return asValue(AnalysisResult()); })
            << Values{{"symbol", QString()}, {"action", QStringLiteral("HOLD")}, {"confidence", 0.0}, {"price", 0.0}}
            << QVariant();
    }
    void viewsReadEachFieldByName()
    {
        QFETCH(Show, show);
        QFETCH(Values, expected);
        QFETCH(QVariant, key);

        const Shown shown = show();
        QCOMPARE(shown.values.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QCOMPARE(shown.values[i].first, expected[i].first);
            QCOMPARE(shown.values[i].second.metaType(), expected[i].second.metaType());
            QCOMPARE(shown.values[i].second, expected[i].second);
        }
        QCOMPARE(shown.key.metaType(), key.metaType());
        QCOMPARE(shown.key, key);
    }

    // Every text a reader takes from the backend or the account server loses its invisible
    // format characters, wherever in the answer it sits; markup stays as text.
    void readersTakeFormatCharactersOut_data()
    {
        QTest::addColumn<ReadText>("read");
        QTest::addColumn<QString>("expected");
        // As the peer may send it: an escape, or the character itself in UTF-8.
        const Json overridden = "XAU\u202eDSU";
        const Json isolated = Json::parse(R"("<b>\u2067x\u2069</b> &amp;")");
        const auto analysisWith = [](const char *member, Json value) {
            return AnalysisResult::fromJson(with(analysis, member, std::move(value)));
        };

        QTest::newRow("position symbol") << ReadText([=] {
            return Position::fromJson(with(position, "symbol", overridden)).symbol;
        }) << "XAUDSU";
        QTest::newRow("pending order symbol")
            << ReadText([=] { return PendingOrder::fromJson(with(pending, "symbol", overridden)).symbol; }) << "XAUDSU";
        QTest::newRow("pending order type") << ReadText([=] {
            return PendingOrder::fromJson(with(pending, "type", Json::parse(R"("buy\u200b_stop\u202e")"))).type;
        }) << "buy_stop";
        QTest::newRow("history symbol") << ReadText([=] {
            return HistoryTrade::fromJson(with(trade, "symbol", overridden)).symbol;
        }) << "XAUDSU";
        QTest::newRow("analysis symbol") << ReadText([=] { return analysisWith("symbol", overridden).symbol; })
                                         << "XAUDSU";
        QTest::newRow("vote name and detail") << ReadText([=] {
            const Json vote = {{"name", isolated}, {"action", "BUY"}, {"detail", overridden}, {"weight", 1.0}};
            const IndicatorVote read = analysisWith("votes", Json::array({vote})).votes.at(0);
            return read.name + " | " + read.detail;
        }) << "<b>x</b> &amp; | XAUDSU";
        QTest::newRow("indicator key and value") << ReadText([=] {
            const IndicatorValue value = analysisWith("indicators", {{"rsi\u202e", isolated}}).indicatorValues().at(0);
            return value.name + " = " + value.text();
        }) << "rsi = <b>x</b> &amp;";
        QTest::newRow("nested indicator") << ReadText([=] {
            const Json nested = {{"macd", {{"h\u2066ist", Json::array({overridden, 1})}}}};
            return analysisWith("indicators", nested).indicatorValues().at(0).text();
        }) << "{hist: [XAUDSU, 1]}";
        QTest::newRow("account currency")
            << ReadText([=] { return AccountInfo::fromJson(with(account, "currency", "U\u2068SD")).currency; })
            << "USD";
        QTest::newRow("account e-mail") << ReadText([=] {
            return AuthUser::fromJson({{"id", 1}, {"email", "ann\u202e@example.com"}}).email;
        }) << "ann@example.com";
        QTest::newRow("refusal of a staged order") << ReadText([=] {
            return EliteOrderAnswer::fromJson({{"success", false}, {"message", isolated}}).message.value_or("(none)");
        }) << "<b>x</b> &amp;";
        QTest::newRow("staged order's fields") << ReadText([=] {
            const EliteOrderAnswer read =
                EliteOrderAnswer::fromJson({{"success", true}, {"order_type", overridden}, {"ticket", "7\u200d"}});
            return read.orderType + " #" + read.ticket;
        }) << "XAUDSU #7";
    }
    void readersTakeFormatCharactersOut()
    {
        QFETCH(ReadText, read);
        QFETCH(QString, expected);
        QCOMPARE(read(), expected);
    }
};

BREVENOR_TEST_MAIN(RecordsTest)
#include "test_records.moc"
