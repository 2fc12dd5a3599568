#include "serial/buffered_comm_control.h"

#include <QDebug>

namespace pelmora {

QString BufferedCommControl::Texts::numberFixedWhileOpen(const QString& port)
{
    return tr("%1: ポートが開いている間は、ポート番号を変えられません。").arg(port);
}

QString BufferedCommControl::Texts::noSuchPort(int number)
{
    return tr("COM%1: そのようなポートはありません(ポート番号は1～%2です)。")
        .arg(number)
        .arg(kMaxPort);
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

BufferedCommControl::BufferedCommControl(QObject* parent, ReopenTiming reopen)
    : CommControl(parent), queue_(
                               *this, [this] { pull(); }, [this] { return portOpen(); }),
      reopen_(reopen)
{
    retry_.setSingleShot(true);
    retry_.setInterval(reopen_.retry);
    connect(&retry_, &QTimer::timeout, this, &BufferedCommControl::tryReopen);
}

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
    if (port < 1 || port > kMaxPort)
        return CommResult::failure(Texts::noSuchPort(port));
    endRecovery();
    commPort_ = port;
    return CommResult::success();
}

CommResult BufferedCommControl::setPortOpen(bool open)
{
    endRecovery();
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
    qWarning().noquote() << portLabel() << "lost its device; looking for it again";
    const bool giveUp = reopenedUnproven_;
    reopenedUnproven_ = false;
    closeDevice();
    QMetaObject::invokeMethod(
        this, [this, giveUp] { recover(giveUp); }, Qt::QueuedConnection);
}

void BufferedCommControl::recover(bool giveUp)
{
    if (!recovering_)
        return;
    if (giveUp) {
        // It came back after the loss but never sent anything.
        recovering_ = false;
        emit connectionLost(Texts::stoppedWorking(portLabel()));
        return;
    }
    lostFor_.start();
    tryReopen();
}

void BufferedCommControl::tryReopen()
{
    if (!recovering_)
        return;
    if (portOpen()) {
        recovering_ = false;
        return;
    }
    // One that is still there (or back) keeps working without bothering anyone.
    const CommResult reopened = reopen();
    if (reopened.ok) {
        recovering_ = false;
        reopenedUnproven_ = true;
        qInfo().noquote() << portLabel() << "came back after" << lostFor_.elapsed() << "ms";
        return;
    }
    if (lostFor_.elapsed() < reopen_.window.count()) {
        retry_.start();
        return;
    }
    recovering_ = false;
    qWarning().noquote() << portLabel() << "not back after" << lostFor_.elapsed()
                         << "ms:" << reopened.description;
    emit connectionLost(reopened.description);
}

void BufferedCommControl::endRecovery()
{
    retry_.stop();
    recovering_ = false;
}

} // namespace pelmora
