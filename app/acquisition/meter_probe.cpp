/*
 * Sorts the ports by number, settles held and Bluetooth ones at once, and gives each other port a
 * detached thread that shares ownership of the run. Each thread opens its port and feeds its reads
 * to a FrameSpotter until a clean frame, a read error, the listening deadline or the end of the
 * run. It records the outcome through settle(), which counts ports down under the run's mutex.
 * finish() freezes the findings, and a result that comes later is dropped.
 */
#include "acquisition/meter_probe.h"

#include "quorvel/decode.h"

#include <algorithm>
#include <thread>

namespace pelmora {
namespace {

constexpr std::size_t kFrameLength = 14;

// Byte k of a frame (1 to 14) carries k in its high nibble.
bool framed(const std::uint8_t* bytes)
{
    // For k = 0 the high nibble must be 1 and for k = 13 it must be 14, so only an offset where
    // the nibbles run 1 to 14 passes.
    for (std::size_t k = 0; k < kFrameLength; ++k)
        if ((bytes[k] >> 4) != k + 1)
            return false;
    return true;
}

// A frame that decodes to nothing gives the line end alone: no meter shows that.
std::optional<std::string> cleanFunction(const std::uint8_t* bytes)
{
    const quorvel::Decoded decoded = quorvel::decodeFrame({bytes, kFrameLength, 0});
    if (decoded.error != quorvel::DecodeError::None || decoded.readingText.size() <= 2)
        return std::nullopt;
    return decoded.readingText.substr(0, 3);
}

} // namespace

std::optional<std::string> FrameSpotter::feed(const std::uint8_t* bytes, std::size_t count)
{
    pending_.insert(pending_.end(), bytes, bytes + count);
    std::size_t at = 0;
    // Tries every offset with 14 bytes behind it, so a run of bytes that passes framed() but fails
    // the decoder costs one offset, not the rest of the buffer.
    for (; at + kFrameLength <= pending_.size(); ++at) {
        if (!framed(pending_.data() + at))
            continue;
        if (auto function = cleanFunction(pending_.data() + at)) {
            pending_.clear();
            return function;
        }
    }
    // On leaving the loop, at is the first offset with fewer than 14 bytes behind it, so only the
    // last 13 bytes stay. With 20 pending, offsets 0 to 6 are tried, 7 bytes go and 13 wait for
    // the next read; below 14 pending, nothing goes.
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(at));
    return std::nullopt;
}

std::shared_ptr<ProbeRun> ProbeRun::start(std::vector<CataloguedPort> ports, ProbeTiming timing,
                                          PortOpener opener, std::function<void()> settled)
{
    // Both deadlines come from one instant, so the answer is due answer − listen after listening
    // ends: 300 ms with the defaults.
    std::shared_ptr<ProbeRun> run(new ProbeRun);
    const auto now = std::chrono::steady_clock::now();
    run->listenUntil_ = now + timing.listen;
    run->answerDue_ = now + timing.answer;
    run->onSettled_ = std::move(settled);
    // Sorting here is what puts findings_, and so finish() and metersAmong(), in port-number
    // order.
    std::sort(ports.begin(), ports.end(),
              [](const CataloguedPort& a, const CataloguedPort& b) { return a.number < b.number; });
    std::vector<std::size_t> toListen;
    for (CataloguedPort& port : ports) {
        PortFinding finding{std::move(port), ProbeOutcome::NoMeter, {}, {}};
        bool settledNow = true;
        if (finding.port.held)
            finding.outcome = ProbeOutcome::Held;
        else if (finding.port.bluetooth())
            finding.outcome = ProbeOutcome::Skipped;
        else
            settledNow = false;
        if (!settledNow)
            toListen.push_back(run->findings_.size());
        run->findings_.push_back(std::move(finding));
        run->settled_.push_back(settledNow);
    }
    run->pending_ = toListen.size();
    if (toListen.empty()) {
        // With no port to listen to, the callback runs here, on the caller's thread, before start
        // returns.
        if (run->onSettled_)
            run->onSettled_();
        return run;
    }
    // Detached: a thread stuck in an open must not hold up anything, not even the end of
    // the program. Each keeps the run alive until it is done with it.
    for (const std::size_t index : toListen)
        std::thread([run, index, opener] { run->listen(index, opener); }).detach();
    return run;
}

