// A run's tick must not slow down as the graphs fill, and saving the longest run must be quick.
//   BM_Tick/N: the four plot calls of one tick after N points are on the graphs.
//   BM_SaveLongestRun: the result file of a 32767-second run, built, encoded and written.
//   BM_ReadLongestRun: that file read back into a record, as runs are added to compare.
#include "measurement/graph.h"
#include "measurement/picture_box.h"
#include "measurement/result_csv.h"
#include "measurement/result_csv_reader.h"
#include "measurement/run_graphs.h"
#include "measurement/run_record.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <array>
#include <benchmark/benchmark.h>
#include <cmath>

namespace pelmora {
namespace {

struct FourGraphs
{
    std::array<PictureBox, 4> pictures;
    std::array<QLineEdit, 12> boxes;
    Graph graph1{Graph::Kind::Time, pictures[0], boxes[0], boxes[1], boxes[2]};
    Graph graph2{Graph::Kind::Time, pictures[1], boxes[3], boxes[4], boxes[5]};
    Graph power{Graph::Kind::Time, pictures[2], boxes[6], boxes[7], boxes[8]};
    Graph graph3{Graph::Kind::Characteristic, pictures[3], boxes[9], boxes[10], boxes[11]};

    RunRecord record;
    RunGraphs shown{record, {&graph1, &graph2, &power, &graph3}};

    FourGraphs()
    {
        for (PictureBox& p : pictures)
            p.setFixedSize(560, 300);
        shown.showAll();
        // A run of the longest time, as the run sets its X maxima.
        for (GraphId g : {GraphId::Meter1OverTime, GraphId::Meter2OverTime, GraphId::PowerOverTime})
            record.setXMaximum(g, kLongestRun);
    }

    void tick(int count)
    {
        const double volts = 12 + 3 * std::sin(count * 0.01);
        const double amperes = 1.2 + 0.4 * std::cos(count * 0.013);
        const float watts = static_cast<float>(volts * amperes);
        graph1.plot(count, volts);
        graph2.plot(count, amperes);
        power.plot(count, static_cast<double>(watts));
        graph3.plot(volts, amperes);
    }
};

void BM_Tick(benchmark::State& state)
{
    const int before = static_cast<int>(state.range(0));
    FourGraphs graphs;
    for (int i = 1; i < before; ++i)
        graphs.tick(i);
    int count = before;
    for (auto _ : state) {
        graphs.tick(count);
        // Stay near the point under test instead of walking off along the axis.
        count = count == before + 99 ? before : count + 1;
    }
}
BENCHMARK(BM_Tick)->Arg(10)->Arg(30000)->Unit(benchmark::kMicrosecond);

// The record of a run of the longest time, finished.
void recordLongestRun(RunRecord& record)
{
    record.setCaptions({MeterCaptions{QStringLiteral("電　圧"), QStringLiteral("電　圧 [V]")},
                        MeterCaptions{QStringLiteral("電　流"), QStringLiteral("電　流 [A]")}});
    record.start(QString::number(kLongestRun), kLongestRun, {});
    for (int i = 0; i < kLongestRun; ++i) {
        const double volts = 12 + 3 * std::sin(i * 0.01);
        const double amperes = 1.2 + 0.4 * std::cos(i * 0.013);
        record.append({volts, amperes, static_cast<float>(volts * amperes)});
    }
    record.finish();
}

// One tick's share of the record: the sample, its three texts and the figures.
void BM_RecordTick(benchmark::State& state)
{
    RunRecord record;
    record.start(QString::number(kLongestRun), kLongestRun, {});
    int i = 0;
    for (auto _ : state) {
        if (record.isFull()) {
            state.PauseTiming();
            record.clear();
            state.ResumeTiming();
        }
        const double volts = 12 + 3 * std::sin(i * 0.01);
        record.append({volts, 1.2, static_cast<float>(volts * 1.2)});
        ++i;
    }
}
BENCHMARK(BM_RecordTick)->Unit(benchmark::kMicrosecond);

void BM_SaveLongestRun(benchmark::State& state)
{
    QTemporaryDir desktop;
    RunRecord record;
    recordLongestRun(record);
    const QDateTime now(QDate(2006, 9, 21), QTime(14, 5, 9));
    qint64 bytes = 0;
    for (auto _ : state) {
        const CsvFileResult saved = saveResultCsv(desktop.path(), now, record);
        if (!saved.ok()) {
            state.SkipWithError(saved.error.toStdString().c_str());
            break;
        }
        state.PauseTiming();
        bytes = QFile(saved.path).size();
        QFile::remove(saved.path);
        state.ResumeTiming();
    }
    state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SaveLongestRun)->Unit(benchmark::kMillisecond);

void BM_ReadLongestRun(benchmark::State& state)
{
    QTemporaryDir folder;
    RunRecord record;
    recordLongestRun(record);
    const CsvFileResult saved =
        saveResultCsv(folder.path(), QDateTime(QDate(2006, 9, 21), QTime(14, 5, 9)), record);
    if (!saved.ok()) {
        state.SkipWithError(saved.error.toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        const ResultCsvRead read = readResultCsvFile(saved.path);
        if (!read.ok()) {
            state.SkipWithError(read.error.message().toStdString().c_str());
            break;
        }
        benchmark::DoNotOptimize(read.run->record->tickCount());
    }
}
BENCHMARK(BM_ReadLongestRun)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace pelmora
