// The serial communications control on Windows: the program's properties over a Win32 serial
// port, woken by the port's read event through the event loop. COMn is the system's own port.
#pragma once

#include "serial/buffered_comm_control.h"
#include "serial/serial_settings.h"
#include "serial/win32_serial_port.h"

#include <QTimer>
#include <QWinEventNotifier>

namespace pelmora {

class Win32CommControl : public BufferedCommControl
{
    Q_OBJECT
public:
    explicit Win32CommControl(QObject* parent = nullptr, ReopenTiming reopen = {});
    ~Win32CommControl() override;

    bool portOpen() const override { return port_.isOpen(); }
    void setInBufferCount(int count) override;

private:
    void pull() override;
    CommResult openPort() override;
    CommResult reopen() override;
    // `recovering`: the device was lost a moment ago and is looked for again.
    CommResult openDevice(bool recovering);
    void closeDevice() override;
    QString portLabel() const override;
    bool applyLine(LinePart) override;

    Win32SerialPort port_;
    QWinEventNotifier notifier_;
    // Brings the reader back after its pause, from the event loop.
    QTimer resume_;
};

} // namespace pelmora
