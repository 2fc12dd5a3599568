#include "serial_comm_control.h"

#include "port_resolver.h"

#include <QFileInfo>
#include <QSet>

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

QSerialPort::Parity parityOf(const SerialSettings& s)
{
    switch (s.parity) {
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

QSerialPort::StopBits stopBitsOf(const SerialSettings& s)
{
    switch (s.stopBits) {
    case SerialSettings::StopBits::OneAndHalf:
        return QSerialPort::OneAndHalfStop;
    case SerialSettings::StopBits::Two:
        return QSerialPort::TwoStop;
    case SerialSettings::StopBits::One:
        break;
    }
    return QSerialPort::OneStop;
}

// Sets the port's line from the settings; false when the port refuses any of it.
bool applyLine(QSerialPort& port, const SerialSettings& s)
{
    return port.setBaudRate(s.baudRate) && port.setParity(parityOf(s)) &&
           port.setDataBits(static_cast<QSerialPort::DataBits>(s.dataBits)) &&
           port.setStopBits(stopBitsOf(s));
}

} // namespace

SerialCommControl::SerialCommControl(QObject* parent)
    : BufferedCommControl(parent), settingsText_(QStringLiteral("9600,N,8,1"))
{
    connect(&port_, &QSerialPort::readyRead, this, [this] { queue().arrived(); });
    connect(&port_, &QSerialPort::errorOccurred, this, &SerialCommControl::onErrorOccurred);
}

SerialCommControl::~SerialCommControl()
{
    closeDevice();
}

void SerialCommControl::setHandshaking(int mode)
{
    handshaking_ = mode;
    if (port_.isOpen())
        applyFlowControl();
}

CommResult SerialCommControl::setSettings(const QString& settings)
{
    const auto parsed = SerialSettings::parse(settings);
    if (!parsed)
        return CommResult::failure(
            tr("Settings \"%1\": expected baud rate, parity, data bits and stop bits, "
               "such as 2400,N,8,1")
                .arg(settings));
    settings_ = *parsed;
    settingsText_ = settings;
    if (port_.isOpen()) {
        if (!applyLine(port_, settings_))
            return CommResult::failure(tr("%1: the settings %2 were refused (%3)")
                                           .arg(label_, settings, port_.errorString()));
    }
    return CommResult::success();
}

void SerialCommControl::setRTSEnable(bool on)
{
    rtsEnable_ = on;
    if (port_.isOpen())
        applyRts();
}

CommResult SerialCommControl::setCommPort(int port)
{
    if (port_.isOpen())
        return CommResult::failure(
            tr("%1: the port number cannot be changed while the port is open").arg(label_));
    if (port < 1 || port > MaxPort)
        return CommResult::failure(
            tr("COM%1: no such port (port numbers are 1 to %2)").arg(port).arg(MaxPort));
    commPort_ = port;
    return CommResult::success();
}

CommResult SerialCommControl::setPortOpen(bool open)
{
    if (!open) {
        closeDevice();
        return CommResult::success();
    }
    if (port_.isOpen())
        return CommResult::failure(tr("%1: the port is already open").arg(label_));
    return openDevice(commPort_, resolvePort(commPort_).path);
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
        return CommResult::failure(tr("%1: no such device").arg(label));
    // Platforms without device files (COMn on Windows) have no canonical path to follow.
    const QString canonical = QFileInfo(QString::fromStdString(device.path)).canonicalFilePath();
    const QString path = canonical.isEmpty() ? QString::fromStdString(device.path) : canonical;
    if (openDevices().contains(path))
        return CommResult::failure(tr("%1: the port is in use by this program").arg(label));

    // The canonical path names the lock file, so two links to one device share it.
    port_.setPortName(path);
    applyLine(port_, settings_);
    applyFlowControl();
    if (!port_.open(QIODevice::ReadWrite)) {
        const QString why = port_.errorString();
        switch (port_.error()) {
        case QSerialPort::DeviceNotFoundError:
            return CommResult::failure(tr("%1: no such device").arg(label));
        case QSerialPort::PermissionError:
            return CommResult::failure(
                tr("%1: the port is in use by another program or access is denied (%2)")
                    .arg(label, why));
        default:
            return CommResult::failure(tr("%1: the port cannot be opened (%2)").arg(label, why));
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

void SerialCommControl::applyFlowControl()
{
    switch (handshaking_) {
    case 1:
        port_.setFlowControl(QSerialPort::SoftwareControl);
        break;
    case 2:
    case 3:
        port_.setFlowControl(QSerialPort::HardwareControl);
        break;
    default:
        port_.setFlowControl(QSerialPort::NoFlowControl);
        break;
    }
}

void SerialCommControl::applyRts()
{
    // Under hardware flow control the driver owns the RTS line.
    if (port_.flowControl() != QSerialPort::HardwareControl)
        port_.setRequestToSend(rtsEnable_);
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
    // The port floods these errors while it stays open: close it on the first one.
    if (port_.isOpen())
        deviceLost();
}

CommResult SerialCommControl::reopen()
{
    // The same entry, not the number resolved anew: another device may answer to it now.
    return openDevice(commPort_, entry_);
}

QString SerialCommControl::stoppedWorking() const
{
    return tr("%1: the device stopped working").arg(label_);
}

} // namespace pelmora
