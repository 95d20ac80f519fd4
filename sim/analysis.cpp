// SPDX-License-Identifier: MIT
#include "analysis.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <map>

namespace sim {
namespace {

// Turns a run of candles into a BUY, SELL or HOLD verdict with a confidence. analyze() takes the
// closes, lets four voting functions judge them or the candles, and adds up their weights per
// action. Each voter returns a sentence for people, and three of them also hand their raw numbers
// back through reference parameters, which analyze() then publishes as indicators. A forced signal
// overrides the outcome at the very end. Nothing is kept between calls, so equal input gives equal
// output.
constexpr double kTrendWeight = 1.0;
constexpr double kRsiWeight = 0.8;
constexpr double kMacdWeight = 1.0;
constexpr double kLevelsWeight = 1.2;
// The voter needs this many bars on both sides, so a new swing point is recognised only three bars
// after it formed.
constexpr int kSwingReach = 3; // a swing high is the highest of 3 bars either side
constexpr int kLevelBars = 120; // swing levels come from the last ten hours of M5 bars

double round2(double value)
{
    return std::round(value * 100.0) / 100.0;
}
double round4(double value)
{
    return std::round(value * 10000.0) / 10000.0;
}

std::string money(double value)
{
    return QString::number(value, 'f', 2).toStdString();
}

// Mean of the period values that end just before index end, so end == size() covers the latest
// ones and end == size() - 1 the state one bar earlier. The caller must ensure 0 < period <= end,
// as end - period is unsigned and would wrap.
double sma(const std::vector<double> &values, std::size_t period, std::size_t end)
{
    double sum = 0.0;
    for (std::size_t i = end - period; i < end; ++i)
        sum += values[i];
    return sum / double(period);
}

// Returns one average per input value, seeded with the first value. For period 9, k is 0.2, so 10
// followed by 20 gives 10 and then 20 * 0.2 + 10 * 0.8 = 12. The seed fades slowly: with period 26
// it still carries about 1% of the weight after 60 values.
std::vector<double> ema(const std::vector<double> &values, std::size_t period)
{
    std::vector<double> out(values.size());
    const double k = 2.0 / (double(period) + 1.0);
    double current = values.empty() ? 0.0 : values.front();
    for (std::size_t i = 0; i < values.size(); ++i) {
        current = i == 0 ? values[0] : values[i] * k + current * (1.0 - k);
        out[i] = current;
    }
    return out;
}

// Wilder's RSI over the whole series; 50 when there are too few values.
double rsi(const std::vector<double> &values, std::size_t period)
{
    if (values.size() <= period)
        return 50.0;
    // The first period changes give plain averages as a starting point; each later change is then
    // blended in with weight 1/period.
    double gain = 0.0, loss = 0.0;
    for (std::size_t i = 1; i <= period; ++i) {
        const double change = values[i] - values[i - 1];
        (change > 0 ? gain : loss) += std::abs(change);
    }
    gain /= double(period);
    loss /= double(period);
    for (std::size_t i = period + 1; i < values.size(); ++i) {
        const double change = values[i] - values[i - 1];
        gain = (gain * double(period - 1) + std::max(change, 0.0)) / double(period);
        loss = (loss * double(period - 1) + std::max(-change, 0.0)) / double(period);
    }
    // Without losses the ratio below would divide by zero: a series that only rose gives 100, one
    // that never moved gives 50. Otherwise an average gain of 3 against a loss of 1 gives 100 -
    // 100 / 4 = 75.
    if (loss == 0.0)
        return gain == 0.0 ? 50.0 : 100.0;
    return 100.0 - 100.0 / (1.0 + gain / loss);
}

// Votes for the side on which the 20-bar average lies of the 50-bar one; a recent cross only adds
// to the sentence. fast and slow are outputs. Needs at least 50 closes.
Vote trendVote(const std::vector<double> &closes, double &fast, double &slow)
{
    const std::size_t n = closes.size();
    fast = sma(closes, 20, n);
    slow = sma(closes, 50, n);
    // How many bars ago the fast average last crossed the slow one (within the last 10).
    int crossedAgo = -1;
    // Steps back until the averages stood the other way round. If fast is above slow now and was
    // so 1 and 2 bars ago, but not 3 bars ago, the result is 3. The size condition keeps sma()
    // from reaching before the first close.
    for (int ago = 1; ago <= 10 && n >= std::size_t(50 + ago); ++ago) {
        const double f = sma(closes, 20, n - ago), s = sma(closes, 50, n - ago);
        if ((f > s) != (fast > slow)) {
            crossedAgo = ago;
            break;
        }
    }
    Vote vote{"sma_cross", "HOLD", "", kTrendWeight};
    const double gap = std::abs(fast - slow) / slow;
    // The gap is relative to the slow average: at 2000 anything under 0.10 counts as flat.
    if (gap < 0.00005) {
        vote.detail = "SMA20 " + money(fast) + " and SMA50 " + money(slow) + " are flat together";
        return vote;
    }
    const bool up = fast > slow;
    vote.action = up ? "BUY" : "SELL";
    vote.detail = "SMA20 " + money(fast) + (up ? " above" : " below") + " SMA50 " + money(slow);
    if (crossedAgo > 0)
        vote.detail += (up ? ", crossed up " : ", crossed down ") + std::to_string(crossedAgo) + " bars ago";
    return vote;
}

// The extremes are tested before the momentum bands, and the order decides the vote: 25 is a BUY
// as oversold although it is also below 45, while 40 is a SELL. Likewise 75 sells and 60 buys.
// Only values strictly between 45 and 55 hold.
Vote rsiVote(double value)
{
    Vote vote{"rsi", "HOLD", "", kRsiWeight};
    const std::string text = "RSI(14) " + QString::number(value, 'f', 1).toStdString();
    if (value < 30.0) {
        vote.action = "BUY";
        vote.detail = text + " is oversold";
    } else if (value > 70.0) {
        vote.action = "SELL";
        vote.detail = text + " is overbought";
    } else if (value >= 55.0) {
        vote.action = "BUY";
        vote.detail = text + " shows bullish momentum";
    } else if (value <= 45.0) {
        vote.action = "SELL";
        vote.detail = text + " shows bearish momentum";
    } else {
        vote.detail = text + " is neutral";
    }
    return vote;
}

// Fills line, signal and histogram with the latest values and votes by the sign of the histogram.
// closes must not be empty because of the back() calls.
Vote macdVote(const std::vector<double> &closes, double &line, double &signal, double &histogram)
{
    const std::vector<double> fast = ema(closes, 12), slow = ema(closes, 26);
    std::vector<double> macd(closes.size());
    for (std::size_t i = 0; i < closes.size(); ++i)
        macd[i] = fast[i] - slow[i];
    const std::vector<double> signalLine = ema(macd, 9);
    line = macd.back();
    signal = signalLine.back();
    histogram = line - signal;
    Vote vote{"macd", "HOLD", "", kMacdWeight};
    // This threshold is in price units, not relative like the one in trendVote().
    if (std::abs(histogram) < 0.01) {
        vote.detail = "MACD " + money(line) + " sits on its signal line";
    } else if (histogram > 0) {
        vote.action = "BUY";
        vote.detail = "MACD " + money(line) + " above signal " + money(signal);
    } else {
        vote.action = "SELL";
        vote.detail = "MACD " + money(line) + " below signal " + money(signal);
    }
    return vote;
}

// Finds the closest swing high above the price and the closest swing low below it, and votes by
// where the price lies between them. support and resistance are outputs and are set in every case.
Vote levelsVote(const std::vector<Candle> &candles, double price, double &support, double &resistance)
{
    const std::size_t n = candles.size();
    const std::size_t from = n > std::size_t(kLevelBars) ? n - kLevelBars : 0;
    // Swing points need kSwingReach confirmed bars after them, so the forming bar is never one.
    double nearestHigh = 0.0, nearestLow = 0.0;
    bool haveHigh = false, haveLow = false;
    for (std::size_t i = from + kSwingReach; i + kSwingReach < n; ++i) {
        bool isHigh = true, isLow = true;
        for (std::size_t j = i - kSwingReach; j <= i + kSwingReach; ++j) {
            // Equal neighbours are allowed, so each bar of a flat top can count as a swing high.
            isHigh = isHigh && candles[j].high <= candles[i].high;
            isLow = isLow && candles[j].low >= candles[i].low;
        }
        if (isHigh && candles[i].high > price && (!haveHigh || candles[i].high < nearestHigh)) {
            nearestHigh = candles[i].high;
            haveHigh = true;
        }
        if (isLow && candles[i].low < price && (!haveLow || candles[i].low > nearestLow)) {
            nearestLow = candles[i].low;
            haveLow = true;
        }
    }
    // Fallback levels for a side without a swing point. Starting from price keeps windowLow <=
    // price <= windowHigh even if the price lies outside all the bars.
    double windowHigh = price, windowLow = price;
    for (std::size_t i = from; i < n; ++i) {
        windowHigh = std::max(windowHigh, candles[i].high);
        windowLow = std::min(windowLow, candles[i].low);
    }
    resistance = haveHigh ? nearestHigh : windowHigh;
    support = haveLow ? nearestLow : windowLow;

    Vote vote{"support_resistance", "HOLD", "", kLevelsWeight};
    const double room = resistance - support;
    if (!haveHigh) {
        vote.action = "BUY";
        vote.detail = "Price " + money(price) + " broke above every recent swing high";
    } else if (!haveLow) {
        vote.action = "SELL";
        // From here on both swings exist, so support < price < resistance. The outer quarters of
        // the range vote: with support 100 and resistance 120, a price of 104 buys, 116 sells, and
        // 105 holds because 5 is not less than 5.
        vote.detail = "Price " + money(price) + " broke below every recent swing low";
    } else if (room > 0 && price - support < 0.25 * room) {
        vote.action = "BUY";
        vote.detail = "Price " + money(price) + " is near support " + money(support);
    } else if (room > 0 && resistance - price < 0.25 * room) {
        vote.action = "SELL";
        vote.detail = "Price " + money(price) + " is near resistance " + money(resistance);
    } else {
        vote.detail =
            "Price " + money(price) + " is between support " + money(support) + " and resistance " + money(resistance);
    }
    return vote;
}

} // namespace

Analysis analyze(const std::vector<Candle> &candles, double price, qint64 now, const std::optional<std::string> &forced)
{
    Analysis analysis;
    analysis.symbol = "XAUUSD";
    analysis.price = price;
    analysis.generatedAt = now;

    std::vector<double> closes;
    closes.reserve(candles.size());
    for (const Candle &candle : candles)
        closes.push_back(candle.close);
    // 60 closes cover the 50-bar average plus the ten bars trendVote() looks back. With fewer
    // there are no votes, not even the override one, and indicators is an empty object so that
    // clients still find an object there.
    if (closes.size() < 60) {
        analysis.action = forced.value_or("HOLD");
        analysis.confidence = forced ? 0.9 : 0.0;
        analysis.indicators = Json::object();
        return analysis;
    }

    double fast = 0, slow = 0, macdLine = 0, macdSignal = 0, histogram = 0, support = 0, resistance = 0;
    const double rsiValue = rsi(closes, 14);
    // The voters must run before indicators is built, since they fill the variables it reads.
    analysis.votes = {trendVote(closes, fast, slow), rsiVote(rsiValue),
                      macdVote(closes, macdLine, macdSignal, histogram),
                      levelsVote(candles, price, support, resistance)};
    analysis.indicators = Json{
        {"sma_20", round2(fast)},
        {"sma_50", round2(slow)},
        {"rsi_14", round2(rsiValue)},
        {"macd", round4(macdLine)},
        {"macd_signal", round4(macdSignal)},
        {"macd_histogram", round4(histogram)},
        {"support", round2(support)},
        {"resistance", round2(resistance)},
    };

    // The four weights add up to 4.0. If trend and MACD buy, RSI holds and the levels sell, BUY
    // has 2.0, HOLD 0.8 and SELL 1.2: the action is BUY with confidence 2.0 / 4.0 = 0.5.
    std::map<std::string, double> weights{{"BUY", 0.0}, {"SELL", 0.0}, {"HOLD", 0.0}};
    double total = 0.0;
    for (const Vote &vote : analysis.votes) {
        weights[vote.action] += vote.weight;
        total += vote.weight;
    }
    analysis.action = "HOLD";
    double best = weights["HOLD"];
    for (const char *side : {"BUY", "SELL"}) {
        // The comparison is strict, so a side that only equals HOLD does not replace it.
        if (weights[side] > best) {
            best = weights[side];
            analysis.action = side;
        }
    }
    if (weights["BUY"] == weights["SELL"] && weights["BUY"] >= weights["HOLD"]) {
        analysis.action = "HOLD"; // a split vote is no signal
        best = weights["BUY"];
    }
    analysis.confidence = total > 0 ? round2(best / total) : 0.0;

    // Applied after the count, so the indicator votes remain visible next to the forced action.
    // The weight of 0 keeps the sum of the listed weights unchanged.
    if (forced) {
        analysis.action = *forced;
        analysis.confidence = 0.9;
        analysis.votes.push_back(
            Vote{"override", *forced, "Signal forced through the simulator's admin endpoint", 0.0});
    }
    return analysis;
}

// The timeframe is a constant here, as Analysis has no field for it.
Json analysisToJson(const Analysis &analysis)
{
    Json votes = Json::array();
    for (const Vote &vote : analysis.votes) {
        votes.push_back(
            Json{{"name", vote.name}, {"action", vote.action}, {"detail", vote.detail}, {"weight", vote.weight}});
    }
    return Json{
        {"symbol", analysis.symbol},         {"timeframe", "M5"},
        {"action", analysis.action},         {"confidence", analysis.confidence},
        {"price", analysis.price},           {"votes", votes},
        {"indicators", analysis.indicators}, {"generated_at", analysis.generatedAt},
    };
}

} // namespace sim
