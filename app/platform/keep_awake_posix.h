// The desktop's screen saver held off through org.freedesktop.ScreenSaver on a bus: Inhibit
// gives a cookie that UnInhibit hands back. Without the bus or the service the machine sleeps
// as the user set it, and the log says so once.
#pragma once

#include "platform/keep_awake.h"

#include <QDBusConnection>
#include <QObject>
#include <optional>

class QDBusPendingCallWatcher;

namespace pelmora {

class ScreenSaverKeepAwake : public QObject, public KeepAwake
{
    Q_OBJECT
public:
    // The screen saver's well-known name, object and interface.
    static const QString kService;
    static const QString kPath;
    static const QString kInterface;

    explicit ScreenSaverKeepAwake(const QDBusConnection& bus, QObject* parent = nullptr);
    ~ScreenSaverKeepAwake() override;

    // Asks without waiting: the run goes on at once, and the answer arrives through the
    // event loop.
    void hold() override;
    void release() override;

    // What the screen saver gave for the hold in force, if it answered yet.
    std::optional<uint> cookie() const { return cookie_; }

private:
    void inhibitAnswered(QDBusPendingCallWatcher* call);
    void unInhibit(uint cookie, bool wait);
    void unavailable(const QString& why);

    QDBusConnection bus_;
    bool held_ = false;
    QDBusPendingCallWatcher* pending_ = nullptr;
    std::optional<uint> cookie_;
    bool unavailableLogged_ = false;
};

} // namespace pelmora
