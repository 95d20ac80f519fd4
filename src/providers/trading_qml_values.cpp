// SPDX-License-Identifier: MIT
#include "providers/trading_qml_values.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace brevenor::trading {
namespace {

// Carries values between C++ records and QML variants: toQml turns a trade answer into a map, and
// withChanges builds new settings from a map of named values. Each value passes a checker for its
// kind, which calls wrongKind on a mismatch, so a wrong type raises std::invalid_argument instead
// of being converted. nullValue stands for an absent optional, which a script sees as null rather
// than undefined.
QVariant nullValue()
{
    return QVariant::fromValue(nullptr);
}


bool isNumber(const QVariant &value)
{
    // Script numbers can arrive as an int or a double, so both must count. Bool is left out,
    // although QVariant would convert it to 0 or 1.
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// Never returns, which is why the checkers can call it without an else and then convert.
[[noreturn]] void wrongKind(const QString &name, const char *expected)
{
    throw std::invalid_argument(QStringLiteral("setting %1: expected %2").arg(name, QLatin1String(expected)).toStdString());
}

QString textOf(const QString &name, const QVariant &value)
{
    if (value.metaType().id() != QMetaType::QString)
        wrongKind(name, "a text");
    return value.toString();
}

double realOf(const QString &name, const QVariant &value)
{
    if (!isNumber(value))
        wrongKind(name, "a number");
    return value.toDouble();
}

int integerOf(const QString &name, const QVariant &value)
{
    const double number = realOf(name, value);
    // NaN fails the first test because it is unequal to itself, and infinity fails a range test.
    // So 5.0 passes, while 5.5 and 2147483648 are refused before the cast, which would be
    // undefined for a value outside int.
    if (std::trunc(number) != number || number < std::numeric_limits<int>::min()
        || number > std::numeric_limits<int>::max()) {
        wrongKind(name, "a whole number");
    }
    return static_cast<int>(number);
}

bool booleanOf(const QString &name, const QVariant &value)
{
    // Strict on purpose of type: toBool would also take numbers and texts.
    if (value.metaType().id() != QMetaType::Bool)
        wrongKind(name, "true or false");
    return value.toBool();
}

} // namespace

QVariantMap toQml(const TradeResponse &response)
{
    return {
        {QStringLiteral("success"), response.success},
        {QStringLiteral("ticket"), response.ticket ? QVariant::fromValue(static_cast<qint64>(*response.ticket)) : nullValue()},
        {QStringLiteral("price"), response.price ? QVariant(*response.price) : nullValue()},
        {QStringLiteral("message"), response.message},
    };
}

AppSettings withChanges(const AppSettings &settings, const QVariantMap &changes)
{
    // Collected apart from the settings, so a throw at any key leaves no partial result.
    AppSettings::Changes fields;
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        const QString &name = it.key();
        const QVariant &value = it.value();
        if (name == QLatin1String("backendUrl"))
            fields.backendUrl = textOf(name, value);
        else if (name == QLatin1String("centralApiUrl"))
            fields.centralApiUrl = textOf(name, value);
        else if (name == QLatin1String("symbol"))
            fields.symbol = textOf(name, value);
        else if (name == QLatin1String("lotSize"))
            fields.lotSize = realOf(name, value);
        else if (name == QLatin1String("slPips"))
            fields.slPips = realOf(name, value);
        else if (name == QLatin1String("tpPips"))
            fields.tpPips = realOf(name, value);
        else if (name == QLatin1String("pollIntervalSeconds"))
            fields.pollIntervalSeconds = integerOf(name, value);
        else if (name == QLatin1String("autoTradeCooldownMinutes"))
            fields.autoTradeCooldownMinutes = integerOf(name, value);
        else if (name == QLatin1String("autoTradeEnabled"))
            fields.autoTradeEnabled = booleanOf(name, value);
        else
            throw std::invalid_argument(QStringLiteral("unknown setting: %1").arg(name).toStdString());
    }
    return settings.copyWith(fields);
}

} // namespace brevenor::trading
