// SPDX-License-Identifier: MIT
#include "test_trading_fixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlEngine>
#include <QSignalSpy>

using brevenor::ApiException;
using brevenor::AppSettings;
using brevenor::ConnectionError;
using brevenor::SettingsService;
using brevenor::TradeResponse;
using brevenor::TradingProvider;
using brevenor::test::await;
using brevenor::test::FakeBackend;
using brevenor::test::FakeClock;
using brevenor::test::FakeReply;
using brevenor::test::FakeTimers;
using brevenor::test::startedProvider;
using brevenor::test::unreachableUrl;
using brevenor::test::waitUntilIdle;
using Status = TradingProvider::ConnectionStatus;

namespace {

// The second trade carries a loss, so the test can tell by its profit that the order of the list
// and the sign were kept.
const QByteArray twoTrades =
    R"([{"ticket":1,"symbol":"XAUUSD","type":"BUY","volume":0.01,"price":2340.0,"profit":5.0,"time":1700000000},)"
    R"({"ticket":2,"symbol":"XAUUSD","type":"SELL","volume":0.02,"price":2350.0,"profit":-3.0,"time":1700000600}])";
// Shares no ticket with the two trades above: a history that was merged instead of replaced would
// hold three entries, not one.
const QByteArray oneTrade =
    R"([{"ticket":3,"symbol":"XAUUSD","type":"SELL","volume":0.05,"price":2360.0,"profit":1.0,"time":1700001200}])";

} // namespace

