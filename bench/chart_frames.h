// SPDX-License-Identifier: MIT
// Shared by the chart frame-time programs: the candle data both charts draw, and the frame clock.
//
// A measured frame starts on the GUI thread with a change that forces the chart to draw all of
// its content again (new candle data), and ends when the window reports frameSwapped for the
// frame that shows it. The next change comes only after that, so frames never overlap and each
// duration is the full cost of one data change: the chart's own work, the scene-graph sync,
// rendering and the swap. Warm-up frames (first texture, shader and glyph caches) are dropped.
#pragma once

#include "records/candle.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QList>
#include <QObject>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSurfaceFormat>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <vector>

namespace chart_frames {

struct Options
{
    int candles = 10000;
    int frames = 60;
    int warmup = 5;
};

inline Options parseOptions(const QCoreApplication &app)
{
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption(
        {QStringLiteral("candles"), QStringLiteral("Candles to draw."), QStringLiteral("n"), QStringLiteral("10000")});
    parser.addOption(
        {QStringLiteral("frames"), QStringLiteral("Measured frames."), QStringLiteral("n"), QStringLiteral("60")});
    parser.addOption(
        {QStringLiteral("warmup"), QStringLiteral("Frames dropped first."), QStringLiteral("n"), QStringLiteral("5")});
    parser.process(app);
    return {parser.value(QStringLiteral("candles")).toInt(), parser.value(QStringLiteral("frames")).toInt(),
            parser.value(QStringLiteral("warmup")).toInt()};
}

// Frame pacing would hide the cost of a frame behind the display's refresh.
inline void disableVsync()
{
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setSwapInterval(0);
    QSurfaceFormat::setDefaultFormat(format);
}

// A seeded random walk around a gold price. `variant` shifts every price so that two data sets
// of the same size differ in every candle.
inline QList<brevenor::Candle> makeCandles(int count, int variant)
{
    std::mt19937 random(20240611u + unsigned(variant));
    std::normal_distribution<double> step(0.0, 1.5);
    std::exponential_distribution<double> shadow(1.2);
    QList<brevenor::Candle> candles;
    candles.reserve(count);
    double price = 2345.6 + variant * 3.0;
    for (int i = 0; i < count; ++i) {
        const double open = price;
        price += step(random);
        candles.append({.open = open,
                        .high = std::max(open, price) + shadow(random),
                        .low = std::min(open, price) - shadow(random),
                        .close = price});
    }
    return candles;
}

inline const char *apiName(QSGRendererInterface::GraphicsApi api)
{
    switch (api) {
    case QSGRendererInterface::Software:
        return "software";
    case QSGRendererInterface::OpenGL:
        return "opengl";
    default:
        return "other";
    }
}

// Drives `frames + warmup` frames of `window`, calling `change(k)` at the start of frame k, and
// prints one result line; quits the application when done.
//
// The change itself must make the chart ask for a frame. A chart may need more than one frame
// for one change (Qt Charts renders its scene after a deferred layout pass, and a frame can come
// before that), so a change is complete at the last swap before the window has been quiet for
// quietMs; the duration runs from the change to that swap, and the quiet time is not counted.
class FrameClock : public QObject
{
public:
    static constexpr int quietMs = 60;

    FrameClock(QQuickWindow &window, const char *chart, Options options, std::function<void(int)> change)
        : m_window(window), m_chart(chart), m_options(options), m_change(std::move(change))
    {
        // frameSwapped comes from the render thread where there is one: stamp the time there.
        connect(
            &window, &QQuickWindow::frameSwapped, this,
            [this] {
                m_swappedAt = m_clock.nsecsElapsed();
                if (QThread::currentThread() != thread())
                    m_threaded = true;
                ++m_swaps;
            },
            Qt::DirectConnection);
        connect(
            &window, &QQuickWindow::frameSwapped, this, [this] { m_quiet.start(); }, Qt::QueuedConnection);
        connect(
            &window, &QQuickWindow::beforeRendering, this,
            [this] {
                if (m_renderer.isEmpty() && QOpenGLContext::currentContext())
                    m_renderer = reinterpret_cast<const char *>(
                        QOpenGLContext::currentContext()->functions()->glGetString(GL_RENDERER));
            },
            Qt::DirectConnection);
        m_quiet.setSingleShot(true);
        m_quiet.setInterval(quietMs);
        connect(&m_quiet, &QTimer::timeout, this, &FrameClock::changeDone);
        m_watchdog.setSingleShot(true);
        m_watchdog.setInterval(120'000);
        connect(&m_watchdog, &QTimer::timeout, this, [] {
            std::fprintf(stderr, "no frame came for two minutes\n");
            std::exit(2);
        });
    }

    void start()
    {
        m_clock.start();
        startChange();
    }

private:
    void startChange()
    {
        m_watchdog.start();
        m_swapsAtStart = m_swaps;
        m_startedAt = m_clock.nsecsElapsed();
        m_change(m_frame);
    }

    void changeDone()
    {
        const qint64 swaps = m_swaps - m_swapsAtStart;
        if (swaps == 0)
            return;
        if (m_frame >= m_options.warmup) {
            m_durations.push_back(double(m_swappedAt - m_startedAt) / 1e6);
            m_maxSwaps = std::max(m_maxSwaps, swaps);
        }
        if (++m_frame < m_options.warmup + m_options.frames) {
            startChange();
            return;
        }
        m_watchdog.stop();
        report();
        QCoreApplication::quit();
    }

    void report() const
    {
        std::vector<double> sorted = m_durations;
        std::sort(sorted.begin(), sorted.end());
        const size_t n = sorted.size();
        const double median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
        std::printf("chart=%s backend=%s loop=%s candles=%d frames=%d median_ms=%.3f min_ms=%.3f max_ms=%.3f "
                    "max_swaps_per_change=%lld renderer=\"%s\"\n",
                    m_chart, apiName(m_window.rendererInterface()->graphicsApi()), m_threaded ? "threaded" : "gui",
                    m_options.candles, int(n), median, sorted.front(), sorted.back(), qint64(m_maxSwaps),
                    m_renderer.isEmpty() ? "-" : m_renderer.constData());
        std::fflush(stdout);
    }

    QQuickWindow &m_window;
    const char *m_chart;
    Options m_options;
    std::function<void(int)> m_change;
    QElapsedTimer m_clock;
    QTimer m_quiet;
    QTimer m_watchdog;
    std::atomic<qint64> m_swappedAt = 0;
    std::atomic<qint64> m_swaps = 0;
    std::atomic<bool> m_threaded = false;
    QByteArray m_renderer;
    qint64 m_swapsAtStart = 0;
    qint64 m_startedAt = 0;
    qint64 m_maxSwaps = 0;
    int m_frame = 0;
    std::vector<double> m_durations;
};

} // namespace chart_frames