bool ProbeRun::stopped()
{
    const std::lock_guard lock(mutex_);
    return stopped_;
}

void ProbeRun::listen(std::size_t index, const PortOpener& opener)
{
    CataloguedPort port;
    {
        const std::lock_guard lock(mutex_);
        port = findings_[index].port;
    }
    std::string error;
    const std::unique_ptr<ListeningPort> device = opener(port, &error);
    if (!device) {
        settle(index, ProbeOutcome::OpenFailed, {}, error);
        return;
    }
    FrameSpotter spotter;
    std::uint8_t buffer[256];
    while (!stopped()) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= listenUntil_)
            break;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(listenUntil_ - now);
        // Each wait is capped at 100 ms, so a finished run is noticed within that. The extra 1 ms
        // makes up for duration_cast truncating: 0.4 ms left casts to 0 ms, and the read then
        // waits 1 ms.
        const std::ptrdiff_t got = device->read(
            buffer, sizeof buffer,
            std::min(left + std::chrono::milliseconds(1), std::chrono::milliseconds(100)));
        if (got < 0) {
            settle(index, ProbeOutcome::NoMeter, {}, "the device failed while listening");
            return;
        }
        if (auto function = spotter.feed(buffer, static_cast<std::size_t>(got))) {
            settle(index, ProbeOutcome::Meter, std::move(*function), {});
            return;
        }
    }
    settle(index, ProbeOutcome::NoMeter, {}, {});
}

void ProbeRun::settle(std::size_t index, ProbeOutcome outcome, std::string function,
                      std::string detail)
{
    std::function<void()> notify;
    {
        const std::lock_guard lock(mutex_);
        // After finish(), or for a port already settled, nothing changes, so a late result never
        // overwrites NotOpened and the callback cannot run twice.
        if (stopped_ || settled_[index])
            return;
        settled_[index] = true;
        findings_[index].outcome = outcome;
        findings_[index].function = std::move(function);
        findings_[index].detail = std::move(detail);
        // Only the settle that takes pending_ to zero copies the callback. It is called after the
        // lock is released, so it runs without this run's mutex held.
        if (--pending_ == 0)
            notify = onSettled_;
    }
    changed_.notify_all();
    if (notify)
        notify();
}

bool ProbeRun::waitSettled(std::chrono::steady_clock::time_point until)
{
    std::unique_lock lock(mutex_);
    return changed_.wait_until(lock, until, [this] { return pending_ == 0; });
}

std::vector<PortFinding> ProbeRun::finish()
{
    const std::lock_guard lock(mutex_);
    if (!stopped_) {
        stopped_ = true;
        for (std::size_t i = 0; i < findings_.size(); ++i) {
            if (settled_[i])
                continue;
            findings_[i].outcome = ProbeOutcome::NotOpened;
            findings_[i].detail = "did not open in time";
        }
    }
    return findings_;
}

std::vector<PortFinding> probeMeters(std::vector<CataloguedPort> ports, ProbeTiming timing,
                                     PortOpener opener)
{
    const auto run = ProbeRun::start(std::move(ports), timing, std::move(opener), {});
    run->waitSettled(run->answerDue());
    return run->finish();
}

std::vector<PortFinding> metersAmong(const std::vector<PortFinding>& findings)
{
    std::vector<PortFinding> meters;
    // copy_if keeps the order, so meters come lowest port number first, as start() sorted them.
    std::copy_if(findings.begin(), findings.end(), std::back_inserter(meters),
                 [](const PortFinding& f) { return f.outcome == ProbeOutcome::Meter; });
    return meters;
}

} // namespace pelmora
