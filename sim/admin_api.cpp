// SPDX-License-Identifier: MIT
#include "admin_api.h"

#include "backend_api.h"
#include "faults.h"
#include "market.h"

#include <cmath>

namespace sim {
namespace {

// The admin settings and market bodies are objects of optional members.
std::optional<Json> parseJsonObjectBody(const HttpRequest &request, const Reply &reply)
{
    std::optional<Json> body = parseJsonBody(request, reply);
    // A null result means the reply has already been sent, by parseJsonBody or just below, so
    // callers return without answering again. The object check matters because find() on an array
    // or a number yields end(): without it a body such as [1] would look like an object with no
    // members and get a 200.
    if (body && !body->is_object()) {
        reply.send(errorResponse(400, QStringLiteral("the body must be a JSON object")));
        return std::nullopt;
    }
    return body;
}

} // namespace

// Registers the routes once; handle() then only dispatches. The handlers capture this, so the
// object must stay at one address for as long as its router can be called.
AdminApi::AdminApi(const char *service, FaultInjector &faults, Market *market, BackendApi *backend)
    : m_faults(faults), m_market(market), m_backend(backend)
{
    // Copied into a std::string that the handler captures by value, so the route does not depend
    // on how long the caller's character pointer stays valid.
    const std::string name = service;
    m_router.add("GET", QStringLiteral("/__sim"), [name](const HttpRequest &, const QStringList &, const Reply &reply) {
        reply.send(jsonResponse(200, Json{{"service", name}, {"simulator", "brevenor-sim"}}));
    });
    m_router.add("GET", QStringLiteral("/__sim/faults"),
                 [this](const HttpRequest &, const QStringList &, const Reply &reply) {
                     reply.send(jsonResponse(200, m_faults.toJson()));
                 });
    m_router.add("POST", QStringLiteral("/__sim/faults"),
                 [this](const HttpRequest &r, const QStringList &, const Reply &reply) { addRule(r, reply); });
    m_router.add("DELETE", QStringLiteral("/__sim/faults"),
                 [this](const HttpRequest &, const QStringList &, const Reply &reply) {
                     reply.send(jsonResponse(200, Json{{"removed", m_faults.clearRules()}}));
                 });
    m_router.add("DELETE", QStringLiteral("/__sim/faults/{}"),
                 [this](const HttpRequest &, const QStringList &p, const Reply &reply) {
                     bool ok = false;
                     const int id = p[0].toInt(&ok);
                     // ok is tested first because a failed toInt() yields 0, which must not be
                     // looked up as an id. Text that is no integer and an id without a rule both
                     // end in the 404, which echoes at most 20 characters of the path.
                     if (ok && m_faults.removeRule(id))
                         reply.send(jsonResponse(200, Json{{"removed", 1}}));
                     else
                         reply.send(errorResponse(404, QStringLiteral("No fault rule %1").arg(p[0].left(20))));
                 });
    m_router.add("PUT", QStringLiteral("/__sim/faults/settings"),
                 [this](const HttpRequest &r, const QStringList &, const Reply &reply) { changeSettings(r, reply); });
    // marketJson() and steerMarket() use both pointers without a check, so their routes exist only
    // when both were given.
    if (m_market && m_backend) {
        m_router.add("GET", QStringLiteral("/__sim/market"),
                     [this](const HttpRequest &, const QStringList &, const Reply &reply) {
                         reply.send(jsonResponse(200, marketJson()));
                     });
        m_router.add("POST", QStringLiteral("/__sim/market"),
                     [this](const HttpRequest &r, const QStringList &, const Reply &reply) { steerMarket(r, reply); });
    }
}

// Parses, adds and echoes the rule with status 201. The echo carries the id that the injector
// assigned, which the client needs for a later DELETE of this one rule.
void AdminApi::addRule(const HttpRequest &request, const Reply &reply)
{
    const std::optional<Json> body = parseJsonBody(request, reply);
    if (!body)
        return;
    QString problem;
    const std::optional<FaultRule> rule = faultRuleFromJson(*body, &problem);
    if (!rule) {
        reply.send(errorResponse(400, problem));
        return;
    }
    FaultRule added = *rule;
    added.id = m_faults.addRule(*rule);
    reply.send(jsonResponse(201, faultRuleToJson(added)));
}

// Checks every member before it applies the first one, so a refused request changes nothing:
// {"latency_ms": 200, "failure_rate": 2} gets a 400 and the latency stays as it was. Absent
// members keep their current setting.
void AdminApi::changeSettings(const HttpRequest &request, const Reply &reply)
{
    const std::optional<Json> body = parseJsonObjectBody(request, reply);
    if (!body)
        return;
    const auto latency = body->find("latency_ms");
    // Only JSON integers pass, so 200.0 is refused. The upper bound also keeps the later
    // get<int>() within range.
    if (latency != body->end()
        && (!latency->is_number_integer() || latency->get<long long>() < 0 || latency->get<long long>() > 600000)) {
        reply.send(errorResponse(400, QStringLiteral("\"latency_ms\" must be an integer from 0 to 600000")));
        return;
    }
    const auto rate = body->find("failure_rate");
    // The range test is negated as a whole, so a value that compares false with everything, such
    // as NaN, is refused too.
    if (rate != body->end() && (!rate->is_number() || !(rate->get<double>() >= 0.0 && rate->get<double>() <= 1.0))) {
        reply.send(errorResponse(400, QStringLiteral("\"failure_rate\" must be a number from 0 to 1")));
        return;
    }
    // Stays null when the member is absent, which the apply step below reads as "leave the kinds
    // alone".
    std::optional<QList<RandomFailure>> kinds;
    if (const auto names = body->find("failure_kinds"); names != body->end()) {
        QString problem;
        kinds = randomFailuresFromJson(*names, &problem);
        if (!kinds) {
            reply.send(errorResponse(400, problem));
            return;
        }
    }
    if (latency != body->end())
        m_faults.setLatencyMs(latency->get<int>());
    if (kinds)
        m_faults.setFailureKinds(*kinds);
    if (rate != body->end())
        m_faults.setFailureRate(rate->get<double>());
    reply.send(jsonResponse(200, m_faults.toJson()));
}

// Moves the price, sets the forced signal, or both. As in changeSettings(), both members are
// checked before either takes effect.
void AdminApi::steerMarket(const HttpRequest &request, const Reply &reply)
{
    const std::optional<Json> body = parseJsonObjectBody(request, reply);
    if (!body)
        return;
    const auto price = body->find("price");
    if (price != body->end()
        && (!price->is_number() || !std::isfinite(price->get<double>()) || price->get<double>() < 1.0
            || price->get<double>() > 1e6)) {
        reply.send(errorResponse(400, QStringLiteral("\"price\" must be a number from 1 to 1000000")));
        return;
    }
    const auto signal = body->find("signal");
    // Three cases are kept apart: an absent signal leaves the current one in force, null clears
    // it, and a string replaces it. forced is empty for the first two, so the apply step has to
    // look at the iterator as well.
    std::optional<std::string> forced;
    if (signal != body->end() && !signal->is_null()) {
        // A value of another type becomes empty text and fails the comparison, which gives a 400
        // where get<std::string>() would throw.
        const std::string text = signal->is_string() ? signal->get<std::string>() : std::string();
        if (text != "BUY" && text != "SELL" && text != "HOLD") {
            reply.send(errorResponse(400, QStringLiteral("\"signal\" must be \"BUY\", \"SELL\", \"HOLD\" or null")));
            return;
        }
        forced = text;
    }
    if (signal != body->end())
        m_backend->forceSignal(forced);
    if (price != body->end())
        m_market->jumpTo(price->get<double>());
    reply.send(jsonResponse(200, marketJson()));
}

Json AdminApi::marketJson() const
{
    const auto &forced = m_backend->forcedSignal();
    return Json{{"symbol", Market::symbol().toStdString()},
                {"bid", m_market->bid()},
                {"ask", m_market->ask()},
                {"signal", forced ? Json(*forced) : Json(nullptr)}};
}

} // namespace sim
