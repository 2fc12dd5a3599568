// A virtual meter's bytes: what the faults do to them and how they are paced.
#include "quorvel/decode.h"
#include "simulated_meter.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>
#include <utility>

namespace metersim {
namespace {

// Each test gets a fresh directory under /tmp for its links, removed afterwards; log_ collects
// what the meter logs.
class SimulatedMeterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp fills in the XXXXXX in place, so the pattern must be a writable array and dir_
        // is taken from it.
        char pattern[] = "/tmp/meter-sim-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    static MeterSetup voltmeter(double volts)
    {
        MeterSetup setup;
        setup.port = 1;
        setup.function = "DCV";
        setup.profile = ValueProfile::constant(volts);
        return setup;
    }

    static std::string readingOf(const std::vector<std::uint8_t>& frame)
    {
        // Decodes a byte vector as one frame and keeps only the reading text.
        return quorvel::decodeFrame({frame.data(), frame.size(), 0}).readingText;
    }

    // Everything waiting on the program's side of the line.
    static std::vector<std::uint8_t> readLine(const std::string& link)
    {
        // The loop stops at the first read returning 0 or -1, which is when nothing more is
        // waiting. If the open failed, the EXPECT records it and an empty vector is returned.
        const int fd = ::open(link.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY);
        EXPECT_GE(fd, 0);
        std::vector<std::uint8_t> out;
        std::uint8_t buffer[512];
        ssize_t n = 0;
        while (fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0)
            out.insert(out.end(), buffer, buffer + n);
        if (fd >= 0)
            ::close(fd);
        return out;
    }

