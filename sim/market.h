// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>

#include <deque>
#include <random>
#include <vector>

class QTimer;

namespace sim {

// One M5 bar of bid prices; time is the bar's opening second since 1970 (UTC).
struct Candle
{
    qint64 time = 0;
    double open = 0, high = 0, low = 0, close = 0;
    qint64 volume = 0; // ticks in the bar
};

// The simulated XAUUSD market: a seeded random walk with gold-like volatility (about 15 % a
// year, so a few dollars per M5 bar around 2,650), slowly drifting trend and volatility
// regimes, a spread of a few tenths of a dollar, and M5 candles with a few hundred of history.
class Market : public QObject
{
    Q_OBJECT
public:
    static constexpr int kBarSeconds = 300;
    static constexpr int kHistoryBars = 400;

    explicit Market(quint64 seed, QObject *parent = nullptr);

    static QString symbol() { return QStringLiteral("XAUUSD"); }
    static bool isSymbol(const QString &text);

    double bid() const { return m_bid; }
    // Goes up whenever prices or candles change, so answers built from them can be cached.
    quint64 revision() const { return m_revision; }
    double ask() const { return m_ask; }
    // The last `count` bars, oldest first; the last one is still forming.
    std::vector<Candle> lastCandles(std::size_t count) const;

    // Ticks every tickMs of real time; each tick is one simulated second.
    void start(int tickMs);
    // Admin: move the mid price at once (the next tick goes on from there).
    void jumpTo(double mid);

Q_SIGNALS:
    void ticked();

private:
    void step(double seconds);
    void quote();
    void record(qint64 second, int seconds);
    void tick();

    std::mt19937_64 m_rng;
    std::normal_distribution<double> m_normal{0.0, 1.0};
    double m_mid;
    double m_trend = 0.0; // drift in log price per second
    double m_logVol = 0.0; // log of the volatility factor
    quint64 m_revision = 0;
    double m_bid = 0.0;
    double m_ask = 0.0;
    std::deque<Candle> m_candles;
    QTimer *m_timer;
};

} // namespace sim
