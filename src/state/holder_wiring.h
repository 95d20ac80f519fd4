// SPDX-License-Identifier: MIT
#pragma once

class QQmlEngine;

namespace brevenor {

class DesktopNotifier;
class SettingsHolder;

// The QML engine makes each holder at its first lookup, long after the program's entry has run.
// This is the one place where they are made and wired to each other: the settings in force,
// which every holder and the notifier follow; the sign-ins, which the trading holder follows;
// and what a trader away from the window should hear of, which goes to the notifier.
namespace holder_wiring {

// Holders that `engine` makes from now on report to `notifier`, until it is destroyed.
void attachNotifier(QQmlEngine &engine, DesktopNotifier *notifier);

// The settings in force for every holder of `engine`, made with the first holder that needs them.
SettingsHolder &settingsOf(QQmlEngine &engine);

} // namespace holder_wiring
} // namespace brevenor
