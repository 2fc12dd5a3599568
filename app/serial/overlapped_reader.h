// The read loop of a port opened for overlapped reads, apart from the few system calls it makes
// (start a read, wait for its event, take its result, ask the driver what it holds, cancel), so
// that what it does with a driver that misbehaves can be shown against a fake one.
//
// One read is always pending, but for a pause after a read that completed at once with nothing.
// A wake-up collects completed reads for a bounded number of turns and always returns to the
// event loop after a read that brought nothing. A read that should have waited for bytes but
// came back at once empty (a driver in the middle of a reset, one being removed, one that does
// not wait as it was told) is tried again after a short pause, which the owner keeps with a
// timer: the reader never waits itself, and a driver that completes every read at once cannot
// hold the user-interface thread. Only when that goes on for many pauses in a row is the device
// lost. A port that no longer answers ClearCommError is lost at once, as are a failed read, a
// read that cannot be started again and a cancelled read that the driver never gives back.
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

    // What a wake-up leaves to the owner.
    struct Next
    {
        // The device failed: close the port.
        bool lost = false;
        // No read is pending for a pause: call collect() again after this many milliseconds
        // (sooner does no harm). 0: the read's event tells when to come back.
        unsigned comeBackMs = 0;
    };

    // Reads collected in one wake-up at most; the event stays signalled for the next one.
    static constexpr int kMaxTurns = 16;
    // An empty read that completes sooner than this after it started did not wait for bytes:
    // the idle read waits about a second.
    static constexpr std::uint64_t kImmediateMs = 200;
    // The pause after an immediate empty read: long enough for a driver that is resetting to
    // settle, short against the meters' frames, which wait in the driver meanwhile.
    static constexpr unsigned kBackOffMs = 50;
    // Immediate empty reads in a row, each after its pause, that make a lost device: about a
    // second of a port that answers but never waits for a byte.
    static constexpr int kEmptyReadsForLoss = 20;
    // How long a cancelled read is waited for before the port is let go all the same.
    static constexpr unsigned kCancelWaitMs = 2000;

    explicit OverlappedReader(Io& io) : io_(io) {}

    // Starts the first read (one byte). false: the device failed.
    bool start();
    // Appends the bytes of the completed reads to `out` and leaves a new read pending, or a
    // pause (Next::comeBackMs) after which it starts one. Never waits.
    Next collect(std::string& out);
    // Cancels the pending read and waits, bounded, until the system lets go of the read
    // buffer. false when it did not: the buffer must then outlive the port.
    bool stop();
    bool pending() const { return pending_; }
    bool pausing() const { return pausing_; }

private:
    bool startRead(std::size_t bytes);
    // Starts the read that waits for the next bytes, sized by what the driver holds.
    bool startNextRead(std::size_t waiting);
    // The pause is over: the port must still answer before the read is tried again.
    bool resume();

    Io& io_;
    bool pending_ = false;
    bool pausing_ = false;
    std::uint64_t startedAt_ = 0;
    std::uint64_t resumeAt_ = 0;
    int emptyReads_ = 0;
};

} // namespace pelmora
