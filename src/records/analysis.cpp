// SPDX-License-Identifier: MIT
#include "records/analysis.h"

#include "format/format.h"
#include "format/plain_text.h"
#include "records/json_reader.h"

namespace brevenor {

// Builds an AnalysisResult from the backend's answer and turns its parts into what the lists show.
// Actions come in through signalActionFromString and go out through signalActionText, so "buy" is
// shown as BUY and an unknown word as HOLD. The indicators stay JSON values until indicatorValues
// splits them into rows.
SignalAction signalActionFromString(const QString &text)
{
    const QString upper = text.toUpper();
    if (upper == QLatin1String("BUY"))
        return SignalAction::buy;
    if (upper == QLatin1String("SELL"))
        return SignalAction::sell;
    return SignalAction::hold;
}

QString signalActionText(SignalAction action)
{
    switch (action) {
    case SignalAction::buy:
        return QStringLiteral("BUY");
    case SignalAction::sell:
        return QStringLiteral("SELL");
    case SignalAction::hold:
        // Leaves the switch for the shared return below, which also gives a value outside the
        // enumerators a text.
        break;
    }
    return QStringLiteral("HOLD");
}

IndicatorVote IndicatorVote::fromJson(const nlohmann::ordered_json &json)
{
    json::expectObject(json, "vote");
    IndicatorVote vote;
    vote.name = json::requireString(json, "name");
    vote.action = signalActionFromString(json::requireString(json, "action"));
    vote.detail = json::requireString(json, "detail");
    // The weight is not kept, yet a vote without a numeric one raises TypeError and so refuses the
    // whole analysis.
    json::requireNumber(json, "weight");
    return vote;
}

QString IndicatorValue::text() const
{
    return format::jsonTextForm(value);
}

QList<IndicatorValue> AnalysisResult::indicatorValues() const
{
    QList<IndicatorValue> values;
    values.reserve(static_cast<qsizetype>(indicators.size()));
    // Names come from member keys, which json::textOf never sees, so the format characters are
    // stripped here.
    for (auto it = indicators.cbegin(); it != indicators.cend(); ++it)
        values.append(IndicatorValue{format::withoutFormatCharacters(QString::fromStdString(it.key())), it.value()});
    return values;
}

AnalysisResult AnalysisResult::fromJson(const nlohmann::ordered_json &json)
{
    json::expectObject(json, "analysis");
    AnalysisResult result;
    // Missing or null votes leave the list empty; any other value that is not an array is refused.
    if (const auto *votes = json::find(json, "votes"); !json::isAbsent(votes)) {
        if (!votes->is_array())
            json::fail("votes", "an array", votes);
        result.votes.reserve(static_cast<qsizetype>(votes->size()));
        for (const auto &vote : *votes)
            result.votes.append(IndicatorVote::fromJson(vote));
    }
    result.symbol = json::optionalString(json, "symbol").value_or(QString());
    // The member must be a string, but its content cannot fail: "WAIT" is read as hold.
    result.action = signalActionFromString(json::requireString(json, "action"));
    result.confidence = json::requireNumber(json, "confidence");
    result.price = json::requireNumber(json, "price");
    if (const auto *indicators = json::find(json, "indicators"); !json::isAbsent(indicators)) {
        if (!indicators->is_object())
            json::fail("indicators", "an object", indicators);
        result.indicators = *indicators;
    }
    json::optionalNumber(json, "generated_at");
    return result;
}

} // namespace brevenor
