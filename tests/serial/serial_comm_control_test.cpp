// The serial control against real pseudo-terminals: what the receive handler relies on, and a
// device that vanishes: once at the program's own reopen window, otherwise on a short one.
#include "pty_fixture.h"
#include "serial/serial_comm_control.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>
#include <functional>
#include <unistd.h>
#include <vector>

namespace pelmora::test {
namespace {

using namespace std::chrono_literals;

// A fifth of the program's window, looked at more often; still long enough for a terminal
// plugged back in the middle of it to be opened on a loaded machine. No look without word of
// an arrival within a test's time: what brings a port back is the arrival.
constexpr ReopenTiming kQuickReopen{600ms, 50ms, 600s};
constexpr int kWindowMs = static_cast<int>(kQuickReopen.window.count());

class SerialCommControlTest : public PtyFixture
{
protected:
    // The meter line as the program sets it, on port `port`, opened.
    void openOn(SerialCommControl& c, int port)
    {
        c.setInputLen(14);
        c.setRThreshold(14);
        c.setInputMode(InputMode::Binary);
        c.setNullDiscard(true);
        c.setHandshaking(Handshaking::None);
        ASSERT_TRUE(c.setSettings(*SerialSettings::parse(QStringLiteral("2400,N,8,1"))).ok);
        c.setRTSEnable(true);
        ASSERT_TRUE(c.setCommPort(port).ok);
        const CommResult r = c.setPortOpen(true);
        ASSERT_TRUE(r.ok) << r.description.toStdString();
    }

    // Records every communication event; `onEvent` is the handler's body.
    struct Recorder
    {
        std::vector<CommEvent> events; // CommEvent at each event
        std::vector<QByteArray> reads;
        std::function<void()> onEvent;
    };

    void record(SerialCommControl& c, Recorder& r)
    {
        QObject::connect(&c, &CommControl::comm, &c, [&c, &r] {
            r.events.push_back(c.commEvent());
            if (r.onEvent)
                r.onEvent();
        });
    }

