// SPDX-License-Identifier: MIT
#pragma once

class QQmlEngine;

namespace brevenor {

class AuthProvider;
class DesktopNotifier;
class TradingProvider;

// The holders are made by the QML engine at their first lookup, long after the program's entry
// has run. The entry leaves its notifier with the engine, and each holder, as it is made, hands
// the notifier what the trader should hear of while the window is in the background.
namespace desktop_notifications {

// Holders that `engine` makes from now on report to `notifier`, until it is destroyed.
void attach(QQmlEngine &engine, DesktopNotifier *notifier);

// Each reports to the notifier attached to `engine`; without one they do nothing.
void follow(QQmlEngine &engine, const TradingProvider *trading);
void follow(QQmlEngine &engine, const AuthProvider *auth);

} // namespace desktop_notifications
} // namespace brevenor
