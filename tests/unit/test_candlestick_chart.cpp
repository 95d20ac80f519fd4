// SPDX-License-Identifier: MIT
#include "support/test_main.h"

#include "items/candlestick_chart.h"
#include "items/candlestick_chart_detail.h"

#include <QAccessible>
#include <QColor>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSignalSpy>

#include <cmath>
#include <limits>
#include <memory>
#include <random>

// Generated with the QML module; the program gets it through the module's plugin.
void qml_register_types_Brevenor();

using namespace brevenor;

namespace {

constexpr double absent = std::numeric_limits<double>::quiet_NaN();

// A chart that counts how often it really paints.
class CountingChart : public CandlestickChart
{
public:
    using CandlestickChart::CandlestickChart;
    void paint(QPainter *painter) override
    {
        ++paints;
        CandlestickChart::paint(painter);
    }
    int paints = 0;
};

Candle candle(double open, double high, double low, double close)
{
    return {.open = open, .high = high, .low = low, .close = close};
}

// A fresh list object with the same candles: equal, but not the same list.
QList<Candle> freshCopy(const QList<Candle> &candles)
{
    return QList<Candle>(candles.begin(), candles.end());
}

// How far a pixel is from a colour, channel by channel.
int distance(QRgb pixel, QRgb colour)
{
    return std::max({std::abs(qRed(pixel) - qRed(colour)), std::abs(qGreen(pixel) - qGreen(colour)),
                     std::abs(qBlue(pixel) - qBlue(colour))});
}

} // namespace

// Stands in for the trading holder: one series property whose notification also fires for
// changes that do not touch the candles.
class SeriesSource : public QObject
{
    Q_OBJECT
    Q_PROPERTY(brevenor::CandleSeries series READ series NOTIFY changed)
public:
    CandleSeries series() const { return m_series; }
    void setSeries(CandleSeries series)
    {
        m_series = std::move(series);
        emit changed();
    }
signals:
    void changed();

private:
    CandleSeries m_series;
};

class CandlestickChartTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        qml_register_types_Brevenor();
        qmlRegisterType<CountingChart>("ChartTest", 1, 0, "CountingChart");
    }

    void sma_data()
    {
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<int>("period");
        QTest::addColumn<QList<double>>("expected");
        QTest::newRow("first period - 1 absent")
            << QList<double>{1, 2, 3, 4, 5} << 3 << QList<double>{absent, absent, 2, 3, 4};
        QTest::newRow("period 1 is the values") << QList<double>{4, -2, 7} << 1 << QList<double>{4, -2, 7};
        QTest::newRow("exactly one window") << QList<double>{2, 4, 6} << 3 << QList<double>{absent, absent, 4};
        QTest::newRow("fewer values than the period") << QList<double>{1, 2} << 3 << QList<double>{absent, absent};
        QTest::newRow("no values") << QList<double>{} << 20 << QList<double>{};
        QTest::newRow("zero period") << QList<double>{1, 2} << 0 << QList<double>{absent, absent};
    }
    void sma()
    {
        QFETCH(QList<double>, values);
        QFETCH(int, period);
        QFETCH(QList<double>, expected);
        const QList<std::optional<double>> result = brevenor::detail::movingAverage(values, period);
        QCOMPARE(result.size(), expected.size());
        for (qsizetype i = 0; i < result.size(); ++i) {
            QCOMPARE(result[i].has_value(), !std::isnan(expected[i]));
            if (result[i])
                QCOMPARE(*result[i], expected[i]);
        }
    }

    // The running sum must drop exactly the value that leaves the window, over a long series.
    void smaEqualsTheMeanOfEachWindow()
    {
        std::mt19937 random(7);
        std::normal_distribution<double> step(0.0, 1.5);
        QList<double> closes;
        double price = 2345.6;
        for (int i = 0; i < 5000; ++i)
            closes.append(price += step(random));
        for (const int period : {20, 50}) {
            const QList<std::optional<double>> average = brevenor::detail::movingAverage(closes, period);
            for (qsizetype i = period - 1; i < closes.size(); i += 97) {
                double sum = 0;
                for (qsizetype j = i - period + 1; j <= i; ++j)
                    sum += closes[j];
                QVERIFY2(std::abs(*average[i] - sum / period) < 1e-9, qPrintable(QString::number(i)));
            }
        }
    }

    void priceScaleLeavesAnEightPercentBand()
    {
        // The extremes come from later candles, not the first.
        const QList<Candle> candles{candle(12, 14, 11, 13), candle(13, 24, 12, 20), candle(20, 21, 8, 10)};
        const chart::PriceScale scale = chart::priceScale(candles, 200);
        const double band = 200 * 0.08 / 1.16;
        QVERIFY(std::abs(scale.yFor(24) - band) < 1e-9);
        QVERIFY(std::abs(scale.yFor(8) - (200 - band)) < 1e-9);
        QVERIFY(std::abs(scale.yFor(8 - 16 * 0.08) - 200) < 1e-9);
        QVERIFY(std::abs(scale.yFor(24 + 16 * 0.08)) < 1e-9);
        QVERIFY(scale.yFor(20) < scale.yFor(10));
    }

    void flatSeriesUsesUnitRangeAndSitsOnTheBottom()
    {
        const QList<Candle> candles{candle(5, 5, 5, 5), candle(5, 5, 5, 5)};
        const chart::PriceScale scale = chart::priceScale(candles, 280);
        QCOMPARE(scale.range, 1.0);
        QCOMPARE(scale.yFor(5), 280.0);
        const QRectF body = chart::bodyRect(10, scale.yFor(5), scale.yFor(5), 6);
        QCOMPARE(body.height(), 1.0);
    }

    void horizontalLayout_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("slot");
        QTest::addColumn<double>("body");
        QTest::newRow("one candle: 20 px body in the middle") << 400.0 << 1 << 400.0 << 20.0;
        QTest::newRow("wide slots clamp to 20") << 400.0 << 4 << 100.0 << 20.0;
        QTest::newRow("60 percent of the slot") << 100.0 << 10 << 10.0 << 6.0;
        QTest::newRow("exactly 1 px at 5/3 px slots") << 5.0 << 3 << 5.0 / 3 << 1.0;
        QTest::newRow("under a pixel per slot") << 1280.0 << 10000 << 0.128 << 1.0;
    }
    void horizontalLayout()
    {
        QFETCH(double, width);
        QFETCH(int, count);
        QFETCH(double, slot);
        QFETCH(double, body);
        const double actualSlot = chart::slotWidth(width, count);
        QVERIFY(std::abs(actualSlot - slot) < 1e-12);
        QVERIFY(std::abs(chart::bodyWidth(actualSlot) - body) < 1e-12);
        QVERIFY(std::abs(chart::slotCentre(0, actualSlot) - slot / 2) < 1e-12);
        QVERIFY(std::abs(chart::slotCentre(count - 1, actualSlot) - (width - slot / 2)) < 1e-9);
    }

    void bodySpansOpenToCloseAndIsAtLeastOnePixel()
    {
        QCOMPARE(chart::bodyRect(50, 30, 10, 20), QRectF(40, 10, 20, 20));
        QCOMPARE(chart::bodyRect(50, 10, 30, 20), QRectF(40, 10, 20, 20));
        QCOMPARE(chart::bodyRect(50, 12.25, 12.5, 6), QRectF(47, 12.25, 6, 1));
    }

    void averageLineSkipsAbsentEntries()
    {
        const chart::PriceScale scale{.minPrice = 0, .range = 10, .height = 100};
        const QList<std::optional<double>> average{std::nullopt, std::nullopt, 3.0, std::nullopt, 5.0};
        // The gap at index 3 is bridged: the line goes straight from slot 2 to slot 4.
        QCOMPARE(chart::averageLine(average, 10, scale), QPolygonF({QPointF(25, 70), QPointF(45, 50)}));
        QVERIFY(chart::averageLine({std::nullopt, std::nullopt}, 10, scale).isEmpty());
    }

    void thinToColumns_data()
    {
        QTest::addColumn<QPolygonF>("line");
        QTest::addColumn<double>("column");
        QTest::addColumn<QPolygonF>("expected");
        const QPolygonF apart{{0.5, 3}, {1.5, 9}, {2.5, 1}};
        QTest::newRow("a pixel apart: unchanged") << apart << 1.0 << apart;
        QTest::newRow("zigzag in one column: enter, extremes in order, leave")
            << QPolygonF{{0.1, 5}, {0.2, 9}, {0.3, 6}, {0.4, 1}, {0.5, 4}, {0.6, 5}} << 1.0
            << QPolygonF{{0.1, 5}, {0.2, 9}, {0.4, 1}, {0.6, 5}};
        QTest::newRow("monotone run keeps its ends")
            << QPolygonF{{0.1, 1}, {0.4, 2}, {0.7, 3}, {1.2, 4}} << 1.0 << QPolygonF{{0.1, 1}, {0.7, 3}, {1.2, 4}};
        QTest::newRow("half-pixel columns at double density")
            << QPolygonF{{0.1, 1}, {0.3, 5}, {0.4, 2}, {0.6, 3}} << 0.5
            << QPolygonF{{0.1, 1}, {0.3, 5}, {0.4, 2}, {0.6, 3}};
        QTest::newRow("single point") << QPolygonF{{3, 3}} << 1.0 << QPolygonF{{3, 3}};
    }
    void thinToColumns()
    {
        QFETCH(QPolygonF, line);
        QFETCH(double, column);
        QFETCH(QPolygonF, expected);
        QCOMPARE(chart::thinToColumns(line, column), expected);
    }

    // The legend is made from what the chart paints with, so a changed period or colour cannot
    // leave it behind.
    void legendFollowsThePeriodsAndColours()
    {
        CandlestickChart chart;
        QSignalSpy changed(&chart, &CandlestickChart::legendChanged);
        chart.setFastPeriod(9);
        chart.setSlowPeriod(21);
        QCOMPARE(changed.count(), 2);
        QStringList labels;
        QList<QRgb> swatches;
        for (const QVariant &entry : chart.legend()) {
            labels << entry.toMap().value(QStringLiteral("label")).toString();
            swatches << entry.toMap().value(QStringLiteral("swatch")).value<QColor>().rgba();
        }
        QCOMPARE(labels, (QStringList{"SMA 9", "SMA 21", "Bullish candle", "Bearish candle"}));
        QCOMPARE(
            swatches,
            (QList<QRgb>{chart::fastAverageColor, chart::slowAverageColor, chart::bullishColor, chart::bearishColor}));
    }

    // Three candles on black: bullish, bearish, bullish. The fast average (period 2) is one
    // segment from the second slot to the third; the slow one (period 3) is a single point and
    // must not show at all.
    void paintsCandlesAveragesAndTheEmptyBand()
    {
        QQuickWindow window;
        window.setColor(Qt::black);
        window.resize(200, 200);
        CandlestickChart chart(window.contentItem());
        chart.setSize(QSizeF(200, 200));
        chart.setFastPeriod(2);
        chart.setSlowPeriod(3);
        chart.setCandles(CandleSeries({candle(10, 22, 8, 20), candle(20, 24, 10, 12), candle(12, 16, 11, 14)}, 1));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.rendererInterface()->graphicsApi(), QSGRendererInterface::Software);

        const QImage image = window.grabWindow();
        QCOMPARE(image.size(), QSize(200, 200));
        // Range 8 - 1.28 to 24 + 1.28 over 200 px: 13.79 px free above 24 and below 8.
        const auto y = [](double price) { return int(200 - (price - 6.72) / 18.56 * 200); };
        const auto at = [&](int x, int row) { return image.pixel(x, row); };
        QCOMPARE(at(33, y(15)), chart::bullishColor);
        QCOMPARE(at(100, y(18)), chart::bearishColor);
        QCOMPARE(at(166, y(12.5)), chart::bullishColor);
        // The 1.5 px wick above the body covers three quarters of its pixel columns.
        QVERIFY(distance(at(100, y(23)), chart::bearishColor) < 70);
        // Nothing between the first two candles: in particular no average line from slot 0.
        for (int row = 0; row < 200; ++row)
            QVERIFY2(at(66, row) == qRgb(0, 0, 0), qPrintable(QString::number(row)));
        for (int x = 0; x < 200; ++x) {
            for (const int row : {0, 6, 12, 187, 193, 199})
                QVERIFY2(at(x, row) == qRgb(0, 0, 0), qPrintable(QStringLiteral("x %1 row %2").arg(x).arg(row)));
        }

        // The fast line crosses the gap between the second and third candle at the mean 14.5.
        int closest = 255;
        for (int row = y(14.5) - 2; row <= y(14.5) + 2; ++row) {
            // A smoothed 1.6 px line covers some pixel of the column by at least 80 %.
            const QRgb pixel = at(133, row);
            if (qBlue(pixel) >= 0.8 * qBlue(chart::fastAverageColor))
                closest = std::min(closest, distance(pixel, chart::fastAverageColor));
        }
        QVERIFY2(closest <= 0.2 * 255, qPrintable(QString::number(closest)));
        // The lone slow point draws exactly as much as no slow average at all; a slow line of
        // one segment would show.
        chart.setSlowPeriod(4);
        QCOMPARE(window.grabWindow(), image);
        chart.setSlowPeriod(2);
        QVERIFY(window.grabWindow() != image);
    }

    void emptySeriesDrawsNothing()
    {
        QQuickWindow window;
        window.setColor(Qt::black);
        window.resize(50, 50);
        CandlestickChart chart(window.contentItem());
        chart.setSize(QSizeF(50, 50));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage image = window.grabWindow().convertToFormat(QImage::Format_RGB32);
        QImage black(image.size(), QImage::Format_RGB32);
        black.fill(Qt::black);
        QCOMPARE(image, black);
    }

    // Through a QML binding, as the screen will use it: the holder notifies for many reasons,
    // and only a new list object may repaint.
    void repaintsOnlyForANewListObject()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            import ChartTest
            CountingChart {
                required property QtObject source
                width: 120; height: 60
                candles: source.series
            }
        )",
                          QUrl());
        SeriesSource source;
        const QList<Candle> candles{candle(10, 22, 8, 20), candle(20, 24, 10, 12)};
        source.setSeries(CandleSeries(candles, 1));
        const std::unique_ptr<QObject> object(
            component.createWithInitialProperties({{QStringLiteral("source"), QVariant::fromValue(&source)}}));
        QVERIFY2(object, qPrintable(component.errorString()));
        auto *chart = static_cast<CountingChart *>(object.get());

        QQuickWindow window;
        window.resize(120, 60);
        chart->setParentItem(window.contentItem());
        QSignalSpy frames(&window, &QQuickWindow::frameSwapped);
        window.show();
        QTRY_COMPARE(chart->paints, 1);

        const auto renderFrame = [&] {
            const qsizetype before = frames.size();
            window.update();
            return QTest::qWaitFor([&] { return frames.size() > before; }, 5000);
        };

        // Other changes of the holder, and the very same list again: frames, but no painting.
        emit source.changed();
        source.setSeries(source.series());
        QVERIFY(renderFrame());
        QVERIFY(renderFrame());
        QCOMPARE(chart->paints, 1);

        // An equal list from a new fetch is a new object: it repaints.
        source.setSeries(CandleSeries(freshCopy(candles), 2));
        QTRY_COMPARE(chart->paints, 2);
        QVERIFY(renderFrame());
        QCOMPARE(chart->paints, 2);

        // So does a different period, which changes a line.
        chart->setFastPeriod(2);
        QTRY_COMPARE(chart->paints, 3);

        // Hidden, as on a screen out of view: a new list neither paints nor asks the window for
        // a frame; the one repaint waits until the chart is shown again.
        chart->setVisible(false);
        QVERIFY(renderFrame());
        const qsizetype framesWhileHidden = frames.size();
        source.setSeries(CandleSeries(freshCopy(candles), 3));
        QTest::qWait(200);
        QCOMPARE(frames.size(), framesWhileHidden);
        QCOMPARE(chart->paints, 3);
        chart->setVisible(true);
        QTRY_COMPARE(chart->paints, 4);
    }

    void describesItselfToAssistiveTechnology()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Brevenor\nCandlestickChart { width: 100; height: 40 }", QUrl());
        const std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        auto *chart = qobject_cast<CandlestickChart *>(object.get());
        QVERIFY(chart);
        QQuickWindow window;
        chart->setParentItem(window.contentItem());

        QAccessibleInterface *const accessible = QAccessible::queryAccessibleInterface(chart);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::Chart);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Candlestick chart"));
        QCOMPARE(accessible->text(QAccessible::Description), QStringLiteral("No candles"));

        QList<Candle> candles(300, candle(2340, 2350, 2330, 2345));
        candles.back().close = 2345.6;
        chart->setProperty("candles", QVariant::fromValue(CandleSeries(candles, 1)));
        QCOMPARE(accessible->text(QAccessible::Description), QStringLiteral("300 candles, last close 2345.60"));
        chart->setCandles(CandleSeries({candle(1, 2, 0.5, 1.5)}, 2));
        QCOMPARE(accessible->text(QAccessible::Description), QStringLiteral("1 candle, last close 1.50"));
    }
};

BREVENOR_TEST_MAIN(CandlestickChartTest)
#include "test_candlestick_chart.moc"
