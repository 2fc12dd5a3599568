// The program's state, owned by the main window for the life of the process.
#pragma once

#include "acquisition/meter.h"
#include "acquisition/meter_reading.h"

#include <QString>
#include <array>
#include <cstddef>
#include <cstdint>

namespace pelmora {

// The timed run.
struct MeasureRun
{
    float peakPower = 0;
    QString measureTime; // as last typed; the default of the next prompt
    std::int16_t sampleCount = 0;
    float energySum = 0;
    float meanPower = 0;
};

// The four graphs, numbered as their tabs.
enum class GraphId : std::size_t { Graph1 = 0, Graph2 = 1, Power = 2, Graph3 = 3 };

// The power and the day's energy are the live power's (LiveReception::power()).
struct ProgramState
{
    std::array<MeterReading, 2> meters; // by indexOf(Meter)
    MeasureRun run;

    MeterReading& reading(Meter meter) { return meters[indexOf(meter)]; }
};

} // namespace pelmora
