// SPDX-License-Identifier: MIT
#pragma once

#include <QSettings>

#include <memory>

namespace brevenor {

// The per-user preference store shared by the settings and the theme mode.
std::unique_ptr<QSettings> openPreferenceStore();

} // namespace brevenor
