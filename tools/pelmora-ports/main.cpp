// pelmora-ports: the serial ports of this computer and which of them carry a meter.
#include "ports_report.h"
#include "serial/port_catalogue.h"
#include "serial/port_resolver.h"

#include <cstring>
#include <iostream>

// Only --help or -h as the first argument prints the usage, and no port is opened then; any other
// arguments are ignored.
int main(int argc, char** argv)
{
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::cout
            << "Usage: pelmora-ports\n"
               "Lists the serial ports of this computer with the number to type for each in\n"
               "Pelmora's port prompts, listens to them all for about 1.5 seconds at the meters'\n"
               "line settings (2400 8N1) and says which of them carry a meter, and on what\n"
               "function (DCV: DC volts, DmA: DC milliamperes, ...). Ports: COMn in the port\n"
               "directory ($PELMORA_PORT_DIR, else $XDG_CONFIG_HOME/pelmora/ports, else\n"
               "~/.config/pelmora/ports), then /dev/ttyUSBk and /dev/ttySk as COM(k+1), then\n"
               "/dev/ttyACM* and the rest from COM16 up. A port that another program (Pelmora\n"
               "too) holds exclusively shows as not opened.\n";
        return 0;
    }
    // Every catalogued port is probed, then the findings are printed with the port directory. The
    // status is 0 whether or not any port or meter was found.
    const auto findings = pelmora::probeMeters(pelmora::systemPortCatalogue()->ports());
    std::cout << pelmora::portsReport(findings, pelmora::portDirectory());
    return 0;
}
