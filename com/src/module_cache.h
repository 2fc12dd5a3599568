// Component libraries loaded by creation: each loaded once and kept until it is asked to
// go and its DllCanUnloadNow agrees.
#pragma once

#include "com/interfaces.h"

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace pelmora::com {

class ModuleCache
{
public:
    static ModuleCache& instance();

    // DllGetClassObject of the library at `path` (absolute), loading it first if needed.
    // `progId` names the registration in messages.
    Status getClassObject(const std::string& path, std::string_view progId, REFCLSID clsid,
                          REFIID iid, void** object);
    std::size_t freeUnused();
    std::vector<std::string> loaded() const;

    ModuleCache(const ModuleCache&) = delete;
    ModuleCache& operator=(const ModuleCache&) = delete;

private:
    struct Module
    {
        std::string path;
        void* handle = nullptr;
        LPFNGETCLASSOBJECT getClassObject = nullptr;
        LPFNCANUNLOADNOW canUnloadNow = nullptr;
    };

    ModuleCache() = default;
    ~ModuleCache() = default;
    Status load(const std::string& path, std::string_view progId, Module& module);

    // Recursive: a component may create objects of another while it hands out its own.
    mutable std::recursive_mutex mutex_;
    std::vector<Module> modules_;
};

} // namespace pelmora::com
