// SPDX-License-Identifier: MIT
#include "test_trading_fixture.h"

#include <QQmlEngine>
#include <QSignalSpy>

#include <tuple>

using brevenor::TradingProvider;
using brevenor::test::await;
using brevenor::test::FakeBackend;
using brevenor::test::FakeClock;
using brevenor::test::FakeReply;
using brevenor::test::FakeTimers;
using brevenor::test::labelsOf;
using brevenor::test::startedProvider;
using brevenor::test::storeSettings;
using brevenor::test::waitUntilIdle;
using Status = TradingProvider::ConnectionStatus;
using namespace std::chrono_literals;

// Checks how a provider turns five concurrent backend loads into status, stored figures, list
// models, staleness marks and a log. The usual path is to start a provider against a local fake
// backend, swap some of the backend's routes, move a fake clock, await another refresh and compare
// the result. Signal spies are attached after start-up, so their counts cover only what the test
// itself triggers. Later tests turn to polling, disposal and destruction while a refresh is still
// running. The metatype declaration lets replies travel through test data columns.
Q_DECLARE_METATYPE(brevenor::test::FakeReply)

namespace {

// Keys are the labels the provider puts in its error texts; values are paths without a query.
// Iteration order of the hash is unspecified, so use it for lookups or for giving every path the
// same reply, never where load order matters.
const QHash<QString, QString> pathOf{
    {QStringLiteral("account"), QStringLiteral("/account")},
    {QStringLiteral("analysis"), QStringLiteral("/analysis/XAUUSD")},
    {QStringLiteral("candles"), QStringLiteral("/candles/XAUUSD")},
    {QStringLiteral("positions"), QStringLiteral("/positions")},
    {QStringLiteral("pending orders"), QStringLiteral("/pending-orders")},
};

// A failure of each kind a load can meet: an HTTP error with a detail, and for the candles a
// body of the wrong JSON kind, which the reader refuses with a type error.
FakeReply failureFor(const QString &label)
{
    // The HTTP status is 200 here, so the failure has to come from reading the body. The reader's
    // own text already names the candles and the label goes in front of it, hence the doubled
    // "candles: candles:" in the expected messages.
    if (label == QLatin1String("candles"))
        return FakeReply::json(200, R"({"bars":[]})");
    // For "account" the body is {"detail":"account down"}, which the provider reports as "account:
    // account down".
    return FakeReply::json(503, QByteArray(R"({"detail":")") + label.toUtf8() + R"( down"})");
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table for
// its namesake, which then runs once per row. Each test builds its own provider, so no provider
// state carries over between rows.
class TradingRefreshTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fiveLoadsAreInFlightBeforeAnyAnswer()
    {
        FakeBackend backend;
        // Nothing is answered until five requests have arrived: a refresh that waited for one
        // answer before sending the next request would never complete its loads.
        backend.server.holdRepliesUntil(5);
        // Returns once the first refresh has ended, so the checks below see a finished load.
        auto provider = startedProvider(backend);

        QCOMPARE(provider->connectionStatus(), Status::connected);
        const auto requests = backend.server.requests();
        // Exactly five also shows that start-up ran one refresh and no load was sent twice.
        QCOMPARE(requests.size(), 5);
        QStringList seen;
        for (const auto &request : requests) {
            QCOMPARE(request.method, QByteArray("GET"));
            // The query is kept apart from the path, so it is joined back on to check that the two
            // list feeds ask for one symbol only.
            seen.append(request.path + (request.hasQuery ? QLatin1Char('?') + request.query : QString()));
        }
        // The five requests may arrive in any order; sorting makes the comparison independent of
        // it.
        seen.sort();
        QCOMPARE(seen,
                 QStringList({"/account", "/analysis/XAUUSD", "/candles/XAUUSD", "/pending-orders?symbol=XAUUSD",
                              "/positions?symbol=XAUUSD"}));
    }

    void outcomes_data()
    {
        // Holds the labels of the loads to break, spelled as the keys of pathOf. An unknown label
        // would look up an empty path and break nothing.
        QTest::addColumn<QStringList>("failing");
        QTest::addColumn<Status>("status");
        QTest::addColumn<QString>("message");

        // Success leaves an empty message, not an absent one; absent is the state before the first
        // refresh. A null QString compares equal to an empty one, so QString() serves here.
        QTest::newRow("all arrive") << QStringList() << Status::connected << QString();
        QTest::newRow("only candles fail")
            << QStringList{"candles"} << Status::degraded << "candles: candles: expected an array, got an object";
        // Listed out of order here; the errors follow the order of the loads.
        QTest::newRow("two fail") << QStringList{"pending orders", "account"} << Status::degraded
                                  << QString::fromUtf8(
                                         "account: account down \u00B7 pending orders: pending orders down");
        // Error needs all five loads to fail; with one to four failures the status is degraded, as
        // the rows above show.
        QTest::newRow("all fail")
            << QStringList{"account", "analysis", "candles", "positions", "pending orders"} << Status::error
            << QString::fromUtf8("account: account down \u00B7 analysis: analysis down \u00B7 "
                                 "candles: candles: expected an array, got an object \u00B7 positions: positions down "
                                 "\u00B7 pending orders: pending orders down");
    }

    void outcomes()
    {
        QFETCH(QStringList, failing);
        QFETCH(Status, status);
        QFETCH(QString, message);

        FakeBackend backend;
        auto provider = startedProvider(backend);
        // Taken after the first load, so the check below can tell stored bars from a refresh that
        // left the series alone.
        const quint64 firstRevision = provider->candleSeries().revision();
        QCOMPARE(provider->candles().size(), 2);

        // New data everywhere, so each field shows whether this refresh stored it.
        auto &server = backend.server;
        // The login goes from 5012 to 6013, so the value read afterwards tells which of the two
        // loads it came from.
        server.route("GET", "/account",
                     FakeReply::json(200, QByteArray(brevenor::test::body::account).replace("5012", "6013")));
        server.route("GET", "/analysis/XAUUSD",
                     FakeReply::json(200, QByteArray(brevenor::test::body::analysis()).replace("2345.6", "2400.5")));
        // One bar replaces the two loaded at start, so the count alone shows whether the new
        // series was stored.
        server.route("GET", "/candles/XAUUSD",
                     FakeReply::json(200, R"([{"time":3,"open":1,"high":1,"low":1,"close":1}])"));
        server.route("GET", "/positions", FakeReply::json(200, brevenor::test::body::onePosition));
        server.route("GET", "/pending-orders", FakeReply::json(200, brevenor::test::body::onePendingOrder));
        // Must follow the good routes above, because the later route for a path is the one that
        // answers.
        for (const QString &label : failing)
            server.route("GET", pathOf.value(label), failureFor(label));

        QSignalSpy notifications(provider.get(), &TradingProvider::changed);
        await(provider->refresh());

        // One notification when the refresh begins and one when it ends, however many loads fail.
        QCOMPARE(notifications.size(), 2);
        QCOMPARE(provider->connectionStatus(), status);
        QCOMPARE(provider->statusMessage(), std::optional<QString>(message));
        // Built by walking the loads in their fixed order, not by copying the failing list. For
        // "pending orders", "account" it gives "account", "pending orders".
        QList<QString> expectedLabels;
        for (const char *label : {"account", "analysis", "candles", "positions", "pending orders"}) {
            if (failing.contains(label))
                expectedLabels.append(label);
        }
        QCOMPARE(labelsOf(provider->errors()), expectedLabels);

        // A failed load leaves the earlier value in place, and the loads beside it still store
        // theirs: with only candles failing, the login becomes 6013 while the two old bars stay.
        QCOMPARE(provider->account()->login, std::int64_t(failing.contains("account") ? 5012 : 6013));
        QCOMPARE(provider->analysis()->price, failing.contains("analysis") ? 2345.6 : 2400.5);
        QCOMPARE(provider->candles().size(), failing.contains("candles") ? 2 : 1);
        // The revision rises by exactly one when bars are stored and not at all when the load
        // fails, so it can be used to detect new bars.
        QCOMPARE(provider->candleSeries().revision(), failing.contains("candles") ? firstRevision : firstRevision + 1);
        // The provider starts with both lists empty, so a failed load leaves zero rows and a good
        // one brings one.
        QCOMPARE(provider->positions().size(), failing.contains("positions") ? 0 : 1);
        QCOMPARE(provider->pendingOrders().size(), failing.contains("pending orders") ? 0 : 1);
    }

    // An answer that no account can hold is refused as a whole: the last good rows stay, marked
    // old once they have not loaded for two polls, and the status names the row at fault.
    void refusedAnswersKeepTheLastGoodRows_data()
    {
        using brevenor::test::body::list;
        using brevenor::test::body::pendingOrder;
        using brevenor::test::body::position;
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // The key of the feed in the failure and staleness maps. It differs from the label in
        // messages: "pendingOrders" here, "pending orders" there.
        QTest::addColumn<QString>("failure");

        // The sides differ but the ticket is the same: the ticket alone identifies a row, so two
        // rows may not share one within an answer.
        QTest::newRow("ticket twice") << "/positions"
                                      << list({position(7001, "SELL", 0.01, 1), position(7001, "BUY", 0.01, 1)})
                                      << "positions: ticket #7001 appears twice"
                                      << "positions";
        QTest::newRow("volume -5") << "/positions" << list({position(7002, "BUY", -5, 1)})
                                   << "positions: ticket #7002 has volume -5.0, which is not above zero"
                                   << "positions";
        // 1e308 still fits a double and is valid JSON, so neither parsing nor a check for infinity
        // would stop it; only the limit of 1e+12 does.
        QTest::newRow("profit 1e308")
            << "/positions" << list({position(7003, "BUY", 0.01, 1e308)})
            << "positions: ticket #7003 has profit 1e+308, beyond any real price or account (the limit is 1e+12)"
            << "positions";
        QTest::newRow("order twice") << "/pending-orders"
                                     << list({pendingOrder(9, "BUY_STOP"), pendingOrder(9, "sell_limit")})
                                     << "pending orders: ticket #9 appears twice"
                                     << "pendingOrders";
    }
    void refusedAnswersKeepTheLastGoodRows()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(QString, failure);

        FakeBackend backend;
        // Both lists start with one row, so there is something to keep whichever feed the data row
        // breaks.
        backend.server.route("GET", "/positions", FakeReply::json(200, brevenor::test::body::onePosition));
        backend.server.route("GET", "/pending-orders", FakeReply::json(200, brevenor::test::body::onePendingOrder));
        const auto clock = std::make_shared<FakeClock>(QDateTime(QDate(2024, 3, 1), QTime(9, 5, 3)));
        // The 5 is the stored poll interval in seconds, which puts the staleness threshold at 10
        // seconds.
        auto provider = startedProvider(backend.server.baseUrl(), clock, 5);
        const QList<brevenor::Position> goodPositions = provider->positions();
        const QList<brevenor::PendingOrder> goodOrders = provider->pendingOrders();
        QCOMPARE(goodPositions.size(), 1);
        QCOMPARE(goodOrders.size(), 1);

        backend.server.route("GET", path, FakeReply::json(200, body));
        // 11 seconds is just over two polls of 5, so the feed that fails next is marked old at
        // once.
        clock->advance(11s);
        await(provider->refresh());

        // Only one feed is refused and the other four load, so the status is degraded and the
        // message names a single failure.
        QCOMPARE(provider->connectionStatus(), Status::degraded);
        QCOMPARE(provider->statusMessage(), std::optional<QString>(message));
        QCOMPARE(provider->positions(), goodPositions);
        QCOMPARE(provider->pendingOrders(), goodOrders);
        // The models shown to views must agree with the plain lists and keep their row too.
        QCOMPARE(provider->positionModel()->count(), 1);
        QCOMPARE(provider->pendingOrderModel()->count(), 1);
        // Drops the leading label and keeps the rest: "positions: ticket #7001 appears twice"
        // becomes "ticket #7001 appears twice". The failure map is keyed by feed, so its texts
        // carry no label.
        const QString reason = message.section(QStringLiteral(": "), 1);
        QCOMPARE(provider->qmlFailures().toMap().value(failure).toString(), reason);
        // The time is that of the last good load, 09:05:03, not of the refused one at 09:05:14.
        QCOMPARE(provider->staleness().value(failure).toString(), QStringLiteral("Last updated 09:05:03"));
    }

    // A ticket that comes back on the other side is not the row it was: the old row goes, a new
    // one comes, and the log says so. Its other figures changing keeps the row.
    void aTicketThatChangesSideIsANewRow()
    {
        using brevenor::test::body::list;
        using brevenor::test::body::pendingOrder;
        using brevenor::test::body::position;
        FakeBackend backend;
        backend.server.route("GET", "/positions", FakeReply::json(200, list({position(7001, "SELL", 0.01, 1)})));
        // The lower-case type is deliberate: the log line below repeats the type as the backend
        // spelled it.
        backend.server.route("GET", "/pending-orders", FakeReply::json(200, list({pendingOrder(9, "sell_stop")})));
        auto provider = startedProvider(backend);
        QCOMPARE(provider->positions().at(0).side, brevenor::TradeSide::sell);

        brevenor::KeyedListModel *positions = provider->positionModel();
        QSignalSpy removed(positions, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(positions, &QAbstractItemModel::rowsInserted);
        QSignalSpy changedInPlace(positions, &QAbstractItemModel::dataChanged);
        // Only the profit moves, from 1 to 2; ticket and side stay, so the row must be updated in
        // place.
        backend.server.route("GET", "/positions", FakeReply::json(200, list({position(7001, "SELL", 0.01, 2)})));
        await(provider->refresh());
        QCOMPARE(changedInPlace.size(), 1);
        QCOMPARE(removed.size() + inserted.size(), 0);
        // Neither the rows found at start-up nor a changed figure writes to the log.
        QVERIFY(provider->activityLog().isEmpty());

        // Profit stays at 2, so the side is the only difference and the sole cause of the new row.
        backend.server.route("GET", "/positions", FakeReply::json(200, list({position(7001, "BUY", 0.01, 2)})));
        backend.server.route("GET", "/pending-orders", FakeReply::json(200, list({pendingOrder(9, "BUY_STOP")})));
        await(provider->refresh());
        // One removal and one insertion, so a view drops whatever it tied to the old row instead
        // of carrying it over to the opposite trade.
        QCOMPARE(removed.size(), 1);
        QCOMPARE(inserted.size(), 1);
        QCOMPARE(provider->positions().at(0).side, brevenor::TradeSide::buy);
        // The log runs newest first, so the pending order on top was written after the position.
        QCOMPARE(provider->activityLog(),
                 QStringList({"09:05:03  Pending order #9 is now BUY_STOP (it was sell_stop); shown as a new row",
                              "09:05:03  Position #7001 is now BUY (it was SELL); shown as a new row"}));

        // Unchanged since: nothing more is logged.
        await(provider->refresh());
        QCOMPARE(provider->activityLog().size(), 2);
    }

    // Failure texts say what happened and what to check, in the program's words, and a failure
    // that several feeds met alike is said once, naming them.
    void failureTexts_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("message");
        // The prefix for a failure all five feeds share: the labels in load order, separated by
        // commas, then the text once.
        const QString all = QStringLiteral("account, analysis, candles, positions, pending orders: ");

        QStringList invalid;
        // Spelled out in load order because the joined message depends on it, which pathOf cannot
        // give. Only the first element names std::pair; the others take their type from it.
        for (const auto &[label, path] : {std::pair{"account", "/account"},
                                          {"analysis", "/analysis/XAUUSD"},
                                          {"candles", "/candles/XAUUSD"},
                                          {"positions", "/positions"},
                                          {"pending orders", "/pending-orders"}}) {
            // The reply is 16 bytes long, and its sixteenth byte is the closing brace that wrongly
            // follows the comma.
            invalid.append(QStringLiteral("%1: The backend's answer for %2 is not valid JSON (at byte 16).")
                               .arg(QLatin1String(label), QLatin1String(path)));
        }
        // Each feed names its own path, so the texts differ and each is said.
        QTest::newRow("invalid JSON") << FakeReply::json(200, R"({"login": 5012,})")
                                      << invalid.join(QString::fromUtf8(" \u00B7 "));
        FakeReply redirect = FakeReply::json(302, "");
        redirect.headers.append(qMakePair(QByteArray("Location"), QByteArray("http://127.0.0.1:1/elsewhere")));
        QTest::newRow("redirect") << redirect
                                  << all
                + "The backend answered with a redirect (HTTP 302) to http://127.0.0.1:1/elsewhere. Brevenor does not "
                  "follow redirects, so check the Backend URL in Settings.";
        // The body is empty as well, yet the expected text speaks of the redirect and not of bad
        // JSON, so the status has to be judged before the body is parsed.
        QTest::newRow("redirect without Location") << FakeReply::json(307, "")
                                                   << all
                + "The backend answered with a redirect (HTTP 307) without saying where (no Location). Brevenor does "
                  "not follow redirects, so check the Backend URL in Settings.";
        // Five separate answers with equal texts are merged by comparing the text, not by noticing
        // a common cause.
        QTest::newRow("same detail everywhere")
            << FakeReply::json(503, R"({"detail":"maintenance"})") << all + "maintenance";
    }
    void failureTexts()
    {
        QFETCH(FakeReply, reply);
        QFETCH(QString, message);

        FakeBackend backend;
        auto provider = startedProvider(backend);
        // The hash gives the paths in no fixed order, which is harmless here because each gets the
        // same reply.
        for (const QString &path : pathOf)
            backend.server.route("GET", path, reply);
        await(provider->refresh());

        QCOMPARE(provider->connectionStatus(), Status::error);
        QCOMPARE(provider->statusMessage(), std::optional<QString>(message));
    }

    // A backend that does not answer at all is said once, not once per feed.
    void aBackendThatIsDownIsSaidOnce()
    {
        const QString url = brevenor::test::unreachableUrl();
        auto provider = startedProvider(url);
        QCOMPARE(provider->connectionStatus(), Status::error);
        // The message must be present to be dereferenced; it is, because a refresh has ended by
        // now, even though it failed.
        const QString message = *provider->statusMessage();
        // Compares only the start, because what follows the opening bracket is the reason for the
        // failed connection and is not fixed by this test.
        QVERIFY2(message.startsWith(QStringLiteral("account, analysis, candles, positions, pending orders: "
                                                   "Could not reach backend at ")
                                    + url + QStringLiteral(" (")),
                 qPrintable(message));
        // The prefix check would still pass if the text were repeated further on, so the
        // occurrences are counted too.
        QCOMPARE(message.count(QStringLiteral("Could not reach")), 1);
    }

    // Each concern is announced with the notification only when its value really changed, so a
    // view bound to one concern is not re-evaluated by a refresh that changes only another.
    void eachConcernIsAnnouncedOnlyWhenItChanges_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<FakeReply>("reply");
        // The one concern expected to speak; an empty name matches none, so then all must stay
        // silent.
        QTest::addColumn<QByteArray>("announced");
        using namespace brevenor::test;
        // An empty path leaves the routes alone, so the refresh reloads equal values and the reply
        // in this row goes unused.
        QTest::newRow("nothing new") << QString() << FakeReply() << QByteArray();
        QTest::newRow("new bars") << QStringLiteral("/candles/XAUUSD")
                                  << FakeReply::json(200, R"([{"time":3,"open":1,"high":1,"low":1,"close":1}])")
                                  << QByteArray("candlesChanged");
        QTest::newRow("new balance") << QStringLiteral("/account")
                                     << FakeReply::json(200, QByteArray(body::account).replace("10000.0", "10001.0"))
                                     << QByteArray("accountChanged");
        QTest::newRow("new signal") << QStringLiteral("/analysis/XAUUSD")
                                    << FakeReply::json(200, QByteArray(body::analysis()).replace("0.8", "0.9"))
                                    << QByteArray("analysisChanged");
        QTest::newRow("a position opens")
            << QStringLiteral("/positions") << FakeReply::json(200, body::onePosition) << QByteArray("positions");
        QTest::newRow("an order is staged")
            << QStringLiteral("/pending-orders") << FakeReply::json(200, body::onePendingOrder)
            << QByteArray("pendingOrders");
        // The list is empty before and after the failed load, so its model has nothing to
        // announce; only the connection status changes.
        QTest::newRow("a load fails") << QStringLiteral("/positions") << FakeReply::json(503, R"({"detail":"down"})")
                                      << QByteArray("connectionStatusChanged");
    }
    void eachConcernIsAnnouncedOnlyWhenItChanges()
    {
        QFETCH(QString, path);
        QFETCH(FakeReply, reply);
        QFETCH(QByteArray, announced);
        FakeBackend backend;
        auto provider = startedProvider(backend);
        if (!path.isEmpty())
            backend.server.route("GET", path, reply);
        // A concern is a signal of the holder or, for a list, any change its model announces.
        const QList<QByteArray> signalConcerns{"accountChanged", "analysisChanged", "candlesChanged", "settingsChanged",
                                               "connectionStatusChanged"};
        // These are property names as well, used below to fetch each model. No row expects history
        // or activity to change, so they guard against stray announcements.
        const QList<QByteArray> modelConcerns{"positions", "pendingOrders", "history", "activity"};
        QList<QByteArray> concerns;
        // One inner list per concern, at the same index as in concerns; the two must grow
        // together. Spies can be neither copied nor moved, so the vectors hold pointers.
        std::vector<std::vector<std::unique_ptr<QSignalSpy>>> spies;
        for (const QByteArray &concern : signalConcerns) {
            concerns.append(concern);
            // The leading "2" is what Qt's SIGNAL macro puts before a signature, needed when the
            // name is built at run time: "2accountChanged()".
            spies.emplace_back().push_back(std::make_unique<QSignalSpy>(provider.get(), "2" + concern + "()"));
        }
        for (const QByteArray &concern : modelConcerns) {
            concerns.append(concern);
            const auto *model = provider->property(concern.constData()).value<brevenor::KeyedListModel *>();
            QVERIFY(model);
            // This reference is valid only until the next concern is added, since growing the
            // outer vector may move its elements.
            auto &changes = spies.emplace_back();
            changes.push_back(std::make_unique<QSignalSpy>(model, &QAbstractItemModel::rowsInserted));
            changes.push_back(std::make_unique<QSignalSpy>(model, &QAbstractItemModel::rowsRemoved));
            changes.push_back(std::make_unique<QSignalSpy>(model, &QAbstractItemModel::rowsMoved));
            changes.push_back(std::make_unique<QSignalSpy>(model, &QAbstractItemModel::dataChanged));
            changes.push_back(std::make_unique<QSignalSpy>(model, &QAbstractItemModel::modelReset));
        }
        QSignalSpy refreshing(provider.get(), &TradingProvider::isRefreshingChanged);
        QSignalSpy notifications(provider.get(), &TradingProvider::changed);

        await(provider->refresh());

        // These two fire at the start and end of each refresh, even when nothing new arrived,
        // which is why they are kept out of the concerns.
        QCOMPARE(notifications.size(), 2);
        QCOMPARE(refreshing.size(), 2);
        for (qsizetype i = 0; i < concerns.size(); ++i) {
            qsizetype heard = 0;
            for (const auto &spy : spies[i])
                heard += spy->size();
            // Checks both directions: the named concern must be heard at least once and every
            // other one not at all. In the "nothing new" row this also shows that a later refresh
            // does not pass through connecting again.
            QVERIFY2((heard > 0) == (concerns[i] == announced), concerns[i].constData());
        }
    }

