/*
 * Turns a SerialLine into termios settings and modem-line masks. writeLine builds a copy and
 * stores it only after every check has passed, so a refused line leaves the caller's settings
 * untouched. modemLinesOf then gives the bits the opener raises and drops once those settings are
 * in place.
 */
#include "serial/serial_line_posix.h"

#include <array>
#include <optional>
#include <sys/ioctl.h>
#include <utility>

namespace pelmora {
namespace {

// Only these rates have speed constants here; any other rate makes writeLine refuse the line.
constexpr std::array<std::pair<int, speed_t>, 14> kSpeeds{{{110, B110},
                                                           {300, B300},
                                                           {600, B600},
                                                           {1200, B1200},
                                                           {2400, B2400},
                                                           {4800, B4800},
                                                           {9600, B9600},
                                                           {19200, B19200},
                                                           {38400, B38400},
                                                           {57600, B57600},
                                                           {115200, B115200},
                                                           {230400, B230400},
                                                           {460800, B460800},
                                                           {921600, B921600}}};

std::optional<speed_t> speedOf(int baudRate)
{
    for (const auto& [rate, speed] : kSpeeds)
        if (rate == baudRate)
            return speed;
    return std::nullopt;
}

tcflag_t sizeOf(int dataBits)
{
    // Any value other than 5, 6 or 7 gives eight data bits.
    switch (dataBits) {
    case 5:
        return CS5;
    case 6:
        return CS6;
    case 7:
        return CS7;
    default:
        return CS8;
    }
}

} // namespace

bool writeLine(termios& settings, const SerialLine& line)
{
    using Parity = LineFraming::Parity;
    const LineFraming& framing = line.framing;
    const std::optional<speed_t> speed = speedOf(framing.baudRate);
    // termios has no flag for 1.5 stop bits, so such a line is refused, not rounded.
    if (!speed || framing.stopBits == LineFraming::StopBits::OneAndHalf)
        return false;

    termios t = settings;
    ::cfmakeraw(&t);
    ::cfsetispeed(&t, *speed);
    ::cfsetospeed(&t, *speed);
    // Every framing and flow bit is cleared first, so nothing the device held before survives into
    // the new settings.
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    // CLOCAL ignores the modem status lines and CREAD turns the receiver on.
    t.c_cflag |= sizeOf(framing.dataBits) | CLOCAL | CREAD;
    switch (framing.parity) {
    case Parity::None:
        break;
    case Parity::Even:
        t.c_cflag |= PARENB;
        break;
    case Parity::Odd:
        t.c_cflag |= PARENB | PARODD;
        break;
    case Parity::Mark:
        // With CMSPAR the parity bit is fixed: PARODD makes it always 1 (mark), and without PARODD
        // it is always 0 (space).
        t.c_cflag |= PARENB | CMSPAR | PARODD;
        break;
    case Parity::Space:
        t.c_cflag |= PARENB | CMSPAR;
        break;
    }
    if (framing.stopBits == LineFraming::StopBits::Two)
        t.c_cflag |= CSTOPB;
    if (line.hardwareHandshaking())
        t.c_cflag |= CRTSCTS;
    // IXANY is cleared so that only XON, not any byte, restarts output.
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    if (line.softwareHandshaking())
        t.c_iflag |= IXON | IXOFF;
    // A read returns at once with whatever has arrived, possibly nothing.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    settings = t;
    return true;
}

ModemLines modemLinesOf(const SerialLine& line)
{
    ModemLines lines;
    (line.dtr ? lines.raise : lines.drop) |= TIOCM_DTR;
    // Under hardware handshaking RTS is in neither mask, so the driver keeps it.
    if (!line.hardwareHandshaking())
        (line.rts ? lines.raise : lines.drop) |= TIOCM_RTS;
    return lines;
}

} // namespace pelmora
