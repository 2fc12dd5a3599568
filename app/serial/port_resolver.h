// Which device a port number stands for on Linux. The operator types 1 to 15, or a higher
// number the port catalogue gives; a port directory maps COMn to any device (a USB adapter, a
// virtual meter), and without an entry there the usual adapter and on-board names are tried.
#pragma once

#include <string>

namespace pelmora {

struct PortDevice
{
    int port = 0;
    std::string path;    // the entry chosen for the port
    std::string target;  // where a link in the port directory points; empty otherwise
    bool exists = false; // the device behind path is there

    // "/dev/ttyUSB0", or "/home/u/.config/pelmora/ports/COM1 -> /dev/pts/3" for a link.
    std::string describe() const;
};

// $PELMORA_PORT_DIR, else $XDG_CONFIG_HOME/pelmora/ports, else ~/.config/pelmora/ports.
std::string portDirectory();

// COMn in the port directory (a link or a device node, even a dangling link), else (above 15)
// the catalogue's device for n, else /dev/ttyUSB(n-1) when present, else /dev/ttyS(n-1).
PortDevice resolvePort(int port);

// The same entry looked at again (it may have gone, or a link may point elsewhere now).
PortDevice examineDevice(int port, const std::string& path);

} // namespace pelmora
