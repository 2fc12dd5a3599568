#include "serial/win32_serial_port.h"

#include "serial/serial_line_win32.h"

#include <algorithm>
#include <set>

namespace pelmora {
namespace {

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

// ERROR_NO_SUCH_DEVICE, which not every SDK's headers name.
constexpr DWORD kNoSuchDevice = 433;

// The errors of a port with nothing behind it, including what a USB adapter gives while it is
// being removed or enumerated again.
bool meansNoDevice(DWORD error)
{
    if (error == kNoSuchDevice)
        return true;
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_UNIT:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_GEN_FAILURE:
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_DEVICE_REMOVED:
        return true;
    default:
        return false;
    }
}

} // namespace

Win32SerialPort::ReadState::ReadState()
{
    // Manual reset: it stays signalled until the completed read is collected.
    overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

Win32SerialPort::ReadState::~ReadState()
{
    if (overlapped.hEvent != nullptr)
        CloseHandle(overlapped.hEvent);
}

Win32SerialPort::Win32SerialPort() : read_(std::make_unique<ReadState>()) {}

Win32SerialPort::~Win32SerialPort()
{
    close();
}

Win32SerialPort::OpenError Win32SerialPort::open(int port, const SerialLine& line)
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
        if (meansNoDevice(error_))
            return OpenError::NotFound;
        switch (error_) {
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
        return meansNoDevice(why) ? OpenError::NotFound : OpenError::NoLineState;
    }

    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
    timeouts.ReadTotalTimeoutConstant = kIdleReadMs;
    if (!configure(line) || !SetCommTimeouts(handle_, &timeouts)) {
        const DWORD why = error_ != 0 ? error_ : GetLastError();
        close();
        error_ = why;
        return OpenError::Settings;
    }
    // Bytes from before the open were never received by this program.
    PurgeComm(handle_, PURGE_RXABORT | PURGE_RXCLEAR);
    DWORD errors = 0;
    ClearCommError(handle_, &errors, nullptr);
    if (!reader_.start()) {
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
    // Closing the handle also ends a read that ignored its cancellation.
    CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    openPorts().erase(port_);
    ResetEvent(read_->overlapped.hEvent);
}

bool Win32SerialPort::configure(const SerialLine& line)
{
    error_ = 0;
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(handle_, &dcb))
        return fail();
    writeLine(dcb, line);
    if (!SetCommState(handle_, &dcb))
        return fail();
    return true;
}

OverlappedReader::Next Win32SerialPort::collect(std::string& out)
{
    if (!isOpen())
        return {};
    const OverlappedReader::Next next = reader_.collect(out);
    // Many immediate empty reads fail no call of their own.
    if (next.lost && error_ == 0)
        error_ = ERROR_GEN_FAILURE;
    // No read owns the event during a pause: left signalled by the read that completed, it
    // would wake the event loop over and over.
    if (next.comeBackMs > 0)
        ResetEvent(read_->overlapped.hEvent);
    return next;
}

bool Win32SerialPort::discardInput()
{
    if (!isOpen())
        return true;
    if (!stopRead())
        return false;
    PurgeComm(handle_, PURGE_RXABORT | PURGE_RXCLEAR);
    DWORD errors = 0;
    ClearCommError(handle_, &errors, nullptr);
    return reader_.start();
}

bool Win32SerialPort::stopRead()
{
    if (reader_.stop())
        return true;
    // The driver still holds the read and may yet write into its buffer and signal its event:
    // both are left to it, and the next read gets its own.
    error_ = ERROR_OPERATION_ABORTED;
    static_cast<void>(read_.release());
    read_ = std::make_unique<ReadState>();
    return false;
}

bool Win32SerialPort::startRead(std::size_t bytes)
{
    error_ = 0;
    OVERLAPPED& o = read_->overlapped;
    ResetEvent(o.hEvent);
    o.Internal = 0;
    o.InternalHigh = 0;
    o.Offset = 0;
    o.OffsetHigh = 0;
    if (!ReadFile(handle_, read_->buffer, static_cast<DWORD>(bytes), nullptr, &o) &&
        GetLastError() != ERROR_IO_PENDING)
        return fail();
    // Done at once or later: either way the event tells.
    return true;
}

bool Win32SerialPort::waitRead(unsigned ms)
{
    return WaitForSingleObject(read_->overlapped.hEvent, ms) == WAIT_OBJECT_0;
}

bool Win32SerialPort::readResult(std::size_t& got)
{
    DWORD n = 0;
    if (!GetOverlappedResult(handle_, &read_->overlapped, &n, FALSE))
        return fail();
    got = n;
    return true;
}

bool Win32SerialPort::clearErrors(std::size_t& waiting)
{
    DWORD errors = 0;
    COMSTAT status{};
    if (!ClearCommError(handle_, &errors, &status))
        return false;
    waiting = status.cbInQue;
    return true;
}

void Win32SerialPort::cancelRead()
{
    CancelIoEx(handle_, &read_->overlapped);
}

std::uint64_t Win32SerialPort::nowMs()
{
    return GetTickCount64();
}

bool Win32SerialPort::fail()
{
    error_ = GetLastError();
    return false;
}

} // namespace pelmora
