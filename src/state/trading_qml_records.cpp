// SPDX-License-Identifier: MIT
#include "state/trading_qml_records.h"

#include "format/format.h"

namespace brevenor::trading {
namespace {

// Turns the records of an analysis, positions, orders and trades into keyed rows for the list
// models. Each row pairs a key with a bare list of values, and a value finds its role by position
// alone, so the role list and the row builder of a kind must change together, in the same order.
// The functions keep no state, and rows come out in the order of their input; an empty list gives
// no rows.
template<typename Record, typename Convert>
QList<KeyedRow> rowsFrom(const QList<Record> &records, Convert convert)
{
    QList<KeyedRow> rows;
    rows.reserve(records.size());
    for (const Record &record : records)
        rows.append(convert(record));
    return rows;
}

} // namespace

QList<QByteArray> positionRoles()
{
    return {"ticket", "symbol", "type", "volume", "priceOpen", "priceCurrent", "profit"};
}

QList<QByteArray> pendingOrderRoles()
{
    return {"ticket", "symbol", "type", "priceOpen", "sl", "tp"};
}

QList<QByteArray> historyRoles()
{
    // No ticket here: it is only the row's key, so a view of the history cannot read it as a role.
    return {"symbol", "type", "volume", "price", "profit", "time"};
}

QList<QByteArray> voteRoles()
{
    return {"action", "detail"};
}

QList<QByteArray> indicatorRoles()
{
    return {"name", "text", "isNull"};
}

QList<QByteArray> activityRoles()
{
    return {"line"};
}

QList<KeyedRow> rowsOf(const QList<Position> &positions)
{
    return rowsFrom(positions, [](const Position &p) {
        // One variant serves as key and as first value, so the ticket a view reads is the one that
        // identifies its row.
        const QVariant ticket = QVariant::fromValue(qint64(p.ticket));
        return KeyedRow{ticket,
                        {ticket, p.symbol, signalActionText(p.type), p.volume, p.priceOpen, p.priceCurrent, p.profit}};
    });
}

QList<KeyedRow> rowsOf(const QList<PendingOrder> &orders)
{
    return rowsFrom(orders, [](const PendingOrder &o) {
        const QVariant ticket = QVariant::fromValue(qint64(o.ticket));
        // Unlike a position's, an order's type goes out as the record holds it, without
        // signalActionText.
        return KeyedRow{ticket, {ticket, o.symbol, o.type, o.priceOpen, o.sl, o.tp}};
    });
}

QList<KeyedRow> rowsOf(const QList<HistoryTrade> &trades)
{
    return rowsFrom(trades, [](const HistoryTrade &t) {
        return KeyedRow{
            t.ticket,
            {t.symbol, signalActionText(t.type), t.volume, t.price, t.profit, QVariant::fromValue(qint64(t.time))}};
    });
}

QList<KeyedRow> voteRowsOf(const AnalysisResult &result)
{
    return rowsFrom(result.votes, [](const IndicatorVote &v) {
        // The name is only the key; voteRoles offers views the action and the detail.
        return KeyedRow{v.name, {signalActionText(v.action), v.detail}};
    });
}

QList<KeyedRow> indicatorRowsOf(const AnalysisResult &result)
{
    QList<KeyedRow> rows;
    rows.reserve(static_cast<qsizetype>(result.indicators.size()));
    for (auto it = result.indicators.cbegin(); it != result.indicators.cend(); ++it) {
        const QString name = QString::fromStdString(it.key());
        // The null flag is taken from the JSON value itself, so a view need not tell a null from
        // its text.
        rows.append(KeyedRow{name, {name, format::jsonTextForm(it.value()), it.value().is_null()}});
    }
    return rows;
}

} // namespace brevenor::trading
