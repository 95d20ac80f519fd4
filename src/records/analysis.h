// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QString>

#include <nlohmann/json.hpp>

namespace brevenor {

enum class SignalAction { buy, sell, hold };

// Backend text to action: upper-cased, not trimmed; anything but BUY or SELL is hold.
SignalAction signalActionFromString(const QString &text);

// "BUY", "SELL" or "HOLD".
QString signalActionText(SignalAction action);

struct IndicatorVote
{
    QString name; // not shown; tells one indicator's row from another's across refreshes
    SignalAction action = SignalAction::hold;
    QString detail;

    static IndicatorVote fromJson(const nlohmann::ordered_json &json);
    bool operator==(const IndicatorVote &) const = default;
};

struct AnalysisResult
{
    QString symbol;
    SignalAction action = SignalAction::hold;
    double confidence = 0;
    double price = 0;
    QList<IndicatorVote> votes;
    nlohmann::ordered_json indicators = nlohmann::ordered_json::object(); // as received, in answer order

    static AnalysisResult fromJson(const nlohmann::ordered_json &json);
    bool operator==(const AnalysisResult &) const = default;
};

} // namespace brevenor
