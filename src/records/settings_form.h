// SPDX-License-Identifier: MIT
#pragma once

#include "records/app_settings.h"
#include "records/settings_fields.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>

namespace brevenor::settings_form {

// A whole number with an optional sign and ASCII digits only, white space around it ignored;
// anything else, or a number beyond 64 bits, gives `fallback`.
std::int64_t parseInt(QStringView text, std::int64_t fallback);

// A decimal number with an optional sign, digits with an optional point and fraction, and an
// optional exponent, white space around it ignored. A comma is no decimal point, and neither
// "inf", "nan" nor hexadecimal is a number; nor is a value too large or too small for a double
// to hold, which would read back as infinity or zero rather than what was typed.
double parseDouble(QStringView text, double fallback);

// Whether a password and a sign-in token sent to this address would cross a network unencrypted:
// plain http (any case) to a host other than this machine's loopback (127.0.0.0/8, ::1,
// localhost). Surrounding white space is ignored, as a save ignores it; text that is no usable
// address gives false, since nothing would be sent to it.
bool travelsInTheClear(QStringView address);

// The settings the screen edits, in reading order.
const QList<const SettingsField *> &fields();

// The text a field starts with: text as it is, reals in their shortest form with at least one
// decimal, integers in decimal, a switch "true" or "false".
QString textOf(const SettingsField &field, const AppSettings &settings);

// What a save stores: `current` with each field of fields() read from its text, given in the
// same order. Settings the screen does not edit, auto-trade among them, stay as they are.
AppSettings settingsFrom(const QStringList &texts, const AppSettings &current);

} // namespace brevenor::settings_form
