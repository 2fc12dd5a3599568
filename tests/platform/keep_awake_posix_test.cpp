// The desktop's screen saver held off during a run, against a stand-in screen saver on a
// session bus of the test's own: the cookie that Inhibit gave goes back with UnInhibit
// however the hold ends, and a machine without the bus or the service runs on with one line
// in the log.
#include "captured_messages.h"
#include "platform/keep_awake_posix.h"

#include <QDBusConnection>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <sys/prctl.h>

namespace pelmora {
namespace {

// The screen saver's side: every call as "Inhibit <app> <reason> -> <cookie>" or
// "UnInhibit <cookie>". It answers on a thread of its own, so that a caller that blocks for
// its answer gets one.
class FakeScreenSaver : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QStringList calls() const
    {
        QMutexLocker lock(&mutex_);
        return calls_;
    }

public slots:
    uint Inhibit(const QString& application, const QString& reason)
    {
        QMutexLocker lock(&mutex_);
        const uint cookie = nextCookie_++;
        calls_ << QStringLiteral("Inhibit %1 %2 -> %3").arg(application, reason).arg(cookie);
        return cookie;
    }
    void UnInhibit(uint cookie)
    {
        QMutexLocker lock(&mutex_);
        calls_ << QStringLiteral("UnInhibit %1").arg(cookie);
    }

private:
    mutable QMutex mutex_;
    QStringList calls_;
    uint nextCookie_ = 41;
};

// dbus-daemon with a session bus's rules on a socket in a folder of its own, and none of the
// machine's activatable services.
class PrivateBus
{
public:
    PrivateBus()
    {
        const QString config = dir_.filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write(QStringLiteral(R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)")
                       .arg(dir_.path())
                       .toUtf8());
        file.close();
        // A test that crashes takes its bus with it.
        daemon_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                       QStringLiteral("--print-address")});
        if (!daemon_.waitForStarted(10000))
            return;
        while (!daemon_.canReadLine())
            if (!daemon_.waitForReadyRead(10000))
                return;
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        daemon_.terminate();
        if (!daemon_.waitForFinished(10000))
            daemon_.kill();
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    // Empty when the daemon did not start (it comes with the package dbus-daemon).
    const QString& address() const { return address_; }

    // A connection of its own to the bus, for one side of the calls.
    QDBusConnection connect(const QString& name) const
    {
        return QDBusConnection::connectToBus(address_, name);
    }

private:
    QTemporaryDir dir_;
    QProcess daemon_;
    QString address_;
};

// The stand-in screen saver on the bus under its well-known name, answering on its thread.
class ScreenSaverOnBus
{
public:
    explicit ScreenSaverOnBus(const PrivateBus& bus)
        : connection_(bus.connect(QStringLiteral("screen-saver")))
    {
        thread_.start();
        service_->moveToThread(&thread_);
        registered_ = connection_.registerObject(ScreenSaverKeepAwake::kPath, service_.get(),
                                                 QDBusConnection::ExportAllSlots) &&
                      connection_.registerService(ScreenSaverKeepAwake::kService);
    }
    ~ScreenSaverOnBus()
    {
        connection_.unregisterService(ScreenSaverKeepAwake::kService);
        connection_.unregisterObject(ScreenSaverKeepAwake::kPath);
        QDBusConnection::disconnectFromBus(QStringLiteral("screen-saver"));
        thread_.quit();
        thread_.wait();
    }
    ScreenSaverOnBus(const ScreenSaverOnBus&) = delete;
    ScreenSaverOnBus& operator=(const ScreenSaverOnBus&) = delete;

    bool registered() const { return registered_; }
    QStringList calls() const { return service_->calls(); }

private:
    QDBusConnection connection_;
    QThread thread_;
    std::unique_ptr<FakeScreenSaver> service_ = std::make_unique<FakeScreenSaver>();
    bool registered_ = false;
};

// The calls the screen saver has seen once it has seen `count` of them.
QStringList callsOnceThere(const ScreenSaverOnBus& saver, qsizetype count)
{
    if (!QTest::qWaitFor([&] { return saver.calls().size() >= count; }, 10000))
        return saver.calls();
    // A moment more for calls that should not come.
    QTest::qWait(50);
    return saver.calls();
}

