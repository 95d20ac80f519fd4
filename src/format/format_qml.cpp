// SPDX-License-Identifier: MIT
#include "format/format_qml.h"

#include "format/format.h"

#include <QDateTime>

#include <cmath>

namespace brevenor {

// Gives QML the shared text formats. Plain numbers and percentages go straight to the functions in
// brevenor::format, while money and signed profits wrap the same two-decimal text in a currency or
// a sign. Times, spoken text and market names are worked out here. No state is kept, so calls may
// come in any order.
QString QmlFormat::fixed2(double value)
{
    return format::fixed2(value);
}

QString QmlFormat::shortestReal(double value)
{
    return format::shortestReal(value);
}

QString QmlFormat::percent(double fraction)
{
    return format::percent(fraction);
}

QString QmlFormat::money(double amount, const QString &currency)
{
    return format::fixed2(amount) + QLatin1Char(' ') + currency;
}

QString QmlFormat::signedProfit(double profit)
{
    const QString text = format::fixed2(profit);
    // A negative text brings its own minus. Not-a-number fails the comparison, so it stays
    // unsigned.
    return profit >= 0 ? QLatin1Char('+') + text : text;
}

QString QmlFormat::localDateTime(double secondsSinceEpoch)
{
    // Years 1..9999 keep the four-digit form; beyond them QDateTime either fails or writes a
    // form that looks like a different date.
    constexpr double earliest = -62135596800.0; // 0001-01-01T00:00:00Z
    constexpr double latest = 253402300799.0; // 9999-12-31T23:59:59Z
    // The finite test must precede the cast to qint64 below. The day cut off each end leaves room
    // for the shift to local time.
    if (!std::isfinite(secondsSinceEpoch) || secondsSinceEpoch < earliest + 86400.0
        || secondsSinceEpoch > latest - 86400.0)
        return QStringLiteral("—");
    // Rounds down before 1970 too: -0.5 becomes -1, where a bare cast would give 0.
    const QDateTime local = QDateTime::fromSecsSinceEpoch(qint64(std::floor(secondsSinceEpoch))).toLocalTime();
    return local.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString QmlFormat::spoken(const QString &text)
{
    QString said = text;
    // Spaced dots go first; otherwise "A · B" would become "A , B".
    said.replace(QStringLiteral(" \u00B7 "), QStringLiteral(", "));
    return said.replace(QChar(0x00B7), QLatin1Char(','));
}

QString QmlFormat::marketName(const QString &symbol)
{
    const QString upper = symbol.toUpper();
    if (upper.startsWith(QLatin1String("XAG")) || upper.contains(QLatin1String("SILVER")))
        return QStringLiteral("Silver");
    if (upper.startsWith(QLatin1String("XAU")) || upper.contains(QLatin1String("GOLD")))
        return QStringLiteral("Gold");
    return upper;
}

} // namespace brevenor
