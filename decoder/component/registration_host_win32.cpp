// Registration in the system registry: the registered identifier, the class with its
// in-process server and threading model, and the type library inside this DLL.
#include "module_file.h"
#include "registration_host.h"

#include <string>

namespace quorvel::component {
namespace {

std::wstring widen(const char* ascii)
{
    // Each byte becomes the wide character of the same value, which suits the record's ASCII
    // texts.
    std::wstring out;
    for (; *ascii != '\0'; ++ascii)
        out += static_cast<wchar_t>(static_cast<unsigned char>(*ascii));
    return out;
}

std::wstring guidText(REFGUID guid)
{
    // The braced text of a GUID is 38 characters plus a terminator, which fits the 40 zeroed
    // characters.
    wchar_t text[40] = {};
    StringFromGUID2(guid, text, 40);
    return text;
}

std::wstring progIdOf(const RegistrationRecord& record)
{
    return widen(record.libraryName) + L"." + widen(record.cls.name);
}

std::wstring classKeyOf(const RegistrationRecord& record)
{
    return L"CLSID\\" + guidText(record.cls.classId);
}

// One value of a key below HKEY_CLASSES_ROOT, the key created when missing; a null name is the
// key's default value.
HRESULT writeKey(const std::wstring& key, const wchar_t* name, const std::wstring& value)
{
    HKEY handle = nullptr;
    LONG rc = RegCreateKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_SET_VALUE, nullptr, &handle, nullptr);
    if (rc == ERROR_SUCCESS) {
        // The size is in bytes and includes the terminating null; for example, a 5-character value
        // takes 12 bytes.
        rc = RegSetValueExW(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                            static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(handle);
    }
    // HRESULT_FROM_WIN32 of ERROR_SUCCESS is S_OK, so one conversion serves both outcomes. A
    // failed create returns before any write.
    return HRESULT_FROM_WIN32(rc);
}

std::wstring readDefault(const std::wstring& key)
{
    wchar_t value[256] = {};
    // One character less than the buffer is offered, so the last zeroed slot always ends the text.
    // A longer value or a missing key reads as empty.
    DWORD size = sizeof(value) - sizeof(wchar_t);
    if (RegGetValueW(HKEY_CLASSES_ROOT, key.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value,
                     &size) != ERROR_SUCCESS)
        return {};
    return value;
}

bool keyExists(const std::wstring& key)
{
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return false;
    RegCloseKey(handle);
    return true;
}

// A key that is not there is no failure.
HRESULT removeTree(const std::wstring& key)
{
    // The key goes together with all its subkeys.
    const LONG rc = RegDeleteTreeW(HKEY_CLASSES_ROOT, key.c_str());
    return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND ? S_OK : HRESULT_FROM_WIN32(rc);
}

HRESULT writeClass(const RegistrationRecord& record, const std::wstring& file)
{
    const std::wstring progId = progIdOf(record);
    const std::wstring classKey = classKeyOf(record);
    const std::wstring classId = guidText(record.cls.classId);
    const std::wstring version =
        std::to_wstring(record.majorVersion) + L"." + std::to_wstring(record.minorVersion);
    // The table is written in order, identifier keys before class keys; the first failure stops
    // the loop, and the caller removes what was written.
    const struct
    {
        std::wstring key;
        const wchar_t* name;
        std::wstring value;
    } entries[] = {
        {progId, nullptr, progId},
        {progId + L"\\Clsid", nullptr, classId},
        {classKey, nullptr, progId},
        {classKey + L"\\InprocServer32", nullptr, file},
        {classKey + L"\\InprocServer32", L"ThreadingModel", widen(record.cls.threadingModel)},
        {classKey + L"\\ProgID", nullptr, progId},
        {classKey + L"\\VERSION", nullptr, version},
        {classKey + L"\\TypeLib", nullptr, guidText(record.typeLibrary)},
    };
    for (const auto& e : entries) {
        if (const HRESULT hr = writeKey(e.key, e.name, e.value); FAILED(hr))
            return hr;
    }
    return S_OK;
}

HRESULT removeClass(const RegistrationRecord& record)
{
    const std::wstring progId = progIdOf(record);
    // The class key is removed whatever it contains, and a failure here is kept even if removing
    // the identifier succeeds.
    HRESULT result = removeTree(classKeyOf(record));
    // The identifier goes only while it still leads to this class.
    if (readDefault(progId + L"\\Clsid") == guidText(record.cls.classId)) {
        if (const HRESULT hr = removeTree(progId); FAILED(hr))
            result = hr;
    }
    return result;
}

// Releases the loaded library on every return path of the function that loads it.
struct TypeLibrary
{
    ITypeLib* library = nullptr;
    ~TypeLibrary()
    {
        if (library != nullptr)
            library->Release();
    }
};

} // namespace

HRESULT registerServer(const RegistrationRecord& record)
{
    const std::wstring file = moduleFile();
    if (file.empty())
        return SELFREG_E_CLASS;
    TypeLibrary type;
    // Loading without registering checks that the DLL carries its type library before any key is
    // written.
    if (FAILED(LoadTypeLibEx(file.c_str(), REGKIND_NONE, &type.library)))
        return SELFREG_E_TYPELIB;

    if (const HRESULT hr = writeClass(record, file); FAILED(hr)) {
        // A partial write is undone; the undo's own status is dropped, so the first failure is the
        // one reported.
        removeClass(record);
        return hr;
    }
    // RegisterTypeLib takes writable strings, hence the copies of the path and the help directory.
    std::wstring path = file;
    std::wstring helpDirectory = widen(record.helpDirectory);
    if (FAILED(RegisterTypeLib(type.library, path.data(), helpDirectory.data()))) {
        // The class keys just written are removed again, so no class entry is left pointing at an
        // unregistered type library.
        removeClass(record);
        return SELFREG_E_TYPELIB;
    }
    return S_OK;
}

HRESULT unregisterServer(const RegistrationRecord& record)
{
    HRESULT result = S_OK;
    const std::wstring typeLibraryKey = L"TypeLib\\" + guidText(record.typeLibrary) + L"\\" +
                                        std::to_wstring(record.majorVersion) + L"." +
                                        std::to_wstring(record.minorVersion);
    // The library is loaded only when the version key is present. Otherwise no type library is
    // unregistered and no failure is recorded.
    if (keyExists(typeLibraryKey)) {
        // Its registration is keyed by locale and system kind: take both from the library.
        TypeLibrary type;
        const std::wstring file = moduleFile();
        TLIBATTR* attributes = nullptr;
        if (!file.empty() && SUCCEEDED(LoadTypeLibEx(file.c_str(), REGKIND_NONE, &type.library)) &&
            SUCCEEDED(type.library->GetLibAttr(&attributes))) {
            if (FAILED(UnRegisterTypeLib(record.typeLibrary, record.majorVersion,
                                         record.minorVersion, attributes->lcid,
                                         attributes->syskind)))
                result = SELFREG_E_TYPELIB;
            type.library->ReleaseTLibAttr(attributes);
        } else {
            // The key exists but the library or its attributes could not be read, so the type
            // library stays registered and the failure is reported.
            result = SELFREG_E_TYPELIB;
        }
    }
    // Class keys are removed even after a type library failure; when both fail, the class failure
    // is the one returned.
    if (const HRESULT hr = removeClass(record); FAILED(hr))
        result = hr;
    return result;
}

} // namespace quorvel::component