    static bool waitFor(const std::function<bool()>& done, int ms = 2000)
    {
        return QTest::qWaitFor(done, ms);
    }
};

TEST_F(SerialCommControlTest, RaisesAtTheThresholdAndAgainForEverySurplusFrame)
{
    auto meter = plug(1);
    SerialCommControl c;
    openOn(c, 1);
    Recorder r;
    r.onEvent = [&] { r.reads.push_back(c.input()); };
    record(c, r);

    // Thirteen bytes are one short of the threshold.
    send(*meter, bytes(13));
    settle();
    EXPECT_TRUE(r.events.empty());

    send(*meter, bytes(1, 14));
    ASSERT_TRUE(waitFor([&] { return r.events.size() == 1; }));
    EXPECT_EQ(r.events[0], CommEvent::Receive);
    EXPECT_EQ(r.reads[0], bytes(14));

    // Three frames in one write: one event per frame, each taking one frame, none stuck.
    send(*meter, bytes(42, 100));
    ASSERT_TRUE(waitFor([&] { return r.events.size() == 4; }));
    settle();
    ASSERT_EQ(r.events.size(), 4U);
    EXPECT_EQ(r.reads[1] + r.reads[2] + r.reads[3], bytes(42, 100));
    for (const QByteArray& read : r.reads)
        EXPECT_EQ(read.size(), 14);
    EXPECT_EQ(c.inBufferCount(), 0);
}

TEST_F(SerialCommControlTest, AHandlerThatTakesNothingIsNotRaisedAgainUntilNewBytesArrive)
{
    auto meter = plug(1);
    SerialCommControl c;
    openOn(c, 1);
    Recorder r;
    record(c, r);

    send(*meter, bytes(20));
    ASSERT_TRUE(waitFor([&] { return r.events.size() == 1; }));
    settle();
    EXPECT_EQ(r.events.size(), 1U);

    send(*meter, bytes(1));
    ASSERT_TRUE(waitFor([&] { return r.events.size() == 2; }));
    EXPECT_EQ(c.inBufferCount(), 21);
}

TEST_F(SerialCommControlTest, ThresholdChangesTakeEffectAndReadBack)
{
    auto meter = plug(1);
    SerialCommControl c;
    openOn(c, 1);
    Recorder r;
    // The resynchronising handler: on 14 it switches to 1 after discarding; on 1 it reads,
    // discards and switches back.
    r.onEvent = [&] {
        r.reads.push_back(c.input());
        c.setInBufferCount(0);
        c.setRThreshold(c.rThreshold() == 14 ? 1 : 14);
    };
    record(c, r);

    send(*meter, bytes(14));
    ASSERT_TRUE(waitFor([&] { return r.events.size() == 1; }));
    EXPECT_EQ(c.rThreshold(), 1);

    send(*meter, bytes(1, 50));
    ASSERT_TRUE(waitFor([&] { return r.events.size() == 2; }));
    EXPECT_EQ(r.reads[1], bytes(1, 50));
    EXPECT_EQ(c.rThreshold(), 14);

    send(*meter, bytes(13));
    settle();
    EXPECT_EQ(r.events.size(), 2U);
}

TEST_F(SerialCommControlTest, InputTakesAtMostInputLenBytes)
{
    auto meter = plug(1);
    SerialCommControl c;
    openOn(c, 1);
    c.setRThreshold(0); // no events: the test reads by itself

    send(*meter, bytes(20));
    ASSERT_TRUE(waitFor([&] { return c.inBufferCount() == 20; }));
    EXPECT_EQ(c.input(), bytes(14));
    EXPECT_EQ(c.input(), bytes(6, 15));
    EXPECT_EQ(c.input(), QByteArray());

    // InputLen 0 takes everything waiting.
    send(*meter, bytes(30));
    ASSERT_TRUE(waitFor([&] { return c.inBufferCount() == 30; }));
    c.setInputLen(0);
    EXPECT_EQ(c.input(), bytes(30));
}

TEST_F(SerialCommControlTest, InBufferCountZeroDiscardsAlsoWhatTheSystemStillHolds)
{
    auto meter = plug(1);
    SerialCommControl c;
    openOn(c, 1);
    c.setRThreshold(1);
    Recorder r;
    r.onEvent = [&] { r.reads.push_back(c.input()); };
    record(c, r);

    // Bytes the driver has received but the program has not read yet (no event loop runs).
    send(*meter, bytes(30));
    ::usleep(100 * 1000);
    c.setInBufferCount(0);
    settle();
    EXPECT_TRUE(r.events.empty());
    EXPECT_EQ(c.inBufferCount(), 0);

    send(*meter, bytes(3, 200));
    ASSERT_TRUE(waitFor([&] { return !r.reads.empty(); }));
    EXPECT_EQ(r.reads[0], bytes(3, 200));
}

TEST_F(SerialCommControlTest, NullDiscardDropsZeroBytesBeforeTheyCount)
{
    auto meter = plug(1);
    SerialCommControl c;
    openOn(c, 1);
    Recorder r;
    r.onEvent = [&] { r.reads.push_back(c.input()); };
    record(c, r);

    // Fourteen bytes of which four are zero do not reach the threshold of 14.
    QByteArray withZeros = bytes(10);
    withZeros.insert(3, 2, '\0');
    withZeros.append(2, '\0');
    send(*meter, withZeros);
    settle();
    EXPECT_TRUE(r.events.empty());
    EXPECT_EQ(c.inBufferCount(), 10);

    send(*meter, bytes(4, 11));
    ASSERT_TRUE(waitFor([&] { return r.reads.size() == 1; }));
    EXPECT_EQ(r.reads[0], bytes(14));

    // With NullDiscard off the zeros are data.
    c.setNullDiscard(false);
    send(*meter, QByteArray(14, '\0'));
    ASSERT_TRUE(waitFor([&] { return r.reads.size() == 2; }));
    EXPECT_EQ(r.reads[1], QByteArray(14, '\0'));
}

// At the program's own window: the one test that waits for it.
TEST_F(SerialCommControlTest, AVanishedDeviceClosesThePortAndIsReportedOnce)
{
    auto meter = plug(1);
    SerialCommControl c;
    openOn(c, 1);
    Recorder r;
    record(c, r);
    QSignalSpy lost(&c, &CommControl::connectionLost);

    QElapsedTimer sinceUnplug;
    sinceUnplug.start();
    meter->unplug();
    const auto window = static_cast<int>(kReopenWindow.count());
    ASSERT_TRUE(lost.wait(window + 2000));
    // Only once the adapter has had its few seconds to come back.
    EXPECT_GE(sinceUnplug.elapsed(), window);
    settle(600);
    EXPECT_EQ(lost.count(), 1);
    EXPECT_FALSE(c.portOpen());
    EXPECT_TRUE(r.events.empty());
    const QString why = lost.at(0).at(0).toString();
    EXPECT_TRUE(why.startsWith(QStringLiteral("COM1 ("))) << why.toStdString();
    EXPECT_TRUE(why.endsWith(QStringLiteral("): 装置が見つかりません。"))) << why.toStdString();

    // The meter comes back: the port opens again by itself and reads.
    r.onEvent = [&] { r.reads.push_back(c.input()); };
    meter = plug(1);
    ASSERT_TRUE(waitFor([&] { return c.portOpen(); }, 3000));
    send(*meter, bytes(14));
    ASSERT_TRUE(waitFor([&] { return r.reads.size() == 1; }));
    EXPECT_EQ(r.reads[0], bytes(14));
    EXPECT_EQ(lost.count(), 1);
}

TEST_F(SerialCommControlTest, ADeviceThatIsThereAgainIsReopenedWithoutAReport)
{
    auto first = plug(1);
    SerialCommControl c;
    openOn(c, 1);
    QSignalSpy lost(&c, &CommControl::connectionLost);

    // The link already names a new terminal when the old one goes away.
    auto second = plug(1);
    Recorder r;
    r.onEvent = [&] { r.reads.push_back(c.input()); };
    record(c, r);
    first->unplug();
    settle(300);
    EXPECT_TRUE(c.portOpen());
    EXPECT_EQ(lost.count(), 0);

    send(*second, bytes(14));
    ASSERT_TRUE(waitFor([&] { return r.reads.size() == 1; }));
    EXPECT_EQ(r.reads[0], bytes(14));
}

TEST_F(SerialCommControlTest, AnAdapterPluggedBackWithinTheWindowIsReopenedWithoutAReport)
{
    // Early in the window, and late in it.
    for (const int backAfterMs : {kWindowMs / 6, kWindowMs / 2}) {
        SCOPED_TRACE(backAfterMs);
        auto meter = plug(1);
        SerialCommControl c(nullptr, kQuickReopen);
        openOn(c, 1);
        QSignalSpy lost(&c, &CommControl::connectionLost);
        Recorder r;
        r.onEvent = [&] { r.reads.push_back(c.input()); };
        record(c, r);

        meter->unplug();
        QTimer::singleShot(backAfterMs, &c, [&] { meter = plug(1); });
        ASSERT_TRUE(waitFor([&] { return c.portOpen() && meter->plugged(); },
                            backAfterMs + kWindowMs + 1000));
        send(*meter, bytes(14));
        ASSERT_TRUE(waitFor([&] { return r.reads.size() == 1; }));
        EXPECT_EQ(r.reads[0], bytes(14));
        settle(kWindowMs - backAfterMs + 300);
        EXPECT_EQ(lost.count(), 0);
        EXPECT_TRUE(c.portOpen());
    }
}

TEST_F(SerialCommControlTest, AnAdapterAwayLongerThanTheWindowIsReportedOnceAndTakenBackOnArrival)
{
    auto meter = plug(1);
    SerialCommControl c(nullptr, kQuickReopen);
    openOn(c, 1);
    QSignalSpy lost(&c, &CommControl::connectionLost);
    Recorder r;
    r.onEvent = [&] { r.reads.push_back(c.input()); };
    record(c, r);

    meter->unplug();
    ASSERT_TRUE(lost.wait(kWindowMs + 2000));
    EXPECT_TRUE(lost.at(0).at(0).toString().endsWith(QStringLiteral("): 装置が見つかりません。")));
    EXPECT_TRUE(c.waitingForDevice());
    // Other ports coming and going say nothing about this one.
    auto other = plug(2);
    other->unplug();
    settle(2 * kWindowMs);
    EXPECT_FALSE(c.portOpen());
    EXPECT_EQ(lost.count(), 1);

    // Back at three windows: its port appears and is opened at once, with no further report.
    meter = plug(1);
    ASSERT_TRUE(waitFor([&] { return c.portOpen(); }, 3000));
    EXPECT_FALSE(c.waitingForDevice());
    send(*meter, bytes(14));
    ASSERT_TRUE(waitFor([&] { return r.reads.size() == 1; }));
    EXPECT_EQ(r.reads[0], bytes(14));
    EXPECT_EQ(lost.count(), 1);

    // Having worked again, a new loss is a new report.
    meter->unplug();
    ASSERT_TRUE(lost.wait(kWindowMs + 2000));
    EXPECT_EQ(lost.count(), 2);
}

TEST_F(SerialCommControlTest, AWaitingPortIsLookedForOnEveryWordOfArrivalUntilItIsClosed)
{
    auto meter = plug(1);
    SerialCommControl c(nullptr, kQuickReopen);
    PortArrivals* arrivals = nullptr;
    int watches = 0;
    c.setArrivalWatch([&] {
        ++watches;
        auto watch = std::make_unique<PortArrivals>();
        arrivals = watch.get();
        return watch;
    });
    openOn(c, 1);
    QSignalSpy lost(&c, &CommControl::connectionLost);

    meter->unplug();
    ASSERT_TRUE(lost.wait(kWindowMs + 2000));
    ASSERT_NE(arrivals, nullptr);
    // Word comes while nothing is there: it looks for a window and falls back to waiting,
    // silently.
    emit arrivals->arrived();
    settle(kWindowMs + 300);
    EXPECT_FALSE(c.portOpen());
    EXPECT_TRUE(c.waitingForDevice());
    EXPECT_EQ(lost.count(), 1);
    EXPECT_EQ(watches, 1);

    // The operator closes the port: no more looking, even when the meter is back and word
    // comes.
    ASSERT_TRUE(c.setPortOpen(false).ok);
    EXPECT_FALSE(c.waitingForDevice());
    meter = plug(1);
    settle(300);
    EXPECT_FALSE(c.portOpen());
}

TEST_F(SerialCommControlTest, OpeningThePortAgainEndsTheLookingWithoutAReport)
{
    auto meter = plug(1);
    SerialCommControl c(nullptr, kQuickReopen);
    openOn(c, 1);
    QSignalSpy lost(&c, &CommControl::connectionLost);

    meter->unplug();
    settle(300);
    EXPECT_FALSE(c.portOpen());
    auto other = plug(2);
    ASSERT_TRUE(c.setCommPort(2).ok);
    ASSERT_TRUE(c.setPortOpen(true).ok);
    meter = plug(1);
    settle(kWindowMs + 300);
    EXPECT_EQ(lost.count(), 0);
    EXPECT_TRUE(c.portOpen());
    EXPECT_EQ(c.commPort(), 2);
}

TEST_F(SerialCommControlTest, OpenFailuresNameThePortAndTheDevice)
{
    auto meter = plug(1);
    SerialCommControl first;
    openOn(first, 1);

    // The same device again, by its own number and by another link to the same terminal.
    SerialCommControl second;
    ASSERT_TRUE(second.setCommPort(1).ok);
    CommResult r = second.setPortOpen(true);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.description.startsWith(QStringLiteral("COM1 ("))) << r.description.toStdString();
    EXPECT_TRUE(r.description.endsWith(QStringLiteral("): このプログラムが既に使用しています。")))
        << r.description.toStdString();
    EXPECT_FALSE(second.portOpen());

