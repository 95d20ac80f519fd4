// SPDX-License-Identifier: MIT
#include "records/trade_side.h"

#include <QLatin1StringView>

namespace brevenor {

// Maps the backend's words for sides and order types to enumerators, and a side back to its word.
// Both readers compare the whole text and end in unknown when nothing matches, so "buy" is a buy
// while "BUY_STOP" is no side here.
TradeSide tradeSideFromText(const QString &text)
{
    if (text.compare(QLatin1StringView("BUY"), Qt::CaseInsensitive) == 0)
        return TradeSide::buy;
    if (text.compare(QLatin1StringView("SELL"), Qt::CaseInsensitive) == 0)
        return TradeSide::sell;
    return TradeSide::unknown;
}

QString tradeSideText(TradeSide side)
{
    switch (side) {
    case TradeSide::buy:
        return QStringLiteral("BUY");
    case TradeSide::sell:
        return QStringLiteral("SELL");
    // Leaves the switch for the return below, which also serves a value outside the enumeration.
    case TradeSide::unknown:
        break;
    }
    return QStringLiteral("unknown side");
}

OrderType orderTypeFromText(const QString &text)
{
    struct Known
    {
        QLatin1StringView name;
        OrderType type;
    };
    // The order of the rows does not matter, since "BUY_STOP_LIMIT" never matches the shorter
    // "BUY_STOP".
    static constexpr Known known[] = {
        {QLatin1StringView("BUY_LIMIT"), {TradeSide::buy, OrderKind::limit}},
        {QLatin1StringView("SELL_LIMIT"), {TradeSide::sell, OrderKind::limit}},
        {QLatin1StringView("BUY_STOP"), {TradeSide::buy, OrderKind::stop}},
        {QLatin1StringView("SELL_STOP"), {TradeSide::sell, OrderKind::stop}},
        {QLatin1StringView("BUY_STOP_LIMIT"), {TradeSide::buy, OrderKind::stopLimit}},
        {QLatin1StringView("SELL_STOP_LIMIT"), {TradeSide::sell, OrderKind::stopLimit}},
    };
    for (const Known &row : known) {
        if (text.compare(row.name, Qt::CaseInsensitive) == 0)
            return row.type;
    }
    // The member defaults of OrderType make both parts unknown.
    return {};
}

} // namespace brevenor
