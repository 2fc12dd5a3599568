// ns per DisplayFrame through the decoding stages, over a mix of what meters really show.
#include "frame_mix.h"
#include "quorvel/decode.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

// On a shared machine the median moves with the neighbours; the fastest repetition shows what
// the code itself costs.
double fastest(const std::vector<double>& times)
{
    return *std::min_element(times.begin(), times.end());
}

void BM_DecodeFrame(benchmark::State& state)
{
    const auto frames = pelmora::bench::realisticMix();
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& f = frames[i];
        i = (i + 1) % frames.size();
        auto d = quorvel::decodeFrame({f.data(), f.size(), 0});
        benchmark::DoNotOptimize(d);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_DecodeFrame)->ComputeStatistics("min", fastest);

} // namespace

BENCHMARK_MAIN();
