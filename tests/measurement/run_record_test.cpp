// The run record on its own: what a tick adds, what finishing computes, and what its
// observers are told.
#include "measurement/run_record.h"

#include <gtest/gtest.h>

namespace pelmora {
namespace {

TEST(RunRecord, TicksKeepTheSampleTextsThePeakAndTheSingleSum)
{
    RunRecord record;
    record.start("3", 3, {});
    record.append({12.5, 1.0 / 3, 0.1f});
    record.append({-0.000012, 1e15, 7.5f});
    record.append({0, 0, 7.5f}); // an equal power is no new peak
    ASSERT_EQ(record.tickCount(), 3);
    EXPECT_EQ(record.sample(0).meter1Text, "12.5");
    EXPECT_EQ(record.sample(0).meter2Text, "0.333333333333333");
    EXPECT_EQ(record.sample(0).powerText, "0.1");
    EXPECT_EQ(record.sample(1).meter1Text, "-1.2E-05");
    EXPECT_EQ(record.sample(1).meter2Text, "1E+15");
    EXPECT_EQ(record.sample(1).values.power, 7.5f);
    EXPECT_EQ(record.peakPower(), 7.5f);
    EXPECT_EQ(record.energySum(), (0.1f + 7.5f) + 7.5f) << "summed in single precision";
    // Three ticks fill the three seconds entered.
    EXPECT_TRUE(record.timeIsUp());

    record.finish();
    EXPECT_TRUE(record.isFinished());
    EXPECT_EQ(record.meanPower(), record.energySum() / 3.0f);
    EXPECT_EQ(record.results().time, "3");
    // The mean is 15.1 / 3, shown as 5.033333.
    EXPECT_EQ(record.results().average, "5.033333");
    EXPECT_EQ(record.results().powerMax, "7.5");
    EXPECT_EQ(record.results().energy, "15.1");
}

TEST(RunRecord, TheTimeIsShownWithoutSeparatorsAndAFullCountGivesTheSecondsMeasured)
{
    // Each row gives the text typed, the seconds parsed from it, and the text shown. Thousands
    // separators are dropped, while spaces and the exponent are kept.
    const struct
    {
        const char* entry;
        double seconds;
        const char* shown;
    } rows[] = {{"1,000", 1000, "1000"},
                {"12,345,678.5", 12345678.5, "12345678.5"},
                {" 2E0 ", 2, " 2E0 "},
                {"-5", -5, "-5"}};
    RunRecord record;
    for (const auto& r : rows) {
        record.clear();
        record.start(r.entry, r.seconds, {});
        EXPECT_EQ(record.enteredTime(), r.entry);
        EXPECT_EQ(record.timeText(), r.shown);
    }

    // 100000 s asked for, the count full at 32767.
    record.clear();
    record.start("100,000", 100000, {});
    // The count fills at kLongestRun (32767) before the 100000 seconds asked for. So isFull is
    // true while timeIsUp is false, and the extra append adds nothing. The time shown is then the
    // tick count, 32767, and the energy is 2 × 32767 = 65534.
    for (int i = 0; i < kLongestRun; ++i)
        record.append({0, 0, 2});
    EXPECT_TRUE(record.isFull());
    EXPECT_FALSE(record.timeIsUp());
    record.append({0, 0, 2});
    EXPECT_EQ(record.tickCount(), kLongestRun) << "nothing beyond the count";
    record.finish();
    EXPECT_EQ(record.results().time, "32767");
    EXPECT_EQ(record.results().energy, "65534");
}

TEST(RunRecord, ObserversHearOfEveryChangeAfterItIsMade)
{
    RunRecord record;
    QStringList heard;
    QObject::connect(&record, &RunRecord::cleared,
                     [&] { heard << QStringLiteral("cleared %1").arg(record.tickCount()); });
    // The index starts at 0 and tickCount already includes the new sample, so each signal comes
    // after the change.
    QObject::connect(&record, &RunRecord::sampleAppended, [&](int index) {
        heard << QStringLiteral("sample %1 of %2: %3")
                     .arg(index)
                     .arg(record.tickCount())
                     .arg(record.sample(index).powerText);
    });
    QObject::connect(&record, &RunRecord::finished,
                     [&] { heard << "finished " + record.results().average; });

    // Two ticks of power 1 and 2 give a mean of 1.5, as the finished message shows.
    record.start("2", 2, {});
    record.append({0, 0, 1});
    record.append({0, 0, 2});
    record.finish();
    record.clear();

    EXPECT_EQ(heard,
              QStringList({"sample 0 of 1: 1", "sample 1 of 2: 2", "finished 1.5", "cleared 0"}));
    // After clear every total and text is back to empty or zero.
    EXPECT_FALSE(record.isFinished());
    EXPECT_TRUE(record.results().time.isEmpty());
    EXPECT_TRUE(record.enteredTime().isEmpty());
    EXPECT_EQ(record.peakPower(), 0.0f);
    EXPECT_EQ(record.energySum(), 0.0f);
}

} // namespace
} // namespace pelmora
