/*
 * Lists the serial ports of a POSIX system, looked up under the roots the catalogue was built
 * with. The port directory's COMn entries claim their numbers first. Then the ttyUSB, ttyS and
 * ttyACM nodes in /dev that have a kernel device behind them are each listed once, by canonical
 * path. Each takes the number it prefers if that number is still free; the rest get the lowest
 * free numbers from 16 up. A Scan made per call gives each port its name, from the USB product
 * string, the /dev/serial/by-id name or an rfcomm target.
 */
#include "serial/port_catalogue_posix.h"

#include "serial/port_resolver.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace pelmora {
namespace {

// The highest COM number handed out; entries and devices above it are never listed under their own
// number.
constexpr int kHighestPort = 255;
// Devices without a free preferred number are numbered from here, above the usual on-board range.
constexpr int kFirstExtraPort = 16;

// "ttyUSB3" with prefix "ttyUSB" gives 3.
std::optional<int> indexAfter(const std::string& name, const std::string& prefix)
{
    // The name must be longer than the prefix, so a bare "ttyUSB" or "COM" yields nothing.
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    const std::string digits = name.substr(prefix.size());
    // At most three digits and no leading zero, so "COM05" and "ttyS0001" are rejected and each
    // number has exactly one spelling.
    if (digits.size() > 3 || (digits.size() > 1 && digits[0] == '0') ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // The digits are 1 to 3 decimal characters here, so stoi cannot throw or overflow.
    return std::stoi(digits);
}

std::string firstLine(const fs::path& file)
{
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    // getline has already dropped the newline; a missing file leaves the line empty.
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t'))
        line.pop_back();
    return line;
}

std::string canonicalPath(const fs::path& p)
{
    std::error_code ec;
    const fs::path c = fs::canonical(p, ec);
    // Empty when the path does not resolve, as with a dangling link; callers read empty as no
    // device.
    return ec ? std::string() : c.string();
}

class Scan
{
public:
    // The by-id names are read once per Scan; ports() makes a new Scan on every call, so the names
    // follow the current /dev.
    explicit Scan(const PosixPortRoots& roots) : roots_(roots) { readById(); }

    // A tty of the kernel with a device behind it; the legacy on-board ports that the kernel
    // lists without a UART say so with type 0.
    bool hasDevice(const std::string& tty) const
    {
        const fs::path sys = fs::path(roots_.sys) / "class" / "tty" / tty;
        std::error_code ec;
        // A tty with no device link is not a port.
        if (!fs::exists(sys / "device", ec))
            return false;
        return !fs::exists(sys / "type", ec) || firstLine(sys / "type") != "0";
    }

    // The USB product string of the device above the tty, else its /dev/serial/by-id name.
    std::string nameOf(const std::string& devicePath) const
    {
        const std::string tty = fs::path(devicePath).filename().string();
        // Resolving the tty's device link gives its place in the sysfs device tree; on failure dir
        // is empty and the climb below is skipped.
        fs::path dir = canonicalPath(fs::path(roots_.sys) / "class" / "tty" / tty / "device");
        // Up to the USB device (the one with a vendor id), and no further: above it are hubs
        // with product strings of their own.
        for (int up = 0; up < 4 && !dir.empty() && dir != dir.root_path(); ++up) {
            std::error_code ec;
            if (fs::exists(dir / "idVendor", ec)) {
                const std::string product = firstLine(dir / "product");
                if (!product.empty())
                    return product;
                // A USB device without a product string ends the climb; the by-id name is tried
                // next.
                break;
            }
            dir = dir.parent_path();
        }
        const auto byId = byId_.find(canonicalPath(devicePath));
        if (byId != byId_.end())
            return byId->second;
        // A link in the port directory may lead to a Bluetooth serial link.
        const std::string target = fs::path(canonicalPath(devicePath)).filename().string();
        // rfind at position 0 tests for the prefix: a target "rfcomm0" is named "Bluetooth
        // rfcomm0".
        return target.rfind("rfcomm", 0) == 0 ? "Bluetooth " + target : std::string();
    }

private:
    // "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0" -> "FTDI FT232R USB UART A50285BI"
    void readById()
    {
        const fs::path dir = fs::path(roots_.dev) / "serial" / "by-id";
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(dir, ec)) {
            std::string name = entry.path().filename().string();
            if (name.rfind("usb-", 0) == 0)
                name.erase(0, 4);
            // Everything from the last "-if" on is dropped; a name without it is kept whole.
            if (const auto cut = name.rfind("-if"); cut != std::string::npos)
                name.erase(cut);
            std::replace(name.begin(), name.end(), '_', ' ');
            const std::string target = canonicalPath(entry.path());
            if (!target.empty() && !name.empty())
                byId_.emplace(target, name);
        }
    }

    const PosixPortRoots& roots_;
    std::map<std::string, std::string> byId_; // canonical device -> name
};

} // namespace

