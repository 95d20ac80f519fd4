// SPDX-License-Identifier: MIT
#include "services/preference_store.h"

namespace brevenor {

std::unique_ptr<QSettings> openPreferenceStore()
{
    // A fixed name rather than the application's, so the library, its tests and the program
    // all read the same per-user file (~/.config/brevenor/brevenor.ini on Linux).
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("brevenor"),
                                       QStringLiteral("brevenor"));
}

} // namespace brevenor
