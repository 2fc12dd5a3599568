// The serial communications control on Windows: the program's properties over a Win32 serial
// port, woken by the port's read event through the event loop. COMn is the system's own port.
#pragma once

#include "comm_control.h"
#include "comm_receive_queue.h"
#include "serial_settings.h"
#include "win32_serial_port.h"

#include <QWinEventNotifier>

namespace pelmora {

class Win32CommControl : public CommControl
{
    Q_OBJECT
public:
    static constexpr int MaxPort = 15;

    explicit Win32CommControl(QObject* parent = nullptr);
    ~Win32CommControl() override;

    void setInputLen(int bytes) override { queue_.setInputLen(bytes); }
    void setRThreshold(int bytes) override { queue_.setRThreshold(bytes); }
    int rThreshold() const override { return queue_.rThreshold(); }
    void setInputMode(int mode) override { inputMode_ = mode; }
    void setNullDiscard(bool on) override { queue_.setNullDiscard(on); }
    void setHandshaking(int mode) override;
    CommResult setSettings(const QString& settings) override;
    void setRTSEnable(bool on) override;
    CommResult setCommPort(int port) override;
    int commPort() const override { return commPort_; }
    CommResult setPortOpen(bool open) override;
    bool portOpen() const override { return port_.isOpen(); }
    int commEvent() const override { return queue_.commEvent(); }
    QByteArray input() override { return queue_.take(); }
    void setInBufferCount(int count) override;

    // Read-backs of what was set.
    int inputLen() const { return queue_.inputLen(); }
    int inputMode() const { return inputMode_; }
    bool nullDiscard() const { return queue_.nullDiscard(); }
    int handshaking() const { return handshaking_; }
    QString settings() const { return settingsText_; }
    bool rtsEnable() const { return rtsEnable_; }
    int inBufferCount() { return queue_.count(); }

private:
    CommResult open();
    void close();
    void fetch();
    void recover(bool giveUp);
    QString label() const;

    Win32SerialPort port_;
    QWinEventNotifier notifier_;
    CommReceiveQueue queue_;

    int inputMode_ = 0;
    int handshaking_ = 0;
    QString settingsText_;
    SerialSettings settings_;
    bool rtsEnable_ = false;
    int commPort_ = 1;

    bool recovering_ = false;
    bool reopenedUnproven_ = false; // reopened after a loss and nothing received since
};

} // namespace pelmora
