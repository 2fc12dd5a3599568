#include "serial/comm_receive_queue.h"

#include <QPointer>
#include <algorithm>

namespace pelmora {

CommReceiveQueue::CommReceiveQueue(CommControl& control, std::function<void()> fetch,
                                   std::function<bool()> portOpen)
    : control_(control), fetch_(std::move(fetch)), portOpen_(std::move(portOpen))
{}

void CommReceiveQueue::setRThreshold(int bytes)
{
    rThreshold_ = bytes;
    ++progress_;
    if (!inHandler_)
        scheduleCheck();
}

void CommReceiveQueue::append(QByteArray data)
{
    if (nullDiscard_)
        data.removeIf([](char c) { return c == '\0'; });
    const qsizetype room = std::max<qsizetype>(0, kBufferLimit - buffer_.size());
    if (data.size() > room)
        data.truncate(room);
    if (data.isEmpty())
        return;
    buffer_.append(data);
    ++progress_;
}

void CommReceiveQueue::arrived()
{
    fetch_();
    // A meter's bytes come one at a time: wake the event loop only once the handler has
    // something to take.
    if (rThreshold_ > 0 && buffer_.size() >= rThreshold_)
        scheduleCheck();
}

QByteArray CommReceiveQueue::take()
{
    fetch_();
    const qsizetype n =
        inputLen_ <= 0 ? buffer_.size() : std::min<qsizetype>(inputLen_, buffer_.size());
    QByteArray taken = buffer_.left(n);
    buffer_.remove(0, n);
    if (n > 0)
        ++progress_;
    return taken;
}

void CommReceiveQueue::clear()
{
    buffer_.clear();
    ++progress_;
}

int CommReceiveQueue::count()
{
    fetch_();
    return static_cast<int>(buffer_.size());
}

// The event is raised from the event loop, never from inside the port's own notification, so
// a handler that opens a modal box cannot re-enter it.
void CommReceiveQueue::scheduleCheck()
{
    if (checkPending_)
        return;
    checkPending_ = true;
    QMetaObject::invokeMethod(
        &control_,
        [this] {
            checkPending_ = false;
            check();
        },
        Qt::QueuedConnection);
}

void CommReceiveQueue::check()
{
    if (inHandler_ || !portOpen_())
        return;
    fetch_();
    if (rThreshold_ <= 0 || buffer_.size() < rThreshold_)
        return;
    commEvent_ = CommEvent::Receive;
    const quint64 before = progress_;
    inHandler_ = true;
    const QPointer<CommControl> alive(&control_);
    emit control_.comm();
    if (!alive)
        return;
    inHandler_ = false;
    // A burst of several frames raises again once per frame. A handler that took nothing
    // and changed nothing waits for new bytes instead of spinning.
    if (progress_ != before)
        scheduleCheck();
}

} // namespace pelmora
