// The line settings both meters' serial controls receive at start-up, ports closed.
#pragma once

#include "serial/comm_control.h"

namespace pelmora {

// Sets InputLen 14, RThreshold 14, InputMode binary, NullDiscard on, Handshaking none,
// Settings "2400,N,8,1" and RTSEnable on, in this order. Returns the outcome of Settings,
// the one property that can fail.
CommResult configureLineSettings(CommControl& control);

} // namespace pelmora
