#include "com/client.h"
#include "platform/component_host.h"

#include <algorithm>

namespace pelmora {
namespace {

std::wstring wide(const std::string& utf8)
{
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

com::Status failure(const std::string& what, HRESULT hr)
{
    return {hr, what + ": " + com::describeStatus(hr)};
}

// HKEY_CLASSES_ROOT redirected to one hive's Software\Classes while it lives: the user's, so
// that a library writing its registration there needs no administrator, or the machine's. Left
// alone, HKEY_CLASSES_ROOT writes land in the user's classes wherever the key exists there
// already, so a machine-wide registration must name its hive too.
class RedirectedClasses
{
public:
    enum class Hive { User, Machine };

    explicit RedirectedClasses(Hive hive)
    {
        const HKEY root = hive == Hive::User ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
        if (RegCreateKeyExW(root, L"Software\\Classes", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &classes_, nullptr) != ERROR_SUCCESS) {
            classes_ = nullptr;
            return;
        }
        overridden_ = RegOverridePredefKey(HKEY_CLASSES_ROOT, classes_) == ERROR_SUCCESS;
        // Type libraries go to the user's classes too. Looked up, not linked: systems before
        // Windows 7 SP1 (and Wine) lack it, and there the redirection above already does it.
        if (hive != Hive::User)
            return;
        if (HMODULE oleaut = GetModuleHandleW(L"oleaut32.dll")) {
            using Enable = void(WINAPI*)();
            if (const auto enable = reinterpret_cast<Enable>(reinterpret_cast<void*>(
                    GetProcAddress(oleaut, "OaEnablePerUserTLibRegistration"))))
                enable();
        }
    }
    ~RedirectedClasses()
    {
        if (overridden_)
            RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
        if (classes_ != nullptr)
            RegCloseKey(classes_);
    }
    RedirectedClasses(const RedirectedClasses&) = delete;
    RedirectedClasses& operator=(const RedirectedClasses&) = delete;

    bool ok() const { return overridden_; }

private:
    HKEY classes_ = nullptr;
    bool overridden_ = false;
};

using Entry = HRESULT(STDAPICALLTYPE*)();

// Calls a registration entry point with HKEY_CLASSES_ROOT in `hive`; E_ACCESSDENIED when the
// hive cannot be written (the machine's, for a standard user).
HRESULT callIn(RedirectedClasses::Hive hive, Entry entry)
{
    const RedirectedClasses classes(hive);
    return classes.ok() ? entry() : E_ACCESSDENIED;
}

bool creates(const char* progId)
{
    IDispatch* object = nullptr;
    const bool ok = com::createObject(progId, &object).ok();
    if (object != nullptr)
        object->Release();
    return ok;
}

} // namespace

com::Status registerComponentLibrary(const std::string& library, const char* progId)
{
    // A full path with backslashes: with forward slashes the altered search order is undefined.
    std::wstring path = wide(library);
    std::replace(path.begin(), path.end(), L'/', L'\\');
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module == nullptr)
        return failure(library, HRESULT_FROM_WIN32(GetLastError()));
    const auto registerServer = reinterpret_cast<Entry>(
        reinterpret_cast<void*>(GetProcAddress(module, "DllRegisterServer")));
    const auto unregisterServer = reinterpret_cast<Entry>(
        reinterpret_cast<void*>(GetProcAddress(module, "DllUnregisterServer")));
    com::Status result;
    if (registerServer == nullptr) {
        result = {E_NOINTERFACE, library + ": no DllRegisterServer"};
    } else {
        using Hive = RedirectedClasses::Hive;
        HRESULT hr = callIn(Hive::User, registerServer);
        if (FAILED(hr) || !creates(progId)) {
            // A system whose class lookups do not read the user's classes (Wine does not)
            // still cannot create it. The user's keys of that attempt only mislead later
            // lookups: they go, and the machine's classes are tried where that is allowed.
            if (SUCCEEDED(hr) && unregisterServer != nullptr)
                callIn(Hive::User, unregisterServer);
            hr = callIn(Hive::Machine, registerServer);
        }
        if (FAILED(hr))
            result = failure(library + ": DllRegisterServer", hr);
    }
    FreeLibrary(module);
    return result;
}

} // namespace pelmora
