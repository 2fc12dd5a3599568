#include "serial/buffered_comm_control.h"

namespace pelmora {

QString BufferedCommControl::Texts::numberFixedWhileOpen(const QString& port)
{
    return tr("%1: ポートが開いている間は、ポート番号を変えられません。").arg(port);
}

QString BufferedCommControl::Texts::noSuchPort(int number)
{
    return tr("COM%1: そのようなポートはありません(ポート番号は1～%2です)。")
        .arg(number)
        .arg(MaxPort);
}

QString BufferedCommControl::Texts::alreadyOpen(const QString& port)
{
    return tr("%1: ポートは既に開いています。").arg(port);
}

QString BufferedCommControl::Texts::noDevice(const QString& port)
{
    return tr("%1: 装置が見つかりません。").arg(port);
}

QString BufferedCommControl::Texts::inUseElsewhere(const QString& port)
{
    return tr("%1: 他のプログラムが使用中か、アクセスが拒否されました。").arg(port);
}

QString BufferedCommControl::Texts::inUseHere(const QString& port)
{
    return tr("%1: このプログラムが既に使用しています。").arg(port);
}

QString BufferedCommControl::Texts::settingsRefused(const QString& port,
                                                    const SerialSettings& settings)
{
    return tr("%1: 通信設定 %2 が受け入れられませんでした。").arg(port, settings.text());
}

QString BufferedCommControl::Texts::cannotOpen(const QString& port, qulonglong code)
{
    return tr("%1: ポートを開けません(エラー %2)。").arg(port).arg(code);
}

QString BufferedCommControl::Texts::stoppedWorking(const QString& port)
{
    return tr("%1: 装置が動作しなくなりました。").arg(port);
}

BufferedCommControl::BufferedCommControl(QObject* parent)
    : CommControl(parent), queue_(
                               *this, [this] { pull(); }, [this] { return portOpen(); })
{}

void BufferedCommControl::setHandshaking(Handshaking mode)
{
    handshaking_ = mode;
    if (portOpen())
        applyLine(LinePart::Handshaking);
}

CommResult BufferedCommControl::setSettings(const SerialSettings& settings)
{
    settings_ = settings;
    if (portOpen() && !applyLine(LinePart::Settings))
        return CommResult::failure(Texts::settingsRefused(portLabel(), settings_));
    return CommResult::success();
}

void BufferedCommControl::setRTSEnable(bool on)
{
    rtsEnable_ = on;
    if (portOpen())
        applyLine(LinePart::Rts);
}

CommResult BufferedCommControl::setCommPort(int port)
{
    if (portOpen())
        return CommResult::failure(Texts::numberFixedWhileOpen(portLabel()));
    if (port < 1 || port > MaxPort)
        return CommResult::failure(Texts::noSuchPort(port));
    commPort_ = port;
    return CommResult::success();
}

CommResult BufferedCommControl::setPortOpen(bool open)
{
    if (!open) {
        closeDevice();
        return CommResult::success();
    }
    if (portOpen())
        return CommResult::failure(Texts::alreadyOpen(portLabel()));
    return openPort();
}

void BufferedCommControl::received(QByteArray bytes)
{
    if (bytes.isEmpty())
        return;
    reopenedUnproven_ = false;
    queue_.append(std::move(bytes));
}

void BufferedCommControl::deviceLost()
{
    if (recovering_)
        return;
    recovering_ = true;
    const bool giveUp = reopenedUnproven_;
    reopenedUnproven_ = false;
    closeDevice();
    QMetaObject::invokeMethod(
        this, [this, giveUp] { recover(giveUp); }, Qt::QueuedConnection);
}

void BufferedCommControl::recover(bool giveUp)
{
    recovering_ = false;
    if (portOpen())
        return;
    if (!giveUp) {
        // One that is still there (or back) keeps working without bothering anyone.
        const CommResult reopened = reopen();
        if (reopened.ok) {
            reopenedUnproven_ = true;
            return;
        }
        emit connectionLost(reopened.description);
        return;
    }
    // It came back after the loss but never sent anything.
    emit connectionLost(Texts::stoppedWorking(portLabel()));
}

} // namespace pelmora
