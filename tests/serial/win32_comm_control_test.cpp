// The Windows serial control against COM ports fed by meter-sim, under Wine: run by
// tests/windows/wine_program_test.sh, which says through the environment which port streams
// frames of which value, which ones vanish a few seconds after the start (one coming back within
// a second, one after ten), and which one has nothing behind it.
#include "quorvel/frame_encoder.h"
#include "serial/win32_comm_control.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace pelmora {
namespace {

int portFromEnvironment(const char* name)
{
    return qEnvironmentVariableIntValue(name);
}

class Win32CommControlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        streaming = portFromEnvironment("PELMORA_TEST_STREAMING_PORT");
        vanishing = portFromEnvironment("PELMORA_TEST_VANISHING_PORT");
        absent = portFromEnvironment("PELMORA_TEST_ABSENT_PORT");
        gone = portFromEnvironment("PELMORA_TEST_GONE_PORT");
        if (streaming == 0 || vanishing == 0 || absent == 0)
            GTEST_SKIP() << "needs the meter ports of wine_program_test.sh";
    }

    // The meter line as the program sets it, on port `port`.
    static CommResult openOn(Win32CommControl& c, int port)
    {
        c.setInputLen(14);
        c.setRThreshold(14);
        c.setInputMode(InputMode::Binary);
        c.setNullDiscard(true);
        c.setHandshaking(Handshaking::None);
        EXPECT_TRUE(c.setSettings(*SerialSettings::parse(QStringLiteral("2400,N,8,1"))).ok);
        c.setRTSEnable(true);
        EXPECT_TRUE(c.setCommPort(port).ok);
        return c.setPortOpen(true);
    }

    // The frame the streaming meter sends, over and over.
    static QByteArray streamedFrame()
    {
        const double value = qEnvironmentVariable("PELMORA_TEST_STREAMING_VOLTS").toDouble();
        const auto range = quorvel::autoRange("DCV", value);
        const auto reading = range ? quorvel::encodeReading(*range, value) : std::nullopt;
        if (!reading)
            return {};
        return QByteArray(reinterpret_cast<const char*>(reading->frame.data()),
                          static_cast<qsizetype>(reading->frame.size()));
    }

    int streaming = 0;
    int vanishing = 0; // back a second after it went
    int gone = 0;      // back only after ten seconds
    int absent = 0;
};

TEST_F(Win32CommControlTest, EveryThresholdOfBytesIsOneEventAndNoByteIsLostOrRepeated)
{
    Win32CommControl c;
    const CommResult opened = openOn(c, streaming);
    ASSERT_TRUE(opened.ok) << opened.description.toStdString();
    QByteArray stream;
    int events = 0;
    std::vector<int> sizes;
    QObject::connect(&c, &CommControl::comm, &c, [&] {
        ++events;
        EXPECT_EQ(c.commEvent(), CommEvent::Receive);
        const QByteArray read = c.input();
        sizes.push_back(static_cast<int>(read.size()));
        stream += read;
    });

    // A frame takes 58 ms at 2400 baud: a second and a half is two dozen frames.
    QTest::qWait(1500);
    ASSERT_GE(events, 15);
    EXPECT_EQ(sizes, std::vector<int>(sizes.size(), 14)) << "one event per 14 bytes";

    // After the first whole frame, the stream is that frame again and again.
    const QByteArray frame = streamedFrame();
    ASSERT_EQ(frame.size(), 14);
    const qsizetype first = stream.indexOf(frame);
    ASSERT_GE(first, 0);
    ASSERT_LT(first, 14);
    for (qsizetype at = first; at + 14 <= stream.size(); at += 14)
        ASSERT_EQ(stream.mid(at, 14), frame) << "at byte " << at;
}

TEST_F(Win32CommControlTest, InBufferCountZeroDropsWhatWaitsAndReadingGoesOn)
{
    Win32CommControl c;
    ASSERT_TRUE(openOn(c, streaming).ok);
    c.setRThreshold(0); // no events: the test reads by itself
    QTest::qWait(500);
    EXPECT_GE(c.inBufferCount(), 28);
    c.setInBufferCount(0);
    EXPECT_LT(c.inBufferCount(), 14) << "at most what came in since";
    QTest::qWait(300);
    EXPECT_GE(c.inBufferCount(), 14) << "the port still reads";

    // InputLen takes at most that many bytes; 0 takes everything.
    EXPECT_EQ(c.input().size(), 14);
    c.setInputLen(0);
    QTest::qWait(200);
    const int waiting = c.inBufferCount();
    EXPECT_GE(c.input().size(), waiting);
    EXPECT_LT(c.inBufferCount(), 14);
}

