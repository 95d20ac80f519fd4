// SPDX-License-Identifier: MIT
#pragma once

#include <QSettings>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

namespace brevenor {

// The per-user preference store shared by the settings and the theme mode.
std::unique_ptr<QSettings> openPreferenceStore();

// The preference store could not take a write. Its text names the file and the cause, in words
// a user can act on.
class PreferenceStoreError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Raises PreferenceStoreError when `store` cannot be written. Called before anything is set:
// QSettings keeps a refused write in its cache and would hand it to later reads as if stored.
void checkWritable(const QSettings &store);
// Writes what was set to the file, and raises PreferenceStoreError when that failed.
void syncOrThrow(QSettings &store);

// Looks at the preference file before anything reads it. A file that cannot be read, or that is
// no settings file, would otherwise pass for an empty store and be overwritten by the next save:
// it is moved aside as "<file>.damaged-<UTC time>" instead, where the user can still get at it.
// Gives what was wrong and what was done, in words for the user; none when the file is fine or
// absent.
std::optional<QString> setAsideUnusablePreferenceFile();

} // namespace brevenor
