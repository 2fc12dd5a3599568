/*
 * Runs one virtual meter through time. `start` plugs its port and sets the unplug deadline.
 * `service` is then called again and again with the current steady-clock second: it unplugs and
 * replugs, builds a frame with `frameBytes` when the byte queue is empty, and sends queued bytes
 * while `lineAt_` has not passed now. `nextFrameAt_` and `lineAt_` are steady-clock seconds, but
 * `frameBytes` and `nextGarbageAt_` count seconds after `start_`, so `start` must come first. One
 * engine feeds the garbage, drop and duplicate draws.
 */
#include "simulated_meter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace metersim {
namespace {

// Returned by `service` while unplugged with no replug pending, so a caller taking the minimum of
// the deadlines ignores this meter.
constexpr double kNever = std::numeric_limits<double>::infinity();
// After a stall (a suspended process) the line restarts instead of catching up in a burst.
constexpr double kMaxLag = 0.5;

} // namespace

// Seeded from the shared seed and the port number, so meters on different ports draw different
// faults: seed 1 on port 3 gives 1000006.
SimulatedMeter::SimulatedMeter(MeterSetup setup, std::string portDirectory, std::uint64_t seed)
    : setup_(std::move(setup)), port_(std::move(portDirectory), setup_.port),
      random_(seed * 1000003U + static_cast<std::uint64_t>(setup_.port))
{}

bool SimulatedMeter::start(double now, std::string* error, std::ostream& log)
{
    start_ = now;
    nextGarbageAt_ = setup_.garbageEverySeconds;
    if (!plug(now, error, log))
        return false;
    // A negative delay means never, and -1 is the no-deadline mark that `service` tests.
    unplugAt_ = setup_.unplugAfterSeconds >= 0 ? now + setup_.unplugAfterSeconds : -1;
    return true;
}

// Used by `start` and by the replug in `service`. Every plug is a new line, so the start offset
// applies again and bytes queued for the old line are discarded.
bool SimulatedMeter::plug(double now, std::string* error, std::ostream& log)
{
    if (!port_.plug(error))
        return false;
    firstFrame_ = true;
    queued_.clear();
    nextFrameAt_ = now;
    lineAt_ = now;
    log << "meter " << setup_.port << ": " << port_.devicePath() << " linked as "
        << port_.linkPath() << " (" << setup_.function << ", "
        << (setup_.range ? quorvel::rangeName(*setup_.range) : std::string("auto range")) << ", "
        << setup_.profile.describe() << ")" << std::endl;
    return true;
}

void SimulatedMeter::stop()
{
    port_.unplug();
    queued_.clear();
}

bool SimulatedMeter::chance(double probability)
{
    // Zero or less returns without a draw. A draw lies in [0, 1), so probability 1 always
    // succeeds.
    if (probability <= 0)
        return false;
    return std::uniform_real_distribution<double>(0.0, 1.0)(random_) < probability;
}

void SimulatedMeter::logFault(const char* what, double lineSeconds)
{
    if (faultLog_ == nullptr)
        return;
    // Steady seconds plus the offset give wall milliseconds: 12.3456 s with an offset of 1000 ms
    // logs 13346.
    const auto ms =
        static_cast<long long>(std::llround(lineSeconds * 1000.0 + faultClockOffsetMs_));
    *faultLog_ << setup_.port << ' ' << ms << ' ' << what << std::endl;
}

