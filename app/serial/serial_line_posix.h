// A serial line in termios terms, for the openers that set a terminal device themselves.
#pragma once

#include "serial/serial_line.h"

#include <termios.h>

namespace pelmora {

// Sets `settings` to the line: raw bytes, reads that never wait (VMIN and VTIME 0), modem
// status ignored. False, with `settings` unchanged, for a line termios cannot express: a rate
// without its speed constant, or 1.5 stop bits.
bool writeLine(termios& settings, const SerialLine& line);

// The modem control lines (TIOCM_RTS, TIOCM_DTR) to raise and to drop on the device once the
// line is set, with TIOCMBIS and TIOCMBIC. RTS is left alone under hardware handshaking.
struct ModemLines
{
    int raise = 0;
    int drop = 0;
};
ModemLines modemLinesOf(const SerialLine& line);

} // namespace pelmora
