/*
 * Runs every configured meter in one thread. All meters start at the same steady-clock second. The
 * loop then takes the earliest deadline returned by each meter's `service`, sleeps until it, and
 * repeats until the stop flag is set or the duration ends. If a meter fails to start, the ones
 * already started are stopped and the run returns 1. The fault log is one file shared by all
 * meters.
 */
#include "simulator.h"

#include "serial/port_resolver.h"
#include "simulated_meter.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <fstream>
#include <memory>
#include <vector>

namespace metersim {
namespace {

double nowSeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double wallClockMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

void sleepFor(double seconds)
{
    if (seconds <= 0)
        return;
    timespec t{};
    t.tv_sec = static_cast<time_t>(seconds);
    // The fractional part becomes nanoseconds: 1.25 s sleeps 1 s plus 250000000 ns.
    t.tv_nsec = static_cast<long>((seconds - static_cast<double>(t.tv_sec)) * 1e9);
    // A signal cuts the sleep short; the loop then sees the stop flag.
    nanosleep(&t, nullptr);
}

} // namespace

Simulator::Simulator(SimOptions options) : options_(std::move(options)) {}

int Simulator::run(const volatile std::sig_atomic_t* stop, std::ostream& log, std::ostream& err)
{
    const std::string directory =
        options_.portDirectory.empty() ? pelmora::portDirectory() : options_.portDirectory;
    std::ofstream faultLog;
    if (!options_.faultLogPath.empty()) {
        faultLog.open(options_.faultLogPath, std::ios::out | std::ios::trunc);
        if (!faultLog) {
            err << "meter-sim: cannot write the fault log " << options_.faultLogPath << std::endl;
            return 1;
        }
    }
    std::vector<std::unique_ptr<SimulatedMeter>> meters;
    const double start = nowSeconds();
    // Faults are logged in wall-clock time, to be laid beside what the program saw.
    const double wallClockOffsetMs = wallClockMs() - start * 1000.0;
    for (const MeterSetup& setup : options_.meters) {
        auto meter = std::make_unique<SimulatedMeter>(setup, directory, options_.seed);
        if (faultLog.is_open())
            meter->setFaultLog(&faultLog, wallClockOffsetMs);
        std::string error;
        if (!meter->start(start, &error, log)) {
            err << "meter-sim: " << error << std::endl;
            for (auto& m : meters)
                m->stop();
            return 1;
        }
        meters.push_back(std::move(meter));
    }

    // -1 means no end, for a duration of 0 or less.
    const double end = options_.durationSeconds > 0 ? start + options_.durationSeconds : -1;
    while (!*stop) {
        const double now = nowSeconds();
        if (end >= 0 && now >= end)
            break;
        double next = now + 0.1; // look at the stop flag at least this often
        for (auto& m : meters)
            next = std::min(next, m->service(now, log));
        if (end >= 0)
            next = std::min(next, end);
        // The clock is read again because servicing takes time. A deadline already past gives a
        // non-positive wait, and the loop runs again at once.
        sleepFor(next - nowSeconds());
    }
    for (auto& m : meters)
        m->stop();
    log << "meter-sim: stopped, links removed" << std::endl;
    return 0;
}

} // namespace metersim
