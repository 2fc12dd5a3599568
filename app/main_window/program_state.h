// The program's state, owned by the main window for the life of the process. The timed run
// keeps its own record (TimedRun).
#pragma once

#include "acquisition/meter.h"
#include "acquisition/meter_reading.h"

#include <array>
#include <cstddef>

namespace pelmora {

// The four graphs by what they show, numbered as their tabs.
enum class GraphId : std::size_t {
    Meter1OverTime = 0,
    Meter2OverTime = 1,
    PowerOverTime = 2,
    Meter2OverMeter1 = 3,
};

// The power and the day's energy are the live power's (LiveReception::power()).
struct ProgramState
{
    std::array<MeterReading, 2> meters; // by indexOf(Meter)

    MeterReading& reading(Meter meter) { return meters[indexOf(meter)]; }
};

} // namespace pelmora
