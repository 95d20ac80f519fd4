// SPDX-License-Identifier: MIT
#pragma once

#include "records/analysis.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>

// The properties of the listed records are the roles their tiles read, one declaration each: a
// field a tile shows gets a Q_PROPERTY beside it, and the list carries it from then on.
namespace brevenor {

// An open position, a row of the positions list.
struct Position
{
    Q_GADGET
    Q_PROPERTY(qint64 ticket MEMBER ticket CONSTANT)
    Q_PROPERTY(QString symbol MEMBER symbol CONSTANT)
    // "BUY", "SELL" or "HOLD".
    Q_PROPERTY(QString type READ typeText CONSTANT)
    Q_PROPERTY(double volume MEMBER volume CONSTANT)
    Q_PROPERTY(double priceOpen MEMBER priceOpen CONSTANT)
    Q_PROPERTY(double priceCurrent MEMBER priceCurrent CONSTANT)
    Q_PROPERTY(double profit MEMBER profit CONSTANT)

public:
    qint64 ticket = 0;
    QString symbol;
    SignalAction type = SignalAction::hold;
    double volume = 0;
    double priceOpen = 0;
    double priceCurrent = 0;
    double profit = 0;

    QString typeText() const { return signalActionText(type); }
    QVariant rowKey() const { return ticket; }

    static Position fromJson(const nlohmann::ordered_json &json);
    bool operator==(const Position &) const = default;
};

// A pending order, a row of the pending orders list.
struct PendingOrder
{
    Q_GADGET
    Q_PROPERTY(qint64 ticket MEMBER ticket CONSTANT)
    Q_PROPERTY(QString symbol MEMBER symbol CONSTANT)
    // As received, e.g. "buy_stop".
    Q_PROPERTY(QString type MEMBER type CONSTANT)
    Q_PROPERTY(double priceOpen MEMBER priceOpen CONSTANT)
    Q_PROPERTY(double sl MEMBER sl CONSTANT)
    Q_PROPERTY(double tp MEMBER tp CONSTANT)

public:
    qint64 ticket = 0;
    QString symbol;
    QString type;
    double priceOpen = 0;
    double sl = 0;
    double tp = 0;

    QVariant rowKey() const { return ticket; }

    static PendingOrder fromJson(const nlohmann::ordered_json &json);
    bool operator==(const PendingOrder &) const = default;
};

// A closed trade, a row of the history list.
struct HistoryTrade
{
    Q_GADGET
    Q_PROPERTY(QString symbol MEMBER symbol CONSTANT)
    // "BUY", "SELL" or "HOLD".
    Q_PROPERTY(QString type READ typeText CONSTANT)
    Q_PROPERTY(double volume MEMBER volume CONSTANT)
    Q_PROPERTY(double price MEMBER price CONSTANT)
    Q_PROPERTY(double profit MEMBER profit CONSTANT)
    // Seconds since 1970-01-01 00:00 UTC.
    Q_PROPERTY(qint64 time MEMBER time CONSTANT)

public:
    double ticket = 0; // not shown; tells one trade's row from another's across loads
    QString symbol;
    SignalAction type = SignalAction::hold;
    double volume = 0;
    double price = 0;
    double profit = 0;
    qint64 time = 0;

    QString typeText() const { return signalActionText(type); }
    QVariant rowKey() const { return ticket; }

    static HistoryTrade fromJson(const nlohmann::ordered_json &json);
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
