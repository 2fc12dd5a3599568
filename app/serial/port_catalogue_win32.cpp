#include "serial/port_catalogue.h"

// clang-format off
#include <windows.h> // before setupapi.h, which needs its types
#include <setupapi.h>
// clang-format on

#include <map>

namespace pelmora {
namespace {

constexpr int kHighestPort = 255;

// The device setup class of serial and parallel ports.
const GUID PortsClass = {
    0x4d36e978, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};

std::string utf8(const std::wstring& wide)
{
    if (wide.empty())
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), size,
                        nullptr, nullptr);
    return out;
}

// "COM5" (any case) gives 5.
std::optional<int> comNumber(const std::wstring& name)
{
    if (name.size() < 4 || name.size() > 6 || _wcsnicmp(name.c_str(), L"COM", 3) != 0)
        return std::nullopt;
    int n = 0;
    for (std::size_t i = 3; i < name.size(); ++i) {
        if (name[i] < L'0' || name[i] > L'9')
            return std::nullopt;
        n = n * 10 + (name[i] - L'0');
    }
    if (n < 1 || n > kHighestPort)
        return std::nullopt;
    return n;
}

std::wstring trimmed(std::wstring s)
{
    while (!s.empty() && s.back() == L'\0')
        s.pop_back();
    return s;
}

struct SerialCommEntry
{
    std::wstring port;   // "COM5"
    std::wstring device; // "\Device\VCP0", "\Device\BthModem0"
};

// SERIALCOMM: one value per port, named by the driver's device, its data the port name.
// Readable by every user.
std::map<int, SerialCommEntry> serialComm()
{
    std::map<int, SerialCommEntry> out;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return out;
    for (DWORD index = 0;; ++index) {
        wchar_t valueName[256];
        DWORD nameLength = 256;
        wchar_t data[64] = {};
        DWORD dataBytes = sizeof(data) - sizeof(wchar_t);
        DWORD type = 0;
        const LONG status = RegEnumValueW(key, index, valueName, &nameLength, nullptr, &type,
                                          reinterpret_cast<BYTE*>(data), &dataBytes);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        if (status != ERROR_SUCCESS || type != REG_SZ)
            continue;
        const std::wstring port = trimmed(std::wstring(data, dataBytes / sizeof(wchar_t)));
        if (const auto n = comNumber(port))
            out.emplace(*n, SerialCommEntry{port, std::wstring(valueName, nameLength)});
    }
    RegCloseKey(key);
    return out;
}

// What SetupAPI tells of a present port device.
struct PortDevice
{
    std::wstring friendlyName; // "USB Serial Port (COM5)"; may be empty
    std::string enumerator;    // "FTDIBUS", "BTHENUM"
};

// Every present port device by its number.
std::map<int, PortDevice> portDevices()
{
    std::map<int, PortDevice> out;
    HDEVINFO devices = SetupDiGetClassDevsW(&PortsClass, nullptr, nullptr, DIGCF_PRESENT);
    if (devices == INVALID_HANDLE_VALUE)
        return out;
    SP_DEVINFO_DATA info{};
    info.cbSize = sizeof(info);
    for (DWORD index = 0; SetupDiEnumDeviceInfo(devices, index, &info); ++index) {
        HKEY key = SetupDiOpenDevRegKey(devices, &info, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
        if (key == INVALID_HANDLE_VALUE)
            continue;
        wchar_t portName[64] = {};
        DWORD bytes = sizeof(portName) - sizeof(wchar_t);
        DWORD type = 0;
        const LONG status = RegQueryValueExW(key, L"PortName", nullptr, &type,
                                             reinterpret_cast<BYTE*>(portName), &bytes);
        RegCloseKey(key);
        if (status != ERROR_SUCCESS || type != REG_SZ)
            continue;
        const auto n = comNumber(trimmed(std::wstring(portName, bytes / sizeof(wchar_t))));
        if (!n)
            continue;
        PortDevice device;
        wchar_t friendly[256] = {};
        if (SetupDiGetDeviceRegistryPropertyW(devices, &info, SPDRP_FRIENDLYNAME, nullptr,
                                              reinterpret_cast<BYTE*>(friendly),
                                              sizeof(friendly) - sizeof(wchar_t), nullptr))
            device.friendlyName = friendly;
        // Instance IDs are at most MAX_DEVICE_ID_LEN (200) characters.
        wchar_t instanceId[256] = {};
        if (SetupDiGetDeviceInstanceIdW(devices, &info, instanceId, 255, nullptr))
            device.enumerator = enumeratorOf(utf8(instanceId));
        out.emplace(*n, std::move(device));
    }
    SetupDiDestroyDeviceInfoList(devices);
    return out;
}

// "USB Serial Port (COM5)" -> "USB Serial Port": the number is shown beside it anyway.
std::wstring withoutNumber(std::wstring name, int number)
{
    const std::wstring suffix = L" (COM" + std::to_wstring(number) + L")";
    if (name.size() > suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        name.erase(name.size() - suffix.size());
    return name;
}

class Win32PortCatalogue : public PortCatalogue
{
public:
    std::vector<CataloguedPort> ports() const override
    {
        const std::map<int, PortDevice> devices = portDevices();
        std::vector<CataloguedPort> out;
        for (const auto& [number, entry] : serialComm()) {
            const auto found = devices.find(number);
            const PortDevice device = found != devices.end() ? found->second : PortDevice{};
            // Without a friendly name, the driver's device says at least what kind it is.
            const std::wstring name =
                !device.friendlyName.empty()
                    ? withoutNumber(device.friendlyName, number)
                    : entry.device.substr(entry.device.find_last_of(L'\\') + 1);
            out.push_back(
                {number, "\\\\.\\" + utf8(entry.port), utf8(name), false, device.enumerator});
        }
        return out;
    }

    // A port that SERIALCOMM does not list may still answer to its name.
    bool exists(int number) const override
    {
        if (PortCatalogue::exists(number))
            return true;
        wchar_t target[512];
        const std::wstring name = L"COM" + std::to_wstring(number);
        return number >= 1 && number <= kHighestPort &&
               QueryDosDeviceW(name.c_str(), target, 512) != 0;
    }
};

} // namespace

std::unique_ptr<PortCatalogue> systemPortCatalogue()
{
    return std::make_unique<Win32PortCatalogue>();
}

} // namespace pelmora
