// SPDX-License-Identifier: MIT
#include "broker.h"

#include "market.h"

#include <cmath>

namespace sim {
namespace {

// Keeps a simulated account in memory: orders and positions come in, closed trades go to the
// history and their profit to the balance. Market orders open at once, while stop orders wait in
// m_orders until onTick sees their price crossed and turns them into positions. Each close, by the
// client or by a stop or target, goes through closeAt, the one place that changes the balance
// after construction. Prices are read from the market at the time of the call, so onTick has to
// run after the market has moved. The Json methods only report this state.
constexpr std::size_t kMaxHistory = 5000;

double round2(double value)
{
    return std::round(value * 100.0) / 100.0;
}

// An empty filter accepts any symbol; otherwise case is ignored, so "xauusd" finds XAUUSD.
bool symbolMatches(const QString &filter, const std::string &symbol)
{
    return filter.isEmpty() || filter.compare(QString::fromStdString(symbol), Qt::CaseInsensitive) == 0;
}

} // namespace

// m_balance is read from m_config, not from the moved parameter, which works because m_config is
// declared first. The market is kept by reference and must outlive the broker.
Broker::Broker(const Market &market, AccountConfig config, std::function<qint64()> clock)
    : m_market(market), m_config(std::move(config)), m_clock(std::move(clock)), m_balance(m_config.balance)
{ }

double Broker::floatingProfit(const Position &position) const
{
    const double move =
        position.type == "BUY" ? m_market.bid() - position.priceOpen : position.priceOpen - m_market.ask();
    return round2(move * position.volume * kContractSize);
}

// With leverage 100, 0.1 lot at 2000 ties up 0.1 * 100 * 2000 / 100 = 200. Leverage must not be 0.
double Broker::marginOf(double volume, double price) const
{
    return volume * kContractSize * price / double(m_config.leverage);
}

// Margin is taken at the opening price, so it stays fixed while a position is open and only the
// floating profit moves the result. Pending orders tie up nothing.
double Broker::freeMargin() const
{
    double profit = 0.0, margin = 0.0;
    for (const Position &position : m_positions) {
        profit += floatingProfit(position);
        margin += marginOf(position.volume, position.priceOpen);
    }
    return m_balance + profit - margin;
}

// Checks run from symbol to side, volume, stops and margin, and the first failure returns its
// retcode with no state changed and no ticket used.
TradeResult Broker::openMarket(const std::string &side, const std::string &symbol, double volume, double slPips,
                               double tpPips, const std::string &comment, qint64 magic)
{
    TradeResult result;
    result.volume = volume;
    if (!Market::isSymbol(QString::fromStdString(symbol))) {
        result.retcode = kRetInvalid;
        result.message = "Unknown symbol " + symbol + "; the simulator trades XAUUSD only";
        return result;
    }
    if (side != "BUY" && side != "SELL") {
        result.retcode = kRetInvalid;
        result.message = "Action must be BUY or SELL";
        return result;
    }
    const double lots = std::round(volume * 100.0) / 100.0;
    // The comparison is written as a negated range so that NaN fails it as well. The second part
    // rejects sizes off the 0.01 step, such as 0.015, while 1e-9 forgives binary rounding.
    if (!(volume >= 0.01 && volume <= 50.0) || std::abs(lots - volume) > 1e-9) {
        result.retcode = kRetInvalidVolume;
        result.message = "Invalid volume: lots from 0.01 to 50 in steps of 0.01";
        return result;
    }
    if (!(slPips >= 0.0 && slPips <= 100000.0) || !(tpPips >= 0.0 && tpPips <= 100000.0)) {
        result.retcode = kRetInvalidStops;
        result.message = "Invalid stops: sl_pips and tp_pips must be from 0 to 100000";
        return result;
    }
    const bool buy = side == "BUY";
    const double price = buy ? m_market.ask() : m_market.bid();
    // Compared before the position is added, so freeMargin covers only what is already open. An
    // exact match is accepted.
    if (marginOf(lots, price) > freeMargin()) {
        result.retcode = kRetNoMoney;
        result.message = "Not enough money: free margin is below the margin this order needs";
        return result;
    }
    const double direction = buy ? 1.0 : -1.0;
    Position position;
    position.ticket = m_nextTicket++;
    position.symbol = Market::symbol().toStdString();
    position.type = side;
    position.volume = lots;
    position.priceOpen = price;
    // Stops are distances from the opening price, mirrored by direction for a SELL: a BUY at 2000
    // with 50 pips gets 2000 - 50 * 0.1 = 1995. Zero pips stores 0.0, which onTick reads as not
    // set.
    position.sl = slPips > 0 ? round2(price - direction * slPips * kPip) : 0.0;
    position.tp = tpPips > 0 ? round2(price + direction * tpPips * kPip) : 0.0;
    position.openTime = m_clock();
    position.magic = magic;
    position.comment = comment;
    m_positions.push_back(position);

    result.success = true;
    result.ticket = position.ticket;
    result.price = price;
    result.retcode = kRetDone;
    result.message = "Request executed";
    return result;
}

// Books the position at index as a closed trade and removes it. The closing deal takes a new
// ticket from the shared counter, and positionId keeps the link to the position. The erase shifts
// later positions down by one, so a caller that goes on looping must allow for it.
void Broker::closeAt(std::size_t index, double price, const std::string &reason)
{
    const Position position = m_positions[index];
    const double move = position.type == "BUY" ? price - position.priceOpen : position.priceOpen - price;
    ClosedTrade trade;
    trade.ticket = m_nextTicket++;
    trade.positionId = position.ticket;
    trade.symbol = position.symbol;
    trade.type = position.type;
    trade.volume = position.volume;
    trade.priceOpen = position.priceOpen;
    trade.price = price;
    trade.profit = round2(move * position.volume * kContractSize);
    trade.openTime = position.openTime;
    trade.time = m_clock();
    trade.reason = reason;
    trade.comment = position.comment;
    m_balance = round2(m_balance + trade.profit);
    // New trades go in front and the oldest drops off the back; historyJson relies on this order.
    m_history.push_front(trade);
    if (m_history.size() > kMaxHistory)
        m_history.pop_back();
    m_positions.erase(m_positions.begin() + std::ptrdiff_t(index));
}

bool Broker::close(qint64 ticket)
{
    for (std::size_t i = 0; i < m_positions.size(); ++i) {
        if (m_positions[i].ticket == ticket) {
            closeAt(i, m_positions[i].type == "BUY" ? m_market.bid() : m_market.ask(), "client");
            return true;
        }
    }
    return false;
}

// Only pending orders are searched. Once an order has filled, its ticket names a position and this
// returns false.
bool Broker::cancel(qint64 ticket)
{
    return std::erase_if(m_orders, [ticket](const PendingOrder &order) { return order.ticket == ticket; }) > 0;
}

// Stores the values as given, without the checks of openMarket. The type must be exactly
// "BUY_STOP" or "SELL_STOP", since onTick handles any other text as a sell stop.
qint64 Broker::placeStopOrder(const std::string &type, double volume, double price, double sl, double tp, qint64 magic,
                              const std::string &comment)
{
    PendingOrder order;
    order.ticket = m_nextTicket++;
    order.symbol = Market::symbol().toStdString();
    order.type = type;
    order.volume = volume;
    order.priceOpen = price;
    order.sl = sl;
    order.tp = tp;
    order.timeSetup = m_clock();
    order.magic = magic;
    order.comment = comment;
    m_orders.push_back(order);
    return order.ticket;
}

void Broker::onTick()
{
    const double bid = m_market.bid(), ask = m_market.ask();
    // Runs backwards because closeAt erases: only positions already visited move.
    for (std::size_t i = m_positions.size(); i-- > 0;) {
        const Position &p = m_positions[i];
        const bool buy = p.type == "BUY";
        const double exit = buy ? bid : ask;
        // A BUY loses downwards and a SELL upwards, hence the mirrored tests. The exit is the
        // current price, not the level: a BUY with stop 1995 closes at 1993 if bid jumps there.
        if (p.sl > 0 && (buy ? exit <= p.sl : exit >= p.sl))
            closeAt(i, exit, "sl");
        else if (p.tp > 0 && (buy ? exit >= p.tp : exit <= p.tp))
            closeAt(i, exit, "tp");
    }
    // Positions were handled first, so one filled here is not tested against its stop or target
    // until the next tick.
    for (std::size_t i = 0; i < m_orders.size();) {
        // Copied because the erase below would invalidate a reference. After a fill the index
        // stays, as the next order has moved into its place.
        const PendingOrder order = m_orders[i];
        const bool buy = order.type == "BUY_STOP";
        if (buy ? ask >= order.priceOpen : bid <= order.priceOpen) {
            m_orders.erase(m_orders.begin() + std::ptrdiff_t(i));
            Position position;
            position.ticket = order.ticket; // MetaTrader keeps the order's ticket for the position
            position.symbol = order.symbol;
            position.type = buy ? "BUY" : "SELL";
            position.volume = order.volume;
            // Fills at the current price, which may be beyond the requested one after a jump.
            position.priceOpen = buy ? ask : bid;
            position.sl = order.sl;
            position.tp = order.tp;
            position.openTime = m_clock();
            position.magic = order.magic;
            position.comment = order.comment;
            m_positions.push_back(position);
        } else {
            ++i;
        }
    }
}

Json Broker::accountJson() const
{
    double profit = 0.0, margin = 0.0;
    for (const Position &position : m_positions) {
        profit += floatingProfit(position);
        margin += marginOf(position.volume, position.priceOpen);
    }
    // Rounded before equity is derived, so that the reported balance and profit add up to the
    // reported equity.
    profit = round2(profit);
    margin = round2(margin);
    const double equity = round2(m_balance + profit);
    // The margin level is a percentage: equity 10050 with margin 200 gives 5025. Without open
    // positions it is 0.0, which avoids a division by zero.
    Json json{
        {"login", m_config.login},
        {"server", m_config.server},
        {"name", "Brevenor Simulator"},
        {"currency", "USD"},
        {"balance", m_balance},
        {"equity", equity},
        {"margin", margin},
        {"margin_free", round2(equity - margin)},
        {"margin_level", margin > 0 ? Json(round2(equity / margin * 100.0)) : Json(0.0)},
        {"profit", profit},
        {"leverage", m_config.leverage},
        {"is_demo", !m_config.live},
    };
    return json;
}

Json Broker::positionsJson(const QString &symbol) const
{
    Json list = Json::array();
    for (const Position &p : m_positions) {
        if (!symbolMatches(symbol, p.symbol))
            continue;
        // The current price is the side the position would close on, matching floatingProfit.
        list.push_back(Json{
            {"ticket", p.ticket},
            {"symbol", p.symbol},
            {"type", p.type},
            {"volume", p.volume},
            {"price_open", p.priceOpen},
            {"price_current", p.type == "BUY" ? m_market.bid() : m_market.ask()},
            {"sl", p.sl},
            {"tp", p.tp},
            {"profit", floatingProfit(p)},
            {"swap", 0.0},
            {"open_time", p.openTime},
            {"magic", p.magic},
            {"comment", p.comment},
        });
    }
    return list;
}

Json Broker::pendingOrdersJson(const QString &symbol) const
{
    Json list = Json::array();
    for (const PendingOrder &o : m_orders) {
        if (!symbolMatches(symbol, o.symbol))
            continue;
        // Here the current price is the side that triggers the order in onTick, ask for a
        // BUY_STOP, so it can be compared directly with price_open.
        list.push_back(Json{
            {"ticket", o.ticket},
            {"symbol", o.symbol},
            {"type", o.type},
            {"volume", o.volume},
            {"price_open", o.priceOpen},
            {"sl", o.sl},
            {"tp", o.tp},
            {"price_current", o.type == "BUY_STOP" ? m_market.ask() : m_market.bid()},
            {"time_setup", o.timeSetup},
            {"magic", o.magic},
            {"comment", o.comment},
        });
    }
    return list;
}

// The clock counts in seconds. hours is widened before the multiplication so that a large value
// does not overflow int.
Json Broker::historyJson(int hours) const
{
    const qint64 since = m_clock() - qint64(hours) * 3600;
    Json list = Json::array();
    for (const ClosedTrade &t : m_history) {
        // Trades are newest first, so the first one that is too old ends the search. This holds as
        // long as the clock does not run backwards.
        if (t.time < since)
            break;
        list.push_back(Json{
            {"ticket", t.ticket},
            {"position_id", t.positionId},
            {"symbol", t.symbol},
            {"type", t.type},
            {"volume", t.volume},
            {"price_open", t.priceOpen},
            {"price", t.price},
            {"profit", t.profit},
            {"time", t.time},
            {"open_time", t.openTime},
            {"reason", t.reason},
            {"comment", t.comment},
        });
    }
    return list;
}

} // namespace sim
