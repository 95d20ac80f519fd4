#pragma once

#include "models/candle.h"

#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace brevenor {

// The candle list as QML passes it on to the chart item: a cheap copy of the shared list plus
// the revision of the fetch that produced it. Two series are equal exactly when they come from
// the same fetch, so a chart repaints on every new list and not when a failed fetch kept the
// old one.
class CandleSeries
{
    Q_GADGET
    QML_VALUE_TYPE(candleSeries)
    Q_PROPERTY(int count READ count CONSTANT)
    Q_PROPERTY(quint64 revision READ revision CONSTANT)

public:
    CandleSeries() = default;
    CandleSeries(QList<Candle> candles, quint64 revision)
        : m_candles(std::move(candles)), m_revision(revision)
    {}

    const QList<Candle> &candles() const { return m_candles; }
    int count() const { return static_cast<int>(m_candles.size()); }
    quint64 revision() const { return m_revision; }

    friend bool operator==(const CandleSeries &a, const CandleSeries &b) { return a.m_revision == b.m_revision; }

private:
    QList<Candle> m_candles;
    quint64 m_revision = 0;
};

} // namespace brevenor
