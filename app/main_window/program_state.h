// The program's state, owned by the main window for the life of the process.
#pragma once

#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>

namespace pelmora {

// The latest reading of one meter.
struct MeterSlot
{
    QString readingText;  // as the decoder returned it
    QString functionCode; // its first three characters
    double value = 0;
};

// The timed run.
struct MeasureRun
{
    float peakPower = 0;
    QString measureTime; // as last typed; the default of the next prompt
    std::int16_t sampleCount = 0;
    float energySum = 0;
    float meanPower = 0;
};

// Axes and last plotted point of one graph.
struct GraphAxes
{
    double xMaximum = 0;
    double xZero = 0;
    double yMaximum = 0;
    float yMinimum = 0;
    double markerRadius = 0; // graph 3 keeps it in single precision
    double pointX = 0;
    float pointY = 0;
};

// The four graphs, numbered as their tabs.
enum class Graph : std::size_t { Graph1 = 0, Graph2 = 1, Power = 2, Graph3 = 3 };

struct ProgramState
{
    std::array<MeterSlot, 2> meters; // meter 1, meter 2
    float power = 0;                 // watts
    double energyTotal = 0;          // the day's energy, watt-seconds
    MeasureRun run;
    std::array<GraphAxes, 4> graphs; // indexed by Graph

    MeterSlot& meter1() { return meters[0]; }
    MeterSlot& meter2() { return meters[1]; }
    GraphAxes& graph(Graph g) { return graphs[static_cast<std::size_t>(g)]; }
};

} // namespace pelmora
