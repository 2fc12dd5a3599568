// The serial communications control over QSerialPort: the program's properties and its one
// communication event, with a receive buffer of its own so that the event threshold is exact.
#pragma once

#include "buffered_comm_control.h"
#include "serial_settings.h"

#include <QByteArray>
#include <QSerialPort>
#include <QString>
#include <string>

namespace pelmora {

class SerialCommControl : public BufferedCommControl
{
    Q_OBJECT
public:
    static constexpr int MaxPort = 15;

    explicit SerialCommControl(QObject* parent = nullptr);
    ~SerialCommControl() override;

    void setHandshaking(int mode) override;
    CommResult setSettings(const QString& settings) override;
    void setRTSEnable(bool on) override;
    CommResult setCommPort(int port) override;
    int commPort() const override { return commPort_; }
    CommResult setPortOpen(bool open) override;
    bool portOpen() const override;
    void setInBufferCount(int count) override;

    // Read-backs of what was set.
    int handshaking() const { return handshaking_; }
    QString settings() const { return settingsText_; }
    bool rtsEnable() const { return rtsEnable_; }

private:
    void pull() override;
    CommResult reopen() override;
    void closeDevice() override;
    QString stoppedWorking() const override;

    void onErrorOccurred(QSerialPort::SerialPortError error);
    CommResult openDevice(int port, const std::string& entry);
    void applyFlowControl();
    void applyRts();

    QSerialPort port_;

    int handshaking_ = 0;
    QString settingsText_;
    SerialSettings settings_;
    bool rtsEnable_ = false;
    int commPort_ = 1;

    QString openPath_;  // canonical device path while open
    std::string entry_; // the entry the port number resolved to when it was opened
    QString label_;     // "COM1 (/dev/ttyUSB0)" of the open device
};

} // namespace pelmora
