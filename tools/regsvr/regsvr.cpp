/*
 * Parses an optional -u flag and one library path, then calls the library's own registration entry
 * through com::callSelfRegistration. The result's stage tells whether loading failed, the entry
 * point was missing, or the entry was called. Only a called entry is judged by its status. Each
 * outcome maps to one ExitCode: errors go to err, and success, with the registration store path,
 * goes to out.
 */
#include "regsvr.h"

#include "com/registration_store.h"
#include "com/self_registration.h"

#include <ostream>

namespace pelmora::regsvr {
namespace {

constexpr const char* kUsage =
    "usage: pelmora-regsvr [-u] LIBRARY\n"
    "Registers the component LIBRARY for the current user by calling its DllRegisterServer;\n"
    "with -u calls DllUnregisterServer instead. The registration store is\n"
    "$PELMORA_REGISTRY, else $XDG_DATA_HOME/pelmora/registry.\n";

} // namespace

int run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    bool unregister = false;
    std::string library;
    // Help returns at once, but only if no bad argument came before it.
    for (const std::string& a : args) {
        if (a == "-h" || a == "--help") {
            out << kUsage;
            return Success;
        }
        if (a == "-u") {
            unregister = true;
        } else if (library.empty() && !a.empty() && a.front() != '-') {
            library = a;
        } else {
            err << "pelmora-regsvr: unexpected argument '" << a << "'\n" << kUsage;
            return BadArguments;
        }
    }
    // Covers no arguments, or only -u.
    if (library.empty()) {
        err << kUsage;
        return BadArguments;
    }

    const com::SelfRegistration r = com::callSelfRegistration(library, unregister);
    const char* entry = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    using Stage = com::SelfRegistration::Stage;
    switch (r.stage) {
    case Stage::Load:
        err << "pelmora-regsvr: cannot load " << r.status.description << "\n";
        return LoadFailed;
    case Stage::EntryPoint:
        err << "pelmora-regsvr: " << r.status.description << "\n";
        return EntryPointMissing;
    case Stage::Call:
        break;
    }
    // Reached only for Stage::Call, once the entry has run.
    if (!r.status.ok()) {
        err << entry << " in " << r.library << " failed: " << com::hexStatus(r.status.hr) << " "
            << r.status.description << "\n";
        return CallFailed;
    }
    out << entry << " in " << r.library << " succeeded (registration store " << com::registryPath()
        << ").\n";
    return Success;
}

} // namespace pelmora::regsvr
