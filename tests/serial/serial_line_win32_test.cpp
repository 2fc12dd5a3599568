// A serial line as a Win32 device control block: what the serial control and the meter search
// set on a COM port.
#include "serial/serial_line_win32.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace pelmora {
namespace {

using Parity = LineFraming::Parity;
using StopBits = LineFraming::StopBits;

// A block as a driver might hand it over after another program: every byte garbage, every flag
// set, and both flow-control characters 0, as a driver that was never set up has them.
DCB leftOver()
{
    DCB dcb;
    std::memset(&dcb, 0xA5, sizeof dcb);
    dcb.fParity = TRUE;
    dcb.fOutxCtsFlow = TRUE;
    dcb.fOutxDsrFlow = TRUE;
    dcb.fDsrSensitivity = TRUE;
    dcb.fDtrControl = DTR_CONTROL_HANDSHAKE;
    dcb.fRtsControl = RTS_CONTROL_TOGGLE;
    dcb.fOutX = TRUE;
    dcb.fInX = TRUE;
    dcb.fTXContinueOnXoff = FALSE;
    dcb.fErrorChar = TRUE;
    dcb.fNull = TRUE;
    dcb.fAbortOnError = TRUE;
    dcb.XonChar = 0;
    dcb.XoffChar = 0;
    return dcb;
}

// What SetCommState and the drivers behind it are documented to refuse in a block; empty when
// none of it is there.
std::string refusal(const DCB& dcb)
{
    if (dcb.DCBlength != sizeof dcb)
        return "DCBlength";
    if (dcb.XonChar == dcb.XoffChar)
        return "XonChar equals XoffChar";
    if (dcb.ByteSize < 5 || dcb.ByteSize > 8)
        return "ByteSize";
    if ((dcb.ByteSize == 5 && dcb.StopBits == TWOSTOPBITS) ||
        (dcb.ByteSize > 5 && dcb.StopBits == ONE5STOPBITS))
        return "data bits and stop bits";
    if (dcb.Parity > SPACEPARITY || dcb.StopBits > TWOSTOPBITS)
        return "parity or stop bits out of range";
    // The sender may go on for a while after XOFF: a limit of 0 leaves it no room.
    if (dcb.XonLim == 0 || dcb.XoffLim == 0)
        return "a flow-control limit of 0";
    // XON must come again before the buffer is as full as XOFF makes it.
    if (dcb.XonLim + dcb.XoffLim >= 4096)
        return "flow-control limits that cross in a 4096-byte buffer";
    if (dcb.wReserved != 0)
        return "wReserved";
    return {};
}

TEST(SerialLineWin32, EveryPartOfTheLineReachesTheDeviceControlBlock)
{
    struct Case
    {
        const char* what;
        SerialLine line;
        BYTE parity, stopBits;
        DWORD ctsFlow, softwareFlow, dtr, rts;
    };
    const Case cases[] = {
        {"the meters' line",
         {{2400, Parity::None, 8, StopBits::One}, Handshaking::None, true, true},
         NOPARITY,
         ONESTOPBIT,
         FALSE,
         FALSE,
         DTR_CONTROL_ENABLE,
         RTS_CONTROL_ENABLE},
        {"odd, RTS down",
         {{9600, Parity::Odd, 7, StopBits::Two}, Handshaking::None, false, true},
         ODDPARITY,
         TWOSTOPBITS,
         FALSE,
         FALSE,
         DTR_CONTROL_ENABLE,
         RTS_CONTROL_DISABLE},
        {"mark, XON/XOFF",
         {{300, Parity::Mark, 5, StopBits::OneAndHalf}, Handshaking::XonXoff, true, false},
         MARKPARITY,
         ONE5STOPBITS,
         FALSE,
         TRUE,
         DTR_CONTROL_DISABLE,
         RTS_CONTROL_ENABLE},
        {"space, RTS/CTS",
         {{19200, Parity::Space, 8, StopBits::One}, Handshaking::RtsCts, false, true},
         SPACEPARITY,
         ONESTOPBIT,
         TRUE,
         FALSE,
         DTR_CONTROL_ENABLE,
         RTS_CONTROL_HANDSHAKE},
        {"even, both",
         {{115200, Parity::Even, 8, StopBits::One}, Handshaking::RtsCtsXonXoff, true, true},
         EVENPARITY,
         ONESTOPBIT,
         TRUE,
         TRUE,
         DTR_CONTROL_ENABLE,
         RTS_CONTROL_HANDSHAKE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DCB dcb = leftOver();
        writeLine(dcb, c.line);
        EXPECT_EQ(dcb.DCBlength, sizeof dcb);
        EXPECT_EQ(dcb.BaudRate, static_cast<DWORD>(c.line.framing.baudRate));
        EXPECT_EQ(dcb.ByteSize, c.line.framing.dataBits);
        EXPECT_EQ(dcb.Parity, c.parity);
        EXPECT_EQ(dcb.fParity, c.parity != NOPARITY ? 1U : 0U);
        EXPECT_EQ(dcb.StopBits, c.stopBits);
        EXPECT_EQ(dcb.fOutxCtsFlow, c.ctsFlow);
        EXPECT_EQ(dcb.fOutX, c.softwareFlow);
        EXPECT_EQ(dcb.fInX, c.softwareFlow);
        EXPECT_EQ(dcb.fDtrControl, c.dtr);
        EXPECT_EQ(dcb.fRtsControl, c.rts);
        // The same whatever the line: binary, DSR ignored, DC1 and DC3 for XON and XOFF, no
        // byte replaced, dropped or marked by the driver, and no stop at a line error.
        EXPECT_EQ(dcb.fBinary, 1U);
        EXPECT_EQ(dcb.fOutxDsrFlow, 0U);
        EXPECT_EQ(dcb.fDsrSensitivity, 0U);
        EXPECT_EQ(dcb.fTXContinueOnXoff, 1U);
        EXPECT_EQ(dcb.XonChar, 0x11);
        EXPECT_EQ(dcb.XoffChar, 0x13);
        EXPECT_EQ(dcb.fErrorChar, 0U);
        EXPECT_EQ(dcb.fNull, 0U);
        EXPECT_EQ(dcb.ErrorChar, 0);
        EXPECT_EQ(dcb.EofChar, 0);
        EXPECT_EQ(dcb.EvtChar, 0);
        EXPECT_EQ(dcb.fAbortOnError, 0U);
        EXPECT_EQ(refusal(dcb), "");

        // Nothing of what the driver handed over is left: the block is the one the line makes
        // from nothing.
        DCB fresh{};
        writeLine(fresh, c.line);
        EXPECT_EQ(std::memcmp(&dcb, &fresh, sizeof dcb), 0);
    }
}

} // namespace
} // namespace pelmora
