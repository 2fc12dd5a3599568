#include "serial/win32_comm_control.h"

#include <QDebug>
#include <string>

namespace pelmora {

Win32CommControl::Win32CommControl(QObject* parent, ReopenTiming reopen)
    : BufferedCommControl(parent, reopen), notifier_(port_.readEvent())
{
    notifier_.setEnabled(false);
    connect(&notifier_, &QWinEventNotifier::activated, this, [this] { queue().arrived(); });
    resume_.setSingleShot(true);
    connect(&resume_, &QTimer::timeout, this, [this] { queue().arrived(); });
}

Win32CommControl::~Win32CommControl()
{
    closeDevice();
}

bool Win32CommControl::applyLine(LinePart)
{
    // The device control block is written whole, whichever part changed.
    return port_.configure(line());
}

void Win32CommControl::setInBufferCount(int count)
{
    if (count != 0)
        return;
    queue().clear();
    // Also what the driver still holds, so the next event sees only new bytes. A port that
    // cannot read again is as good as unplugged.
    if (!port_.discardInput()) {
        qWarning().noquote() << portLabel() << "could not read again after a discard, error"
                             << port_.lastError();
        deviceLost();
    }
}

CommResult Win32CommControl::openPort()
{
    return openDevice(false);
}

CommResult Win32CommControl::reopen()
{
    return openDevice(true);
}

CommResult Win32CommControl::openDevice(bool recovering)
{
    const Win32SerialPort::OpenError error = port_.open(commPort(), line());
    // A device that was there a moment ago and is coming back refuses access, or gives no line
    // state, until its driver has it again; no other program can have taken it meanwhile.
    if (recovering &&
        (error == Win32SerialPort::OpenError::NoLineState ||
         (error == Win32SerialPort::OpenError::InUse && port_.lastError() == ERROR_ACCESS_DENIED)))
        return CommResult::failure(Texts::noDevice(portLabel()));
    switch (error) {
    case Win32SerialPort::OpenError::None:
        break;
    case Win32SerialPort::OpenError::NotFound:
        return CommResult::failure(Texts::noDevice(portLabel()));
    case Win32SerialPort::OpenError::InUse:
        return CommResult::failure(Texts::inUseElsewhere(portLabel()));
    case Win32SerialPort::OpenError::OpenHere:
        return CommResult::failure(Texts::inUseHere(portLabel()));
    case Win32SerialPort::OpenError::Settings:
        return CommResult::failure(Texts::settingsRefused(portLabel(), settings()));
    case Win32SerialPort::OpenError::NoLineState:
    case Win32SerialPort::OpenError::Other:
        return CommResult::failure(
            Texts::cannotOpen(portLabel(), static_cast<qulonglong>(port_.lastError())));
    }
    queue().clear();
    notifier_.setHandle(port_.readEvent());
    notifier_.setEnabled(true);
    return CommResult::success();
}

void Win32CommControl::closeDevice()
{
    resume_.stop();
    notifier_.setEnabled(false);
    port_.close();
    queue().clear();
}

void Win32CommControl::pull()
{
    if (!port_.isOpen() || recovering())
        return;
    std::string bytes;
    const OverlappedReader::Next next = port_.collect(bytes);
    received(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (next.lost) {
        qWarning().noquote() << portLabel() << "read failed, error" << port_.lastError();
        deviceLost();
        return;
    }
    if (next.comeBackMs > 0 && !resume_.isActive())
        resume_.start(static_cast<int>(next.comeBackMs));
}

QString Win32CommControl::portLabel() const
{
    return QStringLiteral("COM%1").arg(commPort());
}

} // namespace pelmora
