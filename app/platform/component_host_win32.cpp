#include "com/client.h"
#include "platform/component_host.h"

// clang-format off
#include <windows.h> // before the shell's headers, which need its types
#include <knownfolders.h>
#include <shlobj.h>
// clang-format on

#include <algorithm>
#include <initializer_list>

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

// Creates one object to see whether the registration works; a failure goes to the log with its
// code and the system's text.
bool creates(const char* progId, const RegistrationLog& log)
{
    IDispatch* object = nullptr;
    const com::Status status = com::createObject(progId, &object);
    if (object != nullptr)
        object->Release();
    if (!status.ok())
        log(std::string(progId) + ": creation failed, " + com::hexStatus(status.hr) + ": " +
            status.description);
    return status.ok();
}

// Whether the process runs with an administrator's full rights: not a standard user, nor an
// administrator's filtered token under User Account Control.
bool processElevated()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return false;
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    const bool elevated =
        GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size) &&
        elevation.TokenIsElevated != 0;
    CloseHandle(token);
    return elevated;
}

// The path the system itself has for a file or folder that exists: links, junctions, short
// names and letter case resolved. Empty when it cannot be opened.
std::wstring finalPath(const std::wstring& path)
{
    HANDLE handle = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return {};
    std::wstring out(MAX_PATH, L'\0');
    DWORD n = GetFinalPathNameByHandleW(handle, out.data(), static_cast<DWORD>(out.size()),
                                        FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (n >= out.size()) {
        out.resize(n);
        n = GetFinalPathNameByHandleW(handle, out.data(), static_cast<DWORD>(out.size()),
                                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    }
    CloseHandle(handle);
    if (n == 0 || n >= out.size())
        return {};
    out.resize(n);
    return out;
}

// Whether the library's folder lies under Program Files, either view of it, as the system
// names those folders (the known folders, not a guess at their names, which differ by
// language, drive and version).
bool inProgramFiles(const std::wstring& library)
{
    const std::wstring folder = finalPath(library.substr(0, library.find_last_of(L'\\')));
    if (folder.empty())
        return false;
    for (const KNOWNFOLDERID& id : {FOLDERID_ProgramFiles, FOLDERID_ProgramFilesX86}) {
        PWSTR known = nullptr;
        const HRESULT hr = SHGetKnownFolderPath(id, 0, nullptr, &known);
        const std::wstring root = SUCCEEDED(hr) ? finalPath(known) : std::wstring();
        CoTaskMemFree(known);
        if (!root.empty() && pathWithin(folder, root))
            return true;
    }
    return false;
}

} // namespace

com::Status registerComponentLibrary(const std::string& library, const char* progId,
                                     const RegistrationLog& log)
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
        if (FAILED(hr))
            log(library + ": DllRegisterServer for this user failed, " + com::hexStatus(hr) + ": " +
                com::describeStatus(hr));
        if (FAILED(hr) || !creates(progId, log)) {
            // A system whose class lookups do not read the user's classes (Wine does not)
            // still cannot create it. The user's keys of that attempt only mislead later
            // lookups: they go, and the machine's classes are tried where that is allowed.
            if (SUCCEEDED(hr) && unregisterServer != nullptr)
                callIn(Hive::User, unregisterServer);
            const RegistrationPlan plan = registrationPlan(processElevated(), inProgramFiles(path));
            if (plan.machineWide) {
                hr = callIn(Hive::Machine, registerServer);
                if (FAILED(hr))
                    result = failure(library + ": DllRegisterServer for the machine", hr);
            } else {
                log(library + ": not registered for the machine: " + plan.whyNot);
                result =
                    FAILED(hr)
                        ? failure(library + ": DllRegisterServer", hr)
                        : com::Status{REGDB_E_CLASSNOTREG,
                                      library + ": registered for this user, but " + progId +
                                          " could not be created so (taken back); " + plan.whyNot};
            }
        }
    }
    FreeLibrary(module);
    return result;
}

} // namespace pelmora