TEST_F(Win32CommControlTest, OpenFailuresNameThePortInJapanese)
{
    Win32CommControl c;
    ASSERT_TRUE(c.setCommPort(absent).ok);
    CommResult r = c.setPortOpen(true);
    EXPECT_FALSE(r.ok);
    // Without a device the name does not open, or (Wine's link to nothing) it opens without a
    // line state and the driver's error code is told.
    const QRegularExpression absentText(
        QStringLiteral(
            "^COM%1: (装置が見つかりません|ポートを開けません\\(エラー [1-9][0-9]*\\))。$")
            .arg(absent));
    EXPECT_TRUE(absentText.match(r.description).hasMatch()) << r.description.toStdString();
    EXPECT_FALSE(c.portOpen());

    Win32CommControl first;
    ASSERT_TRUE(openOn(first, streaming).ok);
    r = openOn(c, streaming);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.description,
              QStringLiteral("COM%1: このプログラムが既に使用しています。").arg(streaming));
    EXPECT_FALSE(c.portOpen());

    // Once the first lets go, the second opens it; an open port keeps its number.
    ASSERT_TRUE(first.setPortOpen(false).ok);
    ASSERT_TRUE(c.setPortOpen(true).ok);
    r = c.setCommPort(absent);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.description.startsWith(QStringLiteral("COM%1: ").arg(streaming)));
    EXPECT_EQ(c.commPort(), streaming);
    EXPECT_FALSE(c.setPortOpen(true).ok);
    EXPECT_TRUE(c.portOpen());

    for (int bad : {0, 256}) {
        Win32CommControl other;
        r = other.setCommPort(bad);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.description.startsWith(QStringLiteral("COM%1: ").arg(bad)));
    }
}

TEST_F(Win32CommControlTest, AnAdapterBackSoonIsTakenUpSilentlyOneAwayLongIsReportedOnceAndTakenBackLater)
{
    if (gone == 0)
        GTEST_SKIP() << "needs the port of wine_program_test.sh that stays away";
    // meter-sim pulls both a few seconds after its start; the one comes back a second later,
    // the other ten seconds later.
    Win32CommControl back;
    Win32CommControl away;
    CommResult opened = openOn(back, vanishing);
    ASSERT_TRUE(opened.ok) << opened.description.toStdString();
    opened = openOn(away, gone);
    ASSERT_TRUE(opened.ok) << opened.description.toStdString();
    int backEvents = 0;
    int awayEvents = 0;
    QObject::connect(&back, &CommControl::comm, &back, [&] {
        ++backEvents;
        back.input();
    });
    QObject::connect(&away, &CommControl::comm, &away, [&] {
        ++awayEvents;
        away.input();
    });
    QSignalSpy backLost(&back, &CommControl::connectionLost);
    QSignalSpy awayLost(&away, &CommControl::connectionLost);

    ASSERT_TRUE(QTest::qWaitFor([&] { return !back.portOpen(); }, 15000)) << "never pulled";
    EXPECT_GT(backEvents, 0) << "it streamed before it went";
    QElapsedTimer gap;
    gap.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return back.portOpen(); }, 5000)) << "not taken up again";
    const int before = backEvents;
    EXPECT_TRUE(QTest::qWaitFor([&] { return backEvents > before + 3; }, 3000));

    ASSERT_TRUE(awayLost.wait(10000));
    EXPECT_GE(gap.elapsed(), kReopenWindow.count() - 500);
    EXPECT_GT(awayEvents, 0);
    EXPECT_FALSE(away.portOpen());
    QTest::qWait(600);
    EXPECT_EQ(awayLost.count(), 1);
    EXPECT_EQ(awayLost.at(0).at(0).toString(),
              QStringLiteral("COM%1: 装置が見つかりません。").arg(gone));
    EXPECT_EQ(backLost.count(), 0);
    EXPECT_TRUE(back.portOpen());

    // Once the meter is back the port opens again by itself, without a second report: on the
    // word of its arrival, or here (Wine announces no COM-port arrivals) at the slower look that
    // a waiting port takes anyway. It reads as before.
    EXPECT_TRUE(away.waitingForDevice());
    ASSERT_TRUE(QTest::qWaitFor([&] { return away.portOpen(); }, 15000));
    const int awayBefore = awayEvents;
    EXPECT_TRUE(QTest::qWaitFor([&] { return awayEvents > awayBefore + 3; }, 3000));
    EXPECT_EQ(awayLost.count(), 1);
}

} // namespace
} // namespace pelmora
