// SPDX-License-Identifier: MIT
#pragma once

#include "records/trade_side.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>

// The properties of the listed records are the roles their tiles read, one declaration each: a
// field a tile shows gets a Q_PROPERTY beside it, and the list carries it from then on.
namespace brevenor {

// The key of a row with a side: "7001/0".
inline QString sideKey(qint64 ticket, TradeSide side)
{
    return QString::number(ticket) + QLatin1Char('/') + QString::number(int(side));
}

// An open position, a row of the positions list.
struct Position
{
    Q_GADGET
    Q_PROPERTY(qint64 ticket MEMBER ticket CONSTANT)
    Q_PROPERTY(QString symbol MEMBER symbol CONSTANT)
    // As received; what a view shows for a side it does not know.
    Q_PROPERTY(QString type MEMBER type CONSTANT)
    // A TradeSide.
    Q_PROPERTY(int side READ sideValue CONSTANT)
    Q_PROPERTY(double volume MEMBER volume CONSTANT)
    Q_PROPERTY(double priceOpen MEMBER priceOpen CONSTANT)
    Q_PROPERTY(double priceCurrent MEMBER priceCurrent CONSTANT)
    Q_PROPERTY(double profit MEMBER profit CONSTANT)

public:
    qint64 ticket = 0;
    QString symbol;
    QString type;
    TradeSide side = TradeSide::unknown;
    double volume = 0;
    double priceOpen = 0;
    double priceCurrent = 0;
    double profit = 0;

    int sideValue() const { return int(side); }
    // A ticket that comes back on the other side is another row, never the old one recoloured.
    QVariant rowKey() const { return sideKey(ticket, side); }

    // Refuses a row that no account can hold: a volume not above zero, a figure that is not
    // finite or beyond checks::plausibleMagnitude.
    static Position fromJson(const nlohmann::ordered_json &json);
    // Refuses a list that holds a ticket twice.
    static void checkList(const QList<Position> &positions);
    bool operator==(const Position &) const = default;
};

// A pending order, a row of the pending orders list.
struct PendingOrder
{
    Q_GADGET
    Q_PROPERTY(qint64 ticket MEMBER ticket CONSTANT)
    Q_PROPERTY(QString symbol MEMBER symbol CONSTANT)
    // As received, e.g. "BUY_STOP"; read without regard to case into side and kind.
    Q_PROPERTY(QString type MEMBER type CONSTANT)
    // A TradeSide.
    Q_PROPERTY(int side READ sideValue CONSTANT)
    // An OrderKind.
    Q_PROPERTY(int kind READ kindValue CONSTANT)
    Q_PROPERTY(double priceOpen MEMBER priceOpen CONSTANT)
    Q_PROPERTY(double sl MEMBER sl CONSTANT)
    Q_PROPERTY(double tp MEMBER tp CONSTANT)

public:
    qint64 ticket = 0;
    QString symbol;
    QString type;
    TradeSide side = TradeSide::unknown;
    OrderKind kind = OrderKind::unknown;
    double priceOpen = 0;
    double sl = 0;
    double tp = 0;

    int sideValue() const { return int(side); }
    int kindValue() const { return int(kind); }
    QVariant rowKey() const { return sideKey(ticket, side); }

    // Refuses a row whose volume is not above zero or whose price or levels are not finite or
    // beyond checks::plausibleMagnitude.
    static PendingOrder fromJson(const nlohmann::ordered_json &json);
    // Refuses a list that holds a ticket twice.
    static void checkList(const QList<PendingOrder> &orders);
    bool operator==(const PendingOrder &) const = default;
};

// A closed trade, a row of the history list.
struct HistoryTrade
{
    Q_GADGET
    Q_PROPERTY(QString symbol MEMBER symbol CONSTANT)
    // As received.
    Q_PROPERTY(QString type MEMBER type CONSTANT)
    // A TradeSide.
    Q_PROPERTY(int side READ sideValue CONSTANT)
    Q_PROPERTY(double volume MEMBER volume CONSTANT)
    Q_PROPERTY(double price MEMBER price CONSTANT)
    Q_PROPERTY(double profit MEMBER profit CONSTANT)
    // Seconds since 1970-01-01 00:00 UTC.
    Q_PROPERTY(qint64 time MEMBER time CONSTANT)

public:
    double ticket = 0; // not shown; tells one trade's row from another's across loads
    QString symbol;
    QString type;
    TradeSide side = TradeSide::unknown;
    double volume = 0;
    double price = 0;
    double profit = 0;
    qint64 time = 0;

    int sideValue() const { return int(side); }
    QVariant rowKey() const { return ticket; }

    // Refuses a row as a position's reader does.
    static HistoryTrade fromJson(const nlohmann::ordered_json &json);
    // Refuses a list that holds a ticket twice.
    static void checkList(const QList<HistoryTrade> &trades);
    bool operator==(const HistoryTrade &) const = default;
};

struct TradeResponse
{
    bool success = false;
    std::optional<std::int64_t> ticket;
    std::optional<double> price;
    QString message;

    static TradeResponse fromJson(const nlohmann::ordered_json &json);
    bool operator==(const TradeResponse &) const = default;
};

} // namespace brevenor