std::vector<std::uint8_t> SimulatedMeter::frameBytes(double seconds)
{
    std::vector<std::uint8_t> out;
    frameFaults_.clear();
    if (setup_.garbageEverySeconds > 0 && seconds >= nextGarbageAt_) {
        frameFaults_.push_back("garbage");
        std::uniform_int_distribution<int> byte(0, 255);
        for (int i = 0; i < setup_.garbageBytes; ++i)
            out.push_back(static_cast<std::uint8_t>(byte(random_)));
        // After a lag the next burst is never due before this frame. With every=10, due=10 and
        // seconds=35, the next burst is due at 35, so the next frame gets one more burst and then
        // the schedule continues at 45.
        nextGarbageAt_ = std::max(nextGarbageAt_ + setup_.garbageEverySeconds, seconds);
    }

    const double value = setup_.profile.at(seconds);
    const quorvel::MeterRange range =
        setup_.range ? *setup_.range
                     : quorvel::autoRange(setup_.function, value).value_or(quorvel::MeterRange{});
    // A value that cannot be encoded yields only any garbage bytes, and the start offset waits for
    // the next frame that encodes.
    const auto reading = quorvel::encodeReading(range, value);
    if (!reading)
        return out;
    std::size_t first = 0;
    // An offset at or past the frame size sends nothing of that frame.
    if (firstFrame_) {
        first = static_cast<std::size_t>(setup_.startOffset);
        firstFrame_ = false;
        if (first > 0)
            frameFaults_.push_back("start-offset");
    }
    for (std::size_t i = first; i < reading->frame.size(); ++i) {
        if (chance(setup_.dropProbability)) {
            frameFaults_.push_back("drop");
            continue;
        }
        out.push_back(reading->frame[i]);
        if (chance(setup_.duplicateProbability)) {
            frameFaults_.push_back("duplicate");
            out.push_back(reading->frame[i]);
        }
    }
    return out;
}

double SimulatedMeter::service(double now, std::ostream& log)
{
    if (port_.plugged() && unplugAt_ >= 0 && now >= unplugAt_) {
        log << "meter " << setup_.port << ": unplugged (" << port_.devicePath()
            << " closed, link removed)" << std::endl;
        logFault("unplug", now);
        port_.unplug();
        queued_.clear();
        unplugAt_ = -1;
        replugAt_ = setup_.replugAfterSeconds >= 0 ? now + setup_.replugAfterSeconds : -1;
    }
    if (!port_.plugged() && replugAt_ >= 0 && now >= replugAt_) {
        replugAt_ = -1;
        std::string error;
        if (!plug(now, &error, log))
            log << "meter " << setup_.port << ": replug failed: " << error << std::endl;
        else
            logFault("replug", now);
    }
    if (!port_.plugged())
        return replugAt_ >= 0 ? replugAt_ : kNever;

    port_.drainInput();
    const double byteTime = setup_.byteSeconds();
    // Frames never come faster than their bytes can go out on the line.
    const double frameTime = std::max(
        setup_.intervalSeconds, byteTime * static_cast<double>(quorvel::DisplayFrame{}.size()));
    // A lag over `kMaxLag` skips the missed frames; a shorter lag is caught up within this call.
    if (nextFrameAt_ < now - kMaxLag)
        nextFrameAt_ = now;
    if (lineAt_ < now - kMaxLag)
        lineAt_ = now;

    std::vector<std::uint8_t> out;
    for (;;) {
        if (queued_.empty()) {
            if (nextFrameAt_ > now)
                break;
            const std::vector<std::uint8_t> bytes = frameBytes(nextFrameAt_ - start_);
            queued_.insert(queued_.end(), bytes.begin(), bytes.end());
            // A frame starts no earlier than the end of the previous frame's last byte.
            lineAt_ = std::max(lineAt_, nextFrameAt_);
            // A frame is made only when the queue is empty: it starts on the line at lineAt_.
            for (const char* fault : frameFaults_)
                logFault(fault, lineAt_);
            nextFrameAt_ += frameTime;
            // A frame that was wholly dropped moves straight on to the next frame time.
            if (queued_.empty())
                continue;
        }
        if (lineAt_ > now)
            break;
        out.push_back(queued_.front());
        queued_.pop_front();
        lineAt_ += byteTime;
    }
    // Bytes the pseudo-terminal cannot take now are lost, not requeued.
    port_.write(out.data(), out.size());

    double next = queued_.empty() ? std::max(nextFrameAt_, lineAt_) : lineAt_;
    if (unplugAt_ >= 0)
        next = std::min(next, unplugAt_);
    return next;
}

} // namespace metersim
