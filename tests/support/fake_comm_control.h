// An in-memory serial control on the receive queue and shared base the real controls use: the
// test feeds bytes as a port would deliver them, and the communication event is raised from
// the event loop while at least RThreshold bytes wait. feed() runs those events before it
// returns, so a test sees their outcome at once. A device can be lost and reopen, or not.
#pragma once

#include "serial/buffered_comm_control.h"

#include <QCoreApplication>
#include <optional>

namespace pelmora::test {

class FakeCommControl : public BufferedCommControl
{
public:
    explicit FakeCommControl(QObject* parent = nullptr, ReopenTiming reopen = {})
        : BufferedCommControl(parent, reopen)
    {
        // Set up as the program sets a meter's port: one frame per event, zero bytes dropped.
        setInputLen(14);
        setRThreshold(14);
        setNullDiscard(true);
        connect(this, &CommControl::comm, this, [this] { ++raised_; });
    }

    // Bytes delivered by the port, then every event they give rise to.
    void feed(const QByteArray& bytes)
    {
        received(bytes);
        queue().arrived();
        settle();
    }
    // Raises an event of another kind (a line change, say).
    void raiseOther(CommEvent event)
    {
        other_ = event;
        emit comm();
        other_.reset();
    }
    // The device fails while open; the recovery that follows runs before this returns.
    void loseDevice()
    {
        deviceLost();
        settle();
    }
    // Bytes waiting for the handler.
    int waiting() { return inBufferCount(); }

    // Set: the device lost is gone for good, and reopening it fails with this description.
    std::optional<QString> reopenRefusal;

    bool portOpen() const override { return open_; }
    CommEvent commEvent() const override
    {
        return other_ ? *other_ : BufferedCommControl::commEvent();
    }
    void setInBufferCount(int count) override
    {
        if (count == 0)
            queue().clear();
    }

private:
    // Runs the events posted to this control until one round raises none: a handler that
    // leaves bytes for another frame is raised again, as from the event loop.
    void settle()
    {
        for (;;) {
            const long before = raised_;
            QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
            if (raised_ == before)
                return;
        }
    }

    void pull() override {}
    CommResult openPort() override
    {
        open_ = true;
        return CommResult::success();
    }
    CommResult reopen() override
    {
        if (reopenRefusal)
            return CommResult::failure(*reopenRefusal);
        return openPort();
    }
    void closeDevice() override
    {
        open_ = false;
        queue().clear();
    }
    QString portLabel() const override { return QStringLiteral("COM%1").arg(commPort()); }
    bool applyLine(LinePart) override { return true; }

    bool open_ = true;
    long raised_ = 0;
    std::optional<CommEvent> other_;
};

} // namespace pelmora::test
