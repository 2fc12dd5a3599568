/*
 * Keeps the state every real serial control shares and runs recovery after a device loss. The
 * setters store the line settings and, while open, ask the subclass to apply the changed part
 * through applyLine(). deviceLost() closes the device and queues recover(), which either gives up
 * at once or starts lostFor_ and tryReopen(); the single-shot retry_ timer repeats tryReopen()
 * until a reopen succeeds or the window runs out. lost() then warns once, and startWaiting()
 * listens for port arrivals and a repeating backstop, each calling arrival() to start a new
 * window. setPortOpen() and setCommPort() end any recovery.
 */
#include "serial/buffered_comm_control.h"

#include <QDebug>

namespace pelmora {

// Each text names the port by the label the subclass gives.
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

// The queue gets pull() and portOpen() as callbacks, which resolve to the subclass's overrides
// when called.
BufferedCommControl::BufferedCommControl(QObject* parent, ReopenTiming reopen)
    : CommControl(parent), queue_(
                               *this, [this] { pull(); }, [this] { return portOpen(); }),
      reopen_(reopen)
{
    // retry_ fires once per start, so each failed reopen schedules the next; backstop_ keeps
    // repeating, calling arrival() every backstop interval while it runs.
    retry_.setSingleShot(true);
    retry_.setInterval(reopen_.retry);
    connect(&retry_, &QTimer::timeout, this, &BufferedCommControl::tryReopen);
    backstop_.setInterval(reopen_.backstop);
    connect(&backstop_, &QTimer::timeout, this, &BufferedCommControl::arrival);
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
    // settings_ keeps the new value even when the device refuses it.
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
    // A new number drops any recovery still under way for the old one.
    endRecovery();
    commPort_ = port;
    return CommResult::success();
}

CommResult BufferedCommControl::setPortOpen(bool open)
{
    // Ends recovery and waiting first, so a pending retry or arrival cannot reopen the port behind
    // the operator.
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
    // Empty reads prove nothing about the device, so they leave the flags as they are.
    if (bytes.isEmpty())
        return;
    // Bytes show that a reopened device works, so a later loss gets a full reopen window instead
    // of giving up.
    reopenedUnproven_ = false;
    // It works again: a later loss is a new one, worth a warning.
    warned_ = false;
    queue_.append(std::move(bytes));
}

void BufferedCommControl::deviceLost()
{
    // A second failure reported while recovery is under way is ignored.
    if (recovering_)
        return;
    recovering_ = true;
    qWarning().noquote() << portLabel() << "lost its device; looking for it again";
    // A loss after a reopen that received nothing means the device came back without working:
    // recovery gives up without a new window.
    const bool giveUp = reopenedUnproven_;
    reopenedUnproven_ = false;
    closeDevice();
    // Queued, so the decision runs from the event loop after the reading handler has returned.
    QMetaObject::invokeMethod(
        this, [this, giveUp] { recover(giveUp); }, Qt::QueuedConnection);
}

void BufferedCommControl::recover(bool giveUp)
{
    // endRecovery() may have run before this queued call.
    if (!recovering_)
        return;
    if (giveUp) {
        // It came back after the loss but never sent anything.
        recovering_ = false;
        lost(Texts::stoppedWorking(portLabel()));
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
    // Success stops the waiting, the backstop and the arrival watch; the log says "came back"
    // after waiting, or the milliseconds lost within the window.
    if (reopened.ok) {
        recovering_ = false;
        reopenedUnproven_ = true;
        const bool late = waiting_;
        waiting_ = false;
        backstop_.stop();
        arrivals_.reset();
        qInfo().noquote() << portLabel() << (late ? "came back" : "came back after")
                          << (late ? QString() : QStringLiteral("%1 ms").arg(lostFor_.elapsed()));
        return;
    }
    // Example: with a 3000 ms window and 250 ms retries, a device that stays away is tried about
    // 13 times before lost() is called.
    if (lostFor_.elapsed() < reopen_.window.count()) {
        retry_.start();
        return;
    }
    recovering_ = false;
    lost(reopened.description);
}

void BufferedCommControl::lost(const QString& description)
{
    // warned_ is cleared only by received bytes or endRecovery(), so a device that keeps failing
    // gives one connectionLost per loss.
    if (!warned_) {
        warned_ = true;
        qWarning().noquote() << portLabel() << "not back after" << lostFor_.elapsed()
                             << "ms:" << description << "- waiting for it";
        emit connectionLost(description);
    }
    startWaiting();
}

void BufferedCommControl::startWaiting()
{
    waiting_ = true;
    // The watch is made once per waiting spell and may be null; the backstop timer still covers
    // that case.
    if (!arrivals_) {
        arrivals_ = arrivalWatch_ ? arrivalWatch_() : watchPortArrivals();
        if (arrivals_)
            connect(arrivals_.get(), &PortArrivals::arrived, this, &BufferedCommControl::arrival);
    }
    backstop_.start();
}

void BufferedCommControl::arrival()
{
    // One arrival brings several words; the reopen already under way answers them all. A
    // device just announced may refuse the first opens: it gets the reopen window again.
    if (!waiting_ || recovering_ || portOpen())
        return;
    // An arrival starts a full reopen window of its own, as after a loss.
    recovering_ = true;
    lostFor_.start();
    tryReopen();
}

void BufferedCommControl::endRecovery()
{
    retry_.stop();
    recovering_ = false;
    waiting_ = false;
    warned_ = false;
    backstop_.stop();
    arrivals_.reset();
}

} // namespace pelmora
