/*
 * Connects the record's two signals to the graphs: axesChanged redraws one graph with its new
 * maxima, and sampleAppended plots the tick at that index on all four. Graphs are looked up in
 * graphs_ by indexOf(GraphId), so the array passed to the constructor must follow that order.
 */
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
    // Samples count from 0 but the time axis counts seconds from 1, so index 0 is plotted at x =
    // 1.
    const int second = index + 1;
    // A meter without a value at this tick leaves a gap in its graphs.
    auto plot = [this](GraphId id, double x, const std::optional<double>& y) {
        Graph& graph = *graphs_[indexOf(id)];
        if (y)
            graph.plot(x, *y);
        else
            graph.breakLine();
    };
    plot(GraphId::Meter1OverTime, second, v.meter1);
    plot(GraphId::Meter2OverTime, second, v.meter2);
    // The power is passed as a plain value, so its graph never breaks.
    plot(GraphId::PowerOverTime, second, static_cast<double>(v.power));
    // The cross graph needs meter 1 as its x, so without it the line breaks even when meter 2 has
    // a value.
    if (v.meter1)
        plot(GraphId::Meter2OverMeter1, *v.meter1, v.meter2);
    else
        graphs_[indexOf(GraphId::Meter2OverMeter1)]->breakLine();
}

} // namespace pelmora
