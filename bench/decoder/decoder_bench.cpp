// ns per DisplayFrame through the decoding stages, over a mix of what meters really show.
#include "quorvel/decode.h"
#include "quorvel/frame_builder.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

std::vector<quorvel::DisplayFrame> realisticMix()
{
    using A = quorvel::Annunciator;
    const std::vector<std::vector<A>> functions = {
        {A::Volt},          {A::Volt, A::Milli},   {A::Volt, A::AC},       {A::Volt, A::Diode},
        {A::Ohm},           {A::Ohm, A::Kilo},     {A::Ohm, A::Mega},      {A::Ohm, A::Buzzer},
        {A::Farad, A::Nano}, {A::Farad, A::Micro}, {A::Hertz},             {A::Hertz, A::Kilo},
        {A::Percent},       {A::Ampere},           {A::Ampere, A::Milli},  {A::Ampere, A::Micro},
        {A::Ampere, A::AC}};
    const char* displays[] = {" 1234", "-1.234", " 12.34", "-123.4", " 0.000", " 4.0L0", " 40L0"};
    std::vector<quorvel::DisplayFrame> frames;
    for (const auto& f : functions) {
        for (const char* d : displays) {
            quorvel::FrameBuilder b;
            b.display(d);
            for (A a : f)
                b.on(a);
            frames.push_back(b.frame());
        }
    }
    return frames;
}

// On a shared machine the median moves with the neighbours; the fastest repetition shows what
// the code itself costs.
double fastest(const std::vector<double>& times)
{
    return *std::min_element(times.begin(), times.end());
}

void BM_DecodeFrame(benchmark::State& state)
{
    const auto frames = realisticMix();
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