    std::string dir_;
    std::ostringstream log_;
};

TEST_F(SimulatedMeterTest, FaultsSpoilTheFrameAsAsked)
{
    {
        // 1.2341 V shows with four digits, with a space where a minus sign would stand.
        SimulatedMeter m(voltmeter(1.2341), dir_, 1);
        const auto bytes = m.frameBytes(0);
        ASSERT_EQ(bytes.size(), 14U);
        EXPECT_EQ(readingOf(bytes), "DCV, 1.234E+0\r\n");
    }
    {
        MeterSetup setup = voltmeter(1);
        setup.dropProbability = 1;
        // Drop probability 1 drops every byte of the frame.
        EXPECT_TRUE(SimulatedMeter(setup, dir_, 1).frameBytes(0).empty());
    }
    {
        MeterSetup setup = voltmeter(1);
        // Duplicate probability 1 sends each byte twice in a row: 28 bytes in equal pairs.
        setup.duplicateProbability = 1;
        const auto bytes = SimulatedMeter(setup, dir_, 1).frameBytes(0);
        ASSERT_EQ(bytes.size(), 28U);
        for (std::size_t i = 0; i < 28; i += 2)
            EXPECT_EQ(bytes[i], bytes[i + 1]);
    }
    {
        MeterSetup setup = voltmeter(1);
        // Start offset 5 cuts the first frame only. Its remaining 9 bytes match bytes 5 to 13 of
        // the next, complete frame.
        setup.startOffset = 5;
        SimulatedMeter m(setup, dir_, 1);
        const auto first = m.frameBytes(0);
        const auto second = m.frameBytes(0.1);
        ASSERT_EQ(first.size(), 9U);
        ASSERT_EQ(second.size(), 14U);
        EXPECT_TRUE(std::equal(first.begin(), first.end(), second.begin() + 5));
    }
    {
        // Half of the bytes dropped on average; the seed makes it repeatable.
        MeterSetup setup = voltmeter(1);
        // Same seed gives the same bytes per frame. 100 frames of 14 bytes with half dropped
        // average 700, checked between 500 and 900.
        setup.dropProbability = 0.5;
        SimulatedMeter a(setup, dir_, 42);
        SimulatedMeter b(setup, dir_, 42);
        std::size_t total = 0;
        for (int i = 0; i < 100; ++i) {
            const auto bytes = a.frameBytes(i);
            EXPECT_EQ(bytes, b.frameBytes(i));
            total += bytes.size();
        }
        EXPECT_GT(total, 500U);
        EXPECT_LT(total, 900U);
    }
}

TEST_F(SimulatedMeterTest, GarbageBurstsComeOnSchedule)
{
    MeterSetup setup = voltmeter(1);
    // Every 1 s a burst of 4 garbage bytes goes before the frame. The frames at 0, 0.5 and 1.5 are
    // plain, and the one at 1.0 has 18 bytes whose last 14 still decode.
    setup.garbageEverySeconds = 1;
    setup.garbageBytes = 4;
    SimulatedMeter m(setup, dir_, 1);
    std::string error;
    ASSERT_TRUE(m.start(100, &error, log_)) << error;
    EXPECT_EQ(m.frameBytes(0).size(), 14U);
    EXPECT_EQ(m.frameBytes(0.5).size(), 14U);
    const auto burst = m.frameBytes(1.0);
    ASSERT_EQ(burst.size(), 18U);
    EXPECT_EQ(readingOf({burst.begin() + 4, burst.end()}), "DCV, 1.000E+0\r\n");
    EXPECT_EQ(m.frameBytes(1.5).size(), 14U);
}

TEST_F(SimulatedMeterTest, BytesArePacedAtTheLineSpeed)
{
    struct Case
    {
        double intervalSeconds;
        double runSeconds;
        std::size_t bytes;
    };
    // 2400 baud, 10 bits a byte: 240 bytes a second, the first at once.
    const Case cases[] = {{0, 0.5 + 0.5 / 240, 121}, {0.5, 0.6, 28}, {0.5, 0.2, 14}};
    for (const Case& c : cases) {
        MeterSetup setup = voltmeter(2.5);
        setup.intervalSeconds = c.intervalSeconds;
        SimulatedMeter m(setup, dir_, 1);
        std::string error;
        const double t0 = 1000;
        ASSERT_TRUE(m.start(t0, &error, log_)) << error;
        // Summing 0.01 steps drifts, so a last service call at exactly the end time makes sure the
        // final byte time is reached.
        for (double t = 0; t <= c.runSeconds; t += 0.01)
            m.service(t0 + t, log_);
        m.service(t0 + c.runSeconds, log_);
        // Reads what arrived at the program's side of the link during the run.
        const auto line = readLine(m.port().linkPath());
        EXPECT_EQ(line.size(), c.bytes) << c.intervalSeconds << " " << c.runSeconds;
        ASSERT_GE(line.size(), 14U);
        EXPECT_EQ(readingOf({line.begin(), line.begin() + 14}), "DCV, 2.500E+0\r\n");
        m.stop();
    }
}

// The soak lays these lines beside the readings the program showed, so the kind and the time
// each fault went out on the line must be right.
TEST_F(SimulatedMeterTest, FaultsAreLoggedAtTheTimeTheyGoOutOnTheLine)
{
    MeterSetup setup = voltmeter(1);
    setup.port = 2;
    setup.startOffset = 3;
    setup.duplicateProbability = 1;
    setup.unplugAfterSeconds = 1;
    SimulatedMeter m(setup, dir_, 1);
    std::ostringstream faults;
    // Each fault line holds the meter number, a time in milliseconds and the fault kind, read back
    // below in that order.
    m.setFaultLog(&faults, 0);
    std::string error;
    const double t0 = 500;
    ASSERT_TRUE(m.start(t0, &error, log_)) << error;
    m.service(t0, log_);       // first frame: cut at the start, every byte doubled
    m.service(t0 + 0.1, log_); // its 22 bytes are out after 92 ms: the second frame starts
    m.service(t0 + 1.0, log_); // unplugged before anything else

    std::istringstream lines(faults.str());
    std::vector<std::pair<long long, std::string>> seen;
    int meter = 0;
    long long ms = 0;
    std::string what;
    while (lines >> meter >> ms >> what) {
        EXPECT_EQ(meter, 2);
        seen.emplace_back(ms, what);
    }
    // One start-offset line, then 11 duplicate lines for the first frame's 11 bytes left after
    // offset 3, then 14 for the second frame, then the unplug.
    ASSERT_EQ(seen.size(), 1U + 11U + 14U + 1U);
    EXPECT_EQ(seen[0].second, "start-offset");
    EXPECT_EQ(seen[1].second, "duplicate");
    EXPECT_EQ(seen.back().second, "unplug");
    // t0 = 500 s is logged as 500000 ms.
    EXPECT_EQ(seen[0].first, 500000);
    // 11 doubled bytes take 22 byte times (92 ms) before the second frame starts.
    EXPECT_EQ(seen[12].first, 500000 + 92);
    // The unplug is logged at t0 + 1 s, the time it took effect.
    EXPECT_EQ(seen.back().first, 501000);
    m.stop();
}

TEST_F(SimulatedMeterTest, UnplugRemovesTheLinkAndReplugBringsANewTerminal)
{
    MeterSetup setup = voltmeter(1);
    setup.unplugAfterSeconds = 1;
    setup.replugAfterSeconds = 2;
    SimulatedMeter m(setup, dir_, 1);
    std::string error;
    ASSERT_TRUE(m.start(0, &error, log_)) << error;
    const std::string link = m.port().linkPath();
    EXPECT_EQ(std::filesystem::read_symlink(link).string(), m.port().devicePath());

    // Before the unplug, service returns at most 1.0. While unplugged it returns 3.0, the unplug
    // at 1 plus the replug delay of 2.
    EXPECT_DOUBLE_EQ(m.service(0.99, log_) <= 1.0, true);
    m.service(1.0, log_);
    EXPECT_FALSE(m.port().plugged());
    // symlink_status looks at the link itself, so even a dangling link would still count as
    // existing here.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
    EXPECT_DOUBLE_EQ(m.service(2.0, log_), 3.0);

    m.service(3.0, log_);
    EXPECT_TRUE(m.port().plugged());
    // After the replug the link again points at the port's current device path.
    EXPECT_EQ(std::filesystem::read_symlink(link).string(), m.port().devicePath());
    EXPECT_NE(log_.str().find("unplugged"), std::string::npos);

    m.stop();
    // stop removes the link as well.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
}

} // namespace
} // namespace metersim
