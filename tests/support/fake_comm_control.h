// An in-memory serial control: bytes fed by the test wait in a receive buffer, and the
// communication event is raised while at least RThreshold bytes wait, as the real one does.
#pragma once

#include "serial/comm_control.h"

#include <vector>

namespace pelmora::test {

class FakeCommControl : public CommControl
{
public:
    using CommControl::CommControl;

    // Appends bytes (zero bytes dropped, as NullDiscard does) and raises the event while
    // enough bytes wait; stops when a handler leaves the buffer as it was.
    void feed(const QByteArray& bytes)
    {
        for (char c : bytes)
            if (c != 0 || !nullDiscard_)
                buffer_.append(c);
        while (open_ && buffer_.size() >= threshold_) {
            const qsizetype before = buffer_.size();
            event_ = CommEvent::Receive;
            emit comm();
            if (buffer_.size() == before)
                break;
        }
    }
    // Raises an event of another kind (a line change, say).
    void raiseOther(CommEvent event)
    {
        event_ = event;
        emit comm();
    }
    qsizetype waiting() const { return buffer_.size(); }
    std::vector<QString>& calls() { return calls_; }

    void setInputLen(int bytes) override { inputLen_ = bytes; }
    void setRThreshold(int bytes) override { threshold_ = bytes; }
    int rThreshold() const { return threshold_; }
    void setInputMode(InputMode) override {}
    void setNullDiscard(bool on) override { nullDiscard_ = on; }
    void setHandshaking(Handshaking) override {}
    CommResult setSettings(const SerialSettings&) override { return {}; }
    void setRTSEnable(bool) override {}
    CommResult setCommPort(int port) override
    {
        port_ = port;
        return {};
    }
    int commPort() const override { return port_; }
    CommResult setPortOpen(bool open) override
    {
        calls_.push_back(open ? QStringLiteral("open") : QStringLiteral("close"));
        open_ = open;
        return {};
    }
    bool portOpen() const override { return open_; }
    CommEvent commEvent() const override { return event_; }
    QByteArray input() override
    {
        const QByteArray out = buffer_.left(inputLen_);
        buffer_.remove(0, out.size());
        return out;
    }
    void setInBufferCount(int) override { buffer_.clear(); }

private:
    QByteArray buffer_;
    int inputLen_ = 14;
    int threshold_ = 14;
    bool nullDiscard_ = true;
    bool open_ = true;
    int port_ = 1;
    CommEvent event_ = CommEvent::None;
    std::vector<QString> calls_;
};

} // namespace pelmora::test
