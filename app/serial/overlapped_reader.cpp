#include "serial/overlapped_reader.h"

#include <algorithm>

namespace pelmora {

bool OverlappedReader::start()
{
    emptyReads_ = 0;
    pausing_ = false;
    return startRead(1);
}

OverlappedReader::Next OverlappedReader::collect(std::string& out)
{
    constexpr Next lost{true, 0};
    if (pausing_) {
        const std::uint64_t now = io_.nowMs();
        if (now < resumeAt_)
            return {false, static_cast<unsigned>(resumeAt_ - now)};
        if (!resume())
            return lost;
    }
    if (!pending_)
        return {};
    for (int turn = 0; turn < kMaxTurns; ++turn) {
        if (!io_.waitRead(0))
            return {};
        const std::uint64_t took = io_.nowMs() - startedAt_;
        std::size_t got = 0;
        pending_ = false;
        // Reads this port cancels itself are waited for where they are cancelled: a read that
        // ends in an error here, cancelled or not, is the device's doing.
        if (!io_.readResult(got))
            return lost;
        got = std::min(got, io_.readBufferSize());
        out.append(io_.readBuffer(), got);
        std::size_t waiting = 0;
        const bool answered = io_.clearErrors(waiting);
        // Line errors (framing, parity, overrun) are cleared above; the receive handler finds
        // its frames again by itself.
        if (got != 0) {
            emptyReads_ = 0;
            if (!startNextRead(waiting))
                return lost;
            continue;
        }
        // The read came back with nothing and the port answers no questions any more: the
        // driver of a removed adapter still completes reads, with nothing.
        if (!answered)
            return lost;
        if (took >= kImmediateMs) {
            // The idle read ran out: a silent meter.
            emptyReads_ = 0;
            if (!startNextRead(waiting))
                return lost;
            return {};
        }
        if (++emptyReads_ >= kEmptyReadsForLoss)
            return lost;
        // It did not wait for a byte: a pause before the next try, which must not spin here
        // nor in the event loop.
        pausing_ = true;
        resumeAt_ = io_.nowMs() + kBackOffMs;
        return {false, kBackOffMs};
    }
    return {};
}

bool OverlappedReader::resume()
{
    pausing_ = false;
    std::size_t waiting = 0;
    return io_.clearErrors(waiting) && startNextRead(waiting);
}

bool OverlappedReader::stop()
{
    pausing_ = false;
    if (!pending_)
        return true;
    pending_ = false;
    io_.cancelRead();
    // The buffer belongs to the read until the system lets go of it; a driver that never
    // completes the cancelled read must not hold the program at exit or at an unplug.
    if (!io_.waitRead(kCancelWaitMs))
        return false;
    std::size_t got = 0;
    io_.readResult(got);
    return true;
}

bool OverlappedReader::startNextRead(std::size_t waiting)
{
    return startRead(std::clamp<std::size_t>(waiting, 1, io_.readBufferSize()));
}

bool OverlappedReader::startRead(std::size_t bytes)
{
    startedAt_ = io_.nowMs();
    if (!io_.startRead(bytes))
        return false;
    pending_ = true;
    return true;
}

} // namespace pelmora
