// The port table a teacher reads to find the numbers to type for the meters.
#pragma once

#include "acquisition/meter_probe.h"

#include <string>
#include <vector>

namespace pelmora {

// A line naming the port directory (when given), a heading, then one line per port: its
// number, the device, the human name and what was heard on it ("DCV" for a meter on DC volts,
// "no meter", "not opened: <why>", "skipped (Bluetooth)").
std::string portsReport(const std::vector<PortFinding>& findings, const std::string& portDirectory);

} // namespace pelmora
