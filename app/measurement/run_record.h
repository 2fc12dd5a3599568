// The record of one timed run, owned by the timed run, and everything the run's views and
// exports know of it: when it was accepted, the measuring time, what the meters were called,
// the graphs' axes, one sample per tick, the largest power, the energy sum and, once the run is
// over, its results. The per-second window, the graphs, the result window, the result file, the
// picture and the copy kept on disk all follow it; only the run (and the axis dialog, for the
// axes) writes it.
//
// Reading (views and exports):
//   startedAt()                                  the moment the entry was accepted
//   enteredTime(), measuringTime(), timeText()  the measuring time as typed, as a number, and
//                                                as every view shows it
//   captions(), columnHeaders()                  the meters' names and axis captions
//   axes(graph)                                  the axis maxima in force
//   tickCount(), samples(), sample(i)            one RunSample per tick, in tick order
//   remaining(), remainingText()                 the seconds still to go
//   peakPower(), energySum(), meanPower()        the figures, single precision as shown
//   isFinished(), results()                      the four result texts, once the run is over
// Observing: cleared() when a run starts, started() when its time is accepted,
// captionsChanged(), axesChanged(graph),
// sampleAppended(index) after every tick, finished() when the results are there. All on the
// user-interface thread; a slot may read the record.
#pragma once

#include "measurement/result_texts.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace pelmora {

// The tick count is a 16-bit number: a run that reaches this many ticks ends there, and nothing
// that claims to hold a run may hold more.
inline constexpr int kLongestRun = std::numeric_limits<std::int16_t>::max();

// The four graphs by what they show, numbered as their tabs.
enum class GraphId : int {
    Meter1OverTime = 0,
    Meter2OverTime = 1,
    PowerOverTime = 2,
    Meter2OverMeter1 = 3,
};
inline constexpr std::array<GraphId, 4> kAllGraphs{GraphId::Meter1OverTime, GraphId::Meter2OverTime,
                                                   GraphId::PowerOverTime,
                                                   GraphId::Meter2OverMeter1};
constexpr std::size_t indexOf(GraphId graph)
{
    return static_cast<std::size_t>(graph);
}

// What one tick samples: the meters' values and the power as they were left last.
// A meter that had fallen silent at the tick has no value: it was not measured, and the
// lists, the file and the graphs leave its place empty rather than repeat its last reading.
// The power is what the live power was then (0 while a meter is silent).
struct RunInput
{
    std::optional<double> meter1 = 0.0;
    std::optional<double> meter2 = 0.0;
    float power = 0; // watts
};

// One tick's sample, with the texts the lists and the result file show.
struct RunSample
{
    RunInput values;
    QString meter1Text; // general number text, double precision; empty without a value
    QString meter2Text;
    QString powerText; // general number text, single precision
};

// The sample of one tick's values, with its texts: every record and every stored run makes
// them this one way.
RunSample runSample(const RunInput& input);

// What a meter's quantity is called where the run shows it: the tab and the graphs' captions
// (name) and the column of the per-second window and the result file (axis label). "No Data"
// until the meter has shown a function the program names.
struct MeterCaptions
{
    QString name = QStringLiteral("No Data");
    QString axisLabel = QStringLiteral("No Data");

    bool operator==(const MeterCaptions&) const = default;
};
using RunCaptions = std::array<MeterCaptions, 2>; // meter 1, meter 2

// The names of the data columns of the per-second window and the result file.
struct ColumnHeaders
{
    QString power = QStringLiteral("電　力 [W]");
    QString meter1 = QStringLiteral("No Data");
    QString meter2 = QStringLiteral("No Data");
};

// One graph's axis maxima, as numbers and as its boxes show them.
struct AxisMaxima
{
    double x = 0;
    QString xText;
    double y = 0;
    QString yText;
};

class RunRecord : public QObject
{
    Q_OBJECT

public:
    // Starts with the graphs' default axes and no run.
    explicit RunRecord(QObject* parent = nullptr);

    // The moment the measuring time was accepted; invalid until then.
    const QDateTime& startedAt() const { return startedAt_; }
    // The measuring time exactly as typed; empty until an entry is accepted for this run.
    const QString& enteredTime() const { return enteredTime_; }
    // The same time read as a number of seconds.
    double measuringTime() const { return measuringTime_; }
    // The time as the axis box, the result window and the result file show it: as typed, less
    // the thousands separators, so "1,000" reads 1000 wherever it appears.
    QString timeText() const;

    const RunCaptions& captions() const { return captions_; }
    ColumnHeaders columnHeaders() const;
    const AxisMaxima& axes(GraphId graph) const { return axes_[indexOf(graph)]; }

    int tickCount() const { return static_cast<int>(samples_.size()); }
    const std::vector<RunSample>& samples() const { return samples_; }
    const RunSample& sample(int index) const
    {
        return samples_.at(static_cast<std::size_t>(index));
    }

    float peakPower() const { return peakPower_; }
    float energySum() const { return energySum_; } // joules: one sample per second
    float meanPower() const { return meanPower_; } // set when the run finishes

    // Seconds still to go after the ticks so far, and as the countdown shows them.
    double remaining() const { return measuringTime_ - tickCount(); }
    QString remainingText() const;
    // Whether the run has to end after its latest tick: its time is up or its count full.
    bool timeIsUp() const { return !(remaining() > 0); }
    bool isFull() const { return tickCount() >= kLongestRun; }

    bool isFinished() const { return finished_; }
    // Empty texts until the run finishes.
    const ResultTexts& results() const { return results_; }

    // Writing.

    // Forgets the last run, its measuring time included; the captions and axes stay in force.
    void clear();
    // The accepted entry, the number it reads as and the moment it was accepted.
    void start(const QString& entered, double seconds, const QDateTime& at);
    // What the meters are called now. A change after the run has finished is not the run's.
    void setCaptions(const RunCaptions& captions);
    // A graph's maxima; the graph is redrawn, and so cleared, by its view.
    void setXMaximum(GraphId graph, double value, const QString& shown);
    void setXMaximum(GraphId graph, double value);
    void setYMaximum(GraphId graph, double value, const QString& shown);
    void setYMaximum(GraphId graph, double value);
    // One tick: the sample, the largest power and the energy sum. Ignored once the count is
    // full.
    void append(const RunInput& input);
    // The mean power and the result texts.
    void finish();
    // Ends a run kept earlier (read back from its result file) with the results it showed then.
    // They stand as written: the samples kept are rounded texts and would not give them again.
    // The figures are the results read as numbers.
    void finishAsKept(const ResultTexts& results);

signals:
    void cleared();
    void started();
    void captionsChanged();
    void axesChanged(pelmora::GraphId graph);
    void sampleAppended(int index);
    void finished();

private:
    QDateTime startedAt_;
    QString enteredTime_;
    double measuringTime_ = 0;
    RunCaptions captions_;
    std::array<AxisMaxima, 4> axes_;
    std::vector<RunSample> samples_;
    float peakPower_ = 0;
    float energySum_ = 0;
    float meanPower_ = 0;
    bool finished_ = false;
    ResultTexts results_;
};

} // namespace pelmora
