// SPDX-License-Identifier: MIT
// Frame times of the same data drawn the same way with Qt Charts: a CandlestickSeries and two
// LineSeries in a ChartView without axes, grid, legend or margins. Every frame gets new data.
#include "chart_frames.h"

#include "items/candlestick_chart.h"
#include "items/candlestick_chart_detail.h"

#include <QApplication>
#include <QCandlestickSeries>
#include <QCandlestickSet>
#include <QLineSeries>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QValueAxis>

#include <array>
#include <memory>

namespace {

// One data set in the form Qt Charts takes it.
struct ChartData
{
    QList<brevenor::Candle> candles;
    QList<QPointF> fast;
    QList<QPointF> slow;
    // Bounds of the price axis, worked out once in chartData and applied by load.
    double low = 0;
    double high = 0;
};

// Entries without a value are dropped, but x stays the index in the full list, so the line keeps
// its place under the candles: an average of {none, none, 5.0} gives the single point (2, 5.0).
QList<QPointF> presentPoints(const QList<std::optional<double>> &average)
{
    QList<QPointF> points;
    for (qsizetype i = 0; i < average.size(); ++i) {
        if (average[i])
            points.append({double(i), *average[i]});
    }
    return points;
}

// Candles, averages and price range are all computed here, before the frame clock starts, so the
// measured time holds none of that work.
ChartData chartData(int count, int variant)
{
    ChartData data{chart_frames::makeCandles(count, variant), {}, {}, 0, 0};
    QList<double> closes;
    for (const brevenor::Candle &candle : data.candles)
        closes.append(candle.close);
    data.fast = presentPoints(brevenor::detail::movingAverage(closes, 20));
    data.slow = presentPoints(brevenor::detail::movingAverage(closes, 50));
    // The price range comes from the client's own priceScale, not from Qt Charts' automatic
    // scaling. It gives a lowest price and a span, while the axis wants two ends, hence the sum
    // below.
    const brevenor::chart::PriceScale scale = brevenor::chart::priceScale(data.candles, 1.0);
    data.low = scale.minPrice;
    data.high = scale.minPrice + scale.range;
    return data;
}

// C++ cannot look up QML ids, so the readonly properties publish the series and axes for main to
// fetch by name. Renaming one here means renaming it there too.
const char *const chartQml = R"(
import QtQuick
import QtCharts
ChartView {
    width: 1280; height: 280
    antialiasing: true
    legend.visible: false
    backgroundRoundness: 0
    margins { left: 0; top: 0; right: 0; bottom: 0 }
    readonly property QtObject candles: candles
    readonly property QtObject fast: fast
    readonly property QtObject slow: slow
    readonly property QtObject axisX: axisX
    readonly property QtObject axisY: axisY
    ValueAxis { id: axisX; visible: false; gridVisible: false; labelsVisible: false; lineVisible: false }
    ValueAxis { id: axisY; visible: false; gridVisible: false; labelsVisible: false; lineVisible: false }
    CandlestickSeries {
        id: candles; axisX: axisX; axisY: axisY
        increasingColor: "#22A66A"; decreasingColor: "#D9534F"
        bodyWidth: 0.6; minimumColumnWidth: 1; maximumColumnWidth: 20
        bodyOutlineVisible: false; capsVisible: false
    }
    LineSeries { id: fast; axisX: axisX; axisY: axisY; color: "#60A5FA"; width: 1.6 }
    LineSeries { id: slow; axisX: axisX; axisY: axisY; color: "#C084FC"; width: 1.6 }
}
)";

} // namespace

int main(int argc, char *argv[])
{
    // The default surface format only reaches windows created afterwards, so this must come before
    // the window.
    chart_frames::disableVsync();
    // Qt Charts draws through a QGraphicsScene, which needs a QApplication.
    QApplication app(argc, argv);
    const chart_frames::Options options = chart_frames::parseOptions(app);
    // Both data sets are built up front and alternated by frame number, so each change replaces
    // all candles.
    const std::array<ChartData, 2> data = {chartData(options.candles, 0), chartData(options.candles, 1)};

    QQuickWindow window;
    window.resize(1280, 280);
    QQmlEngine engine;
    QQmlComponent component(&engine);
    component.setData(chartQml, QUrl());
    // The pointer owns the view: setParentItem below sets only the visual parent. Declared after
    // the window and the engine, the view is destroyed before both.
    const std::unique_ptr<QQuickItem> view(qobject_cast<QQuickItem *>(component.create()));
    if (!view) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    view->setParentItem(window.contentItem());
    // Gives null when the property is missing or holds another type, which the check below turns
    // into an error exit.
    const auto part = [&]<typename T>(const char *name) {
        return qobject_cast<T *>(view->property(name).value<QObject *>());
    };
    auto *candles = part.operator()<QCandlestickSeries>("candles");
    auto *fast = part.operator()<QLineSeries>("fast");
    auto *slow = part.operator()<QLineSeries>("slow");
    auto *axisX = part.operator()<QValueAxis>("axisX");
    auto *axisY = part.operator()<QValueAxis>("axisY");
    if (!candles || !fast || !slow || !axisX || !axisY) {
        std::fprintf(stderr, "the chart view lacks a series or an axis\n");
        return 1;
    }
    window.show();

    // Qt Charts' bulk calls: a new list of sets for the candles (the series deletes the old
    // ones), replace() for the lines, and the axis ranges an app would set for new data.
    const auto load = [&](const ChartData &set) {
        QList<QCandlestickSet *> sets;
        sets.reserve(set.candles.size());
        for (qsizetype i = 0; i < set.candles.size(); ++i) {
            const brevenor::Candle &c = set.candles[i];
            // The set takes open, high, low, close, then a timestamp. The index serves as
            // timestamp so that candles share the x unit of the points from presentPoints.
            sets.append(new QCandlestickSet(c.open, c.high, c.low, c.close, double(i)));
        }
        candles->clear();
        candles->append(sets);
        fast->replace(set.fast);
        slow->replace(set.slow);
        // Half a unit of room on each side keeps the first and last bodies whole: 10000 candles
        // give -0.5 to 9999.5, one unit per candle.
        axisX->setRange(-0.5, double(set.candles.size()) - 0.5);
        axisY->setRange(set.low, set.high);
    };

    // FrameClock takes its start time before it calls this, so building the candlestick sets
    // inside load counts as part of the frame.
    chart_frames::FrameClock clock(window, "qtcharts", options, [&](int frame) { load(data[frame % 2]); });
    // Queued so that the first change happens once the event loop is running.
    QTimer::singleShot(0, &clock, &chart_frames::FrameClock::start);
    return app.exec();
}
