#include "serial/overlapped_reader.h"

#include <algorithm>

namespace pelmora {

bool OverlappedReader::start()
{
    emptyReads_ = 0;
    return startRead(1);
}

bool OverlappedReader::collect(std::string& out)
{
    if (!pending_)
        return true;
    for (int turn = 0; turn < kMaxTurns; ++turn) {
        if (!io_.waitRead(0))
            return true;
        const std::uint64_t took = io_.nowMs() - startedAt_;
        std::size_t got = 0;
        pending_ = false;
        // Reads this port cancels itself are waited for where they are cancelled: a read that
        // ends in an error here, cancelled or not, is the device's doing.
        if (!io_.readResult(got))
            return false;
        got = std::min(got, io_.readBufferSize());
        out.append(io_.readBuffer(), got);
        std::size_t waiting = 0;
        const bool answered = io_.clearErrors(waiting);
        // Line errors (framing, parity, overrun) are cleared above; the receive handler finds
        // its frames again by itself.
        if (got != 0) {
            emptyReads_ = 0;
            if (!startRead(std::clamp<std::size_t>(waiting, 1, io_.readBufferSize())))
                return false;
            continue;
        }
        // The idle read ran out and the port answers no questions any more: the driver of a
        // removed adapter still completes reads, with nothing.
        if (!answered)
            return false;
        emptyReads_ = took < kImmediateMs ? emptyReads_ + 1 : 0;
        if (emptyReads_ >= kEmptyReadsForLoss)
            return false;
        if (!startRead(std::clamp<std::size_t>(waiting, 1, io_.readBufferSize())))
            return false;
        // Back to the event loop: an empty read that completes at once must not spin here.
        return true;
    }
    return true;
}

bool OverlappedReader::stop()
{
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

bool OverlappedReader::startRead(std::size_t bytes)
{
    startedAt_ = io_.nowMs();
    if (!io_.startRead(bytes))
        return false;
    pending_ = true;
    return true;
}

} // namespace pelmora
