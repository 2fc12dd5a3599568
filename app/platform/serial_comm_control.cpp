#include "serial_comm_control.h"

#include "port_resolver.h"

#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <algorithm>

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

SerialCommControl::SerialCommControl(QObject* parent) : CommControl(parent)
{
    connect(&port_, &QSerialPort::readyRead, this, &SerialCommControl::onReadyRead);
    connect(&port_, &QSerialPort::errorOccurred, this, &SerialCommControl::onErrorOccurred);
}

SerialCommControl::~SerialCommControl()
{
    closeDevice();
}

void SerialCommControl::setInputLen(int bytes)
{
    inputLen_ = bytes;
}

void SerialCommControl::setRThreshold(int bytes)
{
    rThreshold_ = bytes;
    ++progress_;
    if (!inHandler_)
        scheduleCheck();
}

// Input delivers the bytes as received in either mode: the program reads nothing but bytes.
void SerialCommControl::setInputMode(InputMode) {}

void SerialCommControl::setNullDiscard(bool on)
{
    nullDiscard_ = on;
}

void SerialCommControl::setHandshaking(Handshaking mode)
{
    handshaking_ = mode;
    if (port_.isOpen())
        applyFlowControl();
}

CommResult SerialCommControl::setSettings(const SerialSettings& settings)
{
    settings_ = settings;
    if (port_.isOpen() && !applySettings())
        return CommResult::failure(
            tr("%1: 通信設定 %2 が受け入れられませんでした。").arg(label_, settings.text()));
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
            tr("%1: ポートが開いている間は、ポート番号を変えられません。").arg(label_));
    if (port < 1 || port > MaxPort)
        return CommResult::failure(
            tr("COM%1: そのようなポートはありません(ポート番号は1～%2です)。")
                .arg(port)
                .arg(MaxPort));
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
        return CommResult::failure(tr("%1: ポートは既に開いています。").arg(label_));
    return openDevice(commPort_, resolvePort(commPort_).path);
}

bool SerialCommControl::portOpen() const
{
    return port_.isOpen();
}

QByteArray SerialCommControl::input()
{
    pull();
    const qsizetype n =
        inputLen_ <= 0 ? buffer_.size() : std::min<qsizetype>(inputLen_, buffer_.size());
    QByteArray taken = buffer_.left(n);
    buffer_.remove(0, n);
    if (n > 0)
        ++progress_;
    return taken;
}

void SerialCommControl::setInBufferCount(int count)
{
    if (count != 0)
        return;
    buffer_.clear();
    if (port_.isOpen()) {
        // Also what the driver still holds, so the next event sees only new bytes.
        port_.clear(QSerialPort::Input);
        port_.readAll();
    }
    ++progress_;
}

int SerialCommControl::inBufferCount()
{
    pull();
    return static_cast<int>(buffer_.size());
}

CommResult SerialCommControl::openDevice(int port, const std::string& entry)
{
    const PortDevice device = examineDevice(port, entry);
    const QString label = labelOf(port, device);
    if (!device.exists)
        return CommResult::failure(tr("%1: 装置が見つかりません。").arg(label));
    // Platforms without device files (COMn on Windows) have no canonical path to follow.
    const QString canonical = QFileInfo(QString::fromStdString(device.path)).canonicalFilePath();
    const QString path = canonical.isEmpty() ? QString::fromStdString(device.path) : canonical;
    if (openDevices().contains(path))
        return CommResult::failure(tr("%1: このプログラムが既に使用しています。").arg(label));

    // The canonical path names the lock file, so two links to one device share it.
    port_.setPortName(path);
    applySettings();
    applyFlowControl();
    if (!port_.open(QIODevice::ReadWrite)) {
        switch (port_.error()) {
        case QSerialPort::DeviceNotFoundError:
            return CommResult::failure(tr("%1: 装置が見つかりません。").arg(label));
        case QSerialPort::PermissionError:
            return CommResult::failure(
                tr("%1: 他のプログラムが使用中か、アクセスが拒否されました。").arg(label));
        default:
            return CommResult::failure(tr("%1: ポートを開けません(エラー %2)。")
                                           .arg(label)
                                           .arg(static_cast<int>(port_.error())));
        }
    }
    openDevices().insert(path);
    openPath_ = path;
    entry_ = entry;
    label_ = label;
    // Bytes from before the open were never received by this program.
    port_.clear(QSerialPort::Input);
    buffer_.clear();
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
    buffer_.clear();
}

