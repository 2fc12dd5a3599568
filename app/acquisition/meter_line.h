// The meters' serial line: 2400 baud, no parity, 8 data bits, 1 stop bit, no flow control, RTS
// raised and DTR on. The port set-up gives it to the serial controls and the meter search
// listens on it; neither writes it out again.
#pragma once

#include "serial/serial_line.h"

namespace pelmora {

inline constexpr SerialLine kMeterLine{
    {2400, LineFraming::Parity::None, 8, LineFraming::StopBits::One},
    Handshaking::None,
    true, // RTS
    true, // DTR
};
// Meter cables with an isolated interface draw their power from DTR and RTS: a port opened
// without them reads nothing.
static_assert(kMeterLine.rts && kMeterLine.dtr);

} // namespace pelmora
