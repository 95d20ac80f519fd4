// SPDX-License-Identifier: MIT
// The cost of one complete refresh once the five answers have arrived, from the bodies to the
// state stored in the trading holder. The candle answer is decoded and read on a worker thread;
// the other four answers and the store step run on the UI thread. The two are timed apart:
// BM_RefreshUiThread is what the UI thread spends, BM_CandlesWorker what the worker spends
// before the store step can run. The network is not involved; the answers are prepared in memory.

#include "services/http_client_detail.h"
#include "state/trading_provider.h"
#include "state/trading_provider_detail.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <string>

namespace {

using brevenor::FeedAnswer;
using brevenor::TradingFeeds;
namespace feeds = brevenor::feeds;

brevenor::http::Response answer(const std::string &body)
{
    return brevenor::http::Response{
        .status = 200, .contentType = "application/json", .body = QByteArray::fromStdString(body), .location = {}};
}

std::string candleBody(int count)
{
    std::string body = "[";
    for (int i = 0; i < count; ++i) {
        const double open = 2300.0 + (i % 97) * 0.73;
        body += (i ? "," : "") + std::string(R"({"time":)") + std::to_string(1700000000 + 60 * i) + R"(,"open":)"
            + std::to_string(open) + R"(,"high":)" + std::to_string(open + 2.41) + R"(,"low":)"
            + std::to_string(open - 1.87) + R"(,"close":)" + std::to_string(open + 0.52) + R"(,"tick_volume":)"
            + std::to_string(800 + i % 300) + R"(,"volume":)" + std::to_string(1200 + i % 500) + "}";
    }
    return body + "]";
}

std::string itemsBody(const std::string &item, int count)
{
    std::string body = "[";
    for (int i = 0; i < count; ++i)
        body += (i ? "," : "") + item;
    return body + "]";
}

struct Answers
{
    brevenor::http::Response account =
        answer(R"({"login":5012,"server":"Demo-1","is_demo":true,"balance":10000.0,"equity":10012.5,"margin":12.3,)"
               R"("margin_free":9988.2,"profit":12.5,"currency":"USD","leverage":100})");
    brevenor::http::Response analysis = answer(
        R"({"symbol":"XAUUSD","action":"BUY","confidence":0.8,"price":2345.6,"generated_at":1700000000.5,"votes":[)"
        R"({"name":"sma","action":"BUY","detail":"SMA20 above SMA50","weight":1.0},)"
        R"({"name":"rsi","action":"HOLD","detail":"RSI 54.2 neutral","weight":1.0},)"
        R"({"name":"macd","action":"BUY","detail":"MACD above signal","weight":1.5},)"
        R"({"name":"sr","action":"SELL","detail":"Near resistance 2350.0","weight":1.0}],)"
        R"("indicators":{"sma_20":2341.2,"sma_50":2330.8,"rsi":54.2,"macd":1.31,"macd_signal":0.98,)"
        R"("support":2320.0,"resistance":2350.0,"trend":"up","atr":4.2,"volatility":null}})");
    brevenor::http::Response candles;
    brevenor::http::Response positions = answer(itemsBody(
        R"({"ticket":41,"symbol":"XAUUSD","type":"BUY","volume":0.01,"price_open":2340.0,"price_current":2345.6,)"
        R"("sl":2310.0,"tp":2400.0,"profit":5.6,"open_time":1700000000,"magic":7,"comment":"manual"})",
        3));
    brevenor::http::Response pendingOrders = answer(
        itemsBody(R"({"ticket":42,"symbol":"XAUUSD","type":"buy_stop","volume":0.01,"price_open":2350.5,"sl":2320.0,)"
                  R"("tp":2410.0,"time_setup":1700000000,"magic":7,"comment":"elite"})",
                  2));
};

// What the backend client's candle path does on its worker thread.
QList<brevenor::Candle> readCandles(const brevenor::http::Response &response)
{
    return brevenor::detail::readList<brevenor::Candle>(brevenor::detail::decodeAnswer(response), "candles");
}

template<typename Kind>
FeedAnswer<Kind> loaded(typename Kind::Loaded value)
{
    FeedAnswer<Kind> answer;
    answer.value = std::move(value);
    return answer;
}

// The UI thread's share: four small answers decoded and read, then the store step with the
// candle list as the worker hands it over.
void storeRefresh(brevenor::TradingProvider &provider, const Answers &answers, const QList<brevenor::Candle> &candles)
{
    TradingFeeds::Answers results{
        loaded<feeds::Account>(brevenor::AccountInfo::fromJson(brevenor::detail::decodeAnswer(answers.account))),
        loaded<feeds::Analysis>(brevenor::AnalysisResult::fromJson(brevenor::detail::decodeAnswer(answers.analysis))),
        loaded<feeds::Candles>(candles),
        loaded<feeds::Positions>(brevenor::detail::readList<brevenor::Position>(
            brevenor::detail::decodeAnswer(answers.positions), "positions")),
        loaded<feeds::PendingOrders>(brevenor::detail::readList<brevenor::PendingOrder>(
            brevenor::detail::decodeAnswer(answers.pendingOrders), "pending orders")),
    };
    benchmark::DoNotOptimize(brevenor::detail::storeResults(provider, std::move(results)));
}

void BM_RefreshUiThread(benchmark::State &state)
{
    Answers answers;
    answers.candles = answer(candleBody(static_cast<int>(state.range(0))));
    const QList<brevenor::Candle> candles = readCandles(answers.candles);
    brevenor::TradingProvider provider(brevenor::Clock::system());
    for (auto _ : state)
        storeRefresh(provider, answers, candles);
    if (provider.candles().size() != state.range(0) || !provider.errors().isEmpty())
        state.SkipWithError("the refresh did not store every answer");
}
BENCHMARK(BM_RefreshUiThread)->Arg(300)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_CandlesWorker(benchmark::State &state)
{
    const brevenor::http::Response candles = answer(candleBody(static_cast<int>(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(readCandles(candles));
    state.counters["body_kB"] = double(candles.body.size()) / 1000.0;
}
BENCHMARK(BM_CandlesWorker)->Arg(300)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The holder is a QObject with a timer; it needs an application object but never polls here.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
