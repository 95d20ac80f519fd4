// SPDX-License-Identifier: MIT
#pragma once

#include "records/candle.h"

#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace brevenor {

// The candle list as QML passes it on to the chart item: a cheap copy of the shared list plus
// its revision, which the holder moves on only when a fetch brought different bars. Two series
// are equal exactly when they share a revision, so a chart repaints for new bars and not when a
// failed fetch, or the same bars again, kept the old ones.
class CandleSeries
{
    Q_GADGET
    QML_VALUE_TYPE(candleSeries)
    Q_PROPERTY(int count READ count CONSTANT)
    Q_PROPERTY(quint64 revision READ revision CONSTANT)

public:
    CandleSeries() = default;
    CandleSeries(QList<Candle> candles, quint64 revision) : m_candles(std::move(candles)), m_revision(revision) { }

    const QList<Candle> &candles() const { return m_candles; }
    int count() const { return static_cast<int>(m_candles.size()); }
    quint64 revision() const { return m_revision; }

    friend bool operator==(const CandleSeries &a, const CandleSeries &b) { return a.m_revision == b.m_revision; }

private:
    QList<Candle> m_candles;
    quint64 m_revision = 0;
};

} // namespace brevenor
