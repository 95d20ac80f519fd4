// SPDX-License-Identifier: MIT
#include "market.h"

#include <QDateTime>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace sim {
namespace {

constexpr double kAnnualVol = 0.15;
constexpr double kSecondsPerTradingYear = 252.0 * 86400.0;
const double kVolPerSecond = kAnnualVol / std::sqrt(kSecondsPerTradingYear);
constexpr double kTrendSpread = 3.0e-7; // stationary spread of the drift per second
constexpr double kTrendHalfLife = 3600.0; // seconds
constexpr double kVolRegimeSpread = 0.35; // stationary spread of the log volatility factor
constexpr double kVolHalfLife = 5400.0;
constexpr std::size_t kMaxBars = 2000;

double round2(double value)
{
    return std::round(value * 100.0) / 100.0;
}

// One step of an Ornstein-Uhlenbeck process with the given stationary spread and half-life.
double ouStep(double x, double seconds, double spread, double halfLife, double z)
{
    const double decay = std::exp(-seconds * std::log(2.0) / halfLife);
    return x * decay + spread * std::sqrt(1.0 - decay * decay) * z;
}

qint64 nowSeconds()
{
    return QDateTime::currentSecsSinceEpoch();
}

} // namespace

Market::Market(quint64 seed, QObject *parent) : QObject(parent), m_rng(seed), m_timer(new QTimer(this))
{
    m_mid = 2650.0 + std::uniform_real_distribution<double>(-150.0, 150.0)(m_rng);
    m_trend = kTrendSpread * m_normal(m_rng);

    // History: kHistoryBars bars up to the current one, walked in 5-second steps.
    const qint64 now = nowSeconds();
    const qint64 firstBar = (now / kBarSeconds - (kHistoryBars - 1)) * kBarSeconds;
    for (qint64 second = firstBar; second <= now; second += 5) {
        step(5.0);
        quote();
        record(second, 5);
    }
    connect(m_timer, &QTimer::timeout, this, &Market::tick);
}

bool Market::isSymbol(const QString &text)
{
    return text.compare(symbol(), Qt::CaseInsensitive) == 0;
}

std::vector<Candle> Market::lastCandles(std::size_t count) const
{
    const std::size_t n = std::min(count, m_candles.size());
    return {m_candles.end() - std::ptrdiff_t(n), m_candles.end()};
}

void Market::start(int tickMs)
{
    m_timer->start(tickMs);
}

void Market::jumpTo(double mid)
{
    m_mid = mid;
    quote();
    record(nowSeconds(), 1);
    Q_EMIT ticked();
}

void Market::tick()
{
    step(1.0);
    quote();
    record(nowSeconds(), 1);
    Q_EMIT ticked();
}

void Market::step(double seconds)
{
    m_trend = ouStep(m_trend, seconds, kTrendSpread, kTrendHalfLife, m_normal(m_rng));
    m_logVol = ouStep(m_logVol, seconds, kVolRegimeSpread, kVolHalfLife, m_normal(m_rng));
    const double vol = kVolPerSecond * std::exp(m_logVol);
    // Student-like tails: now and then a step is three times as wide.
    const double shock = std::uniform_real_distribution<double>(0.0, 1.0)(m_rng) < 0.01 ? 3.0 : 1.0;
    m_mid *= std::exp(m_trend * seconds + vol * std::sqrt(seconds) * shock * m_normal(m_rng));
}

void Market::quote()
{
    // Spread of 0.20 to 0.35 dollars, in whole cents.
    const double spread = 0.20 + 0.01 * double(std::uniform_int_distribution<int>(0, 15)(m_rng));
    ++m_revision;
    m_bid = round2(m_mid - spread / 2.0);
    m_ask = round2(m_bid + spread);
}

void Market::record(qint64 second, int seconds)
{
    const qint64 barTime = second - second % kBarSeconds;
    if (m_candles.empty() || m_candles.back().time < barTime) {
        // A new bar opens at the previous close, as terminal charts draw it.
        const double open = m_candles.empty() ? m_bid : m_candles.back().close;
        m_candles.push_back(Candle{barTime, open, std::max(open, m_bid), std::min(open, m_bid), m_bid, 0});
        if (m_candles.size() > kMaxBars)
            m_candles.pop_front();
    }
    Candle &bar = m_candles.back();
    bar.high = std::max(bar.high, m_bid);
    bar.low = std::min(bar.low, m_bid);
    bar.close = m_bid;
    bar.volume += seconds * (1 + std::uniform_int_distribution<int>(0, 4)(m_rng));
}

} // namespace sim
