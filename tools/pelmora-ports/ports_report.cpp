#include "ports_report.h"

#include "serial/port_resolver.h"

#include <algorithm>
#include <sstream>
#include <vector>

namespace pelmora {

std::string portsReport()
{
    std::vector<PortDevice> devices;
    std::size_t width = 0;
    for (int port = 1; port <= 15; ++port) {
        devices.push_back(resolvePort(port));
        width = std::max(width, devices.back().describe().size());
    }
    std::ostringstream out;
    out << "Port directory: " << portDirectory() << "\n";
    for (const PortDevice& d : devices) {
        const std::string name = "COM" + std::to_string(d.port);
        const std::string device = d.describe();
        out << name << std::string(6 - name.size(), ' ') << device
            << std::string(width - device.size() + 2, ' ') << (d.exists ? "present" : "missing")
            << "\n";
    }
    return out.str();
}

} // namespace pelmora
