// The read loop of a port opened for overlapped reads, apart from the few system calls it makes
// (start a read, wait for its event, take its result, ask the driver what it holds, cancel), so
// that what it does with a driver that misbehaves can be shown against a fake one.
//
// One read is always pending. A wake-up collects completed reads for a bounded number of turns
// and always returns to the event loop after a read that brought nothing: a driver that
// completes every read at once with no bytes cannot hold the user-interface thread. Many such
// immediate empty reads in a row are a lost device, as are a failed read, a read that cannot be
// started again and a cancelled read that the driver never gives back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace pelmora {

class OverlappedReader
{
public:
    class Io
    {
    public:
        virtual ~Io() = default;
        // Starts a read of up to `bytes` into the read buffer (ReadFile); false when it could
        // not be started. It may complete at once; either way the read's event tells.
        virtual bool startRead(std::size_t bytes) = 0;
        // Waits up to `ms` for the read's event; true when it is signalled.
        virtual bool waitRead(unsigned ms) = 0;
        // The result of the completed read without waiting (GetOverlappedResult); false when
        // the read failed.
        virtual bool readResult(std::size_t& got) = 0;
        virtual const char* readBuffer() const = 0;
        virtual std::size_t readBufferSize() const = 0;
        // Clears the line errors (ClearCommError) and says how many bytes the driver holds;
        // false when the port answers no more.
        virtual bool clearErrors(std::size_t& waiting) = 0;
        // Asks for the pending read to end (CancelIoEx).
        virtual void cancelRead() = 0;
        // Milliseconds on a steady clock.
        virtual std::uint64_t nowMs() = 0;
    };

    // Reads collected in one wake-up at most; the event stays signalled for the next one.
    static constexpr int kMaxTurns = 16;
    // An empty read that completes sooner than this after it started did not wait for bytes:
    // the idle read waits about a second.
    static constexpr std::uint64_t kImmediateMs = 200;
    // Immediate empty reads in a row that make a lost device.
    static constexpr int kEmptyReadsForLoss = 20;
    // How long a cancelled read is waited for before the port is let go all the same.
    static constexpr unsigned kCancelWaitMs = 2000;

    explicit OverlappedReader(Io& io) : io_(io) {}

    // Starts the first read (one byte). false: the device failed.
    bool start();
    // Appends the bytes of the completed reads to `out` and leaves a new read pending. Never
    // waits. false when the device failed: close the port then.
    bool collect(std::string& out);
    // Cancels the pending read and waits, bounded, until the system lets go of the read
    // buffer. false when it did not: the buffer must then outlive the port.
    bool stop();
    bool pending() const { return pending_; }

private:
    bool startRead(std::size_t bytes);

    Io& io_;
    bool pending_ = false;
    std::uint64_t startedAt_ = 0;
    int emptyReads_ = 0;
};

} // namespace pelmora
