// A serial port through the Win32 communications API. It is opened for overlapped I/O and
// always has one read pending; the read's event is signalled when bytes have come (or the
// read failed), so the event loop can wait on it without a thread of its own. The pending read
// asks for one byte, then for whatever the driver holds: a read for more than is there waits
// for all of it on some drivers, one for nothing returns at once on others.
#pragma once

#include "serial/comm_control.h"
#include "serial/serial_settings.h"

#include <string>
#include <windows.h>

namespace pelmora {

class Win32SerialPort
{
public:
    enum class OpenError { None, NotFound, InUse, OpenHere, Settings, Other };

    Win32SerialPort();
    ~Win32SerialPort();
    Win32SerialPort(const Win32SerialPort&) = delete;
    Win32SerialPort& operator=(const Win32SerialPort&) = delete;

    // Opens COMn (OpenHere: this process has it open already) with the line, handshaking and RTS
    // as given, and starts reading. Nothing stays open on
    // failure; lastError() says why.
    OpenError open(int port, const SerialSettings& line, Handshaking handshaking, bool rts);
    // Stops the pending read and closes the port.
    void close();
    bool isOpen() const { return handle_ != INVALID_HANDLE_VALUE; }

    // Sets the open port's line, handshaking and RTS; false when the driver refuses them.
    bool configure(const SerialSettings& line, Handshaking handshaking, bool rts);

    // Signalled while a completed read waits to be collected.
    HANDLE readEvent() const { return overlapped_.hEvent; }
    // Appends the bytes of every completed read to `out` and leaves a new read pending. Never
    // waits. false when the device failed (a removed adapter): close the port then.
    bool collect(std::string& out);
    // Drops what the driver holds and what the pending read has got so far.
    void discardInput();

    // The system's error code of the last failure.
    DWORD lastError() const { return error_; }

private:
    bool startRead(DWORD bytes);
    void stopRead();
    bool fail();

    int port_ = 0;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    OVERLAPPED overlapped_{};
    bool pending_ = false;
    DWORD error_ = 0;
    char buffer_[4096];
};

} // namespace pelmora
