#include "serial/win32_comm_control.h"

#include <string>

namespace pelmora {

Win32CommControl::Win32CommControl(QObject* parent)
    : BufferedCommControl(parent), notifier_(port_.readEvent())
{
    notifier_.setEnabled(false);
    connect(&notifier_, &QWinEventNotifier::activated, this, [this] { queue().arrived(); });
}

Win32CommControl::~Win32CommControl()
{
    closeDevice();
}

bool Win32CommControl::applyLine(LinePart)
{
    // The device control block is written whole, whichever part changed.
    return port_.configure(settings(), handshaking(), rtsEnable());
}

void Win32CommControl::setInBufferCount(int count)
{
    if (count != 0)
        return;
    queue().clear();
    // Also what the driver still holds, so the next event sees only new bytes.
    port_.discardInput();
}

CommResult Win32CommControl::openPort()
{
    switch (port_.open(commPort(), settings(), handshaking(), rtsEnable())) {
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
    case Win32SerialPort::OpenError::Other:
        return CommResult::failure(
            Texts::cannotOpen(portLabel(), static_cast<qulonglong>(port_.lastError())));
    }
    queue().clear();
    notifier_.setEnabled(true);
    return CommResult::success();
}

void Win32CommControl::closeDevice()
{
    notifier_.setEnabled(false);
    port_.close();
    queue().clear();
}

void Win32CommControl::pull()
{
    if (!port_.isOpen() || recovering())
        return;
    std::string bytes;
    const bool alive = port_.collect(bytes);
    received(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (!alive)
        deviceLost();
}

QString Win32CommControl::portLabel() const
{
    return QStringLiteral("COM%1").arg(commPort());
}

} // namespace pelmora
