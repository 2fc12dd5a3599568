#include "measurement/run_graphs.h"

#include "measurement/graph.h"

namespace pelmora {

RunGraphs::RunGraphs(const RunRecord& record, const std::array<Graph*, 4>& graphs, QObject* parent)
    : QObject(parent), record_(record), graphs_(graphs)
{
    connect(&record, &RunRecord::axesChanged, this, &RunGraphs::show);
    connect(&record, &RunRecord::sampleAppended, this, &RunGraphs::plot);
}

void RunGraphs::showAll()
{
    for (const GraphId graph : kAllGraphs)
        show(graph);
}

void RunGraphs::show(GraphId id)
{
    Graph& graph = *graphs_[indexOf(id)];
    const AxisMaxima& axes = record_.axes(id);
    graph.setXMaximum(axes.x, axes.xText);
    graph.setYMaximum(axes.y, axes.yText);
    graph.redraw();
}

void RunGraphs::plot(int index)
{
    const RunInput& v = record_.sample(index).values;
    const int second = index + 1;
    graphs_[indexOf(GraphId::Meter1OverTime)]->plot(second, v.meter1);
    graphs_[indexOf(GraphId::Meter2OverTime)]->plot(second, v.meter2);
    graphs_[indexOf(GraphId::PowerOverTime)]->plot(second, static_cast<double>(v.power));
    graphs_[indexOf(GraphId::Meter2OverMeter1)]->plot(v.meter1, v.meter2);
}

} // namespace pelmora
