// What every serial control over a real port shares, whatever the port: the receive queue and
// its one event per threshold, the properties only read back, and what a vanished device does
// (the port closes, one reopen is tried, then connectionLost once).
#pragma once

#include "comm_control.h"
#include "comm_receive_queue.h"

namespace pelmora {

class BufferedCommControl : public CommControl
{
    Q_OBJECT
public:
    explicit BufferedCommControl(QObject* parent = nullptr);

    void setInputLen(int bytes) override { queue_.setInputLen(bytes); }
    void setRThreshold(int bytes) override { queue_.setRThreshold(bytes); }
    int rThreshold() const override { return queue_.rThreshold(); }
    void setInputMode(int mode) override { inputMode_ = mode; }
    void setNullDiscard(bool on) override { queue_.setNullDiscard(on); }
    int commEvent() const override { return queue_.commEvent(); }
    QByteArray input() override { return queue_.take(); }

    // Read-backs of what was set.
    int inputLen() const { return queue_.inputLen(); }
    int inputMode() const { return inputMode_; }
    bool nullDiscard() const { return queue_.nullDiscard(); }
    // Bytes waiting for the handler, including those the port has delivered meanwhile.
    int inBufferCount() { return queue_.count(); }

protected:
    // Hands whatever the port has delivered meanwhile to received().
    virtual void pull() = 0;
    // Opens the device that was lost once more.
    virtual CommResult reopen() = 0;
    virtual void closeDevice() = 0;
    // "COMn: ..." for a device that came back after a loss but never sent anything.
    virtual QString stoppedWorking() const = 0;

    CommReceiveQueue& queue() { return queue_; }
    void received(QByteArray bytes);
    // The open device failed: closes it at once; what follows is decided from the event loop,
    // never inside a handler that happened to read.
    void deviceLost();
    bool recovering() const { return recovering_; }

private:
    void recover(bool giveUp);

    CommReceiveQueue queue_;
    int inputMode_ = 0;
    bool recovering_ = false;
    bool reopenedUnproven_ = false; // reopened after a loss and nothing received since
};

} // namespace pelmora
