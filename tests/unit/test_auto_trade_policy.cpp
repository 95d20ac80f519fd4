// SPDX-License-Identifier: MIT
#include "records/json_reader.h"
#include "state/auto_trade_policy.h"
#include "support/test_main.h"
#include "test_trading_fixture.h"

#include <ctime>

using brevenor::AppSettings;
using brevenor::AutoTradePolicy;
using brevenor::EliteOrderAnswer;
using brevenor::openPreferenceStore;
using brevenor::TypeError;
using brevenor::test::FakeClock;
using brevenor::test::forgetAutoTradeStamps;
using brevenor::test::StoreOfANewProcess;
using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

// Exercises when AutoTradePolicy lets a request go, what it records and which log line it returns.
// A test builds a policy on a FakeClock, reports events through noteAttempt and noteAnswer, moves
// the clock by hand and then asks mayAsk or reads the stamps back. The stamps live in the
// preference store under the backend and symbol, not in the policy object, so two policies with
// equal settings see the same ones, and init() clears them between tests. The helpers here build
// the settings and the accepted answer that most tests start from.
AppSettings switchedOn(int cooldownMinutes = 15)
{
    return AppSettings::defaults.copyWith({.autoTradeCooldownMinutes = cooldownMinutes, .autoTradeEnabled = true});
}

// Goes through fromJson like a real answer. The JSON boolean true in "success" is what makes
// noteAnswer stamp a staged order and start the cool-down.
EliteOrderAnswer staged()
{
    return EliteOrderAnswer::fromJson(
        Json::parse(R"({"success":true,"order_type":"BUY_STOP","ticket":5,"price":2350.5,"risk_reward":2.5})"));
}

// Both halves contain a slash on purpose: joined with "/" they give the same text as ".../a/b"
// with "c", which is the collision the key of the stamps has to avoid.
const QString stagedUrl = QStringLiteral("http://127.0.0.1:8000/a");
const QString stagedSymbol = QStringLiteral("b/c");

// The second copyWith starts from switchedOn(), so the pair keeps the enabled switch and the 15
// minute cool-down.
AppSettings stagedPair()
{
    return switchedOn().copyWith({.backendUrl = stagedUrl, .symbol = stagedSymbol});
}

// The local time zone for one test, put back as it was at the end.
class LocalZone
{
public:
    // qgetenv gives an empty array both for an unset and for an empty variable, so the flag is
    // kept to tell the two apart on restoring.
    LocalZone() : m_wasSet(qEnvironmentVariableIsSet("TZ")), m_previous(qgetenv("TZ")) { }
    ~LocalZone()
    {
        if (m_wasSet)
            qputenv("TZ", m_previous);
        else
            qunsetenv("TZ");
        // The C library keeps the zone it last read, so a changed TZ must be followed by tzset().
        // A failed QVERIFY returns from the test function, so this destructor still runs then.
        tzset();
    }
    // A copy would put the old zone back a second time, possibly while the original is still in
    // use.
    LocalZone(const LocalZone &) = delete;
    LocalZone &operator=(const LocalZone &) = delete;

    void set(const QByteArray &zone) const
    {
        qputenv("TZ", zone);
        tzset();
    }

private:
    bool m_wasSet;
    QByteArray m_previous;
};

} // namespace

