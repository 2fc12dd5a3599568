/*
 * Opens a numbered COM port exclusively, sets it to the meters' line and discards anything already
 * received. Each read then waits at most the given time for the first byte.
 */
#include "acquisition/listening_port.h"
#include "acquisition/meter_line.h"
#include "serial/serial_line_win32.h"

#include <windows.h>

namespace pelmora {
namespace {

class Win32ListeningPort : public ListeningPort
{
public:
    explicit Win32ListeningPort(HANDLE handle) : handle_(handle) {}
    ~Win32ListeningPort() override { CloseHandle(handle_); }
    Win32ListeningPort(const Win32ListeningPort&) = delete;
    Win32ListeningPort& operator=(const Win32ListeningPort&) = delete;

    std::ptrdiff_t read(std::uint8_t* into, std::size_t size,
                        std::chrono::milliseconds wait) override
    {
        // Returns as soon as a byte is there, or when `wait` has passed without one.
        COMMTIMEOUTS timeouts{};
        timeouts.ReadIntervalTimeout = MAXDWORD;
        timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
        // With both MAXDWORD values above, this return-on-first-byte behaviour needs a constant
        // above zero, so a zero or negative wait becomes 1 millisecond.
        timeouts.ReadTotalTimeoutConstant = static_cast<DWORD>(wait.count() > 0 ? wait.count() : 1);
        if (!SetCommTimeouts(handle_, &timeouts))
            return -1;
        DWORD got = 0;
        if (!ReadFile(handle_, into, static_cast<DWORD>(size), &got, nullptr))
            return -1;
        return static_cast<std::ptrdiff_t>(got);
    }

private:
    HANDLE handle_;
};

// Reads GetLastError, so it must run before any other system call, such as CloseHandle, can
// overwrite the error.
std::string failure(const char* what)
{
    return std::string(what) + " failed, error " + std::to_string(GetLastError());
}

} // namespace

std::unique_ptr<ListeningPort> openListeningPort(const CataloguedPort& port, std::string* error)
{
    // The device namespace reaches COM10 and above too.
    const std::wstring name = L"\\\\.\\COM" + std::to_wstring(port.number);
    // A share mode of 0 opens the port exclusively, so a port another program holds fails here.
    HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        *error = failure("CreateFile");
        return nullptr;
    }
    DCB line{};
    line.DCBlength = sizeof(line);
    if (!GetCommState(handle, &line)) {
        *error = failure("GetCommState");
        CloseHandle(handle);
        return nullptr;
    }
    writeLine(line, kMeterLine);
    if (!SetCommState(handle, &line)) {
        *error = failure("SetCommState");
        CloseHandle(handle);
        return nullptr;
    }
    // Bytes received before the line was set are dropped, so the first read sees only what came
    // afterwards.
    PurgeComm(handle, PURGE_RXCLEAR);
    return std::make_unique<Win32ListeningPort>(handle);
}

} // namespace pelmora
