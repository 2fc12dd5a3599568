// A run's tick must not slow down as the graphs fill, and saving the longest run must be quick.
//   BM_Tick/N: the four PlotPoint calls of one tick after N points are on the graphs.
//   BM_SaveLongestRun: the result file of a 32767-second run, built, encoded and written.
#include "measurement/graph.h"
#include "measurement/per_second_lists.h"
#include "measurement/picture_box.h"
#include "measurement/result_csv.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <array>
#include <benchmark/benchmark.h>
#include <cmath>

namespace pelmora {
namespace {

constexpr int kLongestRun = 32767;

struct FourGraphs
{
    std::array<PictureBox, 4> pictures;
    std::array<QLineEdit, 12> boxes;
    Graph graph1{Graph::Kind::Time, pictures[0], boxes[0], boxes[1], boxes[2]};
    Graph graph2{Graph::Kind::Time, pictures[1], boxes[3], boxes[4], boxes[5]};
    Graph power{Graph::Kind::Time, pictures[2], boxes[6], boxes[7], boxes[8]};
    Graph graph3{Graph::Kind::Characteristic, pictures[3], boxes[9], boxes[10], boxes[11]};

    FourGraphs()
    {
        for (PictureBox& p : pictures)
            p.setFixedSize(560, 300);
        SetGraphDefaults(graph1, graph2, power, graph3);
        // A run of the longest time, as the run sets its X maxima.
        for (Graph* g : {&graph1, &graph2, &power})
            g->xMaximumBox().setText(QString::number(kLongestRun));
    }

    void tick(int count)
    {
        const double volts = 12 + 3 * std::sin(count * 0.01);
        const double amperes = 1.2 + 0.4 * std::cos(count * 0.013);
        const float watts = static_cast<float>(volts * amperes);
        PlotPoint(graph1, count, volts);
        PlotPoint(graph2, count, amperes);
        PlotPoint(power, count, static_cast<double>(watts));
        PlotPoint(graph3, volts, amperes);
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

class LongRun : public PerSecondLists
{
public:
    LongRun()
    {
        for (int i = 0; i < kLongestRun; ++i) {
            const double volts = 12 + 3 * std::sin(i * 0.01);
            const double amperes = 1.2 + 0.4 * std::cos(i * 0.013);
            data1_ << QString::number(volts, 'g', 15);
            data2_ << QString::number(amperes, 'g', 15);
            power_ << QString::number(static_cast<double>(static_cast<float>(volts * amperes)), 'g',
                                      7);
        }
    }
    QString powerHeader() const override { return QStringLiteral("電　力 [W]"); }
    QString data1Header() const override { return QStringLiteral("電　圧 [V]"); }
    QString data2Header() const override { return QStringLiteral("電　流 [A]"); }
    QStringList powerEntries() const override { return power_; }
    QStringList data1Entries() const override { return data1_; }
    QStringList data2Entries() const override { return data2_; }
    void selectRow(int) override {}
    void clearLists() override {}
    void appendSample(const QString&, const QString&, const QString&) override {}

private:
    QStringList power_, data1_, data2_;
};

void BM_SaveLongestRun(benchmark::State& state)
{
    QTemporaryDir desktop;
    LongRun lists;
    const ResultTexts results{"32767", "15.5600004196167", "19.8000001907349", "509869.9"};
    const QDateTime now(QDate(2006, 9, 21), QTime(14, 5, 9));
    qint64 bytes = 0;
    for (auto _ : state) {
        const CsvFileResult saved = saveResultCsv(desktop.path(), now, results, lists);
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

} // namespace
} // namespace pelmora
