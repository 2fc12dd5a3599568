// The overlapped read loop against a fake driver: what it does when reads complete at once with
// nothing (a pause, then another try), when bytes keep coming, when a read cannot start again,
// when the port stops answering and when a cancelled read is never given back.
#include "serial/overlapped_reader.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace pelmora {
namespace {

// How the fake driver completes one read.
struct Completion
{
    bool completes = true;     // false: never, not even when cancelled
    std::uint64_t afterMs = 0; // after its start
    std::string bytes;
    bool fails = false;
    bool answers = true; // the port still answers ClearCommError afterwards
};

class FakeDriver : public OverlappedReader::Io
{
public:
    std::function<Completion(int read)> script = [](int) { return Completion{}; };
    int failStartsFrom = -1; // the read number from which starting fails
    bool answering = true;   // ClearCommError answers at all

    int started = 0;
    std::size_t lastAsked = 0;
    std::uint64_t clock = 1000;
    std::uint64_t waited = 0; // milliseconds spent in waits with a timeout

    bool startRead(std::size_t bytes) override
    {
        if (failStartsFrom >= 0 && started >= failStartsFrom)
            return false;
        current_ = script(started++);
        startedAt_ = clock;
        lastAsked = bytes;
        return true;
    }
    bool waitRead(unsigned ms) override
    {
        if (current_.completes) {
            clock = std::max(clock, startedAt_ + current_.afterMs);
            return true;
        }
        clock += ms;
        waited += ms;
        return false;
    }
    bool readResult(std::size_t& got) override
    {
        if (current_.fails)
            return false;
        buffer_ = current_.bytes;
        got = buffer_.size();
        return true;
    }
    const char* readBuffer() const override { return buffer_.data(); }
    std::size_t readBufferSize() const override { return 4096; }
    bool clearErrors(std::size_t& waiting) override
    {
        waiting = 0;
        return answering && current_.answers;
    }
    void cancelRead() override {}
    std::uint64_t nowMs() override { return clock; }

private:
    Completion current_;
    std::uint64_t startedAt_ = 0;
    std::string buffer_;
};

// One wake-up as the owner gives it: the read's event, or the timer of a pause, which is kept
// to the millisecond.
OverlappedReader::Next wakeUp(OverlappedReader& reader, FakeDriver& driver, std::string& out)
{
    const OverlappedReader::Next next = reader.collect(out);
    driver.clock += next.comeBackMs;
    return next;
}

TEST(OverlappedReaderTest, ReadsThatCompleteAtOnceWithNothingPauseAndAreALostDeviceOnlyInTheEnd)
{
    FakeDriver driver; // every read: done at once, no bytes, the port still answering
    OverlappedReader reader(driver);
    ASSERT_TRUE(reader.start());
    const std::uint64_t began = driver.clock;
    std::string out;
    int wakeUps = 0;
    OverlappedReader::Next next;
    while (!next.lost && wakeUps < 1000) {
        const int before = driver.started;
        next = reader.collect(out);
        ++wakeUps;
        // Each wake-up takes one empty read and hands the pause to the owner.
        EXPECT_LE(driver.started - before, 1);
        if (next.lost)
            break;
        EXPECT_EQ(next.comeBackMs, OverlappedReader::kBackOffMs);
        EXPECT_FALSE(reader.pending());
        // Called again before the pause is over (the handler asked how much is waiting), it
        // starts no read and says how long is left.
        const int paused = driver.started;
        driver.clock += 20;
        EXPECT_EQ(reader.collect(out).comeBackMs, OverlappedReader::kBackOffMs - 20);
        EXPECT_EQ(driver.started, paused);
        driver.clock += OverlappedReader::kBackOffMs - 20;
    }
    EXPECT_TRUE(next.lost);
    EXPECT_EQ(wakeUps, OverlappedReader::kEmptyReadsForLoss);
    EXPECT_GE(driver.clock - began,
              (OverlappedReader::kEmptyReadsForLoss - 1) * OverlappedReader::kBackOffMs);
    EXPECT_TRUE(out.empty());
}

TEST(OverlappedReaderTest, ADriverThatSettlesAfterSomeImmediateEmptyReadsIsNoLoss)
{
    FakeDriver driver;
    // Runs of immediate empty reads just short of a loss, then bytes; again and again.
    const int run = OverlappedReader::kEmptyReadsForLoss - 1;
    driver.script = [run](int read) {
        Completion c;
        if (read % (run + 1) == run)
            c.bytes = "xy";
        return c;
    };
    OverlappedReader reader(driver);
    ASSERT_TRUE(reader.start());
    std::string out;
    int pauses = 0;
    for (int i = 0; i < 10 * (run + 1); ++i) {
        const OverlappedReader::Next next = wakeUp(reader, driver, out);
        ASSERT_FALSE(next.lost) << "wake-up " << i;
        pauses += next.comeBackMs > 0 ? 1 : 0;
    }
    EXPECT_GT(pauses, 5 * run);
    EXPECT_GE(out.size(), 8u);
    EXPECT_EQ(out.find_first_not_of("xy"), std::string::npos);
}

TEST(OverlappedReaderTest, APortThatStopsAnsweringDuringAPauseIsLostWithoutAnotherRead)
{
    FakeDriver driver;
    OverlappedReader reader(driver);
    ASSERT_TRUE(reader.start());
    std::string out;
    ASSERT_EQ(wakeUp(reader, driver, out).comeBackMs, OverlappedReader::kBackOffMs);
    const int started = driver.started;
    driver.answering = false; // the adapter was pulled meanwhile
    EXPECT_TRUE(reader.collect(out).lost);
    EXPECT_EQ(driver.started, started);
    EXPECT_FALSE(reader.pending());
    EXPECT_FALSE(reader.pausing());
}

TEST(OverlappedReaderTest, ASilentMeterIsNoLoss)
{
    FakeDriver driver;
    // The idle read runs out after a second with nothing, now and then a few bytes.
    driver.script = [](int read) {
        Completion c;
        c.afterMs = 1000;
        if (read % 50 == 49)
            c.bytes = "abc";
        return c;
    };
    OverlappedReader reader(driver);
    ASSERT_TRUE(reader.start());
    std::string out;
    for (int i = 0; i < 500; ++i) {
        const OverlappedReader::Next next = reader.collect(out);
        ASSERT_FALSE(next.lost) << "wake-up " << i;
        EXPECT_EQ(next.comeBackMs, 0u) << "an idle read that ran out is no reason to pause";
    }
    std::string expected;
    for (int read = 0; read + 1 < driver.started; ++read)
        if (read % 50 == 49)
            expected += "abc";
    EXPECT_EQ(out, expected);
    EXPECT_FALSE(expected.empty());
}

TEST(OverlappedReaderTest, OneWakeUpTakesABoundedNumberOfReadsAndBytesKeepTheirOrder)
{
    FakeDriver driver;
    // Bytes are always there, with an immediate empty read now and then that is no loss.
    driver.script = [](int read) {
        Completion c;
        if (read % 7 != 6)
            c.bytes = std::string(1, static_cast<char>('A' + read % 26));
        return c;
    };
    OverlappedReader reader(driver);
    ASSERT_TRUE(reader.start());
    std::string out;
    for (int i = 0; i < 200; ++i) {
        const int before = driver.started;
        ASSERT_FALSE(wakeUp(reader, driver, out).lost);
        EXPECT_LE(driver.started - before, OverlappedReader::kMaxTurns);
    }
    std::string expected;
    for (int read = 0; read + 1 < driver.started; ++read)
        if (read % 7 != 6)
            expected += static_cast<char>('A' + read % 26);
    EXPECT_EQ(out, expected);
    EXPECT_TRUE(reader.pending() || reader.pausing());
}

TEST(OverlappedReaderTest, FailuresAreALostDevice)
{
    struct Case
    {
        const char* what;
        Completion first;
        int failStartsFrom;
    };
    const Case cases[] = {
        {"the read fails", {true, 0, "", true, true}, -1},
        {"an empty read and the port answers no more", {true, 1000, "", false, false}, -1},
        {"an immediate empty read and the port answers no more", {true, 0, "", false, false}, -1},
        {"a new read cannot start after bytes", {true, 0, "ab", false, true}, 1},
        {"a new read cannot start after an empty one", {true, 1000, "", false, true}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDriver driver;
        driver.script = [&](int) { return c.first; };
        driver.failStartsFrom = c.failStartsFrom;
        OverlappedReader reader(driver);
        ASSERT_TRUE(reader.start());
        std::string out;
        EXPECT_TRUE(reader.collect(out).lost);
        EXPECT_FALSE(reader.pending());
    }

    FakeDriver refusing;
    refusing.failStartsFrom = 0;
    OverlappedReader reader(refusing);
    EXPECT_FALSE(reader.start());
}

TEST(OverlappedReaderTest, ACancelledReadIsWaitedForABoundedTime)
{
    FakeDriver driver;
    driver.script = [](int) {
        Completion c;
        c.completes = false;
        return c;
    };
    OverlappedReader reader(driver);
    ASSERT_TRUE(reader.start());
    std::string out;
    EXPECT_FALSE(reader.collect(out).lost); // nothing yet
    EXPECT_FALSE(reader.stop());
    EXPECT_EQ(driver.waited, OverlappedReader::kCancelWaitMs);
    EXPECT_FALSE(reader.pending());

    // A driver that gives the read back is done with it.
    FakeDriver kind;
    kind.script = [](int) {
        Completion c;
        c.afterMs = 1000;
        return c;
    };
    OverlappedReader other(kind);
    ASSERT_TRUE(other.start());
    EXPECT_TRUE(other.stop());
    EXPECT_TRUE(other.stop()); // nothing pending any more
}

} // namespace
} // namespace pelmora
