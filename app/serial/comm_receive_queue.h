// The receive side every serial control shares, whatever the port underneath: the bytes held
// for the handler, NullDiscard, InputLen, and one communication event per RThreshold bytes,
// raised from the event loop.
#pragma once

#include "serial/comm_control.h"

#include <QByteArray>
#include <functional>

namespace pelmora {

class CommReceiveQueue
{
public:
    // Bytes held for the handler; further bytes are lost as on a real overrun.
    static constexpr qsizetype kBufferLimit = 65536;

    // `fetch` hands over (through append) whatever the port has delivered meanwhile;
    // `portOpen` says whether events may be raised at all. Events are emitted as control.comm().
    CommReceiveQueue(CommControl& control, std::function<void()> fetch,
                     std::function<bool()> portOpen);

    void setInputLen(int bytes) { inputLen_ = bytes; }
    void setRThreshold(int bytes);
    int rThreshold() const { return rThreshold_; }
    void setNullDiscard(bool on) { nullDiscard_ = on; }
    CommEvent commEvent() const { return commEvent_; }

    // New bytes from the port (zero bytes already dropped here when NullDiscard is on).
    void append(QByteArray data);
    // The port has bytes: takes them and raises the event once the threshold is reached.
    void arrived();
    // Removes up to InputLen bytes (all when InputLen is 0).
    QByteArray take();
    // Forgets everything held.
    void clear();
    // Bytes held, including those the port has delivered meanwhile.
    int count();

private:
    void scheduleCheck();
    void check();

    CommControl& control_;
    std::function<void()> fetch_;
    std::function<bool()> portOpen_;
    QByteArray buffer_;
    int inputLen_ = 0;
    int rThreshold_ = 0;
    bool nullDiscard_ = false;
    CommEvent commEvent_ = CommEvent::None;
    bool inHandler_ = false;
    bool checkPending_ = false;
    quint64 progress_ = 0; // changes whenever the buffer or the threshold changes
};

} // namespace pelmora
