// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

#include <optional>

namespace brevenor {

// The fields a copyWith replaces; an absent one keeps the receiver's value.
struct AppSettingsChanges
{
    std::optional<QString> backendUrl = std::nullopt;
    std::optional<QString> centralApiUrl = std::nullopt;
    std::optional<QString> symbol = std::nullopt;
    std::optional<double> lotSize = std::nullopt;
    std::optional<double> slPips = std::nullopt;
    std::optional<double> tpPips = std::nullopt;
    std::optional<int> pollIntervalSeconds = std::nullopt;
    std::optional<int> autoTradeCooldownMinutes = std::nullopt;
    std::optional<bool> desktopNotifications = std::nullopt;
    std::optional<bool> autoTradeEnabled = std::nullopt;
};

// The user's connection, market, risk, automation and notification settings. Immutable: change by copyWith.
// Each setting's default, preference key and place on the settings screen are in one row of
// settingsFields (models/settings_fields.h).
struct AppSettings
{
    QString backendUrl;
    QString centralApiUrl;
    QString symbol;
    double lotSize = 0;
    double slPips = 0;
    double tpPips = 0;
    int pollIntervalSeconds = 0;
    int autoTradeCooldownMinutes = 0;
    bool desktopNotifications = false;
    bool autoTradeEnabled = false;

    static const AppSettings defaults;

    using Changes = AppSettingsChanges;

    // A modified copy: every field given in `changes` replaces the receiver's value.
    // Use designated initialisers: settings.copyWith({.lotSize = 0.05}).
    AppSettings copyWith(const Changes &changes = {}) const;

    bool operator==(const AppSettings &) const = default;
};

} // namespace brevenor