    const QString alias = portDir() + QStringLiteral("/COM3");
    ASSERT_EQ(::symlink(meter->devicePath().c_str(), alias.toUtf8().constData()), 0);
    ASSERT_TRUE(second.setCommPort(3).ok);
    r = second.setPortOpen(true);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.description.endsWith(QStringLiteral("): このプログラムが既に使用しています。")))
        << r.description.toStdString();

    // A link to nothing.
    const QString dangling = portDir() + QStringLiteral("/COM7");
    ASSERT_EQ(::symlink("/nonexistent/tty", dangling.toUtf8().constData()), 0);
    ASSERT_TRUE(second.setCommPort(7).ok);
    r = second.setPortOpen(true);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(
        r.description,
        QStringLiteral("COM7 (%1 -> /nonexistent/tty): 装置が見つかりません。").arg(dangling));

    // Once the first lets go, the second opens it.
    ASSERT_TRUE(first.setPortOpen(false).ok);
    ASSERT_TRUE(second.setCommPort(1).ok);
    EXPECT_TRUE(second.setPortOpen(true).ok);
}

TEST_F(SerialCommControlTest, CommPortIsRefusedOutOfRangeAndWhileOpen)
{
    auto meter = plug(2);
    SerialCommControl c;
    EXPECT_EQ(c.commPort(), 1);
    for (int bad : {0, 256, -3}) {
        const CommResult r = c.setCommPort(bad);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.description,
                  QStringLiteral("COM%1: そのようなポートはありません(ポート番号は1～255です)。")
                      .arg(bad));
        EXPECT_EQ(c.commPort(), 1);
    }
    EXPECT_TRUE(c.setCommPort(15).ok);
    openOn(c, 2);
    const CommResult r = c.setCommPort(3);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.description.startsWith(QStringLiteral("COM2 ("))) << r.description.toStdString();
    EXPECT_TRUE(r.description.endsWith(
        QStringLiteral("): ポートが開いている間は、ポート番号を変えられません。")))
        << r.description.toStdString();
    EXPECT_EQ(c.commPort(), 2);
    const CommResult again = c.setPortOpen(true);
    EXPECT_FALSE(again.ok);
    EXPECT_TRUE(again.description.endsWith(QStringLiteral("): ポートは既に開いています。")))
        << again.description.toStdString();
    EXPECT_TRUE(c.portOpen());
}

} // namespace
} // namespace pelmora::test
