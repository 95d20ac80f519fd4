// SPDX-License-Identifier: MIT
#pragma once

#include "router.h"

namespace sim {

class BackendApi;
class FaultInjector;
class Market;

// The simulator's own endpoints under /__sim, on both ports, for loopback peers only (the
// server checks the peer). They script faults and, on the backend, steer the market:
//   GET    /__sim                 which service this is
//   GET    /__sim/faults          latency, failure rate and the scripted rules
//   POST   /__sim/faults          add a rule: {"path": glob, "method"?, "count"?: n or -1,
//                                   "action"?: "status"|"delay"|"hang"|"close"|"truncate",
//                                   "status"?, "body"?, "content_type"?, "delay_ms"?}
//   DELETE /__sim/faults          remove every rule
//   DELETE /__sim/faults/{id}     remove one rule
//   PUT    /__sim/faults/settings {"latency_ms"?, "failure_rate"?}
//   GET    /__sim/market          bid, ask and the forced signal (backend only)
//   POST   /__sim/market          {"price"?: new mid price, "signal"?: "BUY"|"SELL"|"HOLD"|null}
class AdminApi
{
public:
    AdminApi(const char *service, FaultInjector &faults, Market *market = nullptr, BackendApi *backend = nullptr);

    void handle(const HttpRequest &request, const Reply &reply) const { m_router.route(request, reply); }

private:
    void addRule(const HttpRequest &request, const Reply &reply);
    void changeSettings(const HttpRequest &request, const Reply &reply);
    void steerMarket(const HttpRequest &request, const Reply &reply);
    Json marketJson() const;

    FaultInjector &m_faults;
    Market *m_market;
    BackendApi *m_backend;
    Router m_router;
};

} // namespace sim
