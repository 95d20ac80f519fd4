// SPDX-License-Identifier: MIT
#pragma once

#include "http_message.h"

#include <QString>

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace sim {

class Market;

struct Position
{
    qint64 ticket = 0;
    std::string symbol;
    std::string type; // "BUY" or "SELL"
    double volume = 0, priceOpen = 0, sl = 0, tp = 0; // sl and tp are 0.0 when not set
    qint64 openTime = 0;
    qint64 magic = 0;
    std::string comment;
};

struct PendingOrder
{
    qint64 ticket = 0;
    std::string symbol;
    std::string type; // "BUY_STOP" or "SELL_STOP"
    double volume = 0, priceOpen = 0, sl = 0, tp = 0;
    qint64 timeSetup = 0;
    qint64 magic = 0;
    std::string comment;
};

struct ClosedTrade
{
    qint64 ticket = 0; // the closing deal
    qint64 positionId = 0;
    std::string symbol;
    std::string type; // direction of the position, "BUY" or "SELL"
    double volume = 0, priceOpen = 0, price = 0, profit = 0;
    qint64 openTime = 0, time = 0;
    std::string reason; // "sl", "tp" or "client"
    std::string comment;
};

// MetaTrader-like outcome of a market order.
struct TradeResult
{
    bool success = false;
    std::optional<qint64> ticket;
    double volume = 0;
    std::optional<double> price;
    int retcode = 0;
    std::string message;
};

struct AccountConfig
{
    qint64 login = 0;
    std::string server;
    bool live = false;
    double balance = 10000.0;
    int leverage = 100;
};

// The paper-trading account: market positions, stop orders and history, priced from Market.
// Contract size 100 oz per lot; 1 pip is 0.1 (ten cents).
class Broker
{
public:
    static constexpr double kContractSize = 100.0;
    static constexpr double kPip = 0.1;
    static constexpr int kRetDone = 10009, kRetInvalid = 10013, kRetInvalidVolume = 10014, kRetInvalidStops = 10016,
                         kRetNoMoney = 10019;

    Broker(const Market &market, AccountConfig config, std::function<qint64()> clock);

    TradeResult openMarket(const std::string &side, const std::string &symbol, double volume, double slPips,
                           double tpPips, const std::string &comment, qint64 magic);
    bool close(qint64 ticket);
    bool cancel(qint64 ticket);
    qint64 placeStopOrder(const std::string &type, double volume, double price, double sl, double tp, qint64 magic,
                          const std::string &comment);
    // Closes positions whose SL or TP was reached and fills stop orders that were crossed.
    void onTick();

    bool hasExposure() const { return !m_positions.empty() || !m_orders.empty(); }
    double balance() const { return m_balance; }
    double freeMargin() const;

    Json accountJson() const;
    Json positionsJson(const QString &symbol) const;
    Json pendingOrdersJson(const QString &symbol) const;
    Json historyJson(int hours) const;

private:
    double floatingProfit(const Position &position) const;
    double marginOf(double volume, double price) const;
    void closeAt(std::size_t index, double price, const std::string &reason);

    const Market &m_market;
    AccountConfig m_config;
    std::function<qint64()> m_clock;
    double m_balance;
    qint64 m_nextTicket = 100000001;
    std::vector<Position> m_positions;
    std::vector<PendingOrder> m_orders;
    std::deque<ClosedTrade> m_history; // newest first
};

} // namespace sim