    // A figure that has not loaded for more than two poll intervals is marked with the time it
    // last did; the next good load takes the mark away. Never-loaded figures have nothing to mark.
    void figuresThatStopLoadingAreMarkedOld()
    {
        FakeBackend backend;
        // Analysis fails from the very first load, so it never has a time to show and must stay
        // unmarked throughout.
        backend.server.route("GET", QStringLiteral("/analysis/XAUUSD"), FakeReply::json(503, R"({"detail":"down"})"));
        const auto clock = std::make_shared<FakeClock>(QDateTime(QDate(2024, 3, 1), QTime(9, 5, 3)));
        auto provider = startedProvider(backend.server.baseUrl(), clock, 5);
        const QVariantMap unmarked = brevenor::TradingFeeds::unmarked();
        QCOMPARE(provider->staleness(), unmarked);
        QSignalSpy marked(provider.get(), &TradingProvider::stalenessChanged);

        const FakeReply down = FakeReply::json(503, R"({"detail":"down"})");
        backend.server.route("GET", QStringLiteral("/account"), down);
        backend.server.route("GET", QStringLiteral("/positions"), down);
        // Exactly two polls of 5 seconds: the limit itself does not count as old.
        clock->advance(10s);
        await(provider->refresh());
        QCOMPARE(provider->staleness(), unmarked);
        QCOMPARE(marked.size(), 0);

        // Now 11 seconds since the last good load, past the limit.
        clock->advance(1s);
        await(provider->refresh());
        QVariantMap expected = unmarked;
        expected["account"] = QStringLiteral("Last updated 09:05:03");
        expected["positions"] = QStringLiteral("Last updated 09:05:03");
        QCOMPARE(provider->staleness(), expected);
        // Two figures become old in the same refresh but are announced together, once.
        QCOMPARE(marked.size(), 1);
        // The figures themselves stay on screen.
        QVERIFY(provider->account().has_value());

        // Only the account recovers; positions still fail and must keep their mark.
        backend.server.route("GET", QStringLiteral("/account"), FakeReply::json(200, brevenor::test::body::account));
        clock->advance(5s);
        await(provider->refresh());
        // An empty string means no mark; the key itself stays in the map.
        expected["account"] = QString();
        QCOMPARE(provider->staleness(), expected);
        QCOMPARE(marked.size(), 2);
    }

