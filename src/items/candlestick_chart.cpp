// SPDX-License-Identifier: MIT
#include "items/candlestick_chart.h"

#include "format/format.h"
#include "items/candlestick_chart_detail.h"

#include <QAccessible>
#include <QBrush>
#include <QColor>
#include <QLineF>
#include <QPainter>
#include <QPen>
#include <QQmlContext>
#include <QQmlProperty>
#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <utility>

namespace brevenor {

namespace chart {

PriceScale priceScale(const QList<Candle> &candles, double height)
{
    if (candles.isEmpty())
        return {.minPrice = 0, .range = 1, .height = height};
    double low = candles.front().low;
    double high = candles.front().high;
    for (const Candle &candle : candles) {
        low = std::min(low, candle.low);
        high = std::max(high, candle.high);
    }
    const double margin = (high - low) * 0.08;
    const double minPrice = low - margin;
    const double range = (high + margin) - minPrice;
    return {.minPrice = minPrice, .range = std::abs(range) < 1e-9 ? 1.0 : range, .height = height};
}

double bodyWidth(double slot)
{
    return std::clamp(slot * 0.6, 1.0, 20.0);
}

QRectF bodyRect(double centre, double yOpen, double yClose, double width)
{
    const double top = std::min(yOpen, yClose);
    const double height = std::max(std::abs(yOpen - yClose), 1.0);
    return {centre - width / 2, top, width, height};
}

QPolygonF averageLine(const QList<std::optional<double>> &average, double slot, const PriceScale &scale)
{
    QPolygonF line;
    line.reserve(average.size());
    for (qsizetype i = 0; i < average.size(); ++i) {
        if (average[i])
            line.append({slotCentre(i, slot), scale.yFor(*average[i])});
    }
    return line;
}

QPolygonF thinToColumns(const QPolygonF &line, double columnWidth)
{
    QPolygonF thinned;
    qsizetype start = 0;
    while (start < line.size()) {
        const double column = std::floor(line[start].x() / columnWidth);
        qsizetype end = start + 1;
        qsizetype top = start;
        qsizetype bottom = start;
        for (; end < line.size() && std::floor(line[end].x() / columnWidth) == column; ++end) {
            if (line[end].y() < line[top].y())
                top = end;
            if (line[end].y() > line[bottom].y())
                bottom = end;
        }
        qsizetype previous = -1;
        for (const qsizetype index : {start, std::min(top, bottom), std::max(top, bottom), end - 1}) {
            if (index != previous)
                thinned.append(line[index]);
            previous = index;
        }
        start = end;
    }
    return thinned;
}

} // namespace chart

CandlestickChart::CandlestickChart(QQuickItem *parent) : QQuickPaintedItem(parent)
{ }

void CandlestickChart::setCandles(const CandleSeries &candles)
{
    // Identity, not equality: the holder makes a new list for every fetched answer and hands out
    // shared copies of it otherwise. Holding our copy keeps the old block alive, so a new list
    // can never reuse its address.
    if (candles.candles().constData() == m_candles.candles().constData() && candles.count() == m_candles.count())
        return;
    m_candles = candles;
    const QList<double> values = closes();
    m_smaFast = detail::movingAverage(values, m_fastPeriod);
    m_smaSlow = detail::movingAverage(values, m_slowPeriod);
    publishAccessibleText();
    requestPaint();
    Q_EMIT candlesChanged();
}

void CandlestickChart::setFastPeriod(int period)
{
    if (period == m_fastPeriod)
        return;
    m_fastPeriod = period;
    m_smaFast = detail::movingAverage(closes(), m_fastPeriod);
    requestPaint();
    Q_EMIT fastPeriodChanged();
    Q_EMIT legendChanged();
}

void CandlestickChart::setSlowPeriod(int period)
{
    if (period == m_slowPeriod)
        return;
    m_slowPeriod = period;
    m_smaSlow = detail::movingAverage(closes(), m_slowPeriod);
    requestPaint();
    Q_EMIT slowPeriodChanged();
    Q_EMIT legendChanged();
}

void CandlestickChart::requestPaint()
{
    if (isVisible()) {
        m_paintPending = false;
        update();
    } else {
        m_paintPending = true;
    }
}

void CandlestickChart::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickPaintedItem::itemChange(change, value);
    if (change == ItemVisibleHasChanged && value.boolValue && m_paintPending)
        requestPaint();
}

