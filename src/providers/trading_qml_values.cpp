#include "providers/trading_qml_values.h"

#include "format/format.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace brevenor::trading {
namespace {

QVariant nullValue()
{
    return QVariant::fromValue(nullptr);
}


bool isNumber(const QVariant &value)
{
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
    if (std::trunc(number) != number || number < std::numeric_limits<int>::min()
        || number > std::numeric_limits<int>::max()) {
        wrongKind(name, "a whole number");
    }
    return static_cast<int>(number);
}

bool booleanOf(const QString &name, const QVariant &value)
{
    if (value.metaType().id() != QMetaType::Bool)
        wrongKind(name, "true or false");
    return value.toBool();
}

} // namespace

QVariantMap toQml(const AccountInfo &account)
{
    return {
        {QStringLiteral("login"), QVariant::fromValue(static_cast<qint64>(account.login))},
        {QStringLiteral("isDemo"), account.isDemo},
        {QStringLiteral("balance"), account.balance},
        {QStringLiteral("equity"), account.equity},
        {QStringLiteral("profit"), account.profit},
        {QStringLiteral("currency"), account.currency},
    };
}

QVariantMap toQml(const AnalysisResult &analysis)
{
    QVariantList votes;
    votes.reserve(analysis.votes.size());
    for (const IndicatorVote &vote : analysis.votes) {
        votes.append(QVariantMap{
            {QStringLiteral("action"), signalActionText(vote.action)},
            {QStringLiteral("detail"), vote.detail},
        });
    }
    // A list rather than a map, so the indicators keep the order the backend sent them in.
    QVariantList indicators;
    indicators.reserve(static_cast<qsizetype>(analysis.indicators.size()));
    for (auto it = analysis.indicators.cbegin(); it != analysis.indicators.cend(); ++it) {
        indicators.append(QVariantMap{
            {QStringLiteral("name"), QString::fromStdString(it.key())},
            {QStringLiteral("text"), format::jsonTextForm(it.value())},
            {QStringLiteral("isNull"), it.value().is_null()},
        });
    }
    return {
        {QStringLiteral("symbol"), analysis.symbol},
        {QStringLiteral("action"), signalActionText(analysis.action)},
        {QStringLiteral("confidence"), analysis.confidence},
        {QStringLiteral("price"), analysis.price},
        {QStringLiteral("votes"), votes},
        {QStringLiteral("indicators"), indicators},
    };
}

QVariantMap toQml(const Position &position)
{
    return {
        {QStringLiteral("ticket"), QVariant::fromValue(static_cast<qint64>(position.ticket))},
        {QStringLiteral("symbol"), position.symbol},
        {QStringLiteral("type"), signalActionText(position.type)},
        {QStringLiteral("volume"), position.volume},
        {QStringLiteral("priceOpen"), position.priceOpen},
        {QStringLiteral("priceCurrent"), position.priceCurrent},
        {QStringLiteral("profit"), position.profit},
    };
}

QVariantMap toQml(const PendingOrder &order)
{
    return {
        {QStringLiteral("ticket"), QVariant::fromValue(static_cast<qint64>(order.ticket))},
        {QStringLiteral("symbol"), order.symbol},
        {QStringLiteral("type"), order.type},
        {QStringLiteral("priceOpen"), order.priceOpen},
        {QStringLiteral("sl"), order.sl},
        {QStringLiteral("tp"), order.tp},
        {QStringLiteral("comment"), order.comment},
    };
}

QVariantMap toQml(const HistoryTrade &trade)
{
    return {
        {QStringLiteral("symbol"), trade.symbol},
        {QStringLiteral("type"), signalActionText(trade.type)},
        {QStringLiteral("volume"), trade.volume},
        {QStringLiteral("price"), trade.price},
        {QStringLiteral("profit"), trade.profit},
        {QStringLiteral("time"), QVariant::fromValue(static_cast<qint64>(trade.time))},
    };
}

QVariantMap toQml(const TradeResponse &response)
{
    return {
        {QStringLiteral("success"), response.success},
        {QStringLiteral("ticket"), response.ticket ? QVariant::fromValue(static_cast<qint64>(*response.ticket)) : nullValue()},
        {QStringLiteral("price"), response.price ? QVariant(*response.price) : nullValue()},
        {QStringLiteral("message"), response.message},
    };
}

QVariantMap succeeded(const QVariant &value)
{
    return {{QStringLiteral("ok"), true}, {QStringLiteral("value"), value}, {QStringLiteral("error"), QString()}};
}

QVariantMap failed(const QString &error)
{
    return {{QStringLiteral("ok"), false}, {QStringLiteral("value"), nullValue()}, {QStringLiteral("error"), error}};
}

AppSettings withChanges(const AppSettings &settings, const QVariantMap &changes)
{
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
