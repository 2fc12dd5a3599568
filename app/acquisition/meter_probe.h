// Finding the meters: every listed port is listened to at once, each in a thread of its own,
// and a port "has a meter" once a 14-byte frame read from it decodes cleanly. The answer comes
// within a fixed time however many ports there are; a port whose open hangs is left behind
// (its thread closes it whenever the open returns).
#pragma once

#include "acquisition/listening_port.h"
#include "serial/port_catalogue.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace pelmora {

enum class ProbeOutcome {
    Meter,      // a clean frame came
    NoMeter,    // opened, but no clean frame in the listening time (silent, or garbage)
    OpenFailed, // the open failed
    NotOpened,  // the open had not returned when the answer was due
    Skipped,    // a Bluetooth port: opening it may block for many seconds
    Held,       // this program has it open
};

struct PortFinding
{
    CataloguedPort port;
    ProbeOutcome outcome = ProbeOutcome::NoMeter;
    std::string function; // of the meter: "DCV", "DmA"...
    std::string detail;   // why an open failed, in English, for logs and pelmora-ports
};

// How long every port is listened to, from the start; and when the answer is due, from the
// start: a port still opening then is left. The answer comes past the listening time by a last
// read's wait, and short of 2 s so that the operator has it within that. The program's search
// takes these; tests that search many times pass shorter ones.
inline constexpr std::chrono::milliseconds kProbeListen{1500};
inline constexpr std::chrono::milliseconds kProbeAnswer{1800};

struct ProbeTiming
{
    std::chrono::milliseconds listen = kProbeListen;
    std::chrono::milliseconds answer = kProbeAnswer;
};

using PortOpener =
    std::function<std::unique_ptr<ListeningPort>(const CataloguedPort&, std::string* error)>;

// Finds clean frames in a byte stream that may start in the middle of one.
class FrameSpotter
{
public:
    // The function code of the first clean frame in what has come so far, if one has.
    std::optional<std::string> feed(const std::uint8_t* bytes, std::size_t count);

private:
    std::vector<std::uint8_t> pending_;
};

class ProbeRun : public std::enable_shared_from_this<ProbeRun>
{
public:
    // Starts listening to every port that is neither held nor Bluetooth. `settled` is called
    // once, from whichever thread settles the last port (or from here when none needs
    // listening), unless the run was finished before.
    static std::shared_ptr<ProbeRun> start(std::vector<CataloguedPort> ports, ProbeTiming timing,
                                           PortOpener opener, std::function<void()> settled);

    std::chrono::steady_clock::time_point answerDue() const { return answerDue_; }
    // Waits until every port is settled or `until`; true when all are.
    bool waitSettled(std::chrono::steady_clock::time_point until);
    // Ends the run and gives what was found, by port number; ports still opening are NotOpened.
    std::vector<PortFinding> finish();

private:
    ProbeRun() = default;
    void listen(std::size_t index, const PortOpener& opener);
    void settle(std::size_t index, ProbeOutcome outcome, std::string function, std::string detail);
    bool stopped();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<PortFinding> findings_;
    std::vector<bool> settled_;
    std::size_t pending_ = 0;
    bool stopped_ = false;
    std::function<void()> onSettled_;
    std::chrono::steady_clock::time_point listenUntil_;
    std::chrono::steady_clock::time_point answerDue_;
};

// The whole probe, waiting for the answer: for tools without an event loop.
std::vector<PortFinding> probeMeters(std::vector<CataloguedPort> ports, ProbeTiming timing = {},
                                     PortOpener opener = openListeningPort);

// The ports where a meter was found, lowest number first.
std::vector<PortFinding> metersAmong(const std::vector<PortFinding>& findings);

} // namespace pelmora
