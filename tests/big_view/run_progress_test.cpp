// The run in progress as the big view follows it from the run's record: started, one point a
// second with the seconds left, and no run once it ends or a new start stops it; a display that
// comes in the middle of a run is given the run so far.
#include "big_view/run_progress.h"
#include "measurement/run_record.h"

#include <gtest/gtest.h>

namespace pelmora {
namespace {

class RecordedProgress : public RunProgressDisplay
{
public:
    void showRunStarted(double seconds, const QString& remaining) override
    {
        calls << QStringLiteral("start %1 %2").arg(seconds).arg(remaining);
    }
    void showRunPoint(int second, double power, const QString& remaining) override
    {
        calls << QStringLiteral("point %1 %2 %3").arg(second).arg(power).arg(remaining);
    }
    void showNoRun() override { calls << QStringLiteral("none"); }

    QStringList calls;
};

RunInput watts(float power)
{
    return {1.0, 2.0, power};
}

TEST(RunProgress, FollowsTheRecordFromStartToEnd)
{
    RunRecord record;
    RecordedProgress shown;
    RunProgressFeed feed(record, shown);
    EXPECT_EQ(shown.calls, QStringList({"none"}));

    record.clear();
    record.start(QStringLiteral("3"), 3, QDateTime::currentDateTime());
    record.append(watts(1.5f));
    record.append(watts(2));
    record.append(watts(2.5f));
    record.finish();
    EXPECT_EQ(shown.calls, QStringList({"none", "none", "start 3 3", "point 1 1.5 2",
                                        "point 2 2 1", "point 3 2.5 0", "none"}));
}

TEST(RunProgress, ADisplayComingInTheMiddleGetsTheRunSoFar)
{
    RunRecord record;
    record.start(QStringLiteral("1,000"), 1000, QDateTime::currentDateTime());
    record.append(watts(3));
    record.append(watts(4));
    RecordedProgress shown;
    RunProgressFeed feed(record, shown);
    EXPECT_EQ(shown.calls, QStringList({"start 1000 998", "point 1 3 998", "point 2 4 998"}));

    // A new start stops the run.
    shown.calls.clear();
    record.clear();
    EXPECT_EQ(shown.calls, QStringList({"none"}));

    // A finished run is no run in progress.
    record.start(QStringLiteral("1"), 1, QDateTime::currentDateTime());
    record.append(watts(5));
    record.finish();
    RecordedProgress later;
    RunProgressFeed again(record, later);
    EXPECT_EQ(later.calls, QStringList({"none"}));
}

} // namespace
} // namespace pelmora
