// The serial communications control over QSerialPort: the program's properties and its one
// communication event, with a receive buffer of its own so that the event threshold is exact.
#pragma once

#include "serial/buffered_comm_control.h"
#include "serial/serial_settings.h"

#include <QByteArray>
#include <QSerialPort>
#include <QString>
#include <string>

namespace pelmora {

class SerialCommControl : public BufferedCommControl
{
    Q_OBJECT
public:
    explicit SerialCommControl(QObject* parent = nullptr, ReopenTiming reopen = {});
    ~SerialCommControl() override;

    bool portOpen() const override;
    void setInBufferCount(int count) override;

private:
    void pull() override;
    CommResult openPort() override;
    CommResult reopen() override;
    void closeDevice() override;
    QString portLabel() const override { return label_; }
    bool applyLine(LinePart changed) override;

    void onErrorOccurred(QSerialPort::SerialPortError error);
    // Whether the line was hung up under the open port: its device is gone.
    bool hungUp() const;
    CommResult openDevice(int port, const std::string& entry);
    bool applySettings();
    void applyFlowControl();
    void applyRts();

    QSerialPort port_;

    QString openPath_;  // canonical device path while open
    std::string entry_; // the entry the port number resolved to when it was opened
    QString label_;     // "COM1 (/dev/ttyUSB0)" of the open device
};

} // namespace pelmora
