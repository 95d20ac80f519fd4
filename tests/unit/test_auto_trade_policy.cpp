// SPDX-License-Identifier: MIT
#include "models/json_reader.h"
#include "providers/auto_trade_policy.h"
#include "support/test_main.h"
#include "test_trading_fixture.h"

using brevenor::AppSettings;
using brevenor::AutoTradePolicy;
using brevenor::EliteOrderAnswer;
using brevenor::TypeError;
using brevenor::test::FakeClock;
using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

namespace {

AppSettings switchedOn(int cooldownMinutes = 15)
{
    return AppSettings::defaults.copyWith({.autoTradeCooldownMinutes = cooldownMinutes, .autoTradeEnabled = true});
}

EliteOrderAnswer staged()
{
    return EliteOrderAnswer::fromJson(
        Json::parse(R"({"success":true,"order_type":"BUY_STOP","ticket":5,"price":2350.5,"risk_reward":2.5})"));
}

} // namespace

// The gates, the throttle, the cool-down and the log lines, with the clock in the test's hand and
// no backend at all.
class AutoTradePolicyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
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
        const AutoTradePolicy policy(std::make_shared<FakeClock>());
        QCOMPARE(
            policy.mayAsk(AppSettings::defaults.copyWith({.autoTradeEnabled = enabled}), positionsOpen, ordersPending),
            mayAsk);
    }

    // A minute between requests, whatever came of them; exactly a minute is enough.
    void throttle()
    {
        const auto clock = std::make_shared<FakeClock>();
        AutoTradePolicy policy(clock);
        policy.noteAttempt();
        QCOMPARE(policy.lastEliteAttemptAt(), std::optional(clock->now()));
        clock->advance(59s);
        QVERIFY(!policy.mayAsk(switchedOn(), false, false));
        clock->advance(1s);
        QVERIFY(policy.mayAsk(switchedOn(), false, false));
    }

    // The cool-down counts from the staged order's answer, and a refusal does not start it.
    void cooldown()
    {
        const auto clock = std::make_shared<FakeClock>();
        AutoTradePolicy policy(clock);
        policy.noteAttempt();
        policy.noteAnswer(EliteOrderAnswer::fromJson(Json::parse(R"({"success":false,"message":"busy"})")));
        QVERIFY(!policy.lastAutoTradeAt());

        clock->advance(2min);
        policy.noteAttempt();
        clock->advance(3s);
        const QDateTime stagedAt = clock->now();
        policy.noteAnswer(staged());
        QCOMPARE(policy.lastAutoTradeAt(), std::optional(stagedAt));
        clock->advance(20min - 1s);
        QVERIFY(!policy.mayAsk(switchedOn(20), false, false));
        clock->advance(1s);
        QVERIFY(policy.mayAsk(switchedOn(20), false, false));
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
        QTest::newRow("staged without a ratio")
            << QByteArray(R"({"success":true,"order_type":"SELL_STOP","ticket":6,"price":2300})")
            << QStringLiteral("Elite SELL_STOP pending order #6 at 2300 \u00B7 nullR target") << true;
        QTest::newRow("success as text is a refusal")
            << QByteArray(R"({"success":"true","message":"odd"})") << QStringLiteral("Elite setup: odd") << false;
        QTest::newRow("success as 1 is a refusal")
            << QByteArray(R"({"success":1})") << QStringLiteral("Elite setup: null") << false;
        QTest::newRow("no setup, said anywhere")
            << QByteArray(R"({"success":false,"message":"Scan: No high-confluence setup now"})") << QStringLiteral("-")
            << false;
        QTest::newRow("lower case is another message")
            << QByteArray(R"({"success":false,"message":"no high-confluence setup"})")
            << QStringLiteral("Elite setup: no high-confluence setup") << false;
        QTest::newRow("no message") << QByteArray(R"({"success":false})") << QStringLiteral("Elite setup: null")
                                    << false;
        QTest::newRow("a staged order's message is not read")
            << QByteArray(R"({"success":true,"ticket":7,"message":3})")
            << QStringLiteral("Elite null pending order #7 at null \u00B7 nullR target") << true;
    }
    void answerLines()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, line);
        QFETCH(bool, startsCooldown);
        AutoTradePolicy policy(std::make_shared<FakeClock>());
        const std::optional<QString> logged = policy.noteAnswer(EliteOrderAnswer::fromJson(Json::parse(answer)));
        QCOMPARE(logged.value_or(QStringLiteral("-")), line);
        QCOMPARE(policy.lastAutoTradeAt().has_value(), startsCooldown);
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
            QFAIL("no TypeError");
        } catch (const TypeError &e) {
            QCOMPARE(QString::fromUtf8(e.what()), error);
        }
    }

    void failureLine()
    {
        QCOMPARE(
            AutoTradePolicy::failureLine(QStringLiteral("Could not reach backend at http://127.0.0.1:9 (refused)")),
            QStringLiteral("Elite pending order failed: Could not reach backend at http://127.0.0.1:9 (refused)"));
    }
};

BREVENOR_TEST_MAIN(AutoTradePolicyTest)
#include "test_auto_trade_policy.moc"
