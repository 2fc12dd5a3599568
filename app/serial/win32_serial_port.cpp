#include "serial/win32_serial_port.h"

#include <algorithm>
#include <set>

namespace pelmora {
namespace {

BYTE parityOf(SerialSettings::Parity parity)
{
    switch (parity) {
    case SerialSettings::Parity::Even:
        return EVENPARITY;
    case SerialSettings::Parity::Odd:
        return ODDPARITY;
    case SerialSettings::Parity::Mark:
        return MARKPARITY;
    case SerialSettings::Parity::Space:
        return SPACEPARITY;
    case SerialSettings::Parity::None:
        break;
    }
    return NOPARITY;
}

BYTE stopBitsOf(SerialSettings::StopBits stopBits)
{
    switch (stopBits) {
    case SerialSettings::StopBits::OneAndHalf:
        return ONE5STOPBITS;
    case SerialSettings::StopBits::Two:
        return TWOSTOPBITS;
    case SerialSettings::StopBits::One:
        break;
    }
    return ONESTOPBIT;
}

// A pending read ends as soon as any byte has come, or after this long with none, so that the
// port is looked at now and then even when the meter is silent.
constexpr DWORD kIdleReadMs = 1000;

// Ports this process holds open. Windows keeps a port to one opener, but not every driver
// does: a second open from here must fail with a clear reason all the same.
std::set<int>& openPorts()
{
    static std::set<int> ports;
    return ports;
}

} // namespace

Win32SerialPort::Win32SerialPort()
{
    // Manual reset: it stays signalled until the completed read is collected.
    overlapped_.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

Win32SerialPort::~Win32SerialPort()
{
    close();
    if (overlapped_.hEvent != nullptr)
        CloseHandle(overlapped_.hEvent);
}

Win32SerialPort::OpenError Win32SerialPort::open(int port, const SerialSettings& line,
                                                 Handshaking handshaking, bool rts)
{
    close();
    if (openPorts().count(port) != 0) {
        error_ = ERROR_SHARING_VIOLATION;
        return OpenError::OpenHere;
    }
    // The device namespace reaches COM10 and above too.
    const std::wstring name = L"\\\\.\\COM" + std::to_wstring(port);
    HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error_ = GetLastError();
        switch (error_) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_BAD_UNIT:
        case ERROR_DEV_NOT_EXIST:
            return OpenError::NotFound;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_BUSY:
            return OpenError::InUse;
        default:
            return OpenError::Other;
        }
    }
    handle_ = handle;
    port_ = port;
    openPorts().insert(port);

    // A port whose device has gone can still open (a driver's port without its adapter, Wine's
    // link to a removed terminal), but it has no line state to read: nothing is behind it.
    DCB state{};
    state.DCBlength = sizeof state;
    if (!GetCommState(handle_, &state)) {
        const DWORD why = GetLastError();
        close();
        error_ = why;
        return OpenError::NotFound;
    }

    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
    timeouts.ReadTotalTimeoutConstant = kIdleReadMs;
    if (!configure(line, handshaking, rts) || !SetCommTimeouts(handle_, &timeouts)) {
        const DWORD why = error_ != 0 ? error_ : GetLastError();
        close();
        error_ = why;
        return OpenError::Settings;
    }
    // Bytes from before the open were never received by this program.
    PurgeComm(handle_, PURGE_RXABORT | PURGE_RXCLEAR);
    DWORD errors = 0;
    ClearCommError(handle_, &errors, nullptr);
    if (!startRead(1)) {
        const DWORD why = error_;
        close();
        error_ = why;
        return OpenError::Other;
    }
    error_ = 0;
    return OpenError::None;
}

void Win32SerialPort::close()
{
    if (!isOpen())
        return;
    stopRead();
    CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    openPorts().erase(port_);
    ResetEvent(overlapped_.hEvent);
}

