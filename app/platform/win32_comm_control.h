// The serial communications control on Windows: the program's properties over a Win32 serial
// port, woken by the port's read event through the event loop. COMn is the system's own port.
#pragma once

#include "buffered_comm_control.h"
#include "serial_settings.h"
#include "win32_serial_port.h"

#include <QWinEventNotifier>

namespace pelmora {

class Win32CommControl : public BufferedCommControl
{
    Q_OBJECT
public:
    static constexpr int MaxPort = 15;

    explicit Win32CommControl(QObject* parent = nullptr);
    ~Win32CommControl() override;

    void setHandshaking(int mode) override;
    CommResult setSettings(const QString& settings) override;
    void setRTSEnable(bool on) override;
    CommResult setCommPort(int port) override;
    int commPort() const override { return commPort_; }
    CommResult setPortOpen(bool open) override;
    bool portOpen() const override { return port_.isOpen(); }
    void setInBufferCount(int count) override;

    // Read-backs of what was set.
    int handshaking() const { return handshaking_; }
    QString settings() const { return settingsText_; }
    bool rtsEnable() const { return rtsEnable_; }

private:
    void pull() override;
    CommResult reopen() override { return open(); }
    void closeDevice() override;
    QString stoppedWorking() const override;

    CommResult open();
    QString label() const;

    Win32SerialPort port_;
    QWinEventNotifier notifier_;

    int handshaking_ = 0;
    QString settingsText_;
    SerialSettings settings_;
    bool rtsEnable_ = false;
    int commPort_ = 1;
};

} // namespace pelmora
