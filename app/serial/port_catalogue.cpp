#include "serial/port_catalogue.h"

#include <algorithm>
#include <cctype>

namespace pelmora {

std::string CataloguedPort::label() const
{
    return "COM" + std::to_string(number);
}

bool CataloguedPort::bluetooth() const
{
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Windows names the driver's device BthModemN where no friendly name is to be had.
    return lower.find("bluetooth") != std::string::npos ||
           lower.find("bthmodem") != std::string::npos;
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
