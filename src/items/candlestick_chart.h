// SPDX-License-Identifier: MIT
#pragma once

#include "records/candle.h"
#include "records/candle_series.h"
#include "theme/app_theme.h"

#include <QList>
#include <QPolygonF>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QRgb>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace brevenor {

// Where each part of a candlestick chart goes, as pure functions of the data and the canvas
// size, so the layout can be checked without rendering.
namespace chart {

// Bodies take the theme's trading colours, the same in every mode.
inline constexpr QRgb bullishColor = tradingColors::green;
inline constexpr QRgb bearishColor = tradingColors::red;
inline constexpr QRgb fastAverageColor = tradingColors::fastAverage;
inline constexpr QRgb slowAverageColor = tradingColors::slowAverage;

inline constexpr double wickWidth = 1.5;
inline constexpr double averageWidth = 1.6;

// Price to vertical position. Higher prices are higher on screen; the lowest low minus 8 % of
// the price span sits on the bottom edge and the highest high plus 8 % on the top edge, so the
// extremes never touch the border.
struct PriceScale
{
    double minPrice = 0;
    double range = 1;
    double height = 0;

    double yFor(double price) const { return height - (price - minPrice) / range * height; }
};

// The scale for `candles` on a canvas `height` high. A flat series gets a range of 1.0 instead of
// dividing by zero, which puts every price on the bottom edge.
PriceScale priceScale(const QList<Candle> &candles, double height);

// Every candle gets an equal slot of the width and is centred in it.
inline double slotWidth(double width, qsizetype count)
{
    return width / double(count);
}
inline double slotCentre(qsizetype index, double slot)
{
    return double(index) * slot + slot / 2;
}

// 60 % of the slot, but never thinner than 1 pixel nor wider than 20.
double bodyWidth(double slot);

// The body between the open and close positions, at least 1 pixel high so that a candle that
// closed where it opened still shows.
QRectF bodyRect(double centre, double yOpen, double yClose, double width);

// The vertex list of one moving-average line: one point per present entry, in order. Absent
// entries are skipped, so a gap is bridged by a straight segment between its neighbours.
QPolygonF averageLine(const QList<std::optional<double>> &average, double slot, const PriceScale &scale);

// The same line with at most four points per column of `columnWidth`: where it enters the
// column, its highest and lowest points there (in their order along the line) and where it
// leaves. Points closer together than a pixel do not change what is drawn, and with thousands of
// candles they would make the line the most expensive part of the chart.
QPolygonF thinToColumns(const QPolygonF &line, double columnWidth);

} // namespace chart

// A candlestick chart with two simple moving averages of the close. It draws nothing for an
// empty series: the screen shows its own message there. It repaints only when it is given a
// different candle list (not an equal copy of the one it has), so the holder's frequent
// notifications for other changes cost nothing here.
//
// It paints with QPainter into the item's texture rather than building scene-graph geometry:
// the software backend ignores custom geometry nodes, one painted path looks the same (smoothed
// lines included) on every backend, and a full repaint of 10,000 candles fits inside one frame on
// both the software and the llvmpipe OpenGL backend (see bench/chart_frames.sh).
class CandlestickChart : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(brevenor::CandleSeries candles READ candles WRITE setCandles NOTIFY candlesChanged)
    Q_PROPERTY(int fastPeriod READ fastPeriod WRITE setFastPeriod NOTIFY fastPeriodChanged)
    Q_PROPERTY(int slowPeriod READ slowPeriod WRITE setSlowPeriod NOTIFY slowPeriodChanged)
    // The key to what the chart draws, in its order: {label, swatch} for each line and body
    // colour, from the same periods and colours that it paints with.
    Q_PROPERTY(QVariantList legend READ legend NOTIFY legendChanged)

public:
    explicit CandlestickChart(QQuickItem *parent = nullptr);

    const CandleSeries &candles() const { return m_candles; }
    void setCandles(const CandleSeries &candles);
    int fastPeriod() const { return m_fastPeriod; }
    void setFastPeriod(int period);
    int slowPeriod() const { return m_slowPeriod; }
    void setSlowPeriod(int period);

    QVariantList legend() const;

    // What assistive technology reads after the name: "300 candles, last close 2345.60".
    QString accessibleDescription() const;

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void candlesChanged();
    void fastPeriodChanged();
    void slowPeriodChanged();
    void legendChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    QList<double> closes() const;
    void publishAccessibleText();
    // Asks for a repaint now if the chart can be seen, else when it is shown again: an update of
    // a hidden item still makes the window draw a frame, and the holder hands over a new candle
    // list on every refresh while the chart screen is out of view.
    void requestPaint();

    CandleSeries m_candles;
    int m_fastPeriod = 20;
    int m_slowPeriod = 50;
    QList<std::optional<double>> m_smaFast;
    QList<std::optional<double>> m_smaSlow;
    bool m_paintPending = false;
};

} // namespace brevenor