// Each test starts a holder that has already finished one refresh. A refresh asks for /account
// once, so counting that request tells how many refreshes an action caused. The fake clock stands
// still at 09:05:03, which fixes the stamp of the log lines.
class TradingActionsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void manualTrade_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("logLine");

        QTest::newRow("accepted") << "BUY"
                                  << QByteArray(R"({"success":true,"ticket":123,"price":2345.6,"retcode":10009})")
                                  << "Manual BUY executed: ticket #123 @ 2345.6";
        // The log shows a missing ticket as null and gives a whole price one decimal, 2345
        // becoming 2345.0.
        QTest::newRow("accepted, whole price, no ticket")
            << "BUY" << QByteArray(R"({"success":true,"price":2345})") << "Manual BUY executed: ticket #null @ 2345.0";
        // A refusal without a message still logs the line, ending after the colon and its space.
        QTest::newRow("rejected without message")
            << "SELL" << QByteArray(R"({"success":false})") << "Manual SELL rejected: ";
        QTest::newRow("rejected") << "SELL" << QByteArray(R"({"success":false,"message":"Market closed"})")
                                  << "Manual SELL rejected: Market closed";
    }

    // An answer with success false is an ordinary result here: it is returned, logged and followed
    // by a refresh just like an accepted trade. A failed HTTP request takes the other way and
    // throws.
    void manualTrade()
    {
        QFETCH(QString, action);
        QFETCH(QByteArray, answer);
        QFETCH(QString, logLine);

        FakeBackend backend;
        backend.server.route("POST", "/trade", FakeReply::json(200, answer));
        auto provider = startedProvider(backend);
        // Distinct risk settings, so a mixed-up argument shows in the request.
        await(provider->updateSettings(
            provider->settings().copyWith({.lotSize = 0.05, .slPips = 250.0, .tpPips = 500.0})));
        // New settings start a refresh of their own. It has to end before the count below is
        // taken, or it could be mistaken for the one the trade causes.
        QVERIFY(waitUntilIdle(*provider));
        const int refreshesBefore = backend.count("GET", "/account");

        const TradeResponse response = await(provider->placeManualTrade(action));

        QCOMPARE(response, TradeResponse::fromJson(nlohmann::ordered_json::parse(answer.toStdString())));
        QCOMPARE(provider->activityLog().first(), "09:05:03  " + logLine);
        // The refresh belongs to the awaited action, so its request has already arrived when the
        // await returns, for rejected trades too.
        QCOMPARE(backend.count("GET", "/account"), refreshesBefore + 1);
        // The refresh sends its requests after the trade, so the trade is not the last one
        // recorded and is looked up by its path.
        const auto trade = std::find_if(backend.server.requests().cbegin(), backend.server.requests().cend(),
                                        [](const auto &request) { return request.path == QLatin1String("/trade"); });
        // Compares the complete object, so a surplus member fails as well. Volume, stop and target
        // are the 0.05, 250 and 500 set above, and none of them can stand in for another unseen.
        QCOMPARE(QJsonDocument::fromJson(trade->body).object(),
                 QJsonObject({{"action", action},
                              {"source", "manual"},
                              {"comment", "manual"},
                              {"symbol", "XAUUSD"},
                              {"volume", 0.05},
                              {"sl_pips", 250.0},
                              {"tp_pips", 500.0}}));
    }

    // The error status is thrown to the caller with its detail and code, and the holder itself
    // stays untouched: no log line, no notification, no refresh.
    void manualTradeErrorReachesTheCaller()
    {
        FakeBackend backend;
        backend.server.route("POST", "/trade", FakeReply::json(422, R"({"detail":"Invalid volume"})"));
        auto provider = startedProvider(backend);
        // Taken after the start, whose own requests would otherwise be counted.
        const auto sent = backend.server.requests().size();
        QSignalSpy notifications(provider.get(), &TradingProvider::changed);

        try {
            await(provider->placeManualTrade(QStringLiteral("BUY")));
            QFAIL("the rejection did not reach the caller");
        } catch (const ApiException &error) {
            QCOMPARE(error.detail(), QStringLiteral("Invalid volume"));
            QCOMPARE(error.statusCode(), std::optional(422));
        }
        QVERIFY(provider->activityLog().isEmpty());
        QCOMPARE(notifications.size(), 0);
        QCOMPARE(backend.server.requests().size(), sent + 1); // the trade, and no refresh
    }

    // Both actions share one table, since they must treat the same kinds of answer alike; the
    // first column picks the action. An HTTP error gives false and a status message, while an
    // answered request is logged and refreshed even when it says no.
    void closeAndCancel_data()
    {
        QTest::addColumn<bool>("close");
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("logLine"); // empty: nothing logged, no refresh
        QTest::addColumn<QString>("statusMessage"); // set only by a failed request

        QTest::newRow("closed") << true << 200 << QByteArray(R"({"success":true})") << true << "Closed position #41"
                                << QString();
        QTest::newRow("not closed") << true << 200 << QByteArray(R"({"success":false})") << false
                                    << "Failed to close position #41" << QString();
        // A missing success member counts as false, so an empty object is never taken for a closed
        // position.
        QTest::newRow("close, empty answer")
            << true << 200 << QByteArray("{}") << false << "Failed to close position #41" << QString();
        QTest::newRow("close refused") << true << 404 << QByteArray(R"({"detail":"Position not found"})") << false
                                       << QString() << "Position not found";
        QTest::newRow("cancelled") << false << 200 << QByteArray(R"({"success":true})") << true
                                   << "Canceled pending order #41" << QString();
        QTest::newRow("not cancelled") << false << 200 << QByteArray(R"({"success":false})") << false
                                       << "Failed to cancel pending order #41" << QString();
        // A body that is not JSON is shown as it came.
        QTest::newRow("cancel refused") << false << 500 << QByteArray("broker busy") << false << QString()
                                        << "broker busy";
    }

    void closeAndCancel()
    {
        QFETCH(bool, close);
        QFETCH(int, httpStatus);
        QFETCH(QByteArray, answer);
        QFETCH(bool, result);
        QFETCH(QString, logLine);
        QFETCH(QString, statusMessage);

        FakeBackend backend;
        // Closing is a POST on the position, cancelling a DELETE on the order. A holder that used
        // the wrong method or path would not get the answer set here.
        backend.server.route(close ? "POST" : "DELETE", close ? "/positions/41/close" : "/pending-orders/41",
                             FakeReply::json(httpStatus, answer));
        auto provider = startedProvider(backend);
        // Attached after the start, so the notifications of the first refresh are not counted.
        QSignalSpy notifications(provider.get(), &TradingProvider::changed);

        const bool given = await(close ? provider->closePosition(41) : provider->cancelPendingOrder(41));

        QCOMPARE(given, result);
        const bool refreshed = !logLine.isEmpty();
        QCOMPARE(provider->activityLog(), refreshed ? QStringList{"09:05:03  " + logLine} : QStringList());
        // One request comes from the start; a second shows the refresh that follows an answered
        // action.
        QCOMPARE(backend.count("GET", "/account"), refreshed ? 2 : 1);
        // An answered action with its refresh notifies twice, a failed request once, for its
        // status message.
        QCOMPARE(notifications.size(), refreshed ? 2 : 1);
        QCOMPARE(provider->statusMessage(), std::optional(statusMessage));
    }

    // A success member of the wrong type is not read as true or false. Unlike an HTTP error, which
    // closePosition turns into false, this failure is thrown, and nothing is logged as closed.
    void closeTypeErrorReachesTheCaller()
    {
        FakeBackend backend;
        backend.server.route("POST", "/positions/41/close", FakeReply::json(200, R"({"success":"yes"})"));
        auto provider = startedProvider(backend);
        QVERIFY_THROWS_EXCEPTION(brevenor::TypeError, await(provider->closePosition(41)));
        QVERIFY(provider->activityLog().isEmpty());
    }

    // With no connection the three actions differ: the trade throws, the close returns false and
    // leaves its reason in the status message, and the cancel throws a ConnectionError.
    void unreachableBackend()
    {
        const QString url = unreachableUrl();
        auto provider = startedProvider(url);
        QCOMPARE(provider->connectionStatus(), Status::error);
        // Stops at the bracket because the reason inside it is worded by the system and can vary.
        const QString reachPrefix = "Could not reach backend at " + url + " (";

        try {
            await(provider->placeManualTrade(QStringLiteral("BUY")));
            QFAIL("the trade did not fail");
        } catch (const ApiException &error) {
            QVERIFY2(error.detail().startsWith(reachPrefix), qPrintable(error.detail()));
        }
        QVERIFY(provider->activityLog().isEmpty());

        QCOMPARE(await(provider->closePosition(41)), false);
        QVERIFY(provider->statusMessage()->startsWith(reachPrefix));

        // The order may still be live: the caller gets the connection failure, not a refusal.
        QVERIFY_THROWS_EXCEPTION(ConnectionError, await(provider->cancelPendingOrder(41)));
        // Checked again after the close and the cancel: neither logs an outcome it does not know.
        QVERIFY(provider->activityLog().isEmpty());
    }

    // A good answer replaces the whole history, a failed one keeps the last good list and reports
    // its message. Each of the three calls notifies once, and none writes to the activity log.
    void historyIsReplacedOrKept()
    {
        FakeBackend backend;
        backend.server.route("GET", "/history", FakeReply::json(200, twoTrades));
        auto provider = startedProvider(backend);
        QSignalSpy notifications(provider.get(), &TradingProvider::changed);

        await(provider->refreshHistory());
        QCOMPARE(provider->history().size(), 2);
        QCOMPARE(provider->history().at(1).profit, -3.0);
        QCOMPARE(notifications.size(), 1);
        // Loading the history sets off no general refresh, so its request is still the last one
        // recorded. The 168 hours asked for are seven days.
        const auto request = backend.server.requests().constLast();
        QCOMPARE(request.path, QStringLiteral("/history"));
        QCOMPARE(request.query, QStringLiteral("hours=168"));

        backend.server.route("GET", "/history", FakeReply::json(200, oneTrade));
        await(provider->refreshHistory());
        QCOMPARE(provider->history().size(), 1);
        QCOMPARE(provider->history().first().price, 2360.0);

        backend.server.route("GET", "/history", FakeReply::json(500, R"({"detail":"history unavailable"})"));
        await(provider->refreshHistory());
        // The list from the second load is still there after the error.
        QCOMPARE(provider->history().size(), 1);
        QCOMPARE(provider->statusMessage(), std::optional(QStringLiteral("history unavailable")));
        QCOMPARE(notifications.size(), 3);
        QVERIFY(provider->activityLog().isEmpty());
    }

    void updateSettings_data()
    {
        QTest::addColumn<bool>("newUrl");
        QTest::addColumn<int>("pollSeconds");
        QTest::addColumn<QList<Status>>("statuses"); // at each notification until the refresh ends

        QTest::newRow("same URL and interval")
            << false << 300 << QList<Status>{Status::connected, Status::connected, Status::connected};
        // A new address discards the old status: unknown until the refresh starts, then
        // connecting. With the same address the holder stays connected throughout, so views do not
        // flicker.
        QTest::newRow("new URL") << true << 300
                                 << QList<Status>{Status::unknown, Status::connecting, Status::connected};
        QTest::newRow("new interval") << false << 7
                                      << QList<Status>{Status::connected, Status::connected, Status::connected};
    }

    // Two backends show which address is polled after the change, and the fake timers show whether
    // the polling timer was started again.
    void updateSettings()
    {
        QFETCH(bool, newUrl);
        QFETCH(int, pollSeconds);
        QFETCH(QList<Status>, statuses);

        FakeBackend first;
        FakeBackend second;
        const auto timers = std::make_shared<FakeTimers>();
        auto provider = startedProvider(first.server.baseUrl(), std::make_shared<FakeClock>(), 300, timers);
        // Switched on before the change, so the test can show that saving settings does not turn
        // it off in the running holder.
        provider->setAutoTradeEnabled(true);
        const int startsBefore = timers->started();
        QList<Status> seen;
        connect(provider.get(), &TradingProvider::changed, this, [&] { seen.append(provider->connectionStatus()); });

        const AppSettings next = provider->settings().copyWith({
            .backendUrl = newUrl ? second.server.baseUrl() : first.server.baseUrl(),
            .symbol = QStringLiteral("XAUUSD"),
            .lotSize = 0.02,
            .pollIntervalSeconds = pollSeconds,
        });
        await(provider->updateSettings(next));
        // Read before waiting for the refresh, so the count covers just the starts made by
        // updateSettings itself.
        const int startsAfter = timers->started();
        QVERIFY(waitUntilIdle(*provider));

        QCOMPARE(seen, statuses);
        QCOMPARE(provider->settings(), next);
        QVERIFY(provider->autoTradeEnabled());
        // What loads back from the store has auto-trade off although the holder still has it on:
        // the switch does not carry over to a later start.
        QCOMPARE(await(SettingsService().load()), next.copyWith({.autoTradeEnabled = false}));
        // With a new address the first backend keeps the single request from the start and the
        // second gets the refresh; otherwise the first gets both.
        QCOMPARE(first.count("GET", "/account"), newUrl ? 1 : 2);
        QCOMPARE(second.count("GET", "/account"), newUrl ? 1 : 0);
        QVERIFY(provider->polling().active);
        QCOMPARE(provider->polling().period, std::chrono::milliseconds(pollSeconds * 1000));
        // Exactly one timer runs, so a changed interval has replaced the old timer and not added a
        // second one. For 7 seconds the next tick is due in 7000 ms.
        QCOMPARE(timers->running(), 1);
        QCOMPARE(timers->nextIn(), std::optional<std::chrono::milliseconds>(pollSeconds * 1000));
        // An unchanged period keeps counting from the old start instead of starting over.
        QCOMPARE(startsAfter, pollSeconds == 300 ? startsBefore : startsBefore + 1);
    }

    // QML gets promises that resolve to an object with ok and either value or error. The script
    // sets no rejection handler, so a failed trade that rejected its promise would leave its
    // outcome unset and the wait below would time out.
    void qmlCallersReceiveOutcomesAsValues()
    {
        FakeBackend backend;
        backend.server.route("POST", "/positions/41/close", FakeReply::json(200, R"({"success":true})"));
        backend.server.route("POST", "/trade", FakeReply::json(422, R"({"detail":"Invalid volume"})"));
        backend.server.route("GET", "/history", FakeReply::json(200, twoTrades));
        auto provider = startedProvider(backend);
        QQmlEngine engine;
        // An object without a parent that is handed to newQObject would otherwise belong to the
        // script engine, whose garbage collector could delete it while the unique_ptr still owns
        // it.
        QJSEngine::setObjectOwnership(provider.get(), QJSEngine::CppOwnership);
        engine.globalObject().setProperty(QStringLiteral("provider"), engine.newQObject(provider.get()));

        // The script returns before the answers are in; each callback stores its result in the
        // global outcomes object, where later evaluations find it.
        const QJSValue started = engine.evaluate(QStringLiteral(R"(
            var outcomes = {};
            provider.qmlClosePosition(41).then(r => outcomes.close = r);
            provider.qmlPlaceManualTrade("BUY").then(r => outcomes.trade = r);
            provider.qmlRefreshHistory().then(r => outcomes.history = r);
        )"));
        QVERIFY2(!started.isError(), qPrintable(started.toString()));
        const auto outcome = [&](const char *name) { return engine.evaluate(QStringLiteral("outcomes.") + name); };
        // Keeps the event loop running, which the requests and the promise callbacks need. An
        // outcome that has not arrived reads as undefined and so is not an object.
        QTRY_VERIFY(outcome("close").isObject() && outcome("trade").isObject() && outcome("history").isObject());

        QCOMPARE(outcome("close").property("ok").toBool(), true);
        QCOMPARE(outcome("close").property("value").toBool(), true);
        QCOMPARE(outcome("trade").property("ok").toBool(), false);
        QCOMPARE(outcome("trade").property("error").toString(), QStringLiteral("Invalid volume"));
        QCOMPARE(outcome("history").property("ok").toBool(), true);
        // The loaded trades are read from the holder, which the call through QML has updated like
        // a direct one.
        QCOMPARE(provider->history().size(), 2);
    }
};

BREVENOR_TEST_MAIN(TradingActionsTest)
#include "test_trading_provider_actions.moc"