    void firstRefreshGoesThroughConnecting()
    {
        FakeBackend backend;
        // Must come before init, which reads the stored settings.
        storeSettings(backend.server.baseUrl());
        TradingProvider provider(std::make_shared<FakeClock>());
        // Construction alone loads nothing: the status is unknown, there is no message and the
        // settings are not ready.
        QCOMPARE(provider.connectionStatus(), Status::unknown);
        QVERIFY(!provider.statusMessage());
        QVERIFY(!provider.settingsReady());

        // The stored backend URL is in force from the first notification on, so a screen that
        // waits for settingsReady never sees the defaults.
        QList<std::tuple<Status, bool, bool, QString>> seen;
        // Reads the state inside each notification, because the connecting step would be gone by
        // the time the awaits return.
        connect(&provider, &TradingProvider::changed, this, [&] {
            seen.append({provider.connectionStatus(), provider.isRefreshing(), provider.settingsReady(),
                         provider.backendUrl()});
        });
        await(provider.init());
        QVERIFY(waitUntilIdle(provider));

        const QString url = backend.server.baseUrl();
        // Two notifications in all. Settings are ready and the stored URL is set in both; only the
        // status and the refreshing flag differ.
        const QList<std::tuple<Status, bool, bool, QString>> expected{{Status::connecting, true, true, url},
                                                                      {Status::connected, false, true, url}};
        QCOMPARE(seen, expected);
        QCOMPARE(provider.statusMessage(), std::optional<QString>(QString()));
    }

