/*
 * Turns meter-sim's arguments into SimOptions: global options may come anywhere, and meter options
 * go to the latest --meter. Every option takes exactly one value. The first problem fills
 * ParseResult.error and returns at once, leaving the options partly filled. A --step is held until
 * its meter is finished, so it sets the step of whatever profile the meter ends with. After the
 * loop, an empty meter list gets the two default meters, and every meter is checked for a unique
 * port and a range that fits its function.
 */
#include "sim_options.h"

#include <cmath>
#include <cstdlib>
#include <set>

namespace metersim {
namespace {

// Rejects empty text, trailing characters ("1.5s" stops at 's') and non-finite results such as
// "nan" or "1e999", which overflows to infinity.
bool toDouble(const std::string& text, double& out)
{
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && *end == '\0' && std::isfinite(out);
}

// Only the whole text must parse, so "12x" fails; each caller checks the range of the number
// itself.
bool toInt(const std::string& text, long long& out)
{
    char* end = nullptr;
    out = std::strtoll(text.c_str(), &end, 10);
    return !text.empty() && *end == '\0';
}

// These are the two meters the usage text describes: 5 V ± 1 V and 250 mA ± 50 mA, each on a
// 20-second sine.
std::vector<MeterSetup> defaultMeters()
{
    MeterSetup voltage;
    voltage.port = 1;
    voltage.function = "DCV";
    voltage.profile = ValueProfile::sine(5, 1, 20);
    MeterSetup current;
    current.port = 2;
    current.function = "DmA";
    current.profile = ValueProfile::sine(250, 50, 20);
    return {voltage, current};
}

} // namespace

std::string usageText()
{
    // A raw string literal, so its line breaks, quotes and $ signs appear exactly as written.
    return R"(Usage: meter-sim [GLOBAL OPTIONS] [--meter N [METER OPTIONS]]...

Streams display frames of virtual meters over pseudo-terminals linked as COMn in the port
directory, so that the program opens them as ports 1 to 15. Runs until interrupted (Ctrl+C);
the links are removed on the way out. Without --meter: meter 1 on DC volts (5 V +- 1 V) and
meter 2 on DC milliamperes (250 mA +- 50 mA).

Global options:
  --port-dir DIR        where the COMn links go (default: $PELMORA_PORT_DIR, else
                        $XDG_CONFIG_HOME/pelmora/ports, else ~/.config/pelmora/ports)
  --seed N              seed of the fault generator (default 1)
  --duration SECONDS    stop after this long (default: run until interrupted)
  --fault-log FILE      write a line for every fault as it goes out on the line: meter,
                        wall-clock time in milliseconds since 1970, and what it was
  --help                this text

Meter options (apply to the last --meter):
  --meter N             a meter on COMN (1 to 15)
  --function CODE       DCV ACV OHM DIO BUZ CAP %dt FRQ DCA ACA DmA AmA DuA AuA (default DCV)
  --range UNIT:DECIMALS fixed range, e.g. DCmV:1, DCV:2, kOM:3, uF:1, DCmA:2
                        (default: the finest range that shows the value)
  --constant V          the value, in the function's unit (V, ohm, nF, Hz, %, A, mA, uA)
  --sine MEAN,AMPLITUDE,PERIOD
  --ramp FROM,TO,PERIOD       sawtooth, period in seconds
  --list V1,V2,...      each value for --step seconds (default 1), round and round
  --step SECONDS
  --baud N              line speed that paces the bytes (default 2400: 14 bytes in 58 ms)
  --interval MS         frame start to frame start (default: frames back to back)
Faults:
  --garbage SECONDS,BYTES   a burst of random bytes every SECONDS
  --drop P              drop each byte with probability P
  --duplicate P         send each byte twice with probability P
  --start-offset K      leave out the first K bytes of the first frame after each plug
  --unplug-after SECONDS    close the pseudo-terminal and remove the link
  --replug-after SECONDS    seconds after the unplug: a new pseudo-terminal, the same link

Example:
  meter-sim --meter 1 --function DCV --sine 5,1,10 --meter 2 --function DmA --constant 250
)";
}

