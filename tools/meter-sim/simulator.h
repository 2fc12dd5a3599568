// Runs the virtual meters until told to stop.
#pragma once

#include "sim_options.h"

#include <csignal>
#include <ostream>

namespace metersim {

class Simulator
{
public:
    explicit Simulator(SimOptions options);

    // Plugs every meter in, streams until *stop is set (or the duration ends), then unplugs
    // them all, removing the links. Returns the process exit status.
    int run(const volatile std::sig_atomic_t* stop, std::ostream& log, std::ostream& err);

private:
    SimOptions options_;
};

} // namespace metersim
