// The run in progress as the big view follows it: its length, its power second by second and
// the seconds left, taken from the run's record and handed one way to a display. A display
// attached in the middle of a run is given the run so far first.
#pragma once

#include <QObject>
#include <QString>

namespace pelmora {

class RunRecord;

class RunProgressDisplay
{
public:
    virtual ~RunProgressDisplay() = default;

    // A run has started: `seconds` long, `remaining` to go, nothing measured yet.
    virtual void showRunStarted(double seconds, const QString& remaining) = 0;
    // One more second measured: its power in watts and the seconds left as the countdown
    // shows them.
    virtual void showRunPoint(int second, double power, const QString& remaining) = 0;
    // No run goes: it ended, or a new start stopped it.
    virtual void showNoRun() = 0;
};

class RunProgressFeed : public QObject
{
    Q_OBJECT

public:
    // The record and the display must outlive this; the display is given the run so far.
    RunProgressFeed(const RunRecord& record, RunProgressDisplay& display,
                    QObject* parent = nullptr);

    // Whether a run goes: its time was accepted and it has not ended.
    static bool runGoes(const RunRecord& record);

private:
    void started();
    void sampleAppended(int index);

    const RunRecord& record_;
    RunProgressDisplay& display_;
};

} // namespace pelmora
