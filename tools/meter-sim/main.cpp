// meter-sim: virtual meters on pseudo-terminals. See --help.
#include "sim_options.h"
#include "simulator.h"

#include <csignal>
#include <iostream>

namespace {

// The handler writes this flag and the simulator polls it through the pointer it is given;
// volatile sig_atomic_t is the type a handler may write.
volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int)
{
    stopRequested = 1;
}

} // namespace

int main(int argc, char** argv)
{
    const metersim::ParseResult parsed =
        metersim::parseArguments(std::vector<std::string>(argv + 1, argv + argc));
    // parseArguments stops at --help, so help is shown even when later arguments are bad.
    if (parsed.options.help) {
        std::cout << metersim::usageText();
        return 0;
    }
    if (!parsed.error.empty()) {
        std::cerr << "meter-sim: " << parsed.error << "\n(meter-sim --help shows the options)\n";
        return 2;
    }
    // Zeroing the struct leaves sa_flags empty; SIGINT, SIGTERM and SIGHUP each only set the flag,
    // so run() returns its own exit code.
    struct sigaction action = {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    return metersim::Simulator(parsed.options).run(&stopRequested, std::cout, std::cerr);
}
