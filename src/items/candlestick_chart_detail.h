// SPDX-License-Identifier: MIT
#pragma once

// The chart's arithmetic, apart from the item so that tests and benchmarks reach it alone.

#include <QList>

#include <optional>

namespace brevenor::detail {

// Simple moving average in one pass with a running sum. Entry i is the mean of the `period`
// values ending at i; the first period - 1 entries are absent, and all are when there are
// fewer values than that (or the period is not positive).
QList<std::optional<double>> movingAverage(const QList<double> &values, int period);

} // namespace brevenor::detail
