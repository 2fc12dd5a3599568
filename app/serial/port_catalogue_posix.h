// The Linux port catalogue, with the roots of the trees it reads so that tests can give it a
// small tree of their own.
#pragma once

#include "serial/port_catalogue.h"

namespace pelmora {

struct PosixPortRoots
{
    std::string dev = "/dev";
    std::string sys = "/sys";
    std::string portDirectory; // the COMn entries; empty: the program's port directory, read anew
};

// Numbers: a COMn entry in the port directory is port n (a dangling one keeps n from being
// given to anything else, as the program would open that entry for n); /dev/ttyUSBk and then
// /dev/ttySk are port k+1 when that is free, as the program has always opened them; what is
// left (ttyACM, and devices whose number was taken) gets the first free number from 16 up.
class PosixPortCatalogue : public PortCatalogue
{
public:
    explicit PosixPortCatalogue(PosixPortRoots roots) : roots_(std::move(roots)) {}

    std::vector<CataloguedPort> ports() const override;

private:
    PosixPortRoots roots_;
};

} // namespace pelmora