ParseResult parseArguments(const std::vector<std::string>& args)
{
    ParseResult result;
    SimOptions& o = result.options;
    std::string& error = result.error;
    MeterSetup* meter = nullptr;
    // A value of -1 means no --step has been given for the current meter.
    double pendingStep = -1;

    // This runs before each new --meter and once after the loop, so "--list 1,2 --step 2" and
    // "--step 2 --list 1,2" both give that list a 2-second step.
    auto finishMeter = [&] {
        if (meter && pendingStep > 0)
            meter->profile.setStep(pendingStep);
        pendingStep = -1;
    };

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& opt = args[i];
        if (opt == "--help" || opt == "-h") {
            o.help = true;
            return result;
        }
        // rfind with position 0 tests only for a "--" prefix; bare words are rejected.
        if (opt.rfind("--", 0) != 0) {
            error = "unexpected argument " + opt;
            return result;
        }
        if (i + 1 >= args.size()) {
            error = opt + " needs a value";
            return result;
        }
        // The value is consumed here, before any option is recognized, so even an unknown option
        // takes the next argument with it.
        const std::string value = args[++i];
        double d = 0;
        long long n = 0;
        // Returns a copy of result carrying the message "OPT VALUE: why", which ends parsing.
        auto bad = [&](const std::string& why) {
            error = opt + " " + value + ": " + why;
            return result;
        };

        if (opt == "--port-dir") {
            o.portDirectory = value;
            continue;
        }
        if (opt == "--seed") {
            if (!toInt(value, n) || n < 0)
                return bad("expected a whole number");
            o.seed = static_cast<std::uint64_t>(n);
            continue;
        }
        if (opt == "--fault-log") {
            if (value.empty())
                return bad("expected a file name");
            o.faultLogPath = value;
            continue;
        }
        if (opt == "--duration") {
            if (!toDouble(value, d) || d <= 0)
                return bad("expected a positive number of seconds");
            o.durationSeconds = d;
            continue;
        }
        if (opt == "--meter") {
            if (!toInt(value, n) || n < 1 || n > 15)
                return bad("expected a port number from 1 to 15");
            // The previous meter is finished before push_back, because push_back may move the
            // vector and leave the old pointer dangling.
            finishMeter();
            o.meters.push_back({});
            meter = &o.meters.back();
            meter->port = static_cast<int>(n);
            continue;
        }
        // Every option below belongs to a meter, so one given before the first --meter is an
        // error.
        if (!meter) {
            error = opt + " comes before any --meter";
            return result;
        }
        if (opt == "--function") {
            if (quorvel::rangesOfFunction(value).empty())
                return bad("no such function");
            meter->function = value;
        } else if (opt == "--range") {
            const auto r = quorvel::parseRange(value);
            if (!r)
                return bad("no such range (UNIT:DECIMALS, e.g. DCV:2)");
            meter->range = r;
        } else if (opt == "--constant" || opt == "--sine" || opt == "--ramp" || opt == "--list") {
            std::string why;
            // substr(2) drops the leading "--", so the profile parser gets "constant", "sine",
            // "ramp" or "list"; its own message is reported unchanged.
            const auto p = ValueProfile::parse(opt.substr(2), value, &why);
            if (!p) {
                error = why;
                return result;
            }
            meter->profile = *p;
        } else if (opt == "--step") {
            if (!toDouble(value, d) || d <= 0)
                return bad("expected a positive number of seconds");
            pendingStep = d;
        } else if (opt == "--baud") {
            if (!toInt(value, n) || n < 50 || n > 4000000)
                return bad("expected a line speed");
            meter->baud = static_cast<int>(n);
        } else if (opt == "--interval") {
            if (!toDouble(value, d) || d < 0)
                return bad("expected milliseconds");
            // Milliseconds become seconds, for example 250 becomes 0.25.
            meter->intervalSeconds = d / 1000;
        } else if (opt == "--garbage") {
            const auto comma = value.find(',');
            double every = 0;
            long long bytes = 0;
            // For example, "0.5,16" means a burst of 16 random bytes every 0.5 s; a burst must
            // have from 1 to 4096 bytes.
            if (comma == std::string::npos || !toDouble(value.substr(0, comma), every) ||
                !toInt(value.substr(comma + 1), bytes) || every <= 0 || bytes < 1 || bytes > 4096)
                return bad("expected SECONDS,BYTES");
            meter->garbageEverySeconds = every;
            meter->garbageBytes = static_cast<int>(bytes);
        } else if (opt == "--drop" || opt == "--duplicate") {
            if (!toDouble(value, d) || d < 0 || d > 1)
                return bad("expected a probability from 0 to 1");
            (opt == "--drop" ? meter->dropProbability : meter->duplicateProbability) = d;
        } else if (opt == "--start-offset") {
            // The limit of 13 leaves at least one byte of a 14-byte frame.
            if (!toInt(value, n) || n < 0 || n > 13)
                return bad("expected 0 to 13 bytes");
            meter->startOffset = static_cast<int>(n);
        } else if (opt == "--unplug-after" || opt == "--replug-after") {
            if (!toDouble(value, d) || d < 0)
                return bad("expected seconds");
            (opt == "--unplug-after" ? meter->unplugAfterSeconds : meter->replugAfterSeconds) = d;
        } else {
            error = "unknown option " + opt;
            return result;
        }
    }
    finishMeter();

    // Defaults apply only when no --meter was given at all.
    if (o.meters.empty())
        o.meters = defaultMeters();
    std::set<int> ports;
    for (const MeterSetup& m : o.meters) {
        // set::insert returns false as its second member when the port is already present, which
        // means two meters claim the same port.
        if (!ports.insert(m.port).second) {
            error = "COM" + std::to_string(m.port) + " is given to two meters";
            return result;
        }
        // A fixed range must belong to the meter's function, judged by the function code of the
        // range's unit.
        if (m.range && quorvel::functionCodeOf(m.range->unit) != m.function) {
            error = "COM" + std::to_string(m.port) + ": the range " + quorvel::rangeName(*m.range) +
                    " does not belong to " + m.function;
            return result;
        }
    }
    return result;
}

} // namespace metersim
