// The port table a teacher reads on Linux to find the number to type for a meter.
#pragma once

#include <string>

namespace pelmora {

// One line per port 1 to 15: "COM1  <device>  present|missing", after a line naming the
// port directory.
std::string portsReport();

} // namespace pelmora
