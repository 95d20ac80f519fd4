// SPDX-License-Identifier: MIT
#pragma once

#include "http_message.h"

#include <QList>
#include <QString>

#include <optional>
#include <random>

namespace sim {

// What to do with one request instead of (or before) answering it normally.
struct FaultPlan
{
    enum class Kind { None, Respond, Hang, Close, Truncate };
    Kind kind = Kind::None;
    int delayMs = 0; // wait this long first (the global latency plus a rule's delay)
    HttpResponse response; // for Respond
};

// One scripted fault: applies to the next `remaining` requests whose path matches `pattern`
// (a glob where "*" matches any run of characters, "/" included) and, if set, whose method
// is `method`. remaining < 0 means until the rule is removed.
struct FaultRule
{
    enum class Action { Status, Delay, Hang, Close, Truncate };
    int id = 0;
    QByteArray method;
    QByteArray pattern;
    int remaining = 1;
    Action action = Action::Status;
    int delayMs = 0;
    HttpResponse response;
    int hits = 0;
};

// Reads a rule from the admin endpoint's JSON; gives an error text when it is not valid.
std::optional<FaultRule> faultRuleFromJson(const Json &json, QString *error);
Json faultRuleToJson(const FaultRule &rule);

// What a request that fails at random gets, one kind picked at random per failure.
enum class RandomFailure { Status, Hang, Close, Truncate };

// Reads the admin endpoint's list of kind names; gives an error text when it is not valid.
std::optional<QList<RandomFailure>> randomFailuresFromJson(const Json &json, QString *error);

// The fault policy of one server: a fixed latency, a random failure rate and scripted rules.
// The first rule that matches a request takes effect and counts one use.
class FaultInjector
{
public:
    FaultInjector(quint64 seed, int latencyMs, double failureRate);

    FaultPlan plan(const QByteArray &method, const QByteArray &path);

    int addRule(FaultRule rule);
    bool removeRule(int id);
    int clearRules();
    void setLatencyMs(int latencyMs) { m_latencyMs = latencyMs; }
    void setFailureRate(double rate) { m_failureRate = rate; }
    // Never empty: the setter keeps the kinds in force when given none.
    void setFailureKinds(const QList<RandomFailure> &kinds);
    Json toJson() const;

    static bool globMatch(const QByteArray &pattern, const QByteArray &text);

private:
    int m_latencyMs;
    double m_failureRate;
    QList<RandomFailure> m_failureKinds{RandomFailure::Status};
    std::mt19937_64 m_rng;
    QList<FaultRule> m_rules;
    int m_nextId = 1;
};

} // namespace sim
