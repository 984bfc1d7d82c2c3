/*
 * Drives the thread wrapper through start, join, restart, priority changes and refused operations,
 * then checks the mutex from two threads. Routines are plain functions taking one number, so they
 * talk to the tests through file-level atomics, which a test sets before it starts a thread that
 * uses them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <sched.h>
#include <thread>

#include "engine/core/Mutex.h"
#include "engine/platform/WorkerThread.h"

using krv::s32;
using krv::core::CThread;

namespace
{

std::atomic<int> s_runs{0};
std::atomic<bool> s_release{false};

s32 countRun(s32 argument)
{
    s_runs += argument;
    return argument;
}

s32 waitForRelease(s32)
{
    // Holds the thread alive until the test sets the flag, so checks on a running thread do not
    // depend on timing.
    while (!s_release)
    {
        krv::core::sleep(1);
    }
    return 0;
}

// -1 is no scheduling class, so a routine that never reported cannot pass for one that did.
std::atomic<int> s_policy{-1};

// Waits until the test lets it go, then reports the scheduling class it runs under.
s32 reportPolicyWhenReleased(s32)
{
    waitForRelease(0);
    s_policy = sched_getscheduler(0);
    return 0;
}

class CCounterThread : public CThread
{
public:
    // Joins here because value and the run override are gone once the base destructor begins.
    ~CCounterThread() override { join(); }
    std::atomic<int> value{0};

protected:
    s32 run() override
    {
        value = 7;
        return 0;
    }
};

} // namespace

TEST(Thread, RunsItsRoutineAndCanBeStartedAgainAfterJoin)
{
    s_runs = 0;
    CThread thread(&countRun, 3);
    EXPECT_FALSE(thread.isRunning());
    ASSERT_TRUE(thread.start());
    EXPECT_TRUE(thread.isRunning());
    thread.join();
    EXPECT_FALSE(thread.isRunning());
    EXPECT_EQ(s_runs, 3);
    ASSERT_TRUE(thread.start());
    thread.join();
    EXPECT_EQ(s_runs, 6);
}

TEST(Thread, StartingAStartedThreadFailsAndCreatesNothing)
{
    s_release = false;
    CThread thread(&waitForRelease, 0);
    ASSERT_TRUE(thread.start());
    EXPECT_FALSE(thread.start());
    s_release = true;
    thread.join();
    EXPECT_FALSE(thread.isRunning());
}

TEST(Thread, OverriddenRunAndEmptyRoutine)
{
    CCounterThread derived;
    ASSERT_TRUE(derived.start());
    derived.join();
    EXPECT_EQ(derived.value, 7);

    // With neither a routine nor an override, the thread must still start and end.
    CThread empty;
    ASSERT_TRUE(empty.start());
    empty.join();
}

TEST(Thread, PriorityIsKeptUntilStartAndThenApplied)
{
    s_release = false;
    s_policy = -1;
    CThread thread(&reportPolicyWhenReleased, 0);
    // False because there is no thread to change yet, but the value is kept for start.
    EXPECT_FALSE(thread.setPriority(1));
    ASSERT_TRUE(thread.start());
    // start has applied the kept priority by the time it returns.
    s_release = true;
    thread.join();
    EXPECT_EQ(s_policy, SCHED_IDLE);

    s_release = false;
    ASSERT_TRUE(thread.start());
    // The routine is still held, so the change lands before it reads its class.
    EXPECT_TRUE(thread.setPriority(0));
    s_release = true;
    thread.join();
    EXPECT_EQ(s_policy, SCHED_OTHER);
}

TEST(Thread, SuspendResumeAndTerminateAreNotOffered)
{
    s_release = false;
    CThread thread(&waitForRelease, 0);
    EXPECT_FALSE(thread.suspend());
    ASSERT_TRUE(thread.start());
    EXPECT_FALSE(thread.suspend());
    EXPECT_FALSE(thread.isSuspended());
    EXPECT_FALSE(thread.resume());
    EXPECT_FALSE(thread.terminate());
    EXPECT_TRUE(thread.isRunning());
    s_release = true;
}

TEST(Mutex, IsRecursiveAndExcludesOtherThreads)
{
    krv::core::CMutex mutex;
    mutex.lock();
    EXPECT_TRUE(mutex.tryLock());
    bool otherGotIt = true;
    // The owner could lock again, so exclusion shows only from another thread. Joining before the
    // read keeps the plain bool free of a race.
    std::thread other([&] { otherGotIt = mutex.tryLock(); });
    other.join();
    EXPECT_FALSE(otherGotIt);
    // Two unlocks match the lock and the successful tryLock; after one, the mutex would still be
    // held.
    mutex.unlock();
    mutex.unlock();
    std::thread after(
        [&]
        {
            otherGotIt = mutex.tryLock();
            if (otherGotIt)
            {
                mutex.unlock();
            }
        });
    after.join();
    EXPECT_TRUE(otherGotIt);
}
