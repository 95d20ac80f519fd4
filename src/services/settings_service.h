// SPDX-License-Identifier: MIT
#pragma once

#include "records/app_settings.h"

#include <QStringList>

#include <qcoro/qcorotask.h>

namespace brevenor {

// The settings as a load found them, and what it found wrong with the store on the way.
struct LoadedSettings
{
    AppSettings settings;
    // For the user, one sentence each: a preference file set aside as unreadable or damaged, a
    // stored value that did not read as its setting's type and is back at its default.
    QStringList problems;
};

// Reads and writes the settings record in the per-user preference store. Holds nothing itself:
// every call opens the store, so any number of instances see the same values. A store that
// cannot be written raises PreferenceStoreError (services/preference_store.h).
class SettingsService
{
public:
    QCoro::Task<AppSettings> load() const;
    // The load, with what it found wrong. An unusable preference file is set aside first
    // (setAsideUnusablePreferenceFile); each problem also goes to the program's output.
    QCoro::Task<LoadedSettings> loadReporting() const;
    QCoro::Task<> save(AppSettings settings) const;
    // Writes only the stored settings that `changes` gives; every other key stays as it is.
    QCoro::Task<> saveChanges(AppSettingsChanges changes) const;
};

} // namespace brevenor
