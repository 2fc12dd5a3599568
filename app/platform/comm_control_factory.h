// Creation of the program's serial communications controls (MSComm1, MSComm2).
#pragma once

#include "comm_control.h"

#include <memory>

class QObject;

namespace pelmora {

// A new serial control with its port closed.
std::unique_ptr<CommControl> makeCommControl(QObject* parent = nullptr);

} // namespace pelmora
