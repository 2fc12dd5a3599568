/*
 * Forwards a RunRecord's signals to a RunProgressDisplay. A cleared or finished record shows no
 * run, a start shows the run's length, and each appended sample shows its second, power and
 * remaining text. The constructor replays a run already going, so a display attached mid-run
 * catches up.
 */
#include "big_view/run_progress.h"

#include "measurement/run_record.h"

namespace pelmora {

RunProgressFeed::RunProgressFeed(const RunRecord& record, RunProgressDisplay& display,
                                 QObject* parent)
    : QObject(parent), record_(record), display_(display)
{
    connect(&record, &RunRecord::cleared, this, [this] { display_.showNoRun(); });
    connect(&record, &RunRecord::finished, this, [this] { display_.showNoRun(); });
    connect(&record, &RunRecord::started, this, &RunProgressFeed::started);
    connect(&record, &RunRecord::sampleAppended, this, &RunProgressFeed::sampleAppended);

    // The connections are made before the replay, so nothing the record emits later is missed. A
    // record with no run going only gets showNoRun.
    if (!runGoes(record)) {
        display_.showNoRun();
        return;
    }
    started();
    for (int i = 0; i < record.tickCount(); ++i)
        sampleAppended(i);
}

bool RunProgressFeed::runGoes(const RunRecord& record)
{
    return record.startedAt().isValid() && !record.isFinished();
}

void RunProgressFeed::started()
{
    display_.showRunStarted(record_.measuringTime(), record_.remainingText());
}

void RunProgressFeed::sampleAppended(int index)
{
    // A run replayed to a new display ends on the count of now.
    display_.showRunPoint(index + 1, static_cast<double>(record_.sample(index).values.power),
                          record_.remainingText());
}

} // namespace pelmora
