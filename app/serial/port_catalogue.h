// The serial ports that exist on this computer, each with the number the operator types for it
// and a name a person recognises ("USB Serial Port", "FT232R USB UART"). Pure C++: the program,
// the probe and pelmora-ports share it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pelmora {

struct CataloguedPort
{
    int number = 0;     // COMn
    std::string device; // what to open: "/dev/ttyUSB0", a COMn link, or "\\.\COM5"
    std::string name;   // human name, UTF-8; may be empty
    bool held = false;  // this program has it open (only the program itself can tell)
    // The bus driver that made the port's device on Windows, the first part of its device
    // instance ID ("USB", "FTDIBUS", "BTHENUM"); empty where not known.
    std::string enumerator{};

    // "COM5"
    std::string label() const;
    // Opening a Bluetooth serial port starts a connection that can block for many seconds.
    // Known by its enumerator, or by its name where a stack of its own makes the port.
    bool bluetooth() const;
};

// The enumerator of a device instance ID: "BTHENUM" of "BTHENUM\{0000...}_LOCALMFG&0002\7&1".
std::string enumeratorOf(const std::string& instanceId);

class PortCatalogue
{
public:
    virtual ~PortCatalogue() = default;

    // Every port, lowest number first, each number once.
    virtual std::vector<CataloguedPort> ports() const = 0;

    // Whether port `number` names a port that exists now.
    virtual bool exists(int number) const;
};

// The ports of this computer: the port directory's COMn entries, /dev/ttyUSB*, /dev/ttyACM* and
// /dev/ttyS* with a device behind them on Linux; SERIALCOMM and SetupAPI on Windows.
std::unique_ptr<PortCatalogue> systemPortCatalogue();

// The entry for `number` in `ports`, if any.
std::optional<CataloguedPort> findPort(const std::vector<CataloguedPort>& ports, int number);

} // namespace pelmora
