#include "serial/port_catalogue.h"

#include <algorithm>
#include <cctype>

namespace pelmora {

std::string CataloguedPort::label() const
{
    return "COM" + std::to_string(number);
}

namespace {

std::string lowered(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

bool CataloguedPort::bluetooth() const
{
    // The system's Bluetooth stack makes its serial ports' devices under BTHENUM, whatever
    // their names say (they are translated, or renamed by whoever set the PC up).
    if (lowered(enumerator) == "bthenum")
        return true;
    const std::string lower = lowered(name);
    // Windows names the driver's device BthModemN where no friendly name is to be had.
    return lower.find("bluetooth") != std::string::npos ||
           lower.find("bthmodem") != std::string::npos;
}

std::string enumeratorOf(const std::string& instanceId)
{
    return instanceId.substr(0, instanceId.find('\\'));
}

bool PortCatalogue::exists(int number) const
{
    return findPort(ports(), number).has_value();
}

std::optional<CataloguedPort> findPort(const std::vector<CataloguedPort>& ports, int number)
{
    const auto it = std::find_if(ports.begin(), ports.end(),
                                 [number](const CataloguedPort& p) { return p.number == number; });
    if (it == ports.end())
        return std::nullopt;
    return *it;
}

} // namespace pelmora
