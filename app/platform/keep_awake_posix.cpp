#include "platform/keep_awake_posix.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDebug>
#include <utility>

namespace pelmora {
namespace {

// How long the answers may take: a desktop answers in milliseconds; a bus that keeps the call
// longer has no screen saver worth waiting for.
constexpr int kAnswerTimeoutMs = 2000;
// At the end the release goes out before the connection closes with the process.
constexpr int kLastReleaseTimeoutMs = 500;

QDBusMessage screenSaverCall(const QString& method)
{
    return QDBusMessage::createMethodCall(ScreenSaverKeepAwake::kService,
                                          ScreenSaverKeepAwake::kPath,
                                          ScreenSaverKeepAwake::kInterface, method);
}

} // namespace

const QString ScreenSaverKeepAwake::kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString ScreenSaverKeepAwake::kPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString ScreenSaverKeepAwake::kInterface = QStringLiteral("org.freedesktop.ScreenSaver");

ScreenSaverKeepAwake::ScreenSaverKeepAwake(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), bus_(bus)
{}

ScreenSaverKeepAwake::~ScreenSaverKeepAwake()
{
    // A hold still on its way is waited for here, not through the event loop, so that its
    // cookie can be given back.
    if (pending_ != nullptr) {
        disconnect(pending_, nullptr, this, nullptr);
        QDBusPendingReply<uint> reply = *pending_;
        reply.waitForFinished();
        if (reply.isValid())
            cookie_ = reply.value();
    }
    if (cookie_)
        unInhibit(*cookie_, true);
}

void ScreenSaverKeepAwake::hold()
{
    if (held_)
        return;
    held_ = true;
    if (cookie_ || pending_ != nullptr)
        return; // a hold asked for before a release is still on its way: it is this one
    if (!bus_.isConnected()) {
        unavailable(QStringLiteral("no session bus"));
        return;
    }
    QDBusMessage inhibit = screenSaverCall(QStringLiteral("Inhibit"));
    inhibit << QStringLiteral("Pelmora") << QStringLiteral("測定中");
    pending_ = new QDBusPendingCallWatcher(bus_.asyncCall(inhibit, kAnswerTimeoutMs), this);
    connect(pending_, &QDBusPendingCallWatcher::finished, this,
            &ScreenSaverKeepAwake::inhibitAnswered);
}

void ScreenSaverKeepAwake::release()
{
    if (!held_)
        return;
    held_ = false;
    // A hold still on its way is given back when its cookie arrives.
    if (cookie_)
        unInhibit(*std::exchange(cookie_, std::nullopt), false);
}

void ScreenSaverKeepAwake::inhibitAnswered(QDBusPendingCallWatcher* call)
{
    pending_ = nullptr;
    call->deleteLater();
    const QDBusPendingReply<uint> reply = *call;
    if (reply.isError()) {
        unavailable(QStringLiteral("%1 (%2)").arg(reply.error().name(), reply.error().message()));
        return;
    }
    if (held_)
        cookie_ = reply.value();
    else
        unInhibit(reply.value(), false);
}

void ScreenSaverKeepAwake::unInhibit(uint cookie, bool wait)
{
    QDBusMessage call = screenSaverCall(QStringLiteral("UnInhibit"));
    call << cookie;
    if (wait)
        bus_.call(call, QDBus::Block, kLastReleaseTimeoutMs);
    else
        bus_.send(call);
}

void ScreenSaverKeepAwake::unavailable(const QString& why)
{
    if (unavailableLogged_)
        return;
    unavailableLogged_ = true;
    qWarning().noquote() << "the machine may sleep during a run: the screen saver cannot be held"
                            " off:"
                         << why;
}

std::unique_ptr<KeepAwake> systemKeepAwake()
{
    return std::make_unique<ScreenSaverKeepAwake>(QDBusConnection::sessionBus());
}

} // namespace pelmora