bool Win32SerialPort::configure(const SerialSettings& line, Handshaking handshaking, bool rts)
{
    error_ = 0;
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(handle_, &dcb))
        return fail();
    const bool hardware =
        handshaking == Handshaking::RtsCts || handshaking == Handshaking::RtsCtsXonXoff;
    const bool software =
        handshaking == Handshaking::XonXoff || handshaking == Handshaking::RtsCtsXonXoff;
    dcb.BaudRate = static_cast<DWORD>(line.baudRate);
    dcb.ByteSize = static_cast<BYTE>(line.dataBits);
    dcb.Parity = parityOf(line.parity);
    dcb.StopBits = stopBitsOf(line.stopBits);
    dcb.fBinary = TRUE;
    dcb.fParity = line.parity != SerialSettings::Parity::None;
    dcb.fOutxCtsFlow = hardware;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    // Under hardware handshaking the driver owns RTS.
    dcb.fRtsControl =
        hardware ? RTS_CONTROL_HANDSHAKE : (rts ? RTS_CONTROL_ENABLE : RTS_CONTROL_DISABLE);
    dcb.fOutX = software;
    dcb.fInX = software;
    dcb.fTXContinueOnXoff = TRUE;
    dcb.fErrorChar = FALSE;
    // Zero bytes are dropped (or not) by the control itself, and a line error must not stop
    // reading until someone clears it.
    dcb.fNull = FALSE;
    dcb.fAbortOnError = FALSE;
    if (!SetCommState(handle_, &dcb))
        return fail();
    return true;
}

bool Win32SerialPort::collect(std::string& out)
{
    if (!isOpen())
        return true;
    for (;;) {
        if (WaitForSingleObject(overlapped_.hEvent, 0) != WAIT_OBJECT_0)
            return true;
        DWORD got = 0;
        // Reads this port cancels itself are waited for where they are cancelled: a read that
        // ends in an error here, cancelled or not, is the device's doing.
        if (!GetOverlappedResult(handle_, &overlapped_, &got, FALSE))
            return fail();
        pending_ = false;
        out.append(buffer_, got);
        DWORD errors = 0;
        COMSTAT status{};
        const bool answered = ClearCommError(handle_, &errors, &status) != FALSE;
        if (got == 0 && !answered) {
            // The idle read ran out and the port answers no questions any more: the driver
            // of a removed adapter still completes reads, with nothing.
            return fail();
        }
        // Line errors (framing, parity, overrun) are cleared above; the receive handler
        // finds its frames again by itself.
        const DWORD waiting = answered ? status.cbInQue : 0;
        if (!startRead(std::clamp<DWORD>(waiting, 1, sizeof buffer_)))
            return false;
    }
}

void Win32SerialPort::discardInput()
{
    if (!isOpen())
        return;
    stopRead();
    PurgeComm(handle_, PURGE_RXABORT | PURGE_RXCLEAR);
    DWORD errors = 0;
    ClearCommError(handle_, &errors, nullptr);
    startRead(1);
}

bool Win32SerialPort::startRead(DWORD bytes)
{
    ResetEvent(overlapped_.hEvent);
    overlapped_.Internal = 0;
    overlapped_.InternalHigh = 0;
    overlapped_.Offset = 0;
    overlapped_.OffsetHigh = 0;
    if (!ReadFile(handle_, buffer_, bytes, nullptr, &overlapped_) &&
        GetLastError() != ERROR_IO_PENDING)
        return fail();
    // Done at once or later: either way the event tells.
    pending_ = true;
    return true;
}

void Win32SerialPort::stopRead()
{
    if (!pending_)
        return;
    CancelIoEx(handle_, &overlapped_);
    // The buffer belongs to the read until the system lets go of it.
    DWORD got = 0;
    GetOverlappedResult(handle_, &overlapped_, &got, TRUE);
    pending_ = false;
}

bool Win32SerialPort::fail()
{
    error_ = GetLastError();
    return false;
}

} // namespace pelmora
