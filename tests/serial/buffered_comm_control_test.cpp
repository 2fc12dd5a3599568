// The shared base of the serial controls on a port in memory: a device that is lost and comes
// back silent, and a receive buffer that overflows. The reopen rule runs on a short window
// here; serial_comm_control_test has it once at the program's own.
#include "fake_comm_control.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace pelmora::test {
namespace {

using namespace std::chrono_literals;

// A sixth of the program's window, looked at more often.
constexpr ReopenTiming kQuickReopen{500ms, 25ms};
constexpr int kWindowMs = static_cast<int>(kQuickReopen.window.count());
constexpr int kRetryMs = static_cast<int>(kQuickReopen.retry.count());

const QString StoppedWorking = QStringLiteral("COM2: 装置が動作しなくなりました。");

class LostDevice : public ::testing::Test
{
protected:
    LostDevice()
    {
        port.setPortOpen(false);
        port.setCommPort(2);
        port.setPortOpen(true);
    }

    // The reports of lost connections so far.
    QStringList reports() const
    {
        QStringList out;
        for (const QList<QVariant>& args : lost)
            out.append(args.at(0).toString());
        return out;
    }

    FakeCommControl port{nullptr, kQuickReopen};
    QSignalSpy lost{&port, &CommControl::connectionLost};
};

TEST_F(LostDevice, AReopenedDeviceThatNeverSendsAgainIsGivenUpAtItsNextFailure)
{
    port.loseDevice();
    EXPECT_TRUE(port.portOpen()); // reopened without a word
    EXPECT_TRUE(reports().isEmpty());

    // It fails again before a single byte came: no second reopen, one report, port closed.
    port.loseDevice();
    EXPECT_FALSE(port.portOpen());
    EXPECT_EQ(reports(), QStringList{StoppedWorking});

    // Opened anew, it has its one quiet reopen again.
    ASSERT_TRUE(port.setPortOpen(true).ok);
    lost.clear();
    port.loseDevice();
    EXPECT_TRUE(port.portOpen());
    EXPECT_TRUE(reports().isEmpty());
}

TEST_F(LostDevice, BytesAfterAReopenProveTheDeviceAndTheNextLossIsReopenedToo)
{
    for (int loss = 0; loss < 3; ++loss) {
        port.loseDevice();
        ASSERT_TRUE(port.portOpen()) << loss;
        port.feed(QByteArray("\x15"));
    }
    EXPECT_TRUE(reports().isEmpty());
}

TEST_F(LostDevice, ADeviceThatCannotBeReopenedIsReportedWithTheReasonOnceItsTimeIsUp)
{
    port.reopenRefusal = QStringLiteral("COM2: 装置が見つかりません。");
    port.feed(QByteArray(5, 'x'));
    QElapsedTimer sinceLoss;
    sinceLoss.start();
    port.loseDevice();
    EXPECT_FALSE(port.portOpen());
    EXPECT_EQ(port.waiting(), 0); // what was waiting went with the device
    EXPECT_TRUE(reports().isEmpty()) << "an adapter gets its time to come back";
    ASSERT_TRUE(lost.wait(kWindowMs + 1000));
    EXPECT_GE(sinceLoss.elapsed(), kWindowMs);
    QTest::qWait(2 * kRetryMs);
    EXPECT_EQ(reports(), QStringList{*port.reopenRefusal});
    EXPECT_FALSE(port.portOpen());
}

TEST_F(LostDevice, ADeviceBackWithinItsTimeIsReopenedWithoutAReport)
{
    port.reopenRefusal = QStringLiteral("COM2: 装置が見つかりません。");
    port.loseDevice();
    EXPECT_FALSE(port.portOpen());
    QTest::qWait(kWindowMs / 2);
    port.reopenRefusal.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return port.portOpen(); }, 1000));
    QTest::qWait(kWindowMs);
    EXPECT_TRUE(reports().isEmpty());
}

TEST_F(LostDevice, OpeningThePortWhileItIsLookedForEndsTheLookingQuietly)
{
    port.reopenRefusal = QStringLiteral("COM2: 装置が見つかりません。");
    port.loseDevice();
    port.reopenRefusal.reset();
    ASSERT_TRUE(port.setPortOpen(true).ok);
    ASSERT_TRUE(port.setPortOpen(false).ok);
    QTest::qWait(kWindowMs + 8 * kRetryMs);
    EXPECT_TRUE(reports().isEmpty());
    EXPECT_FALSE(port.portOpen()) << "closed by the operator, not reopened behind their back";
}

// A run of bytes without zeros that shows where any byte of it came from.
QByteArray pattern(qsizetype size, int start)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(1 + (start + i) % 251);
    return bytes;
}

TEST(ReceiveOverrun, BytesBeyondTheLimitAreLostAndTheHeldOnesStayInOrder)
{
    constexpr qsizetype Limit = CommReceiveQueue::kBufferLimit;
    FakeCommControl port;
    port.setInputLen(0);
    port.setRThreshold(static_cast<int>(Limit)); // the event only once the buffer is full
    QByteArray read;
    QObject::connect(&port, &CommControl::comm, [&] { read = port.input(); });

    // Two arrivals; the second one overflows partway.
    const QByteArray first = pattern(Limit - 10, 0);
    port.feed(first);
    EXPECT_TRUE(read.isEmpty());
    const QByteArray second = pattern(30, static_cast<int>(Limit - 10));
    port.feed(second);
    ASSERT_EQ(read.size(), Limit);
    EXPECT_EQ(read, first + second.left(10));
    EXPECT_EQ(port.waiting(), 0);

    // Once the handler has taken them, reception goes on.
    port.setRThreshold(14);
    read.clear();
    port.feed(pattern(14, 7));
    EXPECT_EQ(read, pattern(14, 7));

    // A buffer held full while nobody reads keeps its oldest bytes.
    port.setRThreshold(static_cast<int>(Limit) + 1);
    port.feed(pattern(Limit, 3));
    port.feed(pattern(100, 0));
    EXPECT_EQ(port.waiting(), Limit);
    port.setInputLen(5);
    EXPECT_EQ(port.input(), pattern(5, 3));
}

} // namespace
} // namespace pelmora::test