    void overlappingRefreshIsDropped()
    {
        FakeBackend backend;
        auto provider = startedProvider(backend);
        // The delay keeps the first refresh running while the second is requested. The lambda is
        // called on the spot, just to build the delayed reply in place.
        backend.server.route("GET", "/account", [] {
            FakeReply slow = FakeReply::json(200, brevenor::test::body::account);
            slow.delay = 300ms;
            return slow;
        }());
        const auto sentBefore = backend.server.requests().size();
        QSignalSpy notifications(provider.get(), &TradingProvider::changed);

        auto running = provider->refresh();
        // The start is announced before refresh() returns, so the overlap is certain without
        // waiting.
        QCOMPARE(notifications.size(), 1);
        auto dropped = provider->refresh();
        // A dropped refresh hands back a finished result at once: it neither waits for the running
        // one nor queues another.
        QVERIFY(dropped.isReady());
        QCOMPARE(notifications.size(), 1);

        await(std::move(running));
        QCOMPARE(notifications.size(), 2);
        // Five more requests and not ten, so the dropped call sent nothing.
        QCOMPARE(backend.server.requests().size(), sentBefore + 5);
        QCOMPARE(provider->connectionStatus(), Status::connected);
    }

    void activityLogKeepsTheNewest200Lines()
    {
        // No init: writing the log needs no backend.
        const auto clock = std::make_shared<FakeClock>();
        TradingProvider provider(clock);
        provider.setAutoTradeEnabled(true);
        // Setting the same value again still writes a line, so the log records calls rather than
        // changes.
        provider.setAutoTradeEnabled(true);
        QCOMPARE(provider.activityLog(), QStringList({"09:05:03  Auto-trade ENABLED", "09:05:03  Auto-trade ENABLED"}));

        // 199 lines join the two above. The last has i = 198, which is even and so ENABLED, at
        // 09:05:03 plus 199 seconds, that is 09:08:22; the one before it is disabled at 09:08:21.
        for (int i = 0; i < 199; ++i) {
            clock->advance(1s);
            provider.setAutoTradeEnabled(i % 2 == 0);
        }
        // 201 lines written: the very first is gone, the newest leads.
        QCOMPARE(provider.activityLog().size(), TradingProvider::maxActivityLines);
        QCOMPARE(provider.activityLog().first(), QStringLiteral("09:08:22  Auto-trade ENABLED"));
        QCOMPARE(provider.activityLog().last(), QStringLiteral("09:05:03  Auto-trade ENABLED"));
        QCOMPARE(provider.activityLog().at(1), QStringLiteral("09:08:21  Auto-trade disabled"));
    }

