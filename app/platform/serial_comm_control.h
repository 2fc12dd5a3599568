// The serial communications control over QSerialPort: the program's properties and its one
// communication event, with a receive buffer of its own so that the event threshold is exact.
#pragma once

#include "comm_control.h"
#include "comm_receive_queue.h"
#include "serial_settings.h"

#include <QByteArray>
#include <QSerialPort>
#include <QString>
#include <string>

namespace pelmora {

class SerialCommControl : public CommControl
{
    Q_OBJECT
public:
    static constexpr int MaxPort = 15;

    explicit SerialCommControl(QObject* parent = nullptr);
    ~SerialCommControl() override;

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
    bool portOpen() const override;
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
    // Bytes waiting for the handler, including those the port has delivered meanwhile.
    int inBufferCount() { return queue_.count(); }

private:
    void onErrorOccurred(QSerialPort::SerialPortError error);
    void recover(bool giveUp);
    CommResult openDevice(int port, const std::string& entry);
    void closeDevice();
    void applyFlowControl();
    void applyRts();
    void pull();

    QSerialPort port_;
    CommReceiveQueue queue_;

    int inputMode_ = 0;
    int handshaking_ = 0;
    QString settingsText_;
    SerialSettings settings_;
    bool rtsEnable_ = false;
    int commPort_ = 1;

    QString openPath_;  // canonical device path while open
    std::string entry_; // the entry the port number resolved to when it was opened
    QString label_;     // "COM1 (/dev/ttyUSB0)" of the open device

    bool recovering_ = false;
    bool reopenedUnproven_ = false; // reopened after a loss and nothing received since
};

} // namespace pelmora
