// One virtual meter: builds its frames from the value profile, spoils them as its faults
// say, and paces the bytes out on its virtual port at the line's speed.
#pragma once

#include "meter_setup.h"
#include "virtual_port.h"

#include <cstdint>
#include <deque>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace metersim {

class SimulatedMeter
{
public:
    SimulatedMeter(MeterSetup setup, std::string portDirectory, std::uint64_t seed);

    // Plugs the meter in at time `now` (seconds on a steady clock).
    bool start(double now, std::string* error, std::ostream& log);
    // Does what is due at `now`: unplug, replug, frames, bytes. Returns when it next has
    // something to do.
    double service(double now, std::ostream& log);
    // Where each fault is written as it goes out on the line (none by default), its time in
    // milliseconds: the clock of `now` plus clockOffsetMs (the simulator makes it wall-clock
    // time, so that the faults can be laid beside what another process saw).
    void setFaultLog(std::ostream* faults, double clockOffsetMs)
    {
        faultLog_ = faults;
        faultClockOffsetMs_ = clockOffsetMs;
    }
    void stop();

    // The bytes of the frame that starts at `seconds` after start, faults applied.
    std::vector<std::uint8_t> frameBytes(double seconds);

    const MeterSetup& setup() const { return setup_; }
    const VirtualPort& port() const { return port_; }

private:
    bool plug(double now, std::string* error, std::ostream& log);
    bool chance(double probability);
    void logFault(const char* what, double lineSeconds);

    MeterSetup setup_;
    VirtualPort port_;
    std::mt19937_64 random_;
    double start_ = 0;
    double unplugAt_ = -1;
    double replugAt_ = -1;
    double nextFrameAt_ = 0;   // seconds on the steady clock
    double lineAt_ = 0;        // when the next queued byte goes out
    double nextGarbageAt_ = 0; // seconds after start
    bool firstFrame_ = true;
    std::deque<std::uint8_t> queued_;
    std::ostream* faultLog_ = nullptr;
    double faultClockOffsetMs_ = 0;
    std::vector<const char*> frameFaults_; // of the frame frameBytes made last
};

} // namespace metersim