TEST(ScreenSaverKeepAwake, TheSessionBusScreenSaverHoldsWithItsCookieUntilReleasedOrGone)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    ScreenSaverOnBus saver(bus);
    ASSERT_TRUE(saver.registered());
    // The program's own: the session bus, as the desktop announces it.
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
    std::unique_ptr<KeepAwake> keepAwake = systemKeepAwake();

    keepAwake->hold();
    keepAwake->hold(); // held already: asks nothing more
    EXPECT_EQ(callsOnceThere(saver, 1),
              QStringList({QStringLiteral("Inhibit Pelmora 測定中 -> 41")}));

    keepAwake->release();
    keepAwake->release();
    EXPECT_EQ(callsOnceThere(saver, 2).mid(1), QStringList({QStringLiteral("UnInhibit 41")}));

    // The program ends during a run: the hold goes back before the connection closes.
    keepAwake->hold();
    ASSERT_EQ(callsOnceThere(saver, 3).mid(2),
              QStringList({QStringLiteral("Inhibit Pelmora 測定中 -> 42")}));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return static_cast<ScreenSaverKeepAwake&>(*keepAwake).cookie().has_value(); },
        10000));
    keepAwake.reset();
    EXPECT_EQ(saver.calls().mid(3), QStringList({QStringLiteral("UnInhibit 42")}))
        << "given back before the end, without the event loop";
}

// A hold that ends before the screen saver's answer has arrived: the cookie still goes back
// when it comes, whether the run was stopped or the program ended.
TEST(ScreenSaverKeepAwake, AHoldEndedBeforeItsAnswerGivesTheCookieBackWhenItComes)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    ScreenSaverOnBus saver(bus);
    ASSERT_TRUE(saver.registered());
    const QDBusConnection client = bus.connect(QStringLiteral("client"));

    for (const bool programEnds : {false, true}) {
        SCOPED_TRACE(programEnds ? "program ends" : "run stopped");
        const qsizetype before = saver.calls().size();
        auto keepAwake = std::make_unique<ScreenSaverKeepAwake>(client);
        // No event is handled between the two: the answer cannot have arrived.
        keepAwake->hold();
        if (programEnds)
            keepAwake.reset();
        else
            keepAwake->release();
        const QStringList calls = callsOnceThere(saver, before + 2).mid(before);
        ASSERT_EQ(calls.size(), 2) << calls.join(u'|').toStdString();
        const QString cookie = calls[0].section(QStringLiteral(" -> "), 1);
        EXPECT_EQ(calls[1], QStringLiteral("UnInhibit ") + cookie);
        if (keepAwake) {
            EXPECT_FALSE(keepAwake->cookie().has_value());
        }
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
}

// Without a session bus, or on a bus without a screen saver, runs go on as before; the log
// says once why the machine may sleep, however many runs ask.
TEST(ScreenSaverKeepAwake, WithoutABusOrAScreenSaverRunsGoOnWithOneLineInTheLog)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    QTemporaryDir nowhere;
    struct Case
    {
        const char* name;
        QString address;
        QString expected;
    };
    for (const Case& c :
         {Case{"no bus", QStringLiteral("unix:path=") + nowhere.filePath(QStringLiteral("bus")),
               QStringLiteral("no session bus")},
          Case{"no screen saver", bus.address(),
               QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown")}}) {
        SCOPED_TRACE(c.name);
        const QString connectionName = QString::fromLatin1(c.name);
        {
            CapturedMessages messages;
            ScreenSaverKeepAwake keepAwake(
                QDBusConnection::connectToBus(c.address, connectionName));
            for (int run = 0; run < 3; ++run) {
                keepAwake.hold();
                ASSERT_TRUE(
                    QTest::qWaitFor([] { return !CapturedMessages::lines().empty(); }, 10000));
                keepAwake.release();
            }
            QTest::qWait(100);
            ASSERT_EQ(CapturedMessages::lines().size(), 1)
                << CapturedMessages::lines().join(u'|').toStdString();
            const QString line = CapturedMessages::lines().front();
            EXPECT_TRUE(line.startsWith(QStringLiteral("the machine may sleep during a run:")))
                << line.toStdString();
            EXPECT_TRUE(line.contains(c.expected)) << line.toStdString();
            EXPECT_FALSE(line.contains(u'\n'));
            EXPECT_FALSE(keepAwake.cookie().has_value());
        }
        QDBusConnection::disconnectFromBus(connectionName);
    }
}

} // namespace
} // namespace pelmora

#include "keep_awake_posix_test.moc"
