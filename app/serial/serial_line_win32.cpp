#include "serial/serial_line_win32.h"

namespace pelmora {
namespace {

// The flow-control characters, DC1 and DC3.
constexpr char kXon = 0x11;
constexpr char kXoff = 0x13;

// Where the driver sends XON again (bytes still waiting) and XOFF (room left) when it controls
// the flow of input: the conventional half and eighth of a 4096-byte receive buffer, XonLim
// below the buffer less XoffLim so that the two never cross.
// Fixed rather than kept: a driver hands over what the previous program left, 0 included (an
// XOFF only when the buffer is already full). The meters' line never has the driver control
// the input, so for it they only have to be values a driver accepts.
constexpr WORD kXonLimit = 2048;
constexpr WORD kXoffLimit = 512;

BYTE parityOf(LineFraming::Parity parity)
{
    switch (parity) {
    case LineFraming::Parity::Even:
        return EVENPARITY;
    case LineFraming::Parity::Odd:
        return ODDPARITY;
    case LineFraming::Parity::Mark:
        return MARKPARITY;
    case LineFraming::Parity::Space:
        return SPACEPARITY;
    case LineFraming::Parity::None:
        break;
    }
    return NOPARITY;
}

BYTE stopBitsOf(LineFraming::StopBits stopBits)
{
    switch (stopBits) {
    case LineFraming::StopBits::OneAndHalf:
        return ONE5STOPBITS;
    case LineFraming::StopBits::Two:
        return TWOSTOPBITS;
    case LineFraming::StopBits::One:
        break;
    }
    return ONESTOPBIT;
}

} // namespace

void writeLine(DCB& dcb, const SerialLine& line)
{
    const LineFraming& framing = line.framing;
    const bool hardware = line.hardwareHandshaking();
    const bool software = line.softwareHandshaking();
    dcb.DCBlength = sizeof dcb;
    dcb.BaudRate = static_cast<DWORD>(framing.baudRate);
    dcb.ByteSize = static_cast<BYTE>(framing.dataBits);
    dcb.Parity = parityOf(framing.parity);
    dcb.StopBits = stopBitsOf(framing.stopBits);
    dcb.fBinary = TRUE;
    dcb.fParity = framing.parity != LineFraming::Parity::None;
    dcb.fOutxCtsFlow = hardware;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDsrSensitivity = FALSE;
    // DTR stays on unless the line says otherwise: meter cables with an isolated interface
    // draw their power from DTR and RTS.
    dcb.fDtrControl = line.dtr ? DTR_CONTROL_ENABLE : DTR_CONTROL_DISABLE;
    // Under hardware handshaking the driver owns RTS.
    dcb.fRtsControl =
        hardware ? RTS_CONTROL_HANDSHAKE : (line.rts ? RTS_CONTROL_ENABLE : RTS_CONTROL_DISABLE);
    dcb.fOutX = software;
    dcb.fInX = software;
    dcb.fTXContinueOnXoff = TRUE;
    // SetCommState refuses a block whose XON and XOFF characters are the same, as a driver that
    // was never set up hands them over (both 0).
    dcb.XonChar = kXon;
    dcb.XoffChar = kXoff;
    dcb.XonLim = kXonLimit;
    dcb.XoffLim = kXoffLimit;
    // No byte is replaced or dropped by the driver, nor marks an event or the end of the data:
    // zero bytes are dropped (or not) by the serial control itself, and the meters' frames may
    // hold any byte.
    dcb.fErrorChar = FALSE;
    dcb.ErrorChar = 0;
    dcb.fNull = FALSE;
    dcb.EofChar = 0;
    dcb.EvtChar = 0;
    // A line error must not stop reading until someone clears it.
    dcb.fAbortOnError = FALSE;
    // Reserved: zero, as in a block made from nothing.
    dcb.fDummy2 = 0;
    dcb.wReserved = 0;
    dcb.wReserved1 = 0;
}

} // namespace pelmora
