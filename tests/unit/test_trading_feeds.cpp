// SPDX-License-Identifier: MIT
#include "format/format.h"
#include "state/trading_feeds.h"
#include "state/trading_provider_detail.h"
#include "test_trading_fixture.h"

#include <QMetaProperty>
#include <QSignalSpy>

#include <type_traits>

using brevenor::FeedAnswer;
using brevenor::TradingFeeds;
using brevenor::TradingProvider;
using brevenor::test::FakeClock;
using brevenor::test::labelsOf;
using Status = brevenor::ConnectionStatus;
namespace feeds = brevenor::feeds;
using namespace std::chrono_literals;

namespace {

// One refresh's answers in which the feeds named in `failing` fail with "<label> down" and the
// others bring a value.
TradingFeeds::Answers answersFailing(const QStringList &failing)
{
    TradingFeeds::Answers answers;
    std::apply(
        [&](auto &...answer) {
            const auto fill = [&](auto &one, const char *label) {
                const QString name = QString::fromLatin1(label);
                if (failing.contains(name))
                    one.error = name + QStringLiteral(" down");
                else
                    one.value.emplace();
            };
            (fill(answer, std::remove_reference_t<decltype(answer)>::Kind::label), ...);
        },
        answers);
    return answers;
}

} // namespace

class TradingFeedsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The labels are what the status text shows, in this order.
    void feedsAreListedOnceInReportOrder()
    {
        QCOMPARE(TradingFeeds::labels(),
                 (QStringList{"account", "analysis", "candles", "positions", "pending orders"}));
        QCOMPARE(TradingFeeds::count, std::size_t(TradingFeeds::labels().size()));
    }

    // Each feed names the holder's property that shows it, and that property tells views of every
    // change: by its NOTIFY signal, which the holder emits for the feed, or as a list model.
    void everyFeedIsShownByAPropertyThatAnnouncesIt()
    {
        const QMetaObject &holder = TradingProvider::staticMetaObject;
        const QStringList properties = []<typename... Kinds>(std::type_identity<brevenor::FeedSet<Kinds...>>) {
            return QStringList{QString::fromLatin1(Kinds::property)...};
        }(std::type_identity<TradingFeeds>());
        QCOMPARE(properties.size(), qsizetype(TradingFeeds::count));
        for (const QString &name : properties) {
            const QMetaProperty property = holder.property(holder.indexOfProperty(qPrintable(name)));
            QVERIFY2(property.isValid(), qPrintable(name));
            const bool model = property.metaType() == QMetaType::fromType<brevenor::KeyedListModel *>();
            QVERIFY2(property.hasNotifySignal() != model, qPrintable(name));
        }
    }

    // What one refresh asks for is what the fake backend serves, but the history, which its own
    // screen loads: a feed left out of the list, or a route nobody polls, shows here.
    void aRefreshAsksForEveryPolledRouteOfTheBackend()
    {
        brevenor::test::FakeBackend backend;
        const auto provider = brevenor::test::startedProvider(backend);
        QStringList asked;
        for (const brevenor::test::RecordedRequest &request : backend.server.requests())
            asked.append(QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path);
        QStringList served = backend.server.routes();
        served.removeOne(QStringLiteral("GET /history"));
        asked.sort();
        served.sort();
        QCOMPARE(asked, served);
    }

    void statusFollowsHowManyFeedsFailed_data()
    {
        QTest::addColumn<QStringList>("failing");
        QTest::addColumn<Status>("status");
        QTest::newRow("none") << QStringList() << Status::connected;
        QTest::newRow("one") << QStringList{"candles"} << Status::degraded;
        QStringList allButOne = TradingFeeds::labels();
        allButOne.removeOne(QStringLiteral("positions"));
        QTest::newRow("all but one") << allButOne << Status::degraded;
        QTest::newRow("all") << TradingFeeds::labels() << Status::error;
    }

    void statusFollowsHowManyFeedsFailed()
    {
        QFETCH(QStringList, failing);
        QFETCH(Status, status);
        TradingFeeds feeds;
        feeds.take(answersFailing(failing), QDateTime::currentDateTime());
        QCOMPARE(feeds.status(), status);
        QCOMPARE(labelsOf(feeds.errors()), failing);
        QCOMPARE(brevenor::statusAfterLoads(std::size_t(failing.size()), TradingFeeds::count), status);
    }

    // Through the holder's store step: a failed feed keeps its last good value, is marked old
    // once it has not loaded for two poll intervals, and is the only one reported; the candles
    // flag reads the candles feed.
    void stalenessAndErrorsFollowTheFeeds()
    {
        const auto clock = std::make_shared<FakeClock>();
        const QDateTime firstLoad = clock->now();
        TradingProvider provider(clock);
        const auto interval = std::chrono::seconds(provider.settings().pollIntervalSeconds);

        TradingFeeds::Answers first = answersFailing({});
        brevenor::Position open;
        open.ticket = 41;
        std::get<FeedAnswer<feeds::Positions>>(first).value = {open};
        QVERIFY(brevenor::detail::storeResults(provider, std::move(first)));
        QCOMPARE(provider.connectionStatus(), Status::connected);

        clock->advance(2 * interval + 1s);
        QVERIFY(!brevenor::detail::storeResults(provider, answersFailing({"candles", "positions"})));

        QCOMPARE(labelsOf(provider.errors()), (QStringList{"candles", "positions"}));
        QCOMPARE(provider.connectionStatus(), Status::degraded);
        QCOMPARE(*provider.statusMessage(), QStringLiteral("candles: candles down \u00B7 positions: positions down"));
        QVERIFY(provider.candlesFailed());
        QCOMPARE(provider.candlesError(), QStringLiteral("candles down"));
        QCOMPARE(provider.positions().size(), 1);
        const QString mark = brevenor::format::updatedAt(firstLoad, clock->now());
        QVERIFY(!mark.isEmpty());
        QVariantMap marks = TradingFeeds::unmarked();
        marks["candles"] = mark;
        marks["positions"] = mark;
        QCOMPARE(provider.staleness(), marks);

        // Once the candles load again, only their flag and mark go.
        QVERIFY(!brevenor::detail::storeResults(provider, answersFailing({"positions"})));
        QVERIFY(!provider.candlesFailed());
        marks["candles"] = QString();
        QCOMPARE(provider.staleness(), marks);
    }
};

BREVENOR_TEST_MAIN(TradingFeedsTest)
#include "test_trading_feeds.moc"
