// SPDX-License-Identifier: MIT
#pragma once

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

namespace brevenor::format {

// The text form of a JSON value used in error details and log lines: strings bare, integers in
// decimal, reals in their shortest round-trip form, containers as "[a, b]" and "{k: v}".
// Strings and member names lose their format characters (withoutFormatCharacters): this text is
// shown to users.
QString jsonTextForm(const nlohmann::ordered_json &value);

// The shortest decimal that reads back as the same double, with at least one digit after the
// point (lot sizes, pip distances and reals in log lines): 0.01, 300.0, 1e+21.
QString shortestReal(double value);

// Money, prices and profits: exactly two decimals, no grouping, exact ties away from zero.
QString fixed2(double value);

// A fraction as a whole percentage: 0.73 gives "73%".
QString percent(double fraction);

// When a figure last loaded, in local time: "Last updated 14:03:07", with the date in front of
// the time when that was not on the day of `now`.
QString updatedAt(const QDateTime &loadedAt, const QDateTime &now);

} // namespace brevenor::format
