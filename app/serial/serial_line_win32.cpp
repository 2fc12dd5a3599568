#include "serial/serial_line_win32.h"

namespace pelmora {
namespace {

// The flow-control characters, DC1 and DC3.
constexpr char kXon = 0x11;
constexpr char kXoff = 0x13;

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
    dcb.BaudRate = static_cast<DWORD>(framing.baudRate);
    dcb.ByteSize = static_cast<BYTE>(framing.dataBits);
    dcb.Parity = parityOf(framing.parity);
    dcb.StopBits = stopBitsOf(framing.stopBits);
    dcb.fBinary = TRUE;
    dcb.fParity = framing.parity != LineFraming::Parity::None;
    dcb.fOutxCtsFlow = hardware;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fDtrControl = line.dtr ? DTR_CONTROL_ENABLE : DTR_CONTROL_DISABLE;
    // Under hardware handshaking the driver owns RTS.
    dcb.fRtsControl =
        hardware ? RTS_CONTROL_HANDSHAKE : (line.rts ? RTS_CONTROL_ENABLE : RTS_CONTROL_DISABLE);
    dcb.fOutX = software;
    dcb.fInX = software;
    dcb.XonChar = kXon;
    dcb.XoffChar = kXoff;
    dcb.fTXContinueOnXoff = TRUE;
    dcb.fErrorChar = FALSE;
    // Zero bytes are dropped (or not) by the serial control itself, and a line error must not
    // stop reading until someone clears it.
    dcb.fNull = FALSE;
    dcb.fAbortOnError = FALSE;
}

} // namespace pelmora
