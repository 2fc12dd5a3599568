// The command line of meter-sim.
#pragma once

#include "meter_setup.h"

#include <cstdint>
#include <string>
#include <vector>

namespace metersim {

struct SimOptions
{
    std::string portDirectory; // empty: the program's port directory
    std::uint64_t seed = 1;
    double durationSeconds = 0; // 0: until interrupted
    std::string faultLogPath;   // empty: faults are not logged
    std::vector<MeterSetup> meters;
    bool help = false;
};

struct ParseResult
{
    SimOptions options;
    std::string error; // empty on success
};

ParseResult parseArguments(const std::vector<std::string>& args);
std::string usageText();

} // namespace metersim
