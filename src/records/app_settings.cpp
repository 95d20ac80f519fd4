// SPDX-License-Identifier: MIT
#include "records/app_settings.h"

#include "records/settings_fields.h"

#include <variant>

namespace brevenor {

// Fills and copies settings by walking settingsFields, whose slots tie each member to its default
// and its change, so a field without a row there gets neither.
const AppSettings AppSettings::defaults = [] {
    AppSettings settings;
    for (const SettingsField &field : settingsFields)
        std::visit([&settings](const auto &slot) { settings.*slot.member = slot.defaultValue(); }, field.slot);
    return settings;
}();

AppSettings AppSettings::copyWith(const Changes &changes) const
{
    AppSettings copy = *this;
    for (const SettingsField &field : settingsFields) {
        std::visit(
            [&](const auto &slot) {
                // Tests whether a change was given, not its value, so false or 0 replaces the old
                // one too.
                if (const auto &given = changes.*slot.change)
                    copy.*slot.member = *given;
            },
            field.slot);
    }
    return copy;
}

} // namespace brevenor
