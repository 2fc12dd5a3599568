// A serial line as a Win32 device control block, for the openers of COM ports.
#pragma once

#include "serial/serial_line.h"

#include <windows.h>

namespace pelmora {

// Writes the line into `dcb`, as read from the port with GetCommState: framing, flow control,
// RTS and DTR, the flow-control characters, and neither error-character replacement, null
// stripping nor a stop of all transfers at a line error. The thresholds of the driver's buffer
// (XonLim, XoffLim) stay as the driver has them.
void writeLine(DCB& dcb, const SerialLine& line);

} // namespace pelmora
