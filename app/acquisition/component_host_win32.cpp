#include "component_host.h"

#include <cstdio>
#include <objbase.h>
#include <oleauto.h>
#include <windows.h>

namespace pelmora {
namespace {

std::string hresultText(const char* step, HRESULT hr)
{
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(hr));
    return std::string(step) + " " + code;
}

std::wstring wide(const std::string& utf8)
{
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

// The component is apartment-threaded: the thread that creates it (the program's UI thread)
// joins a single-threaded apartment once, before its first creation.
void joinApartment()
{
    static thread_local const HRESULT joined = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    (void)joined; // already in an apartment (Qt's window system joins one) is as good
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

} // namespace

ComponentHostResult createComponentOnce(const char* progId)
{
    joinApartment();
    CLSID clsid{};
    HRESULT hr = CLSIDFromProgID(wide(progId).c_str(), &clsid);
    if (FAILED(hr))
        return {false, hresultText("CLSIDFromProgID", hr)};
    IDispatch* object = nullptr;
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                          reinterpret_cast<void**>(&object));
    if (FAILED(hr))
        return {false, hresultText("CoCreateInstance", hr)};
    object->Release();
    return {};
}

ComponentHostResult registerComponentLibrary(const std::string& library, const char* progId)
{
    joinApartment();
    HMODULE module = LoadLibraryExW(wide(library).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module == nullptr)
        return {false, hresultText("LoadLibrary", HRESULT_FROM_WIN32(GetLastError()))};
    using Entry = HRESULT(STDAPICALLTYPE*)();
    const auto registerServer = reinterpret_cast<Entry>(
        reinterpret_cast<void*>(GetProcAddress(module, "DllRegisterServer")));
    ComponentHostResult result;
    if (registerServer == nullptr) {
        result = {false, "DllRegisterServer: not exported"};
    } else {
        HRESULT hr = E_ACCESSDENIED;
        {
            const PerUserClasses perUser;
            if (perUser.ok())
                hr = registerServer();
        }
        // A system whose class lookups do not read the user's classes (Wine does not) still
        // cannot create it: register it for the machine where that is allowed.
        if (FAILED(hr) || !createComponentOnce(progId).ok)
            hr = registerServer();
        if (FAILED(hr))
            result = {false, hresultText("DllRegisterServer", hr)};
    }
    FreeLibrary(module);
    return result;
}

} // namespace pelmora