std::vector<CataloguedPort> PosixPortCatalogue::ports() const
{
    const Scan scan(roots_);
    std::map<int, CataloguedPort> byNumber;
    // Numbers already taken, by COMn entries or by devices given a number below.
    std::set<int> reserved;
    // Devices already listed, so that a device reached under two paths appears only once.
    std::set<std::string> listed; // canonical devices

    const std::string portDir =
        roots_.portDirectory.empty() ? portDirectory() : roots_.portDirectory;
    // A missing directory sets ec and yields no entries instead of throwing.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(portDir, ec)) {
        const auto number = indexAfter(entry.path().filename().string(), "COM");
        if (!number || *number < 1 || *number > kHighestPort)
            continue;
        reserved.insert(*number);
        const std::string target = canonicalPath(entry.path());
        if (target.empty())
            continue; // a link to nothing: no port, but the number stays with the entry
        CataloguedPort port{*number, entry.path().string(), scan.nameOf(target), false};
        // Each directory name is unique and each number has one spelling, so no COMn entry is
        // overwritten.
        byNumber.emplace(*number, port);
        listed.insert(target);
    }

    struct Candidate
    {
        std::string path;
        int preferred; // 0: none
    };
    std::map<std::string, std::vector<std::pair<int, std::string>>> found; // prefix -> (k, path)
    const std::vector<std::string> prefixes{"ttyUSB", "ttyS", "ttyACM"};
    for (const auto& entry : fs::directory_iterator(roots_.dev, ec)) {
        const std::string name = entry.path().filename().string();
        for (const std::string& prefix : prefixes)
            if (const auto k = indexAfter(name, prefix); k && scan.hasDevice(name))
                found[prefix].emplace_back(*k, entry.path().string());
    }
    std::vector<Candidate> candidates;
    for (const std::string& prefix : prefixes) {
        auto& list = found[prefix];
        // Pairs sort by index first: ttyUSB2 comes before ttyUSB10.
        std::sort(list.begin(), list.end());
        for (const auto& [k, path] : list)
            candidates.push_back({path, prefix == "ttyACM" ? 0 : k + 1});
    }

    std::vector<const Candidate*> unnumbered;
    for (const Candidate& c : candidates) {
        const std::string target = canonicalPath(c.path);
        if (target.empty() || !listed.insert(target).second)
            continue; // already listed through a COMn entry
        if (c.preferred > 0 && c.preferred <= kHighestPort && reserved.count(c.preferred) == 0) {
            reserved.insert(c.preferred);
            byNumber.emplace(c.preferred, CataloguedPort{c.preferred, c.path, scan.nameOf(c.path)});
        } else {
            // The pointer stays valid because candidates is not changed after this loop.
            unnumbered.push_back(&c);
        }
    }
    // next keeps its value across devices, so the extra numbers rise in candidate order.
    int next = kFirstExtraPort;
    for (const Candidate* c : unnumbered) {
        while (next <= kHighestPort && reserved.count(next) != 0)
            ++next;
        // Once every number up to 255 is taken, the remaining devices are not listed at all.
        if (next > kHighestPort)
            break;
        reserved.insert(next);
        byNumber.emplace(next, CataloguedPort{next, c->path, scan.nameOf(c->path)});
    }

    // The map iterates in key order, giving the lowest number first and each number once.
    std::vector<CataloguedPort> out;
    for (auto& [number, port] : byNumber)
        out.push_back(std::move(port));
    return out;
}

std::unique_ptr<PortCatalogue> systemPortCatalogue()
{
    // The live system's catalogue, with default-constructed roots.
    return std::make_unique<PosixPortCatalogue>(PosixPortRoots{});
}

} // namespace pelmora