    void timerPeriod_data()
    {
        QTest::addColumn<int>("storedSeconds");
        QTest::addColumn<int>("periodMs");
        QTest::newRow("stored period") << 7 << 7000;
        // Zero and negative values are raised to 2 seconds, so a bad stored setting cannot make
        // the provider poll without pause.
        QTest::newRow("zero uses the lowest choosable period") << 0 << 2000;
        QTest::newRow("negative uses the lowest choosable period") << -5 << 2000;
    }

    void timerPeriod()
    {
        QFETCH(int, storedSeconds);
        QFETCH(int, periodMs);
        FakeBackend backend;
        const auto timers = std::make_shared<FakeTimers>();
        auto provider = startedProvider(backend.server.baseUrl(), std::make_shared<FakeClock>(), storedSeconds, timers);
        QVERIFY(provider->polling().active);
        QCOMPARE(provider->polling().period, std::chrono::milliseconds(periodMs));
        // Exactly one timer, due a full period from now and repeating, so ticks need no re-arming.
        QCOMPARE(timers->running(), 1);
        QCOMPARE(timers->nextIn(), std::optional<std::chrono::milliseconds>(periodMs));
        QVERIFY(timers->allRepeating());
    }

    void ticksRefreshUntilDisposed()
    {
        FakeBackend backend;
        auto provider = startedProvider(backend.server.baseUrl(), std::make_shared<FakeClock>(), 1);
        QCOMPARE(backend.count("GET", "/account"), 1);
        // No fake timers are passed here, so the test waits in real time; the second request can
        // only come from a tick.
        QTRY_VERIFY_WITH_TIMEOUT(backend.count("GET", "/account") >= 2, 10000);
        // Lets the refresh started by the tick finish, so none of its requests arrive after the
        // count is taken below.
        QVERIFY(waitUntilIdle(*provider));

        provider->dispose();
        QVERIFY(!provider->polling().active);
        const auto sent = backend.server.requests().size();
        QSignalSpy notifications(provider.get(), &TradingProvider::changed);
        // After disposal even a direct call completes without sending or announcing anything.
        await(provider->refresh());
        QTest::qWait(1500);
        QCOMPARE(backend.server.requests().size(), sent);
        QCOMPARE(notifications.size(), 0);
    }

