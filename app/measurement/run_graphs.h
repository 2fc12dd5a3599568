// The four live graphs as a view of the run record: a change of a graph's axes in the record
// shows the maxima in its boxes and redraws it (so clears it), and every tick the record takes
// plots one point on each: meter 1, meter 2 and the power against the second, meter 2 against
// meter 1.
#pragma once

#include "measurement/run_record.h"

#include <QObject>
#include <array>

namespace pelmora {

class Graph;

class RunGraphs : public QObject
{
    Q_OBJECT

public:
    // By GraphId. The graphs and the record must outlive this.
    RunGraphs(const RunRecord& record, const std::array<Graph*, 4>& graphs,
              QObject* parent = nullptr);

    // Shows every graph's axes as the record holds them and draws it empty: the graphs'
    // defaults at start-up.
    void showAll();

private:
    void show(GraphId graph);
    void plot(int index);

    const RunRecord& record_;
    std::array<Graph*, 4> graphs_;
};

} // namespace pelmora
