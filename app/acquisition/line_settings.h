// The line settings both meters' serial controls receive at start-up, ports closed.
#pragma once

#include "serial/comm_control.h"

namespace pelmora {

// Sets InputLen 14, RThreshold 14, InputMode binary, NullDiscard on, then the meters' line
// (acquisition/meter_line.h) as Handshaking none, Settings "2400,N,8,1" and RTSEnable on, in
// this order. Returns the outcome of Settings, the one property that can fail. DTR is no
// property: the control keeps it on.
CommResult configureLineSettings(CommControl& control);

} // namespace pelmora
