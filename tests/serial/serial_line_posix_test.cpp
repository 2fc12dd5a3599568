// A serial line in termios terms: what the meter search sets on a terminal device.
#include "serial/serial_line_posix.h"

#include <gtest/gtest.h>
#include <sys/ioctl.h>

namespace pelmora {
namespace {

using Parity = LineFraming::Parity;
using StopBits = LineFraming::StopBits;

// Settings as a device might have left them: cooked, echoing, 9600 7E2 with both handshakes.
termios leftOver()
{
    termios t{};
    t.c_iflag = ICRNL | IXON | IXOFF | IXANY;
    t.c_oflag = OPOST | ONLCR;
    t.c_lflag = ICANON | ECHO | ISIG;
    t.c_cflag = CS7 | PARENB | CSTOPB | CRTSCTS | HUPCL;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 5;
    ::cfsetispeed(&t, B9600);
    ::cfsetospeed(&t, B9600);
    return t;
}

TEST(SerialLinePosix, EveryPartOfTheLineReachesTheTerminalSettings)
{
    struct Case
    {
        const char* what;
        SerialLine line;
        speed_t speed;
        tcflag_t cflag;   // of CSIZE, PARENB, PARODD, CMSPAR, CSTOPB, CRTSCTS
        tcflag_t iflag;   // of IXON, IXOFF, IXANY
        ModemLines modem; // TIOCM_RTS, TIOCM_DTR
    };
    constexpr tcflag_t kFraming = CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS;
    constexpr tcflag_t kFlow = IXON | IXOFF | IXANY;
    const Case cases[] = {
        {"the meters' line",
         {{2400, Parity::None, 8, StopBits::One}, Handshaking::None, true, true},
         B2400,
         CS8,
         0,
         {TIOCM_RTS | TIOCM_DTR, 0}},
        {"even",
         {{9600, Parity::Even, 7, StopBits::Two}, Handshaking::None, false, true},
         B9600,
         CS7 | PARENB | CSTOPB,
         0,
         {TIOCM_DTR, TIOCM_RTS}},
        {"odd",
         {{19200, Parity::Odd, 6, StopBits::One}, Handshaking::XonXoff, true, false},
         B19200,
         CS6 | PARENB | PARODD,
         IXON | IXOFF,
         {TIOCM_RTS, TIOCM_DTR}},
        {"mark",
         {{300, Parity::Mark, 5, StopBits::One}, Handshaking::RtsCts, false, false},
         B300,
         CS5 | PARENB | CMSPAR | PARODD | CRTSCTS,
         0,
         {0, TIOCM_DTR}},
        {"space",
         {{115200, Parity::Space, 8, StopBits::One}, Handshaking::RtsCtsXonXoff, true, true},
         B115200,
         CS8 | PARENB | CMSPAR | CRTSCTS,
         IXON | IXOFF,
         {TIOCM_DTR, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        termios t = leftOver();
        ASSERT_TRUE(writeLine(t, c.line));
        EXPECT_EQ(::cfgetispeed(&t), c.speed);
        EXPECT_EQ(::cfgetospeed(&t), c.speed);
        EXPECT_EQ(t.c_cflag & kFraming, c.cflag);
        EXPECT_EQ(t.c_iflag & kFlow, c.iflag);
        // Raw bytes, whatever the device had: no echo, no line editing, no translation, reads
        // that return at once, and the modem status lines ignored.
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0U);
        EXPECT_EQ(t.c_iflag & ICRNL, 0U);
        EXPECT_EQ(t.c_oflag & OPOST, 0U);
        EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD), CLOCAL | CREAD);
        EXPECT_EQ(t.c_cc[VMIN], 0);
        EXPECT_EQ(t.c_cc[VTIME], 0);
        const ModemLines modem = modemLinesOf(c.line);
        EXPECT_EQ(modem.raise, c.modem.raise);
        EXPECT_EQ(modem.drop, c.modem.drop);
    }
}

TEST(SerialLinePosix, ALineTermiosCannotExpressLeavesTheSettingsAlone)
{
    for (const LineFraming framing : {LineFraming{2400, Parity::None, 8, StopBits::OneAndHalf},
                                      LineFraming{2401, Parity::None, 8, StopBits::One}}) {
        termios t = leftOver();
        EXPECT_FALSE(writeLine(t, {framing, Handshaking::None, true, true}));
        EXPECT_EQ(::cfgetispeed(&t), static_cast<speed_t>(B9600));
        EXPECT_EQ(t.c_lflag & ICANON, static_cast<tcflag_t>(ICANON));
    }
}

} // namespace
} // namespace pelmora
