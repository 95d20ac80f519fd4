// SPDX-License-Identifier: MIT
#pragma once

#include "records/app_settings.h"
#include "records/field_count.h"

#include <QString>
#include <QStringView>

#include <algorithm>
#include <array>
#include <optional>
#include <type_traits>
#include <variant>

namespace brevenor {

// Where one setting lives in the record and in a copyWith's changes, and its default. The
// member's type is the setting's type: it decides how the setting is stored and how its field
// on the settings screen reads. A text default is a view because a QString cannot be made at
// compile time.
template<typename T>
struct SettingsSlot
{
    using Type = T;
    using Default = std::conditional_t<std::is_same_v<T, QString>, QStringView, T>;

    T AppSettings::*member;
    std::optional<T> AppSettingsChanges::*change;
    Default fallback;

    T defaultValue() const
    {
        if constexpr (std::is_same_v<T, QString>)
            return fallback.toString();
        else
            return fallback;
    }
};

// The range the settings screen keeps a whole number in before it saves. Loading ignores it: a
// value stored out of range by other means is taken as it is.
struct SettingsBounds
{
    int low;
    int high;
};

// How the settings screen shows a setting, in the screen's translation context.
struct SettingsFormText
{
    // The field's object name, by which tests and tools find it.
    const char *objectName;
    // The heading of the field's section; it shows above the first field of each section.
    const char *section;
    const char *label;
    // Whether an empty field shows the default as its hint.
    bool hintsDefault = false;
    // A line of explanation below the field.
    const char *note = nullptr;
    // A warning below the field while its text is an address that would carry the password and
    // the sign-in token unencrypted (settings_form::travelsInTheClear).
    const char *clearTextWarning = nullptr;
};

struct SettingsField
{
    std::variant<SettingsSlot<QString>, SettingsSlot<double>, SettingsSlot<int>, SettingsSlot<bool>> slot;
    // The preference key; none for a setting that is never stored.
    const char *key = nullptr;
    // Text only: whether a field left empty keeps the value in force instead of storing "".
    bool emptyKeepsCurrent = false;
    // Whole numbers on the form only, and every one of them.
    std::optional<SettingsBounds> bounds = std::nullopt;
    // None for a setting that the settings screen does not edit.
    std::optional<SettingsFormText> form = std::nullopt;
    // A switch on the settings screen that takes effect and is stored the moment it is flipped,
    // like the theme; Save stores it again with the rest, which changes nothing.
    bool appliesAtOnce = false;
};

// Every setting, in the record's order, which is also the order of the store's writes and of
// the screen's fields. Loading, saving, copyWith, AppSettings::defaults and the settings screen
// all read this table, so a new setting is a member in AppSettings and AppSettingsChanges and a
// row here.
inline constexpr std::array settingsFields{
    SettingsField{
        // A private address on the user's own network: the backend runs there, next to the
        // broker terminal.
        .slot = SettingsSlot<QString>{&AppSettings::backendUrl, &AppSettingsChanges::backendUrl,
                                      u"http://192.168.1.100:8000"},
        .key = "backend_url",
        // An emptied backend URL is stored as it is; the trading screens then show the failed
        // requests.
        .emptyKeepsCurrent = false,
        .form =
            SettingsFormText{
                .objectName = "backendUrlField",
                .section = QT_TRANSLATE_NOOP("SettingsScreen", "Backend connection"),
                .label = QT_TRANSLATE_NOOP("SettingsScreen", "Backend URL"),
                .hintsDefault = true,
                .note = QT_TRANSLATE_NOOP("SettingsScreen",
                                          "This is the address of the FastAPI bridge server running on the Windows PC "
                                          "with your MT5 terminal. Use its LAN IP if this computer and that PC are on "
                                          "the same network."),
            },
    },
    SettingsField{
        // The account server that the bundled simulator serves.
        .slot = SettingsSlot<QString>{&AppSettings::centralApiUrl, &AppSettingsChanges::centralApiUrl,
                                      u"http://127.0.0.1:8001"},
        .key = "central_api_url",
        // An emptied address would leave nothing to talk to: the current one stays.
        .emptyKeepsCurrent = true,
        .form =
            SettingsFormText{
                .objectName = "centralApiUrlField",
                .section = QT_TRANSLATE_NOOP("SettingsScreen", "Account server"),
                .label = QT_TRANSLATE_NOOP("SettingsScreen", "Central API URL"),
                .hintsDefault = true,
                .note = QT_TRANSLATE_NOOP("SettingsScreen",
                                          "This is the address of the account server that keeps your login. It is "
                                          "deployed separately and is not the same as the backend URL above."),
                // The account server may be anywhere on the internet. The backend URL gets no such
                // warning: it lives on the user's own network by design.
                .clearTextWarning = QT_TRANSLATE_NOOP("SettingsScreen",
                                                      "This address is not encrypted: your password and sign-in "
                                                      "token would travel in the clear."),
            },
    },
    SettingsField{
        .slot = SettingsSlot<QString>{&AppSettings::symbol, &AppSettingsChanges::symbol, u"XAUUSD"},
        .key = "symbol",
        // An emptied symbol would leave nothing to trade: the current one stays.
        .emptyKeepsCurrent = true,
        .form =
            SettingsFormText{
                .objectName = "symbolField",
                .section = QT_TRANSLATE_NOOP("SettingsScreen", "Market"),
                .label = QT_TRANSLATE_NOOP("SettingsScreen", "Symbol"),
                .hintsDefault = true,
            },
    },
    SettingsField{
        .slot = SettingsSlot<double>{&AppSettings::lotSize, &AppSettingsChanges::lotSize, 0.01},
        .key = "lot_size",
        .form =
            SettingsFormText{
                .objectName = "lotSizeField",
                .section = QT_TRANSLATE_NOOP("SettingsScreen", "Risk per trade"),
                .label = QT_TRANSLATE_NOOP("SettingsScreen", "Lot size"),
            },
    },
    SettingsField{
        .slot = SettingsSlot<double>{&AppSettings::slPips, &AppSettingsChanges::slPips, 300.0},
        .key = "sl_pips",
        .form =
            SettingsFormText{
                .objectName = "slPipsField",
                .section = QT_TRANSLATE_NOOP("SettingsScreen", "Risk per trade"),
                .label = QT_TRANSLATE_NOOP("SettingsScreen", "Stop loss (pips)"),
            },
    },
    SettingsField{
        .slot = SettingsSlot<double>{&AppSettings::tpPips, &AppSettingsChanges::tpPips, 600.0},
        .key = "tp_pips",
        .form =
            SettingsFormText{
                .objectName = "tpPipsField",
                .section = QT_TRANSLATE_NOOP("SettingsScreen", "Risk per trade"),
                .label = QT_TRANSLATE_NOOP("SettingsScreen", "Take profit (pips)"),
            },
    },
    SettingsField{
        .slot = SettingsSlot<int>{&AppSettings::pollIntervalSeconds, &AppSettingsChanges::pollIntervalSeconds, 5},
        .key = "poll_interval_seconds",
        .bounds = SettingsBounds{2, 300},
        .form =
            SettingsFormText{
                .objectName = "pollIntervalField",
                .section = QT_TRANSLATE_NOOP("SettingsScreen", "Polling & automation"),
                .label = QT_TRANSLATE_NOOP("SettingsScreen", "Refresh interval (seconds)"),
            },
    },
    SettingsField{
        .slot = SettingsSlot<int>{&AppSettings::autoTradeCooldownMinutes, &AppSettingsChanges::autoTradeCooldownMinutes,
                                  15},
        .key = "auto_trade_cooldown_minutes",
        .bounds = SettingsBounds{1, 1440},
        .form =
            SettingsFormText{
                .objectName = "cooldownField",
                .section = QT_TRANSLATE_NOOP("SettingsScreen", "Polling & automation"),
                .label = QT_TRANSLATE_NOOP("SettingsScreen", "Auto-trade cooldown (minutes)"),
            },
    },
    SettingsField{
        .slot = SettingsSlot<bool>{&AppSettings::desktopNotifications, &AppSettingsChanges::desktopNotifications, true},
        .key = "desktop_notifications",
        .form =
            SettingsFormText{
                .objectName = "desktopNotificationsSwitch",
                .section = QT_TRANSLATE_NOOP("SettingsScreen", "Notifications"),
                .label = QT_TRANSLATE_NOOP("SettingsScreen", "Desktop notifications"),
                .note = QT_TRANSLATE_NOOP("SettingsScreen",
                                          "Shows a desktop notification when auto-trade stages an order or switches "
                                          "itself off, when a pending order is filled, when a position is closed "
                                          "outside this app, when the backend stops or starts answering, when the "
                                          "stored settings could not be read, and when you are signed out."),
            },
        // Whether a notice goes out is no setting of the trading: nothing needs to wait for Save.
        .appliesAtOnce = true,
    },
    SettingsField{
        // Off after every start, whatever it was before: it is never stored, so it always loads
        // as its default.
        .slot = SettingsSlot<bool>{&AppSettings::autoTradeEnabled, &AppSettingsChanges::autoTradeEnabled, false},
    },
};

// Calls `visit(key, slot)` for every stored setting, in the table's order: loading and saving
// walk the same keys.
template<typename Visitor>
void forEachStoredSetting(Visitor &&visit)
{
    for (const SettingsField &field : settingsFields) {
        if (!field.key)
            continue;
        std::visit([&](const auto &slot) { visit(field.key, slot); }, field.slot);
    }
}

namespace detail {

template<typename T>
constexpr bool holds(const SettingsField &field)
{
    return std::holds_alternative<SettingsSlot<T>>(field.slot);
}

// The rules above that a row cannot break without the code that reads it going wrong. Only a
// switch applies at once: text would be stored at every key stroke, half typed.
constexpr bool wellFormed(const SettingsField &field)
{
    return (!field.emptyKeepsCurrent || holds<QString>(field))
        && field.bounds.has_value() == (holds<int>(field) && field.form.has_value())
        && (!field.appliesAtOnce || (holds<bool>(field) && field.form.has_value() && field.key != nullptr));
}

// Whether two rows name the same member of the record or of the changes.
constexpr bool shareAMember(const SettingsField &one, const SettingsField &other)
{
    return std::visit(
        []<typename A, typename B>(const SettingsSlot<A> &a, const SettingsSlot<B> &b) {
            if constexpr (std::is_same_v<A, B>)
                return a.member == b.member || a.change == b.change;
            else
                return false;
        },
        one.slot, other.slot);
}

constexpr bool eachMemberOnce()
{
    for (std::size_t i = 0; i < settingsFields.size(); ++i) {
        for (std::size_t j = i + 1; j < settingsFields.size(); ++j) {
            if (shareAMember(settingsFields[i], settingsFields[j]))
                return false;
        }
    }
    return true;
}

} // namespace detail

static_assert(std::ranges::all_of(settingsFields, detail::wellFormed),
              "a settings row gives a rule its type cannot follow");
// One row per member, and a member per row: a member without its row would be neither stored
// nor shown.
static_assert(detail::eachMemberOnce(), "two settings rows name the same member");
static_assert(aggregateFieldCount<AppSettings>() == settingsFields.size(),
              "every member of AppSettings needs its row in settingsFields");
static_assert(aggregateFieldCount<AppSettingsChanges>() == settingsFields.size(),
              "every member of AppSettingsChanges needs its row in settingsFields");

} // namespace brevenor
