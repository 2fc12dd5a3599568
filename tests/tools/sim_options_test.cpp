// The command line of meter-sim and the value profiles.
#include "sim_options.h"

#include <cmath>
#include <gtest/gtest.h>

namespace metersim {
namespace {

// Takes the vector by value so that braced lists can be passed directly.
ParseResult parse(std::vector<std::string> args)
{
    return parseArguments(args);
}

TEST(SimOptions, MetersTakeTheOptionsThatFollowThem)
{
    // Global options come first. Each --meter starts a new setup, and every option after it up to
    // the next --meter belongs to that meter.
    const ParseResult r =
        parse({"--port-dir",     "/tmp/p",     "--seed",         "7",   "--fault-log",    "/tmp/f",
               "--meter",        "3",          "--function",     "OHM", "--range",        "kOM:2",
               "--ramp",         "0,30000,10", "--interval",     "500", "--drop",         "0.1",
               "--duplicate",    "0.2",        "--garbage",      "2,5", "--start-offset", "6",
               "--unplug-after", "4",          "--replug-after", "1.5", "--meter",        "4",
               "--list",         "1,2,3",      "--step",         "0.5", "--function",     "DmA"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.portDirectory, "/tmp/p");
    EXPECT_EQ(r.options.seed, 7U);
    EXPECT_EQ(r.options.faultLogPath, "/tmp/f");
    ASSERT_EQ(r.options.meters.size(), 2U);
    const MeterSetup& a = r.options.meters[0];
    EXPECT_EQ(a.port, 3);
    EXPECT_EQ(a.function, "OHM");
    ASSERT_TRUE(a.range);
    EXPECT_EQ(quorvel::rangeName(*a.range), "kOM:2");
    EXPECT_EQ(a.profile.kind(), ValueProfile::Kind::Ramp);
    // The interval is given in milliseconds and stored in seconds: 500 becomes 0.5. The garbage
    // option "2,5" splits into every 2 seconds and 5 bytes.
    EXPECT_DOUBLE_EQ(a.intervalSeconds, 0.5);
    EXPECT_DOUBLE_EQ(a.dropProbability, 0.1);
    EXPECT_DOUBLE_EQ(a.duplicateProbability, 0.2);
    EXPECT_DOUBLE_EQ(a.garbageEverySeconds, 2);
    EXPECT_EQ(a.garbageBytes, 5);
    EXPECT_EQ(a.startOffset, 6);
    EXPECT_DOUBLE_EQ(a.unplugAfterSeconds, 4);
    EXPECT_DOUBLE_EQ(a.replugAfterSeconds, 1.5);
    const MeterSetup& b = r.options.meters[1];
    EXPECT_EQ(b.port, 4);
    EXPECT_EQ(b.function, "DmA");
    EXPECT_FALSE(b.range);
    // List 1,2,3 with step 0.5: t = 0.6 falls in the second step, so the value is 2.
    EXPECT_DOUBLE_EQ(b.profile.at(0.6), 2); // the step of 0.5 s
    // Without --interval the interval stays 0.
    EXPECT_DOUBLE_EQ(b.intervalSeconds, 0);
}

TEST(SimOptions, WithoutMetersAVoltageAndACurrentMeter)
{
    // With no --meter at all, two default meters are set up on ports 1 and 2.
    const ParseResult r = parse({});
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(r.options.meters.size(), 2U);
    EXPECT_EQ(r.options.meters[0].port, 1);
    EXPECT_EQ(r.options.meters[0].function, "DCV");
    EXPECT_EQ(r.options.meters[1].port, 2);
    EXPECT_EQ(r.options.meters[1].function, "DmA");
    // --help is still recognised after a meter's options.
    EXPECT_TRUE(parse({"--meter", "1", "--help"}).options.help);
    EXPECT_NE(usageText().find("--unplug-after"), std::string::npos);
}

TEST(SimOptions, MistakesAreNamed)
{
    // Each case breaks one rule: a port of 0 or 16, a function before any --meter, an unknown
    // function, a range that is invalid or does not fit the function, a sine with two values or a
    // zero third value, a non-number, a probability above 1, garbage without a byte count, an
    // offset of a whole 14-byte frame, a repeated port, a missing value, an unknown option or a
    // bare word.
    const std::vector<std::vector<std::string>> bad = {
        {"--meter", "0"},
        {"--meter", "16"},
        {"--function", "DCV"},
        {"--meter", "1", "--function", "XYZ"},
        {"--meter", "1", "--range", "DCV:7"},
        {"--meter", "1", "--function", "DCV", "--range", "kOM:2"},
        {"--meter", "1", "--sine", "1,2"},
        {"--meter", "1", "--sine", "1,2,0"},
        {"--meter", "1", "--constant", "abc"},
        {"--meter", "1", "--drop", "1.5"},
        {"--meter", "1", "--garbage", "2"},
        {"--meter", "1", "--start-offset", "14"},
        {"--meter", "1", "--meter", "1"},
        {"--meter", "1", "--interval"},
        {"--meter", "1", "--bogus", "1"},
        {"stray"},
    };
    for (const auto& args : bad) {
        const ParseResult r = parse(args);
        // Only the presence of a message is checked; args.back() labels the failing case.
        EXPECT_NE(r.error, "") << args.back();
    }
}

TEST(ValueProfile, ValuesOverTime)
{
    EXPECT_DOUBLE_EQ(ValueProfile::constant(3.5).at(100), 3.5);

    // sine(5, 2, 8) is centred at 5 with swing 2 over 8 s. A quarter period at t = 2 gives 7, and
    // three quarters at t = 6 gives 3.
    const ValueProfile sine = ValueProfile::sine(5, 2, 8);
    EXPECT_NEAR(sine.at(0), 5, 1e-12);
    EXPECT_NEAR(sine.at(2), 7, 1e-12);
    EXPECT_NEAR(sine.at(6), 3, 1e-12);

    // ramp(10, 20, 4) rises from 10 to 20 over 4 s, so 12.5 at 1 s. At 5 s it has restarted and is
    // 1 s into the next ramp, giving 12.5 again.
    const ValueProfile ramp = ValueProfile::ramp(10, 20, 4);
    EXPECT_DOUBLE_EQ(ramp.at(0), 10);
    EXPECT_DOUBLE_EQ(ramp.at(1), 12.5);
    EXPECT_DOUBLE_EQ(ramp.at(5), 12.5);

    const ValueProfile list = ValueProfile::list({1, 2, 3}, 1);
    EXPECT_DOUBLE_EQ(list.at(0.5), 1);
    EXPECT_DOUBLE_EQ(list.at(1.5), 2);
    // With step 1 the list cycles: 3.2 s is the fourth step, which wraps to the first value.
    EXPECT_DOUBLE_EQ(list.at(3.2), 1);
}

} // namespace
} // namespace metersim