// The gates, the throttle, the cool-down, their stamps in the preference store and the log
// lines, with the clock in the test's hand and no backend at all.
class AutoTradePolicyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // the stamps of the one before it.
    void init() { forgetAutoTradeStamps(); }

    void gates_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("positionsOpen");
        QTest::addColumn<bool>("ordersPending");
        QTest::addColumn<bool>("mayAsk");
        QTest::newRow("all clear") << true << false << false << true;
        QTest::newRow("switched off") << false << false << false << false;
        QTest::newRow("a position is open") << true << true << false << false;
        QTest::newRow("an order is pending") << true << false << true << false;
    }
    void gates()
    {
        QFETCH(bool, enabled);
        QFETCH(bool, positionsOpen);
        QFETCH(bool, ordersPending);
        QFETCH(bool, mayAsk);
        // With no stamps stored, neither the throttle nor the cool-down can refuse, so the three
        // inputs alone decide the row.
        const AutoTradePolicy policy(std::make_shared<FakeClock>());
        QCOMPARE(
            policy.mayAsk(AppSettings::defaults.copyWith({.autoTradeEnabled = enabled}), positionsOpen, ordersPending),
            mayAsk);
    }

    // A minute between requests, whatever came of them; exactly a minute is enough.
    void throttle()
    {
        // The policy shares this clock, so advancing it here moves the policy's idea of now as
        // well.
        const auto clock = std::make_shared<FakeClock>();
        const AutoTradePolicy policy(clock);
        policy.noteAttempt(switchedOn());
        QCOMPARE(policy.lastEliteAttemptAt(switchedOn()), std::optional(clock->now()));
        clock->advance(59s);
        QVERIFY(!policy.mayAsk(switchedOn(), false, false));
        clock->advance(1s);
        QVERIFY(policy.mayAsk(switchedOn(), false, false));
    }

    // The cool-down counts from the staged order's answer, and a refusal does not start it.
    void cooldown()
    {
        // Timeline: a refused attempt at 0:00, a second attempt at 2:00 and its staged answer at
        // 2:03. The 20 minutes therefore end at 22:03. Counted from the attempt they would end at
        // 22:00, and the check at 22:02 would wrongly pass.
        const auto clock = std::make_shared<FakeClock>();
        const AutoTradePolicy policy(clock);
        policy.noteAttempt(switchedOn(20));
        policy.noteAnswer(switchedOn(20),
                          EliteOrderAnswer::fromJson(Json::parse(R"({"success":false,"message":"busy"})")));
        QVERIFY(!policy.lastAutoTradeAt(switchedOn(20)));

        clock->advance(2min);
        policy.noteAttempt(switchedOn(20));
        clock->advance(3s);
        const QDateTime stagedAt = clock->now();
        policy.noteAnswer(switchedOn(20), staged());
        QCOMPARE(policy.lastAutoTradeAt(switchedOn(20)), std::optional(stagedAt));
        // The last attempt is now over 20 minutes old, so the one-minute throttle has long passed
        // and only the cool-down can refuse.
        clock->advance(20min - 1s);
        QVERIFY(!policy.mayAsk(switchedOn(20), false, false));
        clock->advance(1s);
        QVERIFY(policy.mayAsk(switchedOn(20), false, false));
    }

    // Whatever characters an address and a symbol hold, no two pairs share their stamps. The
    // same backend written with a trailing slash is the same backend.
    void eachBackendAndSymbolHasItsOwnStamps_data()
    {
        QTest::addColumn<QString>("backendUrl");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("mayAsk");
        QTest::newRow("the same pair") << stagedUrl << stagedSymbol << false;
        QTest::newRow("the same backend with a trailing slash") << stagedUrl + "/" << stagedSymbol << false;
        QTest::newRow("another symbol") << stagedUrl << QStringLiteral("XAUUSD") << true;
        QTest::newRow("another backend") << QStringLiteral("http://127.0.0.1:8001/a") << stagedSymbol << true;
        // Joined with a plain "/", ".../a/b" and "c" give the same text as the staged ".../a" and
        // "b/c", so such a key would refuse this row.
        QTest::newRow("a slash moved from the symbol to the address")
            << stagedUrl + "/b" << QStringLiteral("c") << true;
        // Fails if the key treats a backslash as just another way to write a slash.
        QTest::newRow("a backslash for the slash") << stagedUrl << QStringLiteral("b\\c") << true;
        // Without any separator, ".../ab" and "/c" run together into the same text as ".../a" and
        // "b/c".
        QTest::newRow("the pair run together otherwise")
            << QStringLiteral("http://127.0.0.1:8000/ab") << QStringLiteral("/c") << true;
    }
    void eachBackendAndSymbolHasItsOwnStamps()
    {
        QFETCH(QString, backendUrl);
        QFETCH(QString, symbol);
        QFETCH(bool, mayAsk);
        const AutoTradePolicy policy(std::make_shared<FakeClock>());
        // Both stamps are written at the instant of the question, so a pair that finds them is
        // refused, and a pair that is allowed has found neither.
        policy.noteAttempt(stagedPair());
        policy.noteAnswer(stagedPair(), staged());
        QCOMPARE(policy.mayAsk(switchedOn().copyWith({.backendUrl = backendUrl, .symbol = symbol}), false, false),
                 mayAsk);
    }

    // Read back from the file alone, the stamps of a pair are in one group of their own, with the
    // address and symbol written out beside them for whoever opens the file.
    void stampsSurviveInTheirOwnGroup()
    {
        const auto clock = std::make_shared<FakeClock>();
        // The address is full of characters that carry meaning in settings files, and "%41" would
        // come back as "A" if it were decoded once too often.
        const AppSettings settings = switchedOn().copyWith(
            {.backendUrl = QStringLiteral("http://127.0.0.1:8000/x\\y;z=[1]#%41 b"), .symbol = QStringLiteral("b/c")});
        // Each note is made by a temporary policy that is gone at the end of the statement, so
        // nothing but the store can carry the stamps on.
        AutoTradePolicy(clock).noteAttempt(settings);
        // The two seconds keep the stamps apart, so a mix-up of the two would show in the
        // comparisons below.
        clock->advance(2s);
        AutoTradePolicy(clock).noteAnswer(settings, staged());

        const StoreOfANewProcess restarted;
        QVERIFY(restarted.isReady());
        const AutoTradePolicy policy(clock);
        QCOMPARE(policy.lastEliteAttemptAt(settings), std::optional(clock->now().addSecs(-2)));
        QCOMPARE(policy.lastAutoTradeAt(settings), std::optional(clock->now()));
        const auto store = openPreferenceStore();
        store->beginGroup(QLatin1String(AutoTradePolicy::storeRoot));
        QCOMPARE(store->childGroups().size(), 1);
        // The slashes in the address and symbol must not open nested groups: both values are
        // expected directly inside this single child group.
        store->beginGroup(store->childGroups().constFirst());
        QCOMPARE(store->value(QStringLiteral("backend_url")).toString(), settings.backendUrl);
        QCOMPARE(store->value(QStringLiteral("symbol")).toString(), settings.symbol);
    }

    // What another client of the same profile stored a moment ago counts at the next check.
    void stampOfAnotherClientCounts()
    {
        const auto clock = std::make_shared<FakeClock>();
        const AutoTradePolicy policy(clock);
        // The same policy object is asked before and after the file is swapped, so an answer or
        // stamp remembered from this first call would make the later check fail.
        QVERIFY(policy.mayAsk(switchedOn(), false, false));
        // The path is taken before the other store exists, because inside the block
        // openPreferenceStore() leads to the other client's file.
        const QString file = openPreferenceStore()->fileName();
        {
            // The other client writes a file of its own and puts it in the place of this one's.
            const StoreOfANewProcess other;
            QVERIFY(other.isReady());
            policy.noteAttempt(switchedOn());
            const QString theirs = openPreferenceStore()->fileName();
            // QFile::copy does not overwrite an existing file, so the old one has to go first.
            QVERIFY(QFile::remove(file));
            QVERIFY(QFile::copy(theirs, file));
        }
        QVERIFY(!policy.mayAsk(switchedOn(), false, false));
        clock->advance(1min);
        QVERIFY(policy.mayAsk(switchedOn(), false, false));
    }

    // A stamp later than now restarts the wait from now, and lasts no longer than the wait; a
    // value that is not an instant counts as absent.
    void strayStamps_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("waitSeconds"); // 0: a request may go at once

        const QString staged = QStringLiteral("last_auto_trade_at");
        const QString attempted = QStringLiteral("last_elite_attempt_at");
        // The waits in these rows hold because the test's own default FakeClock starts at this
        // same instant.
        const QDateTime now = FakeClock().now();
        QTest::newRow("staged order a day ahead")
            << staged << now.addDays(1).toUTC().toString(Qt::ISODateWithMs) << 15 * 60;
        QTest::newRow("request in the year 9999") << attempted << QStringLiteral("9999-12-31T23:59:59.999Z") << 60;
        // The text shows a wall time five hours ahead of UTC. If the offset were ignored, the
        // stamp would seem to lie in the future and the wait would be the full 900 seconds instead
        // of the remaining 840.
        QTest::newRow("staged order a minute ago, with an offset")
            << staged << now.addSecs(-60).toOffsetFromUtc(5 * 3600).toString(Qt::ISODateWithMs) << 14 * 60;
        QTest::newRow("staged order, not a time") << staged << QStringLiteral("garbage") << 0;
        QTest::newRow("request, no such day") << attempted << QStringLiteral("2024-13-45T09:00:00Z") << 0;
        // The digits name the present moment, so if this stamp were accepted the cool-down would
        // refuse the request. A wait of 0 shows that it is dropped.
        QTest::newRow("staged order, a wall time without offset") << staged << now.toString(Qt::ISODate) << 0;
        QTest::newRow("staged order, empty") << staged << QString() << 0;
    }
    void strayStamps()
    {
        QFETCH(QString, key);
        QFETCH(QString, stored);
        QFETCH(int, waitSeconds);
        // Written straight into the store, past the policy, because noteAttempt and noteAnswer
        // take their times from the clock and could not produce such values.
        openPreferenceStore()->setValue(
            AutoTradePolicy::storeGroup(switchedOn().backendUrl, switchedOn().symbol) + '/' + key, stored);

        const auto clock = std::make_shared<FakeClock>();
        const AutoTradePolicy policy(clock);
        if (waitSeconds == 0) {
            QVERIFY(policy.mayAsk(switchedOn(), false, false));
            return;
        }
        QVERIFY(!policy.mayAsk(switchedOn(), false, false));
        // For a stamp in the future the wait runs from the start of the test. If every call to
        // mayAsk restarted it, the last check would still be refused.
        clock->advance(std::chrono::seconds(waitSeconds - 1));
        QVERIFY(!policy.mayAsk(switchedOn(), false, false));
        clock->advance(1s);
        QVERIFY(policy.mayAsk(switchedOn(), false, false));
    }

    // The cool-down is measured in elapsed time: a program restarted in another time zone, or a
    // night when the clocks go forward, neither shortens nor stretches it.
    void cooldownIsElapsedTime_data()
    {
        QTest::addColumn<QByteArray>("zoneBefore");
        QTest::addColumn<QByteArray>("zoneAfter");
        QTest::addColumn<QDateTime>("stagedAt");

        // At UTC+14 this is 23:05:03 on 1 March, at UTC-10 it is 23:05:03 on 29 February. A stamp
        // kept as bare wall time would thus be a whole day off after the change of zone.
        const QDateTime morning(QDate(2024, 3, 1), QTime(9, 5, 3), Qt::UTC);
        // POSIX zones, which need no time zone database; their sign is the reverse of ISO's.
        QTest::newRow("restarted 24 hours further west") << QByteArray("EAST-14") << QByteArray("WEST10") << morning;
        QTest::newRow("restarted 24 hours further east") << QByteArray("WEST10") << QByteArray("EAST-14") << morning;
        // On 31 March 2024 the clocks jump from 02:00 to 03:00 at 01:00 UTC. The order is staged
        // at 01:55 local time and the wait ends at 03:10, which is 75 minutes by the wall clock
        // but 15 elapsed.
        const QByteArray central = "CET-1CEST,M3.5.0,M10.5.0/3";
        QTest::newRow("clocks go forward in between")
            << central << central << QDateTime(QDate(2024, 3, 31), QTime(0, 55), Qt::UTC);
    }
    void cooldownIsElapsedTime()
    {
        QFETCH(QByteArray, zoneBefore);
        QFETCH(QByteArray, zoneAfter);
        QFETCH(QDateTime, stagedAt);
        // Must exist before the first set(), since its constructor saves the zone to be restored.
        const LocalZone zone;

        zone.set(zoneBefore);
        // fromMSecsSinceEpoch yields a local time, so the conversion has to come after the zone is
        // set for the clock to report times in that zone.
        const auto clock = std::make_shared<FakeClock>(QDateTime::fromMSecsSinceEpoch(stagedAt.toMSecsSinceEpoch()));
        AutoTradePolicy(clock).noteAnswer(switchedOn(), staged());

        zone.set(zoneAfter);
        // A second clock and a second policy stand for the restarted program: the first pair is
        // not used again, and the stamp arrives through the store. The clock starts 899 seconds
        // after the order, one short of the cool-down.
        const auto later = std::make_shared<FakeClock>(
            QDateTime::fromMSecsSinceEpoch(stagedAt.addSecs(15 * 60 - 1).toMSecsSinceEpoch()));
        const AutoTradePolicy policy(later);
        QVERIFY(!policy.mayAsk(switchedOn(), false, false));
        later->advance(1s);
        QVERIFY(policy.mayAsk(switchedOn(), false, false));
    }

    void answerLines_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("line"); // "-" for no line
        QTest::addColumn<bool>("startsCooldown");
        QTest::newRow("staged") << QByteArray(
            R"({"success":true,"order_type":"BUY_STOP","ticket":5,"price":2350.5,"risk_reward":2.5})")
                                << QStringLiteral("Elite BUY_STOP pending order #5 at 2350.5 \u00B7 2.5R target")
                                << true;
        // A field missing from the answer is written as "null" in the line and does not stop the
        // cool-down from starting.
        QTest::newRow("staged without a ratio")
            << QByteArray(R"({"success":true,"order_type":"SELL_STOP","ticket":6,"price":2300})")
            << QStringLiteral("Elite SELL_STOP pending order #6 at 2300 \u00B7 nullR target") << true;
        // Only the JSON boolean true counts as staged. The text "true" and the number 1 are read
        // as refusals and leave the cool-down alone.
        QTest::newRow("success as text is a refusal")
            << QByteArray(R"({"success":"true","message":"odd"})") << QStringLiteral("Elite setup: odd") << false;
        QTest::newRow("success as 1 is a refusal")
            << QByteArray(R"({"success":1})") << QStringLiteral("Elite setup: null") << false;
        // The phrase is looked for anywhere in the message but with its exact case, as the next
        // row shows. A match gives no log line at all.
        QTest::newRow("no setup, said anywhere")
            << QByteArray(R"({"success":false,"message":"Scan: No high-confluence setup now"})") << QStringLiteral("-")
            << false;
        QTest::newRow("lower case is another message")
            << QByteArray(R"({"success":false,"message":"no high-confluence setup"})")
            << QStringLiteral("Elite setup: no high-confluence setup") << false;
        QTest::newRow("no message") << QByteArray(R"({"success":false})") << QStringLiteral("Elite setup: null")
                                    << false;
        // The same numeric message makes a refusal throw in malformedAnswersAreRefused, so
        // fromJson must look at "success" before it checks the type of "message".
        QTest::newRow("a staged order's message is not read")
            << QByteArray(R"({"success":true,"ticket":7,"message":3})")
            << QStringLiteral("Elite null pending order #7 at null \u00B7 nullR target") << true;
    }
    void answerLines()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, line);
        QFETCH(bool, startsCooldown);
        const AutoTradePolicy policy(std::make_shared<FakeClock>());
        const std::optional<QString> logged =
            policy.noteAnswer(switchedOn(), EliteOrderAnswer::fromJson(Json::parse(answer)));
        // An empty optional means nothing to log and is mapped to the "-" of the table.
        QCOMPARE(logged.value_or(QStringLiteral("-")), line);
        QCOMPARE(policy.lastAutoTradeAt(switchedOn()).has_value(), startsCooldown);
    }

    void malformedAnswersAreRefused_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("error");
        QTest::newRow("a number for a message") << QByteArray(R"({"success":false,"message":3})")
                                                << QStringLiteral(R"("message": expected a string, got number)");
        QTest::newRow("not an object") << QByteArray(
            "[]") << QStringLiteral("elite pending order answer: expected an object, got an array");
    }
    void malformedAnswersAreRefused()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, error);
        try {
            EliteOrderAnswer::fromJson(Json::parse(answer));
            // Reached only when fromJson returns normally, so an answer that is accepted by
            // mistake fails the test.
            QFAIL("no TypeError");
        } catch (const TypeError &e) {
            QCOMPARE(QString::fromUtf8(e.what()), error);
        }
    }

    // failureLine is static and needs no policy or store. It puts a fixed prefix before the error
    // text and leaves that text as it is.
    void failureLine()
    {
        QCOMPARE(
            AutoTradePolicy::failureLine(QStringLiteral("Could not reach backend at http://127.0.0.1:9 (refused)")),
            QStringLiteral("Elite pending order failed: Could not reach backend at http://127.0.0.1:9 (refused)"));
    }
};

BREVENOR_TEST_MAIN(AutoTradePolicyTest)
#include "test_auto_trade_policy.moc"
