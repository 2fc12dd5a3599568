// The program's live state, owned by the main window for the life of the process. The run's
// record is the controller's too (RunRecord).
#pragma once

#include "acquisition/meter.h"
#include "acquisition/meter_reading.h"

#include <array>

namespace pelmora {

// The power and the day's energy are the live power's (LiveReception::power()).
struct ProgramState
{
    std::array<MeterReading, 2> meters; // by indexOf(Meter)

    MeterReading& reading(Meter meter) { return meters[indexOf(meter)]; }
};

} // namespace pelmora
