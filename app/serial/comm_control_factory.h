// Creates the serial communications control the program uses for each meter.
#pragma once

#include "serial/comm_control.h"

#include <memory>

namespace pelmora {

// The returned pointer owns the control. A parent only places it in the object tree; the
// pointer must let go of it before the parent is destroyed (a member of the parent does).
std::unique_ptr<CommControl> makeCommControl(QObject* parent = nullptr);

} // namespace pelmora
