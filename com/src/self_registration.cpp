/*
 * Loads a component library by its resolved absolute path and calls its DllRegisterServer or
 * DllUnregisterServer. The returned SelfRegistration records the stage reached and the status.
 * refreshRegistrations runs after every call, whatever it returned. A failure's text is extended
 * with the store's own error when the store exists but cannot be read or parsed.
 */
#include "com/self_registration.h"

#include "com/creation.h"
#include "com/interfaces.h"
#include "com/registration_store.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <memory>

namespace pelmora::com {
namespace {

struct Unload
{
    // Closes the library on every return path once the handle exists.
    void operator()(void* handle) const noexcept { ::dlclose(handle); }
};

} // namespace

SelfRegistration callSelfRegistration(std::string_view library, bool unregister)
{
    using Stage = SelfRegistration::Stage;
    SelfRegistration r;
    r.library = std::string(library);
    // realpath resolves relative paths and links, so dlopen receives an absolute path and never
    // searches; the malloc'd result is released through free.
    const std::unique_ptr<char, decltype(&std::free)> absolute(
        ::realpath(r.library.c_str(), nullptr), &std::free);
    if (!absolute) {
        const int error = errno;
        r.stage = Stage::Load;
        // A missing file maps to ERROR_MOD_NOT_FOUND, and any other resolution error to
        // CO_E_ERRORINDLL.
        r.status = {error == ENOENT ? HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND) : CO_E_ERRORINDLL,
                    r.library + ": " + std::strerror(error)};
        return r;
    }
    r.library = absolute.get();

    const std::unique_ptr<void, Unload> handle(::dlopen(r.library.c_str(), RTLD_NOW | RTLD_LOCAL));
    if (!handle) {
        const char* why = ::dlerror();
        r.stage = Stage::Load;
        r.status = {CO_E_ERRORINDLL,
                    r.library + " cannot be loaded: " + (why != nullptr ? why : "unknown reason")};
        return r;
    }
    const char* name = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    const auto entry = reinterpret_cast<LPFNREGISTERSERVER>(::dlsym(handle.get(), name));
    if (entry == nullptr) {
        r.stage = Stage::EntryPoint;
        r.status = {HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND),
                    r.library + " lacks the export " + name};
        return r;
    }
    // Stage is set before the call, so whatever status comes back is attributed to the library's
    // entry point.
    r.stage = Stage::Call;
    r.status.hr = entry();
    refreshRegistrations();
    if (r.status.ok())
        return r;
    r.status.description = describeStatus(r.status.hr);
    // The library can only return a status; when the store is at fault, say how.
    const std::string storePath = registryPath();
    RegistrationStore store;
    // A missing store is not mentioned, since it only means nothing is registered.
    if (Status s = RegistrationStore::load(storePath, store); !s.ok() && s.hr != kStoreMissing)
        r.status.description += " (" + s.description + ")";
    return r;
}

} // namespace pelmora::com
