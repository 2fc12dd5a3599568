#include "acquisition/component_host.h"
#include "com/client.h"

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

// HKEY_CLASSES_ROOT redirected to HKEY_CURRENT_USER\Software\Classes while it lives, so that a
// library writing its registration there needs no administrator.
class PerUserClasses
{
public:
    PerUserClasses()
    {
        if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Classes", 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &classes_, nullptr) != ERROR_SUCCESS) {
            classes_ = nullptr;
            return;
        }
        overridden_ = RegOverridePredefKey(HKEY_CLASSES_ROOT, classes_) == ERROR_SUCCESS;
        // Type libraries go to the user's classes too. Looked up, not linked: systems before
        // Windows 7 SP1 (and Wine) lack it, and there the redirection above already does it.
        if (HMODULE oleaut = GetModuleHandleW(L"oleaut32.dll")) {
            using Enable = void(WINAPI*)();
            if (const auto enable = reinterpret_cast<Enable>(reinterpret_cast<void*>(
                    GetProcAddress(oleaut, "OaEnablePerUserTLibRegistration"))))
                enable();
        }
    }
    ~PerUserClasses()
    {
        if (overridden_)
            RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
        if (classes_ != nullptr)
            RegCloseKey(classes_);
    }
    PerUserClasses(const PerUserClasses&) = delete;
    PerUserClasses& operator=(const PerUserClasses&) = delete;

    bool ok() const { return overridden_; }

private:
    HKEY classes_ = nullptr;
    bool overridden_ = false;
};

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
    HMODULE module = LoadLibraryExW(wide(library).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module == nullptr)
        return failure(library, HRESULT_FROM_WIN32(GetLastError()));
    using Entry = HRESULT(STDAPICALLTYPE*)();
    const auto registerServer = reinterpret_cast<Entry>(
        reinterpret_cast<void*>(GetProcAddress(module, "DllRegisterServer")));
    com::Status result;
    if (registerServer == nullptr) {
        result = {E_NOINTERFACE, library + ": no DllRegisterServer"};
    } else {
        HRESULT hr = E_ACCESSDENIED;
        {
            const PerUserClasses perUser;
            if (perUser.ok())
                hr = registerServer();
        }
        // A system whose class lookups do not read the user's classes (Wine does not) still
        // cannot create it: register it for the machine where that is allowed.
        if (FAILED(hr) || !creates(progId))
            hr = registerServer();
        if (FAILED(hr))
            result = failure(library + ": DllRegisterServer", hr);
    }
    FreeLibrary(module);
    return result;
}

} // namespace pelmora
