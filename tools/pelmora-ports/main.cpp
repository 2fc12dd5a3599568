// pelmora-ports: which device each port number 1 to 15 opens, and whether it is there.
#include "ports_report.h"

#include <cstring>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::cout << "Usage: pelmora-ports\n"
                     "Prints, for COM1 to COM15, the device the program opens for that port "
                     "number\nand whether it is present. COMn in the port directory "
                     "($PELMORA_PORT_DIR,\nelse $XDG_CONFIG_HOME/pelmora/ports, else "
                     "~/.config/pelmora/ports) comes first,\nthen /dev/ttyUSB(n-1), then "
                     "/dev/ttyS(n-1).\n";
        return 0;
    }
    std::cout << pelmora::portsReport();
    return 0;
}
