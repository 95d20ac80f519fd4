// SPDX-License-Identifier: MIT
// Frame times of CandlestickChart: every frame gets a new candle list, as after a fetch.
#include "chart_frames.h"

#include "items/candlestick_chart.h"

#include <QGuiApplication>
#include <QQuickWindow>

int main(int argc, char *argv[])
{
    chart_frames::disableVsync();
    QGuiApplication app(argc, argv);
    const chart_frames::Options options = chart_frames::parseOptions(app);

    // Two different lists, alternated, so that each frame really has new data to draw.
    const brevenor::CandleSeries series[2] = {brevenor::CandleSeries(chart_frames::makeCandles(options.candles, 0), 1),
                                              brevenor::CandleSeries(chart_frames::makeCandles(options.candles, 1), 2)};

    QQuickWindow window;
    window.resize(1280, 280);
    brevenor::CandlestickChart chart(window.contentItem());
    chart.setSize(QSizeF(1280, 280));
    window.show();

    chart_frames::FrameClock clock(window, "ours", options, [&](int frame) { chart.setCandles(series[frame % 2]); });
    QTimer::singleShot(0, &clock, &chart_frames::FrameClock::start);
    return app.exec();
}
