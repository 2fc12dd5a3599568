// A serial line as a port is set to: the framing ("2400,N,8,1"), the flow control and the two
// modem lines the program drives. One description for every opener of a port, the serial
// controls and the meter search; each platform turns it into its own settings
// (serial_line_posix.h, serial_line_win32.h). Pure C++.
#pragma once

namespace pelmora {

// Flow control on the line.
enum class Handshaking { None, XonXoff, RtsCts, RtsCtsXonXoff };

struct LineFraming
{
    enum class Parity { None, Even, Odd, Mark, Space };
    enum class StopBits { One, OneAndHalf, Two };

    int baudRate = 9600;
    Parity parity = Parity::None;
    int dataBits = 8; // 5 to 8
    StopBits stopBits = StopBits::One;

    friend bool operator==(const LineFraming&, const LineFraming&) = default;
};

struct SerialLine
{
    LineFraming framing;
    Handshaking handshaking = Handshaking::None;
    // RTS raised; under hardware handshaking the driver owns it and this is not looked at.
    bool rts = false;
    bool dtr = true; // DTR on

    // Whether the driver holds RTS and CTS (RtsCts, RtsCtsXonXoff).
    bool hardwareHandshaking() const
    {
        return handshaking == Handshaking::RtsCts || handshaking == Handshaking::RtsCtsXonXoff;
    }
    // Whether XON and XOFF bytes stop and restart the flow (XonXoff, RtsCtsXonXoff).
    bool softwareHandshaking() const
    {
        return handshaking == Handshaking::XonXoff || handshaking == Handshaking::RtsCtsXonXoff;
    }
};

} // namespace pelmora
