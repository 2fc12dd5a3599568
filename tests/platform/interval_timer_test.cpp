/*
 * Tests IntervalTimer's ticking rules against real time by running the event loop with
 * QTest::qWait. It ticks only while enabled and with a nonzero period. Setting the period it
 * already has does not restart the wait.
 */
#include "platform/interval_timer.h"

#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using pelmora::IntervalTimer;

struct TickCount
{
    explicit TickCount(IntervalTimer& timer)
    {
        // The connection is tied to context, so it ends when the TickCount is destroyed, even if
        // the timer lives on.
        QObject::connect(&timer, &IntervalTimer::tick, &context, [this] { ++ticks; });
    }
    QObject context;
    int ticks = 0;
};

TEST(IntervalTimer, PeriodZeroDoesNotTickEvenWhenEnabled)
{
    IntervalTimer timer;
    TickCount count(timer);
    timer.setInterval(0);
    timer.setEnabled(true);
    // qWait runs the event loop, which lets queued timer events fire.
    QTest::qWait(150);
    EXPECT_EQ(count.ticks, 0);
    EXPECT_FALSE(timer.isTicking());

    timer.setInterval(20);
    QTest::qWait(150);
    EXPECT_GT(count.ticks, 0);

    timer.setInterval(0);
    const int before = count.ticks;
    QTest::qWait(100);
    EXPECT_EQ(count.ticks, before);
}

TEST(IntervalTimer, TicksOnlyWhileEnabled)
{
    IntervalTimer timer;
    TickCount count(timer);
    timer.setEnabled(false);
    timer.setInterval(20);
    QTest::qWait(120);
    EXPECT_EQ(count.ticks, 0);

    timer.setEnabled(true);
    QTest::qWait(120);
    EXPECT_GT(count.ticks, 0);

    timer.setEnabled(false);
    const int before = count.ticks;
    QTest::qWait(100);
    EXPECT_EQ(count.ticks, before);
}

// A handler sets the running timer's period again many times per period: it must still
// tick once per period instead of being pushed back every time.
TEST(IntervalTimer, SettingTheSamePeriodDoesNotRestartTheInterval)
{
    IntervalTimer timer;
    TickCount count(timer);
    timer.setInterval(100);

    QTimer resetter;
    // Every 20 ms sets the same 100 ms period again.
    QObject::connect(&resetter, &QTimer::timeout, [&] { timer.setInterval(100); });
    resetter.start(20);
    QTest::qWait(650);
    resetter.stop();

    // Over 650 ms at least three ticks must come. A timer restarted on every set would never reach
    // its 100 ms and would not tick.
    EXPECT_GE(count.ticks, 3);
    EXPECT_TRUE(timer.isTicking());
}

} // namespace
