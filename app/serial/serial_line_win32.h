// A serial line as a Win32 device control block, for the openers of COM ports.
#pragma once

#include "serial/serial_line.h"

#include <windows.h>

namespace pelmora {

// Writes the whole block from the line, whatever `dcb` held before (GetCommState gives what the
// previous program left): framing, flow control, RTS and DTR, the flow-control characters and
// limits, and neither error-character replacement, null stripping nor a stop of all transfers
// at a line error. Every field is set, so the block is the same on every driver.
void writeLine(DCB& dcb, const SerialLine& line);

} // namespace pelmora
