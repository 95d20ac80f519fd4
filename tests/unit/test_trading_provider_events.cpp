// SPDX-License-Identifier: MIT
// The events a refresh reports for desktop notices, as the holder sees a loopback backend
// change: every kind of news comes out of some refresh (or is told by another holder, named
// here), the broker's closes and fills are news, the user's own closes are not, the backend
// is lost only after it was reached and then failed twice in a row, and an order staged by
// auto-trade is told by its type, ticket, symbol and price.
#include "test_trading_fixture.h"

#include "services/preference_store.h"

#include <QDir>
#include <QFile>
#include <QMetaEnum>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <array>

using namespace brevenor;
using namespace brevenor::test;

Q_DECLARE_METATYPE(QList<brevenor::TradingEvent>)
Q_DECLARE_METATYPE(brevenor::test::FakeReply)

namespace {

// Position 42: what pending order 42 of the fixture becomes once it fills.
const QByteArray filledPosition = QByteArray(body::onePosition).replace("\"ticket\":41", "\"ticket\":42");

// The kinds of every event reported since the spy began, in order.
QList<TradingEventKind> kinds(const QSignalSpy &spy)
{
    QList<TradingEventKind> found;
    for (const QList<QVariant> &arguments : spy) {
        for (const TradingEvent &event : arguments.value(0).value<QList<TradingEvent>>())
            found.append(event.kind);
    }
    return found;
}

void failEverything(FakeBackend &backend, const FakeReply &down)
{
    for (const QString path : {"/account", "/analysis/XAUUSD", "/candles/XAUUSD", "/positions", "/pending-orders"})
        backend.server.route("GET", path, down);
}

// An answer cut off half way, which the client cannot tell from a backend that went away.
FakeReply cutOff()
{
    FakeReply reply = FakeReply::json(200, body::noItems);
    reply.closeMidBody = true;
    return reply;
}

void loseBackend(FakeBackend &backend, TradingProvider &provider)
{
    failEverything(backend, FakeReply::json(503, R"({"detail":"maintenance"})"));
    await(provider.refresh());
    await(provider.refresh());
}

// One way to each kind of news through the holder: the backend's answers change, the holder
// refreshes, and the kind comes out as the last news it reports.
struct NewsRow
{
    const char *name;
    NoticeKind kind;
    const char *title;
    // What the backend answers before the holder starts, where it differs from a healthy backend.
    void (*before)(FakeBackend &);
    // What changes once the holder runs, up to the refreshes that tell it.
    void (*news)(FakeBackend &, TradingProvider &);
};

void healthy(FakeBackend &)
{ }

const std::array newsRows{
    NewsRow{"auto-trade staged an order", NoticeKind::autoTradeStaged, "Auto-trade staged a pending order",
            [](FakeBackend &backend) {
                backend.server.route("POST", "/elite/pending-order",
                                     FakeReply::json(200,
                                                     R"({"success":true,"order_type":"buy_stop","ticket":7,)"
                                                     R"("price":2350.5,"risk_reward":2.5})"));
            },
            [](FakeBackend &, TradingProvider &provider) {
                provider.setAutoTradeEnabled(true);
                await(provider.refresh());
            }},
    NewsRow{"auto-trade switched itself off", NoticeKind::autoTradeStopped, "Auto-trade switched off",
            [](FakeBackend &backend) {
                backend.server.route("POST", "/elite/pending-order",
                                     FakeReply::json(200, R"({"success":false,"message":"No high-confluence"})"));
            },
            [](FakeBackend &, TradingProvider &provider) {
                // A folder in the place of the store's file: auto-trade's stamp cannot be stored.
                const QString file = openPreferenceStore()->fileName();
                QFile::remove(file);
                QDir().mkpath(file);
                provider.setAutoTradeEnabled(true);
                await(provider.refresh());
                QDir(file).removeRecursively();
            }},
    NewsRow{"a pending order filled", NoticeKind::pendingOrderFilled, "Pending order filled",
            [](FakeBackend &backend) {
                backend.server.route("GET", "/pending-orders", FakeReply::json(200, body::onePendingOrder));
            },
            [](FakeBackend &backend, TradingProvider &provider) {
                backend.server.route("GET", "/pending-orders", FakeReply::json(200, body::noItems));
                backend.server.route("GET", "/positions", FakeReply::json(200, filledPosition));
                await(provider.refresh());
            }},
    NewsRow{"a position closed at the broker", NoticeKind::positionClosed, "Position closed",
            [](FakeBackend &backend) {
                backend.server.route("GET", "/positions", FakeReply::json(200, body::onePosition));
            },
            [](FakeBackend &backend, TradingProvider &provider) {
                backend.server.route("GET", "/positions", FakeReply::json(200, body::noItems));
                await(provider.refresh());
            }},
    NewsRow{"the backend lost", NoticeKind::backendUnreachable, "Backend answered with an error", healthy, loseBackend},
    NewsRow{"the backend back", NoticeKind::backendReachable, "Backend connected again", healthy,
            [](FakeBackend &backend, TradingProvider &provider) {
                loseBackend(backend, provider);
                FakeBackend::serveHealthy(backend.server);
                await(provider.refresh());
            }},
};

// Kinds that no refresh tells, with the test that follows each from its source to the desktop.
// signedOut: the sign-in holder reports the account server's refusal and the holders' wiring
// sends it; qml.test_settings_screen (aSignInRefusedAtStartIsToldOnlyWhenNoticesAreOn) sees it
// reach the notification service.
// settingsUnreadable: the settings holder reports what its load found wrong and the holders'
// wiring sends it; integration.test_desktop_notifier (aStoreInABadWayIsToldAtStart) sees it
// reach the notification service.
constexpr std::array toldElsewhere{NoticeKind::signedOut, NoticeKind::settingsUnreadable};

} // namespace

class TradingProviderEventsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { qRegisterMetaType<QList<TradingEvent>>(); }

    void eachKindComesOutOfARefresh_data()
    {
        QTest::addColumn<int>("row");
        for (int row = 0; row < int(newsRows.size()); ++row)
            QTest::newRow(newsRows.at(row).name) << row;
    }

    void eachKindComesOutOfARefresh()
    {
        QFETCH(int, row);
        const NewsRow &news = newsRows.at(row);
        FakeBackend backend;
        news.before(backend);
        auto provider = startedProvider(backend);
        QSignalSpy events(provider.get(), &TradingProvider::tradingEvents);

        news.news(backend, *provider);

        QList<TradingEvent> told;
        for (const QList<QVariant> &arguments : events)
            told += arguments.value(0).value<QList<TradingEvent>>();
        QVERIFY(!told.isEmpty());
        QCOMPARE(told.constLast().kind, news.kind);
        QCOMPARE(told.constLast().title, news.title);
    }

    // A kind that the holder never reports is a notice nobody gets: each needs its row above.
    void everyKindHasARow()
    {
        const QMetaEnum kinds = QMetaEnum::fromType<NoticeKind>();
        QVERIFY(kinds.keyCount() > 0);
        for (int index = 0; index < kinds.keyCount(); ++index) {
            const auto kind = NoticeKind(kinds.value(index));
            const bool hasRow = std::ranges::any_of(newsRows, [kind](const NewsRow &row) { return row.kind == kind; });
            const bool elsewhere = std::ranges::find(toldElsewhere, kind) != toldElsewhere.end();
            QVERIFY2(hasRow != elsewhere,
                     qPrintable(QStringLiteral("%1: %2").arg(
                         kinds.key(index),
                         hasRow ? QStringLiteral("has a row, yet is listed as told elsewhere")
                                : QStringLiteral("no row of eachKindComesOutOfARefresh tells it"))));
        }
    }

    void brokerMovesAreNewsOwnClosesAreNot()
    {
        FakeBackend backend;
        backend.server.route("GET", "/positions", FakeReply::json(200, body::onePosition));
        backend.server.route("GET", "/pending-orders", FakeReply::json(200, body::onePendingOrder));
        auto provider = startedProvider(backend);
        QSignalSpy events(provider.get(), &TradingProvider::tradingEvents);

        // The pending order fills and the old position goes at its stop: two kinds in one refresh.
        backend.server.route("GET", "/positions", FakeReply::json(200, filledPosition));
        backend.server.route("GET", "/pending-orders", FakeReply::json(200, body::noItems));
        await(provider->refresh());
        QCOMPARE(events.size(), 1);
        const auto reported = events.constFirst().value(0).value<QList<TradingEvent>>();
        QCOMPARE(reported.size(), 2);
        QCOMPARE(reported.at(0).body, "Order #42 is now an open position.");
        QCOMPARE(reported.at(1).body,
                 "Position #41 was closed outside this app (for example by its stop loss or take profit).");

        // The user closes position 42 from here: its refresh tells nothing.
        backend.server.route("POST", "/positions/42/close", FakeReply::json(200, R"({"success":true})"));
        backend.server.route("GET", "/positions", FakeReply::json(200, body::noItems));
        QVERIFY(await(provider->closePosition(42)));
        QCOMPARE(events.size(), 1);
        QCOMPARE(provider->positions().size(), 0);
    }

    void aFillSeenAcrossAPartialRefreshIsStillNews()
    {
        FakeBackend backend;
        backend.server.route("GET", "/pending-orders", FakeReply::json(200, body::onePendingOrder));
        auto provider = startedProvider(backend);
        QSignalSpy events(provider.get(), &TradingProvider::tradingEvents);

        // The order fills while the positions fail to load: the pending list alone moves on.
        backend.server.route("GET", "/pending-orders", FakeReply::json(200, body::noItems));
        backend.server.route("GET", "/positions", FakeReply::json(503, R"({"detail":"busy"})"));
        await(provider->refresh());
        QCOMPARE(events.size(), 0);

        backend.server.route("GET", "/positions", FakeReply::json(200, filledPosition));
        await(provider->refresh());
        QCOMPARE(kinds(events), QList{TradingEventKind::pendingOrderFilled});
    }

    void aRefusedCloseLeavesTheBrokersCloseNews()
    {
        FakeBackend backend;
        backend.server.route("GET", "/positions", FakeReply::json(200, body::onePosition));
        backend.server.route("POST", "/positions/41/close", FakeReply::json(200, R"({"success":false})"));
        auto provider = startedProvider(backend);
        QSignalSpy events(provider.get(), &TradingProvider::tradingEvents);

        QVERIFY(!await(provider->closePosition(41)));
        backend.server.route("GET", "/positions", FakeReply::json(200, body::noItems));
        await(provider->refresh());

        QCOMPARE(kinds(events), QList{TradingEventKind::positionClosed});
    }

    // How the loads failed decides the notice: an error status names the status, no answer
    // at all names the reason, as the status banner does.
    void backendLostOnlyAfterItWasReached_data()
    {
        QTest::addColumn<FakeReply>("down");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::newRow("error status") << FakeReply::json(503, R"({"detail":"maintenance"})")
                                      << "Backend answered with an error"
                                      << "HTTP 503";
        QTest::newRow("no answer") << cutOff() << "Cannot reach backend" << QString();
    }

    void backendLostOnlyAfterItWasReached()
    {
        QFETCH(FakeReply, down);
        QFETCH(QString, body);
        FakeBackend backend;
        auto provider = startedProvider(backend);
        QSignalSpy events(provider.get(), &TradingProvider::tradingEvents);

        failEverything(backend, down);
        await(provider->refresh());
        QCOMPARE(events.size(), 0);
        await(provider->refresh());
        await(provider->refresh());
        QCOMPARE(kinds(events), QList{TradingEventKind::backendUnreachable});
        const TradingEvent lost = events.constFirst().value(0).value<QList<TradingEvent>>().constFirst();
        QTEST(lost.title, "title");
        if (body.isEmpty()) {
            QCOMPARE(lost.body, provider->errors().constFirst().second);
            QVERIFY2(lost.body.startsWith("Could not reach backend at "), qPrintable(lost.body));
        } else {
            QCOMPARE(lost.body, body);
        }

        FakeBackend::serveHealthy(backend.server);
        await(provider->refresh());
        await(provider->refresh());
        QCOMPARE(kinds(events), (QList{TradingEventKind::backendUnreachable, TradingEventKind::backendReachable}));

        // A new address starts over: failing from its first refresh on is no loss.
        await(provider->updateSettings(provider->settings().copyWith({.backendUrl = unreachableUrl()})));
        QVERIFY(waitUntilIdle(*provider));
        await(provider->refresh());
        QCOMPARE(provider->connectionStatus(), ConnectionStatus::error);
        QCOMPARE(events.size(), 2);
    }

    void firstFailureIsNoNews()
    {
        storeSettings(unreachableUrl());
        TradingProvider provider(std::make_shared<FakeClock>());
        QSignalSpy events(&provider, &TradingProvider::tradingEvents);
        await(provider.init());
        QVERIFY(waitUntilIdle(provider));
        await(provider.refresh());
        QCOMPARE(provider.connectionStatus(), ConnectionStatus::error);
        QCOMPARE(events.size(), 0);
    }

    void stagedOrderIsToldByTypeTicketSymbolAndPrice()
    {
        FakeBackend backend;
        backend.server.route(
            "POST", "/elite/pending-order",
            FakeReply::json(200,
                            R"({"success":true,"order_type":"buy_stop","ticket":7,"price":2350.5,"risk_reward":2.5})"));
        auto provider = startedProvider(backend);
        provider->setAutoTradeEnabled(true);
        QSignalSpy events(provider.get(), &TradingProvider::tradingEvents);

        await(provider->refresh());

        QCOMPARE(events.size(), 1);
        const auto reported = events.constFirst().value(0).value<QList<TradingEvent>>();
        QCOMPARE(reported.size(), 1);
        QCOMPARE(reported.constFirst().kind, TradingEventKind::autoTradeStaged);
        QCOMPARE(reported.constFirst().body, "Buy stop #7 on XAUUSD at 2350.50 \u00B7 2.5R target");
        QCOMPARE(provider->activityLog().constFirst(),
                 "09:05:03  Elite buy_stop pending order #7 at 2350.5 \u00B7 2.5R target");

        // It fills before any refresh saw it pending: still a fill.
        backend.server.route(
            "GET", "/positions",
            FakeReply::json(200, QByteArray(body::onePosition).replace("\"ticket\":41", "\"ticket\":7")));
        await(provider->refresh());
        QCOMPARE(kinds(events), (QList{TradingEventKind::autoTradeStaged, TradingEventKind::pendingOrderFilled}));
    }
};

BREVENOR_TEST_MAIN(TradingProviderEventsTest)
#include "test_trading_provider_events.moc"