    void refreshEndingAfterDisposeNotifiesNobody()
    {
        FakeBackend backend;
        auto provider = startedProvider(backend);
        FakeReply slow = FakeReply::json(200, brevenor::test::body::account);
        slow.delay = 200ms;
        backend.server.route("GET", "/account", slow);
        QSignalSpy notifications(provider.get(), &TradingProvider::changed);

        auto running = provider->refresh();
        QCOMPARE(notifications.size(), 1);
        // Disposes while the account reply is still 200 ms away, so the refresh has to end on a
        // disposed provider.
        provider->dispose();
        await(std::move(running));
        QCOMPARE(notifications.size(), 1);
        // The flag is cleared even though nobody is told, so the provider does not stay marked as
        // refreshing.
        QVERIFY(!provider->isRefreshing());
    }

    void refreshEndingAfterDestructionDoesNotCrash()
    {
        FakeBackend backend;
        auto provider = startedProvider(backend);
        FakeReply slow = FakeReply::json(200, brevenor::test::body::account);
        slow.delay = 200ms;
        backend.server.route("GET", "/account", slow);

        auto running = provider->refresh();
        // Destroys the provider with a load outstanding; the returned task outlives it and must
        // still complete without touching it.
        provider.reset();
        await(std::move(running));
        // One request from start-up and one from the interrupted refresh, which shows a load
        // really was under way.
        QCOMPARE(backend.count("GET", "/account"), 2);
    }

    void creationStepStartsInit()
    {
        FakeBackend backend;
        storeSettings(backend.server.baseUrl());
        QQmlEngine engine;
        // The engine is passed twice because QQmlEngine is also a QJSEngine. The caller owns the
        // result here, and being declared after the engine, it is destroyed first.
        const std::unique_ptr<TradingProvider> provider(TradingProvider::create(&engine, &engine));
        // Nothing returned by create can be awaited, so the test polls until the first request
        // arrives.
        QTRY_COMPARE(backend.count("GET", "/account"), 1);
        QVERIFY(waitUntilIdle(*provider));
        QCOMPARE(provider->connectionStatus(), Status::connected);
        QCOMPARE(provider->settings().backendUrl, backend.server.baseUrl());
        QCOMPARE(provider->polling().period, std::chrono::milliseconds(300'000));
    }
};

// The class is defined in a source file, so the moc output included after this line is needed for
// its slots and metadata to link.
BREVENOR_TEST_MAIN(TradingRefreshTest)
#include "test_trading_provider_refresh.moc"