bool SerialCommControl::applySettings()
{
    return port_.setBaudRate(settings_.baudRate) && port_.setParity(parityOf(settings_.parity)) &&
           port_.setDataBits(static_cast<QSerialPort::DataBits>(settings_.dataBits)) &&
           port_.setStopBits(stopBitsOf(settings_.stopBits));
}

void SerialCommControl::applyFlowControl()
{
    switch (handshaking_) {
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
        port_.setRequestToSend(rtsEnable_);
}

void SerialCommControl::pull()
{
    if (!port_.isOpen())
        return;
    QByteArray data = port_.readAll();
    if (data.isEmpty())
        return;
    reopenedUnproven_ = false;
    if (nullDiscard_)
        data.removeIf([](char c) { return c == '\0'; });
    const qsizetype room = std::max<qsizetype>(0, BufferLimit - buffer_.size());
    if (data.size() > room)
        data.truncate(room);
    if (data.isEmpty())
        return;
    buffer_.append(data);
    ++progress_;
}

void SerialCommControl::onReadyRead()
{
    pull();
    // A meter's bytes come one at a time: wake the event loop only once the handler has
    // something to take.
    if (rThreshold_ > 0 && buffer_.size() >= rThreshold_)
        scheduleCheck();
}

// The event is raised from the event loop, never from inside the port's own signals, so a
// handler that opens a modal box cannot re-enter it.
void SerialCommControl::scheduleCheck()
{
    if (checkPending_)
        return;
    checkPending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            checkPending_ = false;
            check();
        },
        Qt::QueuedConnection);
}

void SerialCommControl::check()
{
    if (inHandler_ || !port_.isOpen())
        return;
    pull();
    if (rThreshold_ <= 0 || buffer_.size() < rThreshold_)
        return;
    commEvent_ = CommEvent::Receive;
    const quint64 before = progress_;
    inHandler_ = true;
    const QPointer<SerialCommControl> alive(this);
    emit comm();
    if (!alive)
        return;
    inHandler_ = false;
    // A burst of several frames raises again once per frame. A handler that took nothing
    // and changed nothing waits for new bytes instead of spinning.
    if (progress_ != before)
        scheduleCheck();
}

void SerialCommControl::onErrorOccurred(QSerialPort::SerialPortError error)
{
    // NoError follows every setter and pseudo-terminals refuse RTS: neither is a loss.
    if (error != QSerialPort::ReadError && error != QSerialPort::ResourceError)
        return;
    if (!port_.isOpen() || recovering_)
        return;
    // The port floods these errors while it stays open: close it on the first one.
    recovering_ = true;
    const bool giveUp = reopenedUnproven_;
    reopenedUnproven_ = false;
    closeDevice();
    QMetaObject::invokeMethod(
        this, [this, giveUp] { recover(giveUp); }, Qt::QueuedConnection);
}

void SerialCommControl::recover(bool giveUp)
{
    recovering_ = false;
    if (port_.isOpen())
        return;
    if (!giveUp) {
        // The same entry, not the number resolved anew: another device may answer to it now.
        // One that is still there (or back) keeps working without bothering anyone.
        const CommResult reopened = openDevice(commPort_, entry_);
        if (reopened.ok) {
            reopenedUnproven_ = true;
            return;
        }
        emit connectionLost(reopened.description);
        return;
    }
    emit connectionLost(tr("%1: 装置が動作しなくなりました。").arg(label_));
}

} // namespace pelmora
