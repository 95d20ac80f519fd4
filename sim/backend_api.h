// SPDX-License-Identifier: MIT
#pragma once

#include "router.h"

#include <optional>
#include <string>

namespace sim {

class Broker;
class Market;

// The trading backend's HTTP interface as the client expects it, seen from the server.
class BackendApi
{
public:
    BackendApi(Market &market, Broker &broker);

    void handle(const HttpRequest &request, const Reply &reply) const { m_router.route(request, reply); }

    // Admin: make every analysis answer this verdict ("BUY", "SELL", "HOLD"), or stop doing so.
    void forceSignal(std::optional<std::string> action) { m_forcedSignal = std::move(action); }
    const std::optional<std::string> &forcedSignal() const { return m_forcedSignal; }

private:
    void account(const Reply &reply) const;
    void analysis(const QString &symbol, const Reply &reply) const;
    void candles(const QString &symbol, const Reply &reply) const;
    void history(const HttpRequest &request, const Reply &reply) const;
    void trade(const HttpRequest &request, const Reply &reply) const;
    void closePosition(const QString &ticket, const Reply &reply) const;
    void cancelOrder(const QString &ticket, const Reply &reply) const;
    void elitePendingOrder(const HttpRequest &request, const Reply &reply) const;

    // Candles and analysis change only with the market: their answers are built once per tick.
    struct CachedBody
    {
        quint64 revision = ~quint64(0);
        std::optional<std::string> forced;
        HttpResponse response;
    };
    mutable CachedBody m_candlesCache;
    mutable CachedBody m_analysisCache;

    Market &m_market;
    Broker &m_broker;
    Router m_router;
    std::optional<std::string> m_forcedSignal;
};

} // namespace sim
