/*
 * Tests a timer that keeps two clocks: the real one it is given as a function, and a virtual one
 * that setTime() sets, that advances at tick() and that can be stopped. Most tests let real time
 * pass, tick, and then read the virtual time. Lower bounds are exact, since the wait is measured;
 * upper bounds get some slack, since the machine may be late.
 */
#include <gtest/gtest.h>

#include "engine/core/Timer.h"
#include "engine/platform/Clock.h"
#include "engine/platform/WorkerThread.h"

using krv::u32;
using krv::core::CTimer;

// Real time is the monotonic clock; these tests wait for it and allow for a busy machine.
namespace
{
constexpr u32 Slack = 200;

// Polls the clock instead of relying on one long sleep. The unsigned difference stays right when
// the 32-bit milliseconds wrap between the two readings.
void waitAtLeast(const CTimer& timer, u32 milliseconds)
{
    const u32 begin = timer.getRealTime();
    while (timer.getRealTime() - begin < milliseconds)
    {
        krv::core::sleep(1);
    }
}
} // namespace

TEST(Timer, VirtualTimeMovesOnlyAtTick)
{
    CTimer timer(&krv::platform::getMonotonicMilliseconds);
    timer.setTime(0);
    EXPECT_EQ(timer.getTime(), 0u);
    waitAtLeast(timer, 30);
    EXPECT_EQ(timer.getTime(), 0u);
    timer.tick();
    EXPECT_GE(timer.getTime(), 30u);
    EXPECT_LT(timer.getTime(), 30u + Slack);
}

TEST(Timer, StoppedTimeStandsStillAndResumesWhereItStopped)
{
    CTimer timer(&krv::platform::getMonotonicMilliseconds);
    timer.setTime(1000);
    timer.stop();
    EXPECT_TRUE(timer.isStopped());
    EXPECT_EQ(timer.getTime(), 1000u);
    waitAtLeast(timer, 100);
    timer.tick();
    EXPECT_EQ(timer.getTime(), 1000u);

    timer.start();
    EXPECT_FALSE(timer.isStopped());
    EXPECT_EQ(timer.getTime(), 1000u);
    waitAtLeast(timer, 20);
    timer.tick();
    EXPECT_GE(timer.getTime(), 1020u);
    EXPECT_LT(timer.getTime(), 1020u + Slack);
}

TEST(Timer, StopsNest)
{
    CTimer timer(&krv::platform::getMonotonicMilliseconds);
    timer.setTime(500);
    timer.stop();
    timer.stop();
    timer.start();
    // One of two stops is still open, so the following wait must leave no trace in the time.
    EXPECT_TRUE(timer.isStopped());
    waitAtLeast(timer, 20);
    timer.tick();
    EXPECT_EQ(timer.getTime(), 500u);
    timer.start();
    EXPECT_FALSE(timer.isStopped());
    EXPECT_EQ(timer.getTime(), 500u);
}

TEST(Timer, VirtualTimeWrapsModulo2Pow32)
{
    CTimer timer(&krv::platform::getMonotonicMilliseconds);
    // 16 ms before the wrap, so waiting 30 ms ends at 30 - 16 = 14.
    timer.setTime(0xFFFFFFF0u);
    waitAtLeast(timer, 30);
    timer.tick();
    const u32 now = timer.getTime();
    EXPECT_GE(now, 14u);
    EXPECT_LT(now, 14u + Slack);
}

TEST(Timer, RealTimeIsMonotonicMilliseconds)
{
    CTimer timer(&krv::platform::getMonotonicMilliseconds);
    const u32 before = timer.getRealTime();
    krv::core::sleep(25);
    const u32 elapsed = timer.getRealTime() - before;
    EXPECT_GE(elapsed, 25u);
    EXPECT_LT(elapsed, 25u + Slack);
}
