/*
 * Maps a port number to a device entry and looks at it. resolvePort tries the port directory, then
 * the catalogue (above 15), then the usual ttyUSB and ttyS names. Each choice goes through
 * examineDevice, which records a link's target and whether the device is there.
 */
#include "serial/port_resolver.h"

#include "serial/port_catalogue.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace pelmora {
namespace {

std::string envOr(const char* name, const std::string& fallback)
{
    const char* value = std::getenv(name);
    // An empty variable counts as unset.
    return value && *value ? std::string(value) : fallback;
}

bool present(const fs::path& p)
{
    std::error_code ec;
    // A failing check yields false instead of throwing.
    return fs::exists(p, ec);
}

} // namespace

std::string PortDevice::describe() const
{
    return target.empty() ? path : path + " -> " + target;
}

std::string portDirectory()
{
    if (const char* dir = std::getenv("PELMORA_PORT_DIR"); dir && *dir)
        return dir;
    const std::string home = envOr("HOME", "/");
    const std::string config = envOr("XDG_CONFIG_HOME", (fs::path(home) / ".config").string());
    return (fs::path(config) / "pelmora" / "ports").string();
}

PortDevice examineDevice(int port, const std::string& path)
{
    PortDevice device;
    device.port = port;
    device.path = path;
    std::error_code ec;
    // symlink_status looks at the entry itself, so a link is seen as a link even when it dangles.
    if (fs::is_symlink(fs::symlink_status(path, ec))) {
        const fs::path link = fs::read_symlink(path, ec);
        if (!ec)
            device.target = (link.is_absolute() ? link : fs::path(path).parent_path() / link)
                                .lexically_normal()
                                .string();
    }
    // This follows the link, so a dangling one gives false.
    device.exists = present(path);
    return device;
}

PortDevice resolvePort(int port)
{
#ifdef _WIN32
    return {port, "COM" + std::to_string(port), {}, true};
#else
    const fs::path entry = fs::path(portDirectory()) / ("COM" + std::to_string(port));
    std::error_code ec;
    // symlink_status makes a dangling COMn count as present here, so the number is not handed to
    // another device.
    if (fs::exists(fs::symlink_status(entry, ec)))
        return examineDevice(port, entry.string());
    // Above 15 the numbers are the catalogue's: adapters whose usual number was taken, ttyACM.
    if (port > 15) {
        if (const auto listed = findPort(systemPortCatalogue()->ports(), port))
            return examineDevice(port, listed->device);
    }
    const std::string usb = "/dev/ttyUSB" + std::to_string(port - 1);
    // Port 3, for example, gives /dev/ttyUSB2 if present, else /dev/ttyS2.
    return examineDevice(port, present(usb) ? usb : "/dev/ttyS" + std::to_string(port - 1));
#endif
}

} // namespace pelmora
