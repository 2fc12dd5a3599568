// The library of runs must keep a run at its end, and open for comparing, without a wait.
//   BM_KeepLongestRun: a finished 32767-second run kept in the library (one transaction).
//   BM_LoadLongestRun: the same run read back whole, its texts made again.
//   BM_OpenAndListLibrary: a library of 1,000 runs opened and listed, newest first.
#include "measurement/run_library.h"
#include "measurement/run_record.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>

namespace pelmora {
namespace {

// A finished run; every seventh tick meter 1 was silent.
void recordRun(RunRecord& record, int ticks, const QDateTime& at)
{
    record.clear();
    record.setCaptions({MeterCaptions{QStringLiteral("電　圧"), QStringLiteral("電　圧 [V]")},
                        MeterCaptions{QStringLiteral("電　流"), QStringLiteral("電　流 [mA]")}});
    record.start(QString::number(ticks), ticks, at);
    for (int i = 1; i <= ticks; ++i) {
        const double volts = 12 + 3 * std::sin(i * 0.01);
        const double milliamperes = 250 + 40 * std::cos(i * 0.013);
        record.append({i % 7 == 0 ? std::nullopt : std::optional<double>(volts), milliamperes,
                       static_cast<float>(volts * milliamperes / 1000)});
    }
    record.finish();
}

void BM_KeepLongestRun(benchmark::State& state)
{
    QTemporaryDir folder;
    RunLibrary library(folder.filePath(QStringLiteral("runs.sqlite")));
    RunRecord record;
    recordRun(record, kLongestRun, QDateTime::currentDateTime());
    for (auto _ : state) {
        const std::optional<RunId> id = library.add(record, QStringLiteral("10Ω"));
        if (!id) {
            state.SkipWithError(library.error().toStdString().c_str());
            break;
        }
        state.PauseTiming();
        library.remove(*id);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_KeepLongestRun)->Unit(benchmark::kMillisecond);

void BM_LoadLongestRun(benchmark::State& state)
{
    QTemporaryDir folder;
    RunLibrary library(folder.filePath(QStringLiteral("runs.sqlite")));
    RunRecord record;
    recordRun(record, kLongestRun, QDateTime::currentDateTime());
    const std::optional<RunId> id = library.add(record);
    for (auto _ : state) {
        const std::optional<KeptRun> run = library.load(id.value_or(0));
        if (!run || run->samples.size() != record.samples().size()) {
            state.SkipWithError("the run did not load whole");
            break;
        }
    }
}
BENCHMARK(BM_LoadLongestRun)->Unit(benchmark::kMillisecond);

// A year of lessons: 1,000 runs of five minutes, made once for every repetition.
const QString& thousandRuns()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString file = folder.filePath(QStringLiteral("runs.sqlite"));
        RunLibrary library(file);
        RunRecord record;
        const QDateTime first(QDate(2024, 4, 8), QTime(9, 0));
        for (int i = 0; i < 1000; ++i) {
            recordRun(record, 300, first.addSecs(i * 3600));
            library.add(record, QStringLiteral("%1Ω").arg(5 * (1 + i % 4)));
        }
        return file;
    }();
    return path;
}

void BM_OpenAndListLibrary(benchmark::State& state)
{
    const QString& path = thousandRuns();
    std::size_t listed = 0;
    for (auto _ : state) {
        RunLibrary library(path);
        listed = library.list().size();
        benchmark::DoNotOptimize(listed);
    }
    if (listed != 1000)
        state.SkipWithError("the library did not list its 1,000 runs");
    state.counters["runs"] = static_cast<double>(listed);
}
BENCHMARK(BM_OpenAndListLibrary)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace pelmora
