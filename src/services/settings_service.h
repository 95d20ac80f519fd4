// SPDX-License-Identifier: MIT
#pragma once

#include "records/app_settings.h"

#include <qcoro/qcorotask.h>

namespace brevenor {

// Reads and writes the settings record in the per-user preference store. Holds nothing itself:
// every call opens the store, so any number of instances see the same values.
class SettingsService
{
public:
    QCoro::Task<AppSettings> load() const;
    QCoro::Task<> save(AppSettings settings) const;
    // Writes only the stored settings that `changes` gives; every other key stays as it is.
    QCoro::Task<> saveChanges(AppSettingsChanges changes) const;
};

} // namespace brevenor