QVariantList CandlestickChart::legend() const
{
    const auto entry = [](const QString &label, QRgb swatch) {
        return QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("swatch"), QColor::fromRgba(swatch)}};
    };
    return {entry(tr("SMA %1").arg(m_fastPeriod), chart::fastAverageColor),
            entry(tr("SMA %1").arg(m_slowPeriod), chart::slowAverageColor),
            entry(tr("Bullish candle"), chart::bullishColor), entry(tr("Bearish candle"), chart::bearishColor)};
}

QString CandlestickChart::accessibleDescription() const
{
    const QList<Candle> &candles = m_candles.candles();
    if (candles.isEmpty())
        return QStringLiteral("No candles");
    const QString count =
        candles.size() == 1 ? QStringLiteral("1 candle") : QStringLiteral("%1 candles").arg(candles.size());
    return QStringLiteral("%1, last close %2").arg(count, format::fixed2(candles.back().close));
}

QList<double> CandlestickChart::closes() const
{
    QList<double> values;
    values.reserve(m_candles.count());
    for (const Candle &candle : m_candles.candles())
        values.append(candle.close);
    return values;
}

void CandlestickChart::componentComplete()
{
    QQuickPaintedItem::componentComplete();
    publishAccessibleText();
}

// The Accessible attached object is reachable only through QML, so the name and description
// are set where the item was declared. An item made without QML has none.
void CandlestickChart::publishAccessibleText()
{
    QQmlContext *const context = qmlContext(this);
    if (!context || !isComponentComplete())
        return;
    QQmlProperty(this, QStringLiteral("Accessible.role"), context).write(int(QAccessible::Chart));
    QQmlProperty(this, QStringLiteral("Accessible.name"), context).write(QStringLiteral("Candlestick chart"));
    QQmlProperty(this, QStringLiteral("Accessible.description"), context).write(accessibleDescription());
}

void CandlestickChart::paint(QPainter *painter)
{
    const QList<Candle> &candles = m_candles.candles();
    if (candles.isEmpty())
        return;

    const chart::PriceScale scale = chart::priceScale(candles, height());
    const double slot = chart::slotWidth(width(), candles.size());
    const double body = chart::bodyWidth(slot);
    const double pixel = 1.0 / painter->deviceTransform().m11();
    const QBrush bullish{QColor::fromRgba(chart::bullishColor)};
    const QBrush bearish{QColor::fromRgba(chart::bearishColor)};

    // Smoothed edges help while every candle has a pixel column of its own. Denser than that,
    // candles overlap, smoothing only blends neighbours, and it would cost several times the rest
    // of the frame.
    painter->setRenderHint(QPainter::Antialiasing, slot >= pixel);
    painter->setPen(Qt::NoPen);
    // Wick then body, candle by candle, so that where candles overlap the later one wins. A
    // vertical stroke with flat caps is exactly a rectangle; filling one keeps pens out of the loop.
    for (qsizetype i = 0; i < candles.size(); ++i) {
        const Candle &candle = candles[i];
        const QBrush &brush = candle.close >= candle.open ? bullish : bearish;
        const double x = chart::slotCentre(i, slot);
        const double yHigh = scale.yFor(candle.high);
        painter->fillRect(QRectF(x - chart::wickWidth / 2, yHigh, chart::wickWidth, scale.yFor(candle.low) - yHigh),
                          brush);
        painter->fillRect(chart::bodyRect(x, scale.yFor(candle.open), scale.yFor(candle.close), body), brush);
    }

    // The slow line last, so that it lies on top. Each line goes out as separate segments: the
    // raster engine strokes one long smoothed path many times slower, since every segment of it
    // is rasterised over the whole path's extent. A single start point draws nothing.
    painter->setRenderHint(QPainter::Antialiasing);
    for (const auto &[average, colour] :
         {std::pair{&m_smaFast, chart::fastAverageColor}, std::pair{&m_smaSlow, chart::slowAverageColor}}) {
        const QPolygonF line = chart::thinToColumns(chart::averageLine(*average, slot, scale), pixel);
        QList<QLineF> segments;
        segments.reserve(line.size());
        for (qsizetype i = 1; i < line.size(); ++i)
            segments.append(QLineF(line[i - 1], line[i]));
        const QPen pen{QColor::fromRgba(colour), chart::averageWidth, Qt::SolidLine, Qt::FlatCap};
        painter->setPen(pen);
        painter->drawLines(segments);
    }
}

} // namespace brevenor
