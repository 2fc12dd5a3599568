// The record of one timed run, owned by the timed run: the measuring time, one sample per tick,
// the largest power, the energy sum and, once the run is over, its results. The per-second
// window, the result window and the result file are views of it and read it; only the run
// writes it.
//
// Reading (views and exports):
//   enteredTime(), measuringTime(), timeText()  the measuring time as typed, as a number, and
//                                                as every view shows it
//   tickCount(), samples(), sample(i)            one RunSample per tick, in tick order
//   peakPower(), energySum(), meanPower()        the figures, single precision as shown
//   isFinished(), results()                      the four result texts, once the run is over
// Observing: cleared() when a run starts, sampleAppended(index) after every tick, finished()
// when the results are there. All on the user-interface thread; a slot may read the record.
#pragma once

#include "measurement/result_texts.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <limits>
#include <vector>

namespace pelmora {

// What one tick samples: the meters' values and the power as they were left last.
struct RunInput
{
    double meter1 = 0;
    double meter2 = 0;
    float power = 0; // watts
};

// One tick's sample, with the texts the lists and the result file show.
struct RunSample
{
    RunInput values;
    QString meter1Text; // general number text, double precision
    QString meter2Text;
    QString powerText; // general number text, single precision
};

class RunRecord : public QObject
{
    Q_OBJECT

public:
    // The tick count is a 16-bit number: a run that reaches this many ticks ends there.
    static constexpr int maxTicks = std::numeric_limits<std::int16_t>::max();

    explicit RunRecord(QObject* parent = nullptr);

    // The measuring time exactly as typed; empty until an entry is accepted for this run.
    const QString& enteredTime() const { return enteredTime_; }
    // The same time read as a number of seconds.
    double measuringTime() const { return measuringTime_; }
    // The time as the axis box, the result window and the result file show it: as typed, less
    // the thousands separators, so "1,000" reads 1000 wherever it appears.
    QString timeText() const;

    int tickCount() const { return static_cast<int>(samples_.size()); }
    const std::vector<RunSample>& samples() const { return samples_; }
    const RunSample& sample(int index) const
    {
        return samples_.at(static_cast<std::size_t>(index));
    }

    float peakPower() const { return peakPower_; }
    float energySum() const { return energySum_; } // joules: one sample per second
    float meanPower() const { return meanPower_; } // set when the run finishes

    // Seconds still to go after the ticks so far.
    double remaining() const { return measuringTime_ - tickCount(); }
    // Whether the run has to end after its latest tick: its time is up or its count full.
    bool timeIsUp() const { return !(remaining() > 0); }
    bool isFull() const { return tickCount() >= maxTicks; }

    bool isFinished() const { return finished_; }
    // Empty texts until the run finishes.
    const ResultTexts& results() const { return results_; }

    // Writing, by the timed run only.

    // Forgets the last run, its measuring time included.
    void clear();
    // The accepted entry and the number it reads as.
    void setMeasuringTime(const QString& entered, double seconds);
    // One tick: the sample, the largest power and the energy sum. Ignored once the count is
    // full.
    void append(const RunInput& input);
    // The mean power and the result texts.
    void finish();

signals:
    void cleared();
    void sampleAppended(int index);
    void finished();

private:
    QString enteredTime_;
    double measuringTime_ = 0;
    std::vector<RunSample> samples_;
    float peakPower_ = 0;
    float energySum_ = 0;
    float meanPower_ = 0;
    bool finished_ = false;
    ResultTexts results_;
};

} // namespace pelmora
