#include "serial/serial_comm_control.h"

#include "serial/port_resolver.h"

#include <QFileInfo>
#include <QSet>
#include <poll.h>

namespace pelmora {
namespace {

// Devices this process holds open. The lock file of QSerialPort keeps other programs out,
// but a second open of the same device from here must fail with a clear reason too.
QSet<QString>& openDevices()
{
    static QSet<QString> devices;
    return devices;
}

QString labelOf(int port, const PortDevice& device)
{
    return QStringLiteral("COM%1 (%2)").arg(port).arg(QString::fromStdString(device.describe()));
}

QSerialPort::Parity parityOf(SerialSettings::Parity parity)
{
    switch (parity) {
    case SerialSettings::Parity::Even:
        return QSerialPort::EvenParity;
    case SerialSettings::Parity::Odd:
        return QSerialPort::OddParity;
    case SerialSettings::Parity::Mark:
        return QSerialPort::MarkParity;
    case SerialSettings::Parity::Space:
        return QSerialPort::SpaceParity;
    case SerialSettings::Parity::None:
        break;
    }
    return QSerialPort::NoParity;
}

QSerialPort::StopBits stopBitsOf(SerialSettings::StopBits stopBits)
{
    switch (stopBits) {
    case SerialSettings::StopBits::OneAndHalf:
        return QSerialPort::OneAndHalfStop;
    case SerialSettings::StopBits::Two:
        return QSerialPort::TwoStop;
    case SerialSettings::StopBits::One:
        break;
    }
    return QSerialPort::OneStop;
}

} // namespace

SerialCommControl::SerialCommControl(QObject* parent, ReopenTiming reopen)
    : BufferedCommControl(parent, reopen)
{
    connect(&port_, &QSerialPort::readyRead, this, [this] { queue().arrived(); });
    connect(&port_, &QSerialPort::errorOccurred, this, &SerialCommControl::onErrorOccurred);
}

SerialCommControl::~SerialCommControl()
{
    closeDevice();
}

bool SerialCommControl::applyLine(LinePart changed)
{
    switch (changed) {
    case LinePart::Settings:
        return applySettings();
    case LinePart::Handshaking:
        applyFlowControl();
        break;
    case LinePart::Rts:
        applyRts();
        break;
    }
    return true;
}

CommResult SerialCommControl::openPort()
{
    return openDevice(commPort(), resolvePort(commPort()).path);
}

bool SerialCommControl::portOpen() const
{
    return port_.isOpen();
}

void SerialCommControl::setInBufferCount(int count)
{
    if (count != 0)
        return;
    queue().clear();
    if (port_.isOpen()) {
        // Also what the driver still holds, so the next event sees only new bytes.
        port_.clear(QSerialPort::Input);
        port_.readAll();
    }
}

CommResult SerialCommControl::openDevice(int port, const std::string& entry)
{
    const PortDevice device = examineDevice(port, entry);
    const QString label = labelOf(port, device);
    if (!device.exists)
        return CommResult::failure(Texts::noDevice(label));
    // Platforms without device files (COMn on Windows) have no canonical path to follow.
    const QString canonical = QFileInfo(QString::fromStdString(device.path)).canonicalFilePath();
    const QString path = canonical.isEmpty() ? QString::fromStdString(device.path) : canonical;
    if (openDevices().contains(path))
        return CommResult::failure(Texts::inUseHere(label));

    // The canonical path names the lock file, so two links to one device share it.
    port_.setPortName(path);
    applySettings();
    applyFlowControl();
    if (!port_.open(QIODevice::ReadWrite)) {
        switch (port_.error()) {
        case QSerialPort::DeviceNotFoundError:
            return CommResult::failure(Texts::noDevice(label));
        case QSerialPort::PermissionError:
            return CommResult::failure(Texts::inUseElsewhere(label));
        default:
            return CommResult::failure(
                Texts::cannotOpen(label, static_cast<qulonglong>(port_.error())));
        }
    }
    openDevices().insert(path);
    openPath_ = path;
    entry_ = entry;
    label_ = label;
    // Bytes from before the open were never received by this program.
    port_.clear(QSerialPort::Input);
    queue().clear();
    // Ports without modem lines (pseudo-terminals) refuse RTS; they work all the same.
    applyRts();
    return CommResult::success();
}

void SerialCommControl::closeDevice()
{
    if (port_.isOpen())
        port_.close();
    if (!openPath_.isEmpty())
        openDevices().remove(openPath_);
    openPath_.clear();
    queue().clear();
}

bool SerialCommControl::applySettings()
{
    const SerialSettings& line = settings();
    return port_.setBaudRate(line.baudRate) && port_.setParity(parityOf(line.parity)) &&
           port_.setDataBits(static_cast<QSerialPort::DataBits>(line.dataBits)) &&
           port_.setStopBits(stopBitsOf(line.stopBits));
}

void SerialCommControl::applyFlowControl()
{
    switch (handshaking()) {
    case Handshaking::XonXoff:
        port_.setFlowControl(QSerialPort::SoftwareControl);
        break;
    case Handshaking::RtsCts:
    case Handshaking::RtsCtsXonXoff:
        port_.setFlowControl(QSerialPort::HardwareControl);
        break;
    case Handshaking::None:
        port_.setFlowControl(QSerialPort::NoFlowControl);
        break;
    }
}

void SerialCommControl::applyRts()
{
    // Under hardware flow control the driver owns the RTS line.
    if (port_.flowControl() != QSerialPort::HardwareControl)
        port_.setRequestToSend(rtsEnable());
}

void SerialCommControl::pull()
{
    if (port_.isOpen())
        received(port_.readAll());
}

void SerialCommControl::onErrorOccurred(QSerialPort::SerialPortError error)
{
    // NoError follows every setter and pseudo-terminals refuse RTS: neither is a loss.
    if (error != QSerialPort::ReadError && error != QSerialPort::ResourceError)
        return;
    if (!port_.isOpen())
        return;
    // QSerialPort reports a read that found nothing as a read error too: bytes announced and
    // then flushed (as every open does) leave such a read behind while the device is well. A
    // device that is gone hangs the line up, which the descriptor itself tells.
    if (error == QSerialPort::ReadError && !hungUp()) {
        port_.clearError();
        return;
    }
    // The port floods these errors while it stays open: close it on the first one.
    deviceLost();
}

bool SerialCommControl::hungUp() const
{
    pollfd line{static_cast<int>(port_.handle()), POLLIN, 0};
    if (line.fd < 0)
        return true;
    const int ready = ::poll(&line, 1, 0);
    return ready < 0 || (line.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

CommResult SerialCommControl::reopen()
{
    // The same entry, not the number resolved anew: another device may answer to it now.
    const CommResult opened = openDevice(commPort(), entry_);
    // A device node that has just come back gets its group and mode a moment later.
    if (!opened.ok && port_.error() == QSerialPort::PermissionError)
        return CommResult::failure(Texts::noDevice(label_));
    return opened;
}

} // namespace pelmora
