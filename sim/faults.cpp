// SPDX-License-Identifier: MIT
#include "faults.h"

#include <algorithm>
#include <iterator>

namespace sim {
namespace {

// Decides for each request whether it is delayed, answered with an error, left hanging, closed or
// cut short. Rules arrive as JSON, are checked by faultRuleFromJson and kept in order by the
// injector; plan takes the first that matches and otherwise may draw a random failure. The plan
// only describes the fault, and carrying it out is left to the caller. Rule counters, the random
// generator and the list of failure kinds are state that plan reads or changes, so the order of
// requests affects the outcome.
const std::pair<const char *, FaultRule::Action> kActions[] = {
    {"status", FaultRule::Action::Status}, {"delay", FaultRule::Action::Delay},       {"hang", FaultRule::Action::Hang},
    {"close", FaultRule::Action::Close},   {"truncate", FaultRule::Action::Truncate},
};

const char *actionName(FaultRule::Action action)
{
    for (const auto &[name, value] : kActions) {
        if (value == action)
            return name;
    }
    return "status";
}

const std::pair<const char *, RandomFailure> kRandomFailures[] = {
    {"status", RandomFailure::Status},
    {"hang", RandomFailure::Hang},
    {"close", RandomFailure::Close},
    {"truncate", RandomFailure::Truncate},
};

} // namespace

// One unknown entry rejects the whole list. Duplicates are kept and act as weights: "hang",
// "hang", "close" makes a hang twice as likely as a close. error must not be null, as it is
// written on failure.
std::optional<QList<RandomFailure>> randomFailuresFromJson(const Json &json, QString *error)
{
    const QString problem =
        QStringLiteral("\"failure_kinds\" must be a non-empty list of \"status\", \"hang\", \"close\", \"truncate\"");
    if (!json.is_array() || json.empty()) {
        *error = problem;
        return std::nullopt;
    }
    QList<RandomFailure> kinds;
    for (const Json &item : json) {
        const auto known =
            std::find_if(std::begin(kRandomFailures), std::end(kRandomFailures), [&item](const auto &kind) {
                // The type is tested first because get would throw on a value that is not a
                // string.
                return item.is_string() && item.get<std::string>() == kind.first;
            });
        if (known == std::end(kRandomFailures)) {
            *error = problem;
            return std::nullopt;
        }
        kinds.append(known->second);
    }
    return kinds;
}

// Only path is required. For the other members except body, null counts as absent and leaves the
// default. The first problem ends the parsing with a message in error, which must not be null.
std::optional<FaultRule> faultRuleFromJson(const Json &json, QString *error)
{
    auto fail = [error](const char *text) {
        *error = QString::fromUtf8(text);
        return std::optional<FaultRule>();
    };
    if (!json.is_object())
        return fail("the body must be a JSON object");
    FaultRule rule;

    const auto path = json.find("path");
    if (path == json.end() || !path->is_string() || path->get<std::string>().empty())
        return fail("\"path\" must be a non-empty string, a glob such as \"/candles/*\" or \"*\"");
    rule.pattern = QByteArray::fromStdString(path->get<std::string>());

    if (const auto method = json.find("method"); method != json.end() && !method->is_null()) {
        if (!method->is_string())
            return fail("\"method\" must be a string such as \"GET\"");
        // plan compares methods exactly, so "get" is turned into "GET" here.
        rule.method = QByteArray::fromStdString(method->get<std::string>()).toUpper();
    }
    if (const auto count = json.find("count"); count != json.end() && !count->is_null()) {
        // Zero is refused because plan removes a rule only when its count falls from 1 to 0; -1 is
        // never counted down.
        if (!count->is_number_integer() || count->get<long long>() == 0 || count->get<long long>() < -1
            || count->get<long long>() > 1000000)
            return fail("\"count\" must be an integer from 1 to 1000000, or -1 for until removed");
        rule.remaining = count->get<int>();
    }

    const auto action = json.find("action");
    if (action != json.end() && !action->is_null()) {
        bool known = false;
        for (const auto &[name, value] : kActions) {
            // A value that is not a string matches no name and ends in the same error as an
            // unknown one.
            if (action->is_string() && action->get<std::string>() == name) {
                rule.action = value;
                known = true;
            }
        }
        if (!known)
            return fail("\"action\" must be one of \"status\", \"delay\", \"hang\", \"close\", \"truncate\"");
    }

    if (const auto delay = json.find("delay_ms"); delay != json.end() && !delay->is_null()) {
        if (!delay->is_number_integer() || delay->get<long long>() < 0 || delay->get<long long>() > 600000)
            return fail("\"delay_ms\" must be an integer from 0 to 600000");
        rule.delayMs = delay->get<int>();
    }
    // Checked after both members are read, so their order in the JSON does not matter. Other
    // actions may carry a delay too, and it is then added before the fault.
    if (rule.action == FaultRule::Action::Delay && rule.delayMs == 0)
        return fail("action \"delay\" needs \"delay_ms\"");

    // Starts from a complete 503 answer that the members below replace piece by piece. It is
    // filled for any action, though plan copies it only for Status.
    rule.response = errorResponse(503, QStringLiteral("Simulated fault"));
    if (const auto status = json.find("status"); status != json.end() && !status->is_null()) {
        if (!status->is_number_integer() || status->get<int>() < 100 || status->get<int>() > 599)
            return fail("\"status\" must be an HTTP status from 100 to 599");
        rule.response.status = status->get<int>();
    }
    // Unlike the other members, an explicit null is not skipped: it is sent as the JSON text null.
    if (const auto body = json.find("body"); body != json.end()) {
        // A string is sent as plain text as it is; any other JSON value is sent as JSON.
        if (body->is_string()) {
            rule.response.body = QByteArray::fromStdString(body->get<std::string>());
            rule.response.contentType = "text/plain; charset=utf-8";
        } else {
            rule.response.body = QByteArray::fromStdString(body->dump());
        }
    }
    // Read after body so that an explicit type replaces the text/plain set for a string.
    if (const auto contentType = json.find("content_type"); contentType != json.end() && !contentType->is_null()) {
        if (!contentType->is_string())
            return fail("\"content_type\" must be a string");
        rule.response.contentType = QByteArray::fromStdString(contentType->get<std::string>());
    }
    return rule;
}

// The answer's status and body are listed only for the Status action, the one that uses them.
Json faultRuleToJson(const FaultRule &rule)
{
    Json json = {
        {"id", rule.id},
        {"path", rule.pattern.toStdString()},
        {"method", rule.method.isEmpty() ? Json(nullptr) : Json(rule.method.toStdString())},
        {"action", actionName(rule.action)},
        {"remaining", rule.remaining},
        {"hits", rule.hits},
        {"delay_ms", rule.delayMs},
    };
    if (rule.action == FaultRule::Action::Status) {
        json["status"] = rule.response.status;
        json["body"] = rule.response.body.toStdString();
    }
    return json;
}

// The same seed and the same sequence of draws give the same random failures, so a run can be
// repeated.
FaultInjector::FaultInjector(quint64 seed, int latencyMs, double failureRate)
    : m_latencyMs(latencyMs), m_failureRate(failureRate), m_rng(seed ^ 0x5eedfa17u)
{ }

// Works out the fault for one request and uses up one count of the rule that matched. A matching
// rule also shuts out the random failure, even when it only delays.
FaultPlan FaultInjector::plan(const QByteArray &method, const QByteArray &path)
{
    FaultPlan plan;
    plan.delayMs = m_latencyMs;

    // Rules are tried in the order they were added, so a broad "*" rule hides those after it.
    for (qsizetype i = 0; i < m_rules.size(); ++i) {
        FaultRule &rule = m_rules[i];
        if ((!rule.method.isEmpty() && rule.method != method) || !globMatch(rule.pattern, path))
            continue;
        ++rule.hits;
        // Added to the general latency: 50 ms plus a rule of 200 ms gives 250 ms.
        plan.delayMs += rule.delayMs;
        switch (rule.action) {
        case FaultRule::Action::Status:
            plan.kind = FaultPlan::Kind::Respond;
            plan.response = rule.response;
            break;
        case FaultRule::Action::Delay:
            plan.kind = FaultPlan::Kind::None;
            break;
        case FaultRule::Action::Hang:
            plan.kind = FaultPlan::Kind::Hang;
            break;
        case FaultRule::Action::Close:
            plan.kind = FaultPlan::Kind::Close;
            break;
        case FaultRule::Action::Truncate:
            plan.kind = FaultPlan::Kind::Truncate;
            break;
        }
        // With a count of 2 the first hit leaves 1 and the second removes the rule. rule is a
        // dangling reference after removeAt, so nothing may use it before the return; the response
        // was copied into the plan above.
        if (rule.remaining > 0 && --rule.remaining == 0)
            m_rules.removeAt(i);
        return plan;
    }

    // A rate of 0 skips the draw and leaves the generator untouched. At 0.25, about one unmatched
    // request in four fails.
    if (m_failureRate > 0.0 && std::uniform_real_distribution<double>(0.0, 1.0)(m_rng) < m_failureRate) {
        // With one kind there is no second draw, so a seeded run that keeps the default kind
        // fails the same requests it always did.
        const RandomFailure kind = m_failureKinds.size() == 1
            ? m_failureKinds.first()
            : m_failureKinds[std::uniform_int_distribution<qsizetype>(0, m_failureKinds.size() - 1)(m_rng)];
        switch (kind) {
        case RandomFailure::Status:
            plan.kind = FaultPlan::Kind::Respond;
            plan.response = errorResponse(503, QStringLiteral("Simulated failure (--failure-rate)"));
            break;
        case RandomFailure::Hang:
            plan.kind = FaultPlan::Kind::Hang;
            break;
        case RandomFailure::Close:
            plan.kind = FaultPlan::Kind::Close;
            break;
        case RandomFailure::Truncate:
            plan.kind = FaultPlan::Kind::Truncate;
            break;
        }
    }
    return plan;
}

void FaultInjector::setFailureKinds(const QList<RandomFailure> &kinds)
{
    // An empty list is ignored, because plan picks an index from 0 to size - 1 and needs at least
    // one kind.
    if (!kinds.isEmpty())
        m_failureKinds = kinds;
}

// Ids come from a counter that clearRules does not reset, so an old id never points to a newer
// rule. Any id or hit count in the argument is overwritten.
int FaultInjector::addRule(FaultRule rule)
{
    rule.id = m_nextId++;
    rule.hits = 0;
    m_rules.append(rule);
    return rule.id;
}

bool FaultInjector::removeRule(int id)
{
    return m_rules.removeIf([id](const FaultRule &rule) { return rule.id == id; }) > 0;
}

int FaultInjector::clearRules()
{
    const int count = int(m_rules.size());
    m_rules.clear();
    return count;
}

Json FaultInjector::toJson() const
{
    Json rules = Json::array();
    for (const FaultRule &rule : m_rules)
        rules.push_back(faultRuleToJson(rule));
    Json kinds = Json::array();
    for (const RandomFailure kind : m_failureKinds) {
        // Translates each kind back through the table used for parsing, so the names shown can be
        // sent back as they are.
        for (const auto &[name, value] : kRandomFailures) {
            if (value == kind)
                kinds.push_back(name);
        }
    }
    return Json{
        {"latency_ms", m_latencyMs}, {"failure_rate", m_failureRate}, {"failure_kinds", kinds}, {"rules", rules}};
}

bool FaultInjector::globMatch(const QByteArray &pattern, const QByteArray &text)
{
    // Iterative matcher with one backtrack point: linear in practice, no recursion.
    qsizetype p = 0, t = 0, star = -1, mark = 0;
    while (t < text.size()) {
        // The star is tested before the literal comparison, so a "*" in the text cannot use it up
        // as an ordinary character. It first matches nothing, and mark remembers where its run
        // would begin.
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = t;
        } else if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
            ++p;
            ++t;
        } else if (star >= 0) {
            // On a mismatch the latest star takes one more byte and matching resumes after it. For
            // "*ab" on "aab", the first try fails at the second "a", mark moves to 1 and "ab" then
            // fits.
            p = star + 1;
            t = ++mark;
        } else {
            return false;
        }
    }
    // Stars left at the end match nothing, so "/x*" accepts "/x"; any other leftover means the
    // text was too short.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

} // namespace sim
