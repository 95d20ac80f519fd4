// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <nlohmann/json.hpp>

namespace brevenor {

enum class SignalAction { buy, sell, hold };

// Backend text to action: upper-cased, not trimmed; anything but BUY or SELL is hold.
SignalAction signalActionFromString(const QString &text);

// "BUY", "SELL" or "HOLD".
QString signalActionText(SignalAction action);

// One indicator's vote, a row of the votes list.
struct IndicatorVote
{
    Q_GADGET
    // "BUY", "SELL" or "HOLD".
    Q_PROPERTY(QString action READ actionText CONSTANT)
    Q_PROPERTY(QString detail MEMBER detail CONSTANT)

public:
    QString name; // not shown; tells one indicator's row from another's across refreshes
    SignalAction action = SignalAction::hold;
    QString detail;

    QString actionText() const { return signalActionText(action); }
    QVariant rowKey() const { return name; }

    static IndicatorVote fromJson(const nlohmann::ordered_json &json);
    bool operator==(const IndicatorVote &) const = default;
};

// One member of an analysis's indicators, a row of the indicators list.
struct IndicatorValue
{
    Q_GADGET
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    // The value in the text form of JSON: "71.2", "{\"hist\":-0.5}", "null".
    Q_PROPERTY(QString text READ text CONSTANT)
    Q_PROPERTY(bool isNull READ isNull CONSTANT)

public:
    QString name;
    nlohmann::ordered_json value;

    QString text() const;
    bool isNull() const { return value.is_null(); }
    QVariant rowKey() const { return name; }

    bool operator==(const IndicatorValue &) const = default;
};

// The signal of the last analysis; its votes and indicators are lists of their own.
struct AnalysisResult
{
    Q_GADGET
    QML_VALUE_TYPE(analysisResult)
    Q_PROPERTY(QString symbol MEMBER symbol CONSTANT)
    // "BUY", "SELL" or "HOLD".
    Q_PROPERTY(QString action READ actionText CONSTANT)
    Q_PROPERTY(double confidence MEMBER confidence CONSTANT)
    Q_PROPERTY(double price MEMBER price CONSTANT)

public:
    QString symbol;
    SignalAction action = SignalAction::hold;
    double confidence = 0;
    double price = 0;
    QList<IndicatorVote> votes;
    nlohmann::ordered_json indicators = nlohmann::ordered_json::object(); // as received, in answer order

    QString actionText() const { return signalActionText(action); }
    // The indicators one by one, in answer order.
    QList<IndicatorValue> indicatorValues() const;

    static AnalysisResult fromJson(const nlohmann::ordered_json &json);
    bool operator==(const AnalysisResult &) const = default;
};

} // namespace brevenor
