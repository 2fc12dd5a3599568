/*
 * Adapts a Win32 serial port to the control's properties. The setters store handshaking, settings,
 * RTS and port number, and push line changes to the port at once while it is open. open() maps
 * each open error to its own message; on success it clears the queue and enables a notifier on the
 * port's read event, whose signal calls the queue's arrived(). pull() collects what the port
 * holds, hands it to received() and reports a dead device through deviceLost(). closeDevice()
 * disables the notifier before closing the port and clearing the queue.
 */
#include "win32_comm_control.h"

#include <string>

namespace pelmora {

Win32CommControl::Win32CommControl(QObject* parent)
    : BufferedCommControl(parent), notifier_(port_.readEvent()),
      settingsText_(QStringLiteral("9600,N,8,1"))
{
    // Stays disabled until open() succeeds, so no activation reaches the queue while the port is
    // closed.
    notifier_.setEnabled(false);
    connect(&notifier_, &QWinEventNotifier::activated, this, [this] { queue().arrived(); });
}

Win32CommControl::~Win32CommControl()
{
    closeDevice();
}

void Win32CommControl::setHandshaking(int mode)
{
    handshaking_ = mode;
    // While closed the value is only kept and open() passes all three to the port; the result of
    // configure is not reported here.
    if (port_.isOpen())
        port_.configure(settings_, handshaking_, rtsEnable_);
}

CommResult Win32CommControl::setSettings(const QString& settings)
{
    const auto parsed = SerialSettings::parse(settings);
    // On a parse failure neither settings_ nor settingsText_ changes.
    if (!parsed)
        return CommResult::failure(tr("通信設定「%1」が読めません。2400,N,8,1 のように、速度、"
                                      "パリティ、データビット、ストップビットを書きます。")
                                       .arg(settings));
    settings_ = *parsed;
    // The text is kept as given so that settings() reads back what was set and open() can quote it
    // in its failure message.
    settingsText_ = settings;
    // The stored values stay changed even when the open port refuses them, so the next open tries
    // them again.
    if (port_.isOpen() && !port_.configure(settings_, handshaking_, rtsEnable_))
        return CommResult::failure(
            tr("%1: 通信設定 %2 を設定できませんでした。").arg(label(), settings));
    return CommResult::success();
}

void Win32CommControl::setRTSEnable(bool on)
{
    rtsEnable_ = on;
    if (port_.isOpen())
        port_.configure(settings_, handshaking_, rtsEnable_);
}

CommResult Win32CommControl::setCommPort(int port)
{
    if (port_.isOpen())
        return CommResult::failure(
            tr("%1: ポートを開いている間は番号を変えられません。").arg(label()));
    // Example: 16 with MaxPort 15 is refused and commPort_ keeps its old value.
    if (port < 1 || port > MaxPort)
        return CommResult::failure(
            tr("COM%1: そのポート番号は使えません(1 から %2 まで)。").arg(port).arg(MaxPort));
    commPort_ = port;
    return CommResult::success();
}

CommResult Win32CommControl::setPortOpen(bool open)
{
    if (!open) {
        closeDevice();
        return CommResult::success();
    }
    if (port_.isOpen())
        return CommResult::failure(tr("%1: ポートはすでに開いています。").arg(label()));
    return this->open();
}

void Win32CommControl::setInBufferCount(int count)
{
    // Only zero has an effect; any other count is ignored.
    if (count != 0)
        return;
    queue().clear();
    // Also what the driver still holds, so the next event sees only new bytes.
    port_.discardInput();
}

CommResult Win32CommControl::open()
{
    // Only None falls through to clearing the queue and enabling the notifier.
    switch (port_.open(commPort_, settings_, handshaking_, rtsEnable_)) {
    case Win32SerialPort::OpenError::None:
        break;
    case Win32SerialPort::OpenError::NotFound:
        return CommResult::failure(tr("%1: 装置が見つかりません。").arg(label()));
    case Win32SerialPort::OpenError::InUse:
        return CommResult::failure(
            tr("%1: 他のプログラムが使用中か、アクセスが拒否されました。").arg(label()));
    case Win32SerialPort::OpenError::OpenHere:
        return CommResult::failure(tr("%1: このプログラムがすでに使っています。").arg(label()));
    case Win32SerialPort::OpenError::Settings:
        return CommResult::failure(
            tr("%1: 通信設定 %2 を設定できませんでした。").arg(label(), settingsText_));
    case Win32SerialPort::OpenError::Other:
        // The system's error code is widened to qulonglong for arg().
        return CommResult::failure(tr("%1: ポートを開けません(エラー %2)。")
                                       .arg(label())
                                       .arg(static_cast<qulonglong>(port_.lastError())));
    }
    // Cleared so that bytes left from an earlier session never reach the handler.
    queue().clear();
    notifier_.setEnabled(true);
    return CommResult::success();
}

void Win32CommControl::closeDevice()
{
    // Disabled first, so the read event cannot call into the queue for a port being closed.
    notifier_.setEnabled(false);
    port_.close();
    queue().clear();
}

void Win32CommControl::pull()
{
    // Nothing is read while recovery is under way.
    if (!port_.isOpen() || recovering())
        return;
    std::string bytes;
    // Bytes read before a failure are still handed on before deviceLost() closes the port.
    const bool alive = port_.collect(bytes);
    received(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    if (!alive)
        deviceLost();
}

QString Win32CommControl::stoppedWorking() const
{
    return tr("%1: 装置が応答しなくなりました。").arg(label());
}

QString Win32CommControl::label() const
{
    // Example: port 3 gives "COM3".
    return QStringLiteral("COM%1").arg(commPort_);
}

} // namespace pelmora
