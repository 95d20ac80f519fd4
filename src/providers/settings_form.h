// SPDX-License-Identifier: MIT
#pragma once

#include "models/app_settings.h"
#include "providers/trading_provider.h"

#include <QObject>
#include <QString>
#include <QStringView>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <cstdint>

namespace brevenor {

// The eight texts of the settings screen's fields, named like the settings they edit.
struct SettingsFieldTexts
{
    QString backendUrl;
    QString centralApiUrl;
    QString symbol;
    QString lotSize;
    QString slPips;
    QString tpPips;
    QString pollIntervalSeconds;
    QString autoTradeCooldownMinutes;

    bool operator==(const SettingsFieldTexts &) const = default;
};

namespace settings_form {

inline constexpr int minPollIntervalSeconds = 2;
inline constexpr int maxPollIntervalSeconds = 300;
inline constexpr int minCooldownMinutes = 1;
inline constexpr int maxCooldownMinutes = 1440;

// A whole number with an optional sign and ASCII digits only, white space around it ignored;
// anything else, or a number beyond 64 bits, gives `fallback`.
std::int64_t parseInt(QStringView text, std::int64_t fallback);

// A decimal number with an optional sign, digits with an optional point and fraction, and an
// optional exponent, white space around it ignored. A comma is no decimal point, and neither
// "inf", "nan" nor hexadecimal is a number; nor is a value too large or too small for a double
// to hold, which would read back as infinity or zero rather than what was typed.
double parseDouble(QStringView text, double fallback);

// The texts the fields start with: reals in their shortest form with at least one decimal,
// integers in decimal.
SettingsFieldTexts fieldTexts(const AppSettings &settings);

// What a save changes, worked out from the field texts against the settings in force. Every
// stored setting is given; auto-trade is left out, so it stays as the holder has it.
AppSettings::Changes changesFrom(const SettingsFieldTexts &texts, const AppSettings &current);

// The same changes in the form TradingProvider.qmlUpdateSettings takes.
QVariantMap toQml(const AppSettings::Changes &changes);

} // namespace settings_form

// The settings screen's reading of its fields, for QML: what the fields start with and what a
// save stores, so that the rules live here rather than in the screen's script.
class QmlSettingsForm : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(SettingsForm)
    QML_SINGLETON

    // The hints of the two address fields: what an absent stored address falls back on.
    Q_PROPERTY(QString defaultBackendUrl READ defaultBackendUrl CONSTANT)
    Q_PROPERTY(QString defaultCentralApiUrl READ defaultCentralApiUrl CONSTANT)

public:
    using QObject::QObject;

    static QString defaultBackendUrl() { return AppSettings::defaults.backendUrl; }
    static QString defaultCentralApiUrl() { return AppSettings::defaults.centralApiUrl; }

    Q_INVOKABLE static qint64 parseInt(const QString &text, qint64 fallback);
    Q_INVOKABLE static double parseDouble(const QString &text, double fallback);

    // The fields' first texts from the holder's settings, keyed like the settings:
    // {backendUrl, centralApiUrl, symbol, lotSize, slPips, tpPips, pollIntervalSeconds,
    // autoTradeCooldownMinutes}. Given as a plain variant so that QML tooling reads it as an
    // object with members rather than as a map without any.
    Q_INVOKABLE static QVariant fieldTexts(brevenor::TradingProvider *trading);

    // The map for TradingProvider.qmlUpdateSettings from the field texts (keyed as above; a
    // missing key reads as an empty field) and the holder's current settings.
    Q_INVOKABLE static QVariant changes(const QVariantMap &texts, brevenor::TradingProvider *trading);
};

} // namespace brevenor
