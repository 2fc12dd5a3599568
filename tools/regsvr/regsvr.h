// pelmora-regsvr [-u] LIBRARY: registers a component library for the current user (or
// removes its registration) by calling its own DllRegisterServer (DllUnregisterServer).
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace pelmora::regsvr {

// Exit codes as the platform's registration tool has them.
enum ExitCode : int {
    Success = 0,
    BadArguments = 1,
    LoadFailed = 3,
    EntryPointMissing = 4,
    CallFailed = 5,
};

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace pelmora::regsvr
