// SPDX-License-Identifier: MIT
#include "items/candlestick_chart_detail.h"

namespace brevenor::detail {

// Slides a window over the values, adding the newest and dropping the one that falls out: 1, 2, 3,
// 4 with period 3 give absent, absent, 2, 3.
QList<std::optional<double>> movingAverage(const QList<double> &values, int period)
{
    QList<std::optional<double>> result(values.size());
    if (period < 1)
        return result;
    double sum = 0;
    for (qsizetype i = 0; i < values.size(); ++i) {
        sum += values[i];
        if (i >= period)
            sum -= values[i - period];
        if (i >= period - 1)
            result[i] = sum / period;
    }
    return result;
}

} // namespace brevenor::detail
