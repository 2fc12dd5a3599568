// The comparison window must lay eight hour-long runs over each other without a wait.
//   BM_CompareRuns: the comparison made from 8 kept runs of 3600 ticks each.
//   BM_RedrawOverlays: the four overlay graphs of that comparison painted into one screen-sized
//     picture, each graph at the size the argument gives (800×500: a tab of a large window;
//     500×300: the four side by side in 1000×600). Goal: 50 ms.
//   BM_ComparisonPicture: the whole page as the saved picture (2000×1414).
#include "compare/comparison_painter.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

namespace pelmora {
namespace {

constexpr int kTicks = 3600;

// Eight runs of a generator turned by hand: the voltage and current wander and jitter, each run
// at its own load; every 97th tick a meter was silent.
std::vector<KeptRun> hourLongRuns()
{
    std::vector<KeptRun> runs;
    unsigned noise = 12345;
    auto jitter = [&noise]() {
        noise = noise * 1103515245u + 12345u;
        return static_cast<double>((noise >> 16) & 0x7fff) / 32768.0 - 0.5;
    };
    for (int run = 0; run < static_cast<int>(kMostComparedRuns); ++run) {
        KeptRun kept;
        kept.summary.condition = QStringLiteral("%1Ω").arg(5 * (run + 1));
        kept.summary.startedAt = QDateTime(QDate(2026, 6, 11), QTime(9, 0)).addSecs(3700 * run);
        kept.captions = {MeterCaptions{QStringLiteral("電\u3000圧"), QStringLiteral("電\u3000圧 [V]")},
                         MeterCaptions{QStringLiteral("電\u3000流"), QStringLiteral("電\u3000流 [mA]")}};
        kept.samples.reserve(kTicks);
        double sum = 0;
        float peak = 0;
        for (int tick = 1; tick <= kTicks; ++tick) {
            const double volts = 11 - 0.4 * run + 2 * std::sin(tick * 0.01 + run) + 0.3 * jitter();
            const double milliamperes = 100 + 25 * run + 20 * std::cos(tick * 0.013) + 5 * jitter();
            const float power = static_cast<float>(volts * milliamperes / 1000);
            const bool silent = tick % 97 == 0;
            kept.samples.push_back(runSample(
                {silent ? std::nullopt : std::optional<double>(volts), milliamperes,
                 silent ? 0.0f : power}));
            sum += static_cast<double>(power);
            peak = std::max(peak, power);
        }
        kept.summary.tickCount = kTicks;
        kept.summary.meanPower = static_cast<float>(sum / kTicks);
        kept.summary.peakPower = peak;
        kept.summary.energy = static_cast<float>(sum);
        runs.push_back(std::move(kept));
    }
    return runs;
}

void BM_CompareRuns(benchmark::State& state)
{
    const std::vector<KeptRun> runs = hourLongRuns();
    for (auto _ : state) {
        Comparison comparison = compareRuns(runs, SummaryResult::MeanPower);
        benchmark::DoNotOptimize(comparison);
    }
}
BENCHMARK(BM_CompareRuns)->Unit(benchmark::kMillisecond);

void BM_RedrawOverlays(benchmark::State& state)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    const Comparison comparison = compareRuns(hourLongRuns(), SummaryResult::MeanPower);
    QImage screen(2 * width, 2 * height, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        screen.fill(Qt::white);
        QPainter painter(&screen);
        for (std::size_t i = 0; i < kOverlayGraphs.size(); ++i) {
            const QRectF area(static_cast<double>(i % 2) * width,
                              static_cast<double>(i / 2) * height, width, height);
            paintComparisonGraph(painter, area, comparison, kOverlayGraphs[i]);
        }
        painter.end();
        benchmark::DoNotOptimize(screen.constBits());
    }
}
BENCHMARK(BM_RedrawOverlays)->Args({800, 500})->Args({500, 300})->Unit(benchmark::kMillisecond);

void BM_ComparisonPicture(benchmark::State& state)
{
    const Comparison comparison = compareRuns(hourLongRuns(), SummaryResult::MeanPower);
    for (auto _ : state) {
        QImage picture = comparisonPictureImage(comparison);
        benchmark::DoNotOptimize(picture.constBits());
    }
}
BENCHMARK(BM_ComparisonPicture)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace pelmora
