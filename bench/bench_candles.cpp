// SPDX-License-Identifier: MIT
// Reading a candles answer: the JSON parse alone against bytes all the way to records.
#include "records/candle.h"
#include "services/http_client_detail.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cmath>

using namespace brevenor;

namespace {

// Prices follow a sine instead of a random source, so the same count gives the same bytes and both
// benchmarks read identical input.
http::Response candlesAnswer(int count)
{
    QByteArray body = "[";
    double price = 2345.6;
    for (int i = 0; i < count; ++i) {
        const double open = price;
        // Each candle opens at the previous close. For i = 0 the sine is 0, so the first candle
        // opens and closes at 2345.60, with high 2346.45 and low 2344.95.
        price += std::sin(i * 0.37) * 1.3;
        const double high = std::max(open, price) + 0.85;
        const double low = std::min(open, price) - 0.65;
        // The comma goes before each object except the first, so a count of 0 still gives a valid
        // empty array.
        if (i > 0)
            body += ',';
        body += QStringLiteral(R"({"time":%1,"open":%2,"high":%3,"low":%4,"close":%5,"volume":%6})")
                    .arg(1765843200 + i * 300)
                    .arg(open, 0, 'f', 2)
                    .arg(high, 0, 'f', 2)
                    .arg(low, 0, 'f', 2)
                    .arg(price, 0, 'f', 2)
                    .arg(100 + i % 50)
                    .toUtf8();
    }
    body += ']';
    return http::Response{.status = 200, .contentType = "application/json", .body = body, .location = {}};
}

void parseOnly(benchmark::State &state)
{
    const http::Response answer = candlesAnswer(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto json = nlohmann::ordered_json::parse(answer.body.constBegin(), answer.body.constEnd());
        benchmark::DoNotOptimize(json);
    }
    // Iterations times body size turns the timing into bytes per second, which makes the 500 and
    // 10000 candle runs comparable.
    state.SetBytesProcessed(state.iterations() * answer.body.size());
}

void decodeAndRead(benchmark::State &state)
{
    const http::Response answer = candlesAnswer(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Same input as parseOnly, so the gap between the two timings is what reading records adds
        // to the bare parse.
        auto candles = brevenor::detail::readList<Candle>(brevenor::detail::decodeAnswer(answer), "candles");
        benchmark::DoNotOptimize(candles);
    }
    state.SetBytesProcessed(state.iterations() * answer.body.size());
}

} // namespace

BENCHMARK(parseOnly)->Arg(500)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(decodeAndRead)->Arg(500)->Arg(10000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
