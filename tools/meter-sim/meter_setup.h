// What one virtual meter shows and how its line misbehaves.
#pragma once

#include "quorvel/frame_encoder.h"
#include "value_profile.h"

#include <optional>
#include <string>

namespace metersim {

struct MeterSetup
{
    int port = 1;
    std::string function = "DCV";             // FunctionCode: DCV, ACV, OHM, CAP, DmA, ...
    std::optional<quorvel::MeterRange> range; // fixed range; automatic when empty
    ValueProfile profile = ValueProfile::constant(0);
    int baud = 2400;
    double intervalSeconds = 0; // frame start to frame start; 0: back to back
    // Faults.
    double garbageEverySeconds = 0; // 0: never
    int garbageBytes = 0;
    double dropProbability = 0;      // per byte
    double duplicateProbability = 0; // per byte
    int startOffset = 0;             // bytes of the first frame left out after each plug
    double unplugAfterSeconds = -1;  // < 0: never
    double replugAfterSeconds = -1;  // after the unplug; < 0: never

    // One byte on the line: start bit, 8 data bits, stop bit.
    double byteSeconds() const { return 10.0 / baud; }
};

} // namespace metersim
