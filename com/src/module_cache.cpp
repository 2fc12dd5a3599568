/*
 * Loads component libraries on demand and hands out their class objects. getClassObject looks the
 * library up by path under the recursive lock. When it is absent, load checks and opens it before
 * it joins modules_, and then its DllGetClassObject is called. load rejects a library lacking
 * either export, so every cached Module holds both entry points. freeUnused closes each library
 * whose DllCanUnloadNow returns S_OK. Every failure comes back as a Status whose text names both
 * the library and the registration.
 */
#include "module_cache.h"

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <sys/stat.h>

namespace pelmora::com {
namespace {

std::string registeredFor(const std::string& path, std::string_view progId)
{
    return "library " + path + " registered for \"" + std::string(progId) + "\"";
}

template <typename Function> Function entryPoint(void* handle, const char* name)
{
    // Null when the library does not export the name, which load checks for both entry points.
    return reinterpret_cast<Function>(::dlsym(handle, name));
}

} // namespace

ModuleCache& ModuleCache::instance()
{
    // Its destruction at exit leaves the libraries loaded: objects may still be alive.
    static ModuleCache cache;
    return cache;
}

Status ModuleCache::load(const std::string& path, std::string_view progId, Module& module)
{
    // Only absolute paths reach dlopen, so it never searches, least of all the current folder.
    if (path.empty() || path.front() != '/')
        return {HRESULT_FROM_WIN32(ERROR_BAD_PATHNAME),
                registeredFor(path, progId) + " is not an absolute path; it is not loaded"};
    struct stat st
    {
    };
    // stat runs before dlopen so that a missing file reports ERROR_MOD_NOT_FOUND rather than a
    // generic load failure; ENOTDIR counts as missing because some component of the path is not a
    // folder.
    if (::stat(path.c_str(), &st) != 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return {HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND),
                    registeredFor(path, progId) + " does not exist"};
        return {CO_E_ERRORINDLL,
                registeredFor(path, progId) + " cannot be read: " + std::strerror(error)};
    }
    // Directories and other non-regular files are refused before dlopen sees them.
    if (!S_ISREG(st.st_mode))
        return {CO_E_ERRORINDLL, registeredFor(path, progId) + " is not a file"};

    // RTLD_NOW resolves every symbol here, so unresolved references fail now and not at a later
    // call; RTLD_LOCAL keeps the library's symbols from serving other libraries.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = ::dlerror();
        return {CO_E_ERRORINDLL, registeredFor(path, progId) + " cannot be loaded: " +
                                     (why != nullptr ? why : "unknown reason")};
    }
    module.path = path;
    module.handle = handle;
    module.getClassObject = entryPoint<LPFNGETCLASSOBJECT>(handle, "DllGetClassObject");
    module.canUnloadNow = entryPoint<LPFNCANUNLOADNOW>(handle, "DllCanUnloadNow");
    // With both exports missing, the text reads "DllGetClassObject and DllCanUnloadNow"; the
    // handle is closed because the caller discards this Module on failure.
    if (module.getClassObject == nullptr || module.canUnloadNow == nullptr) {
        std::string missing;
        if (module.getClassObject == nullptr)
            missing = "DllGetClassObject";
        if (module.canUnloadNow == nullptr)
            missing += std::string(missing.empty() ? "" : " and ") + "DllCanUnloadNow";
        ::dlclose(handle);
        return {CO_E_ERRORINDLL, registeredFor(path, progId) + " lacks the export " + missing};
    }
    return {};
}

Status ModuleCache::getClassObject(const std::string& path, std::string_view progId, REFCLSID clsid,
                                   REFIID iid, void** object)
{
    *object = nullptr;
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    const Module* module = nullptr;
    // Paths compare as exact strings, so two spellings of one file become two cache entries.
    for (const Module& m : modules_) {
        if (m.path == path) {
            module = &m;
            break;
        }
    }
    if (module == nullptr) {
        Module fresh;
        if (Status s = load(path, progId, fresh); !s.ok())
            return s;
        // The pointer is taken only after push_back, because growth of the vector may move its
        // elements.
        modules_.push_back(std::move(fresh));
        module = &modules_.back();
    }
    const HRESULT hr = module->getClassObject(clsid, iid, object);
    // A failed call may still have written the out pointer, so it is reset and callers never see a
    // stale object.
    if (FAILED(hr)) {
        *object = nullptr;
        return {hr, registeredFor(path, progId) + " does not supply class " + toString(clsid) +
                        ": " + describeStatus(hr)};
    }
    // A success that yields no object is still reported as a failure.
    if (*object == nullptr)
        return {E_POINTER, registeredFor(path, progId) + " handed out no class object"};
    return {};
}

std::size_t ModuleCache::freeUnused()
{
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::size_t freed = 0;
    for (auto it = modules_.begin(); it != modules_.end();) {
        // Every cached library is asked on each call; erase returns the following element, so none
        // is skipped.
        if (it->canUnloadNow() == S_OK) {
            ::dlclose(it->handle);
            it = modules_.erase(it);
            ++freed;
        } else {
            ++it;
        }
    }
    return freed;
}

// Returns copies, so the caller holds nothing that points into modules_ once the lock is released.
std::vector<std::string> ModuleCache::loaded() const
{
    const std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::vector<std::string> paths;
    for (const Module& m : modules_)
        paths.push_back(m.path);
    return paths;
}

} // namespace pelmora::com
