// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace brevenor {

// Each enumeration in a namespace of its own, so that QML knows it by its own name.
namespace trade_side {
Q_NAMESPACE

// Which way a position, an order or a closed trade goes. Anything the backend sends that is
// not plainly a buy or a sell is unknown: it is shown as received and in neither side's colour,
// because a guess would show a buy as a sell.
enum class TradeSide {
    buy,
    sell,
    unknown,
    // QML reaches only enumerators that start with a capital letter (TradeSide.Buy).
    Buy = buy,
    Sell = sell,
    Unknown = unknown,
};
Q_ENUM_NS(TradeSide)

} // namespace trade_side

namespace order_kind {
Q_NAMESPACE

// The kind of a pending order: it fills at a better price (limit), at a worse one (stop), or
// turns into a limit order once a stop price is reached (stop limit).
enum class OrderKind {
    limit,
    stop,
    stopLimit,
    unknown,
    Limit = limit,
    Stop = stop,
    StopLimit = stopLimit,
    Unknown = unknown,
};
Q_ENUM_NS(OrderKind)

} // namespace order_kind

using order_kind::OrderKind;
using trade_side::TradeSide;

// The enumerations under their own names in QML: TradeSide.Buy, OrderKind.Stop.
namespace qml_trade_side {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(brevenor::trade_side)
QML_NAMED_ELEMENT(TradeSide)
} // namespace qml_trade_side

namespace qml_order_kind {
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(brevenor::order_kind)
QML_NAMED_ELEMENT(OrderKind)
} // namespace qml_order_kind

// "BUY" or "SELL" in any letter case; anything else, surrounding spaces included, is unknown.
TradeSide tradeSideFromText(const QString &text);

// "BUY" or "SELL", for the activity log; "unknown side" for an unknown one.
QString tradeSideText(TradeSide side);

struct OrderType
{
    TradeSide side = TradeSide::unknown;
    OrderKind kind = OrderKind::unknown;
};

// A pending order's type, in any letter case: BUY_LIMIT, SELL_LIMIT, BUY_STOP, SELL_STOP,
// BUY_STOP_LIMIT or SELL_STOP_LIMIT. Any other text is neither side nor kind: "BUY_SOMETHING"
// says too little to be shown as a buy.
OrderType orderTypeFromText(const QString &text);

} // namespace brevenor
