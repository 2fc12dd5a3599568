// What a run costs to keep on disk and to take away as a picture.
//   BM_RecoveryAppend: one tick's line appended to the record of a run in progress; the
//     median and 99th percentile of single appends are reported as counters.
//   BM_PictureLongestRun: the results page of a 32767-second run as the 2000-pixel picture.
//   BM_SavePictureFiles: the page of that run saved as PNG and A4 PDF (the button's work).
#include "measurement/recovery_file.h"
#include "measurement/result_picture.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <vector>

namespace pelmora {
namespace {

void BM_RecoveryAppend(benchmark::State& state)
{
    QTemporaryDir folder;
    RecoveryFile file(folder.filePath("unfinished-run.txt"));
    RunRecord header;
    header.start(QStringLiteral("32767"), kLongestRun, QDateTime::currentDateTime());
    header.setCaptions({MeterCaptions{QStringLiteral("電　圧"), QStringLiteral("電　圧 [V]")},
                        MeterCaptions{QStringLiteral("電　流"), QStringLiteral("電　流 [A]")}});
    header.append({12.47, 1.248, 15.56f});
    const RunSample& sample = header.sample(0);
    if (!file.begin(header)) {
        state.SkipWithError(file.error().toStdString().c_str());
        return;
    }
    std::vector<double> micros;
    micros.reserve(1 << 20);
    int second = 0;
    for (auto _ : state) {
        if (second == kLongestRun) {
            state.PauseTiming();
            file.begin(header);
            second = 0;
            state.ResumeTiming();
        }
        ++second;
        const auto from = std::chrono::steady_clock::now();
        const bool ok = file.appendSample(second, sample);
        const auto to = std::chrono::steady_clock::now();
        if (!ok) {
            state.SkipWithError("append failed");
            break;
        }
        if (micros.size() < micros.capacity())
            micros.push_back(std::chrono::duration<double, std::micro>(to - from).count());
    }
    if (micros.empty())
        return;
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p99_us"] = micros[micros.size() * 99 / 100];
}
BENCHMARK(BM_RecoveryAppend)->Unit(benchmark::kMicrosecond);

ResultPictureData longestRun()
{
    ResultPictureData data;
    data.graphs[0] = {"電　圧", "時間　[s]", "電圧[V]", kLongestRun, 100, false, {}};
    data.graphs[1] = {"電　流", "時間　[s]", "電流[A]", kLongestRun, 2, false, {}};
    data.graphs[2] = {"電　力", "時間　[s]", "電力[W]", kLongestRun, 600, false, {}};
    data.graphs[3] = {"電　圧　・　電　流", "電圧[V]", "電流[A]", 100, 2, true, {}};
    for (auto& graph : data.graphs)
        graph.points.reserve(kLongestRun);
    for (int i = 1; i <= kLongestRun; ++i) {
        // A sun-driven panel: slow swings with some noise, meter 2 not following meter 1.
        const double volts = 12 + 3 * std::sin(i * 0.01) + 0.3 * std::sin(i * 1.7);
        const double amperes = 1.2 + 0.4 * std::cos(i * 0.013) + 0.05 * std::sin(i * 2.3);
        data.graphs[0].points.emplace_back(i, volts);
        data.graphs[1].points.emplace_back(i, amperes);
        data.graphs[2].points.emplace_back(
            i, static_cast<double>(static_cast<float>(volts * amperes)));
        data.graphs[3].points.emplace_back(volts, amperes);
    }
    data.results = {"32767", "15.56", "26.42", "509869.9"};
    data.measuredAt = QDateTime(QDate(2026, 12, 13), QTime(9, 0, 0));
    return data;
}

void BM_PictureLongestRun(benchmark::State& state)
{
    const ResultPictureData data = longestRun();
    for (auto _ : state)
        benchmark::DoNotOptimize(resultPictureImage(data));
}
BENCHMARK(BM_PictureLongestRun)->Unit(benchmark::kMillisecond);

void BM_SavePictureFiles(benchmark::State& state)
{
    QTemporaryDir folder;
    const ResultPictureData data = longestRun();
    qint64 pdfBytes = 0;
    for (auto _ : state) {
        const PictureFilesResult saved = saveResultPicture(folder.path(), "Sample_1", data);
        if (!saved.ok()) {
            state.SkipWithError(saved.error.toStdString().c_str());
            break;
        }
        state.PauseTiming();
        pdfBytes = QFile(saved.pdfPath).size();
        QFile::remove(saved.pngPath);
        QFile::remove(saved.pdfPath);
        state.ResumeTiming();
    }
    state.counters["pdf_bytes"] = static_cast<double>(pdfBytes);
}
BENCHMARK(BM_SavePictureFiles)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace pelmora
