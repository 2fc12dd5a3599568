// A serial port through the Win32 communications API. It is opened for overlapped I/O and
// always has one read pending; the read's event is signalled when bytes have come (or the
// read failed), so the event loop can wait on it without a thread of its own. The pending read
// asks for one byte, then for whatever the driver holds: a read for more than is there waits
// for all of it on some drivers, one for nothing returns at once on others. The loop over the
// completed reads is OverlappedReader's; this class makes its system calls.
#pragma once

#include "serial/overlapped_reader.h"
#include "serial/serial_line.h"

#include <memory>
#include <string>
#include <windows.h>

namespace pelmora {

class Win32SerialPort : private OverlappedReader::Io
{
public:
    // NoLineState: it opened but the driver gives no line state (a port whose device has gone,
    // or a driver that fails otherwise; lastError() tells).
    enum class OpenError { None, NotFound, InUse, OpenHere, Settings, NoLineState, Other };

    Win32SerialPort();
    ~Win32SerialPort() override;
    Win32SerialPort(const Win32SerialPort&) = delete;
    Win32SerialPort& operator=(const Win32SerialPort&) = delete;

    // Opens COMn (OpenHere: this process has it open already) with the line as given, and
    // starts reading. Nothing stays open on failure; lastError() says why.
    OpenError open(int port, const SerialLine& line);
    // Stops the pending read and closes the port.
    void close();
    bool isOpen() const { return handle_ != INVALID_HANDLE_VALUE; }

    // Sets the open port's line; false when the driver refuses it.
    bool configure(const SerialLine& line);

    // Signalled while a completed read waits to be collected. It changes when a driver kept a
    // cancelled read: ask again after each open.
    HANDLE readEvent() const { return read_->overlapped.hEvent; }
    // Appends the bytes of the completed reads to `out` and leaves a new read pending, or asks
    // to be called again after a pause (the read's event stays unsignalled meanwhile). Never
    // waits. Next::lost when the device failed (a removed adapter): close the port then.
    OverlappedReader::Next collect(std::string& out);
    // Drops what the driver holds and what the pending read has got so far. false when the
    // device failed (no new read would start): close the port then.
    bool discardInput();

    // The system's error code of the last failure.
    DWORD lastError() const { return error_; }

private:
    // What a read owns until the system lets go of it: the OVERLAPPED, its event and the buffer.
    struct ReadState
    {
        ReadState();
        ~ReadState();
        OVERLAPPED overlapped{};
        char buffer[4096];
    };

    bool startRead(std::size_t bytes) override;
    bool waitRead(unsigned ms) override;
    bool readResult(std::size_t& got) override;
    const char* readBuffer() const override { return read_->buffer; }
    std::size_t readBufferSize() const override { return sizeof read_->buffer; }
    bool clearErrors(std::size_t& waiting) override;
    void cancelRead() override;
    std::uint64_t nowMs() override;

    // Stops the pending read; a read the driver keeps takes its state along.
    bool stopRead();
    bool fail();

    int port_ = 0;
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    std::unique_ptr<ReadState> read_;
    OverlappedReader reader_{*this};
    DWORD error_ = 0;
};

} // namespace pelmora
