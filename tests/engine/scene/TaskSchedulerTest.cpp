/*
 * Checks how the task scheduler runs, holds and drops its tasks. Test tasks record the elapsed
 * time of each run and act through hooks, so additions, removals and moves can happen in the
 * middle of a tick. Reference counts show who holds a task: the test owns one until it calls
 * release, and each scheduler entry adds another. A tick runs the due tasks, then sweeps out
 * dropped ones and merges those added meanwhile.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/TaskScheduler.h"

using namespace krv;
using krv::core::CTaskScheduler;
using krv::core::ITask;

namespace
{

// Records each run's elapsed time; what it answers (and does) comes from a hook.
class CTestTask : public ITask
{
public:
    // The destroyed flag is borrowed and written in the destructor, so it must outlive the task.
    explicit CTestTask(s32 periodMs, bool* destroyed = nullptr) : m_destroyed(destroyed)
    {
        setPeriod(periodMs);
    }
    ~CTestTask() override
    {
        if (m_destroyed != nullptr)
        {
            *m_destroyed = true;
        }
        // Runs while the task is being destroyed, which lets a test call the scheduler from inside
        // its sweep.
        if (onDestroy)
        {
            onDestroy();
        }
    }
    bool execute(u32 elapsedMs) override
    {
        // Recorded before the hook runs, so the run counts even if the hook removes the task.
        // Without a hook the task asks to be kept.
        runs.push_back(elapsedMs);
        return hook ? hook(elapsedMs) : true;
    }

    std::vector<u32> runs;
    std::function<bool(u32)> hook;
    std::function<void()> onDestroy;

private:
    bool* m_destroyed;
};

using Runs = std::vector<u32>;

// The scheduler under test, released at the end of each test.
struct SScheduler
{
    // Schedulers are reference counted, so this one is created on the heap and let go with release
    // rather than delete.
    CTaskScheduler* s = new CTaskScheduler();
    ~SScheduler() { s->release(); }
    CTaskScheduler* operator->() { return s; }
};

} // namespace

TEST(TaskScheduler, PeriodsAgainstUpdates)
{
    struct SCase
    {
        s32 period;
        f32 timeScale;
        std::vector<u32> updates;
        Runs expectedRuns;
    };
    // A long step gives one run with the whole time, not several: 200 at period 30 runs once with
    // 200. The next period counts from the actual run, so period 25 in steps of 10 runs at 30 and
    // 60; counting from 25 would give a run at 50. The scale applies to the clock: at 0.5, six
    // steps of 10 make 30, and at 0 the clock stands still. Period 0 runs on every tick, even one
    // of 0.
    const SCase cases[] = {
        {30, 1.0f, {10, 10, 10, 10, 10, 10, 10}, {30, 30}},
        {30, 1.0f, {200}, {200}},
        {30, 1.0f, {200, 10, 10, 10}, {200, 30}},
        {0, 1.0f, {10, 15, 0}, {10, 15, 0}},
        {25, 1.0f, {10, 10, 10, 10, 10, 10}, {30, 30}},
        {30, 0.5f, {10, 10, 10, 10, 10, 10}, {30}},
        {30, 2.0f, {10, 10, 10}, {40}},
        {30, 0.0f, {100, 100}, {}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.period);
        SScheduler scheduler;
        scheduler->setTimeScale(c.timeScale);
        auto* task = new CTestTask(c.period);
        scheduler->addTask(task);
        EXPECT_EQ(task->getScheduler(), scheduler.s);
        for (u32 elapsed : c.updates)
        {
            scheduler->tick(elapsed);
        }
        EXPECT_EQ(task->runs, c.expectedRuns);
        task->release();
    }
}

TEST(TaskScheduler, ATaskAddedLaterCountsFromItsAddition)
{
    SScheduler scheduler;
    scheduler->tick(25);
    auto* task = new CTestTask(30);
    // Added at clock 25. At 45 only 20 have passed, at 55 it is 30 and the task runs. Counted from
    // clock 0 it would already have run at 45.
    scheduler->addTask(task);
    scheduler->tick(20);
    scheduler->tick(10);
    EXPECT_EQ(task->runs, (Runs{30}));
    task->release();
}

TEST(TaskScheduler, UpdateEventTicksEverySchedulerAndIsNotConsumed)
{
    SScheduler first;
    SScheduler second;
    EXPECT_EQ(first->getCategoryMask(), static_cast<u32>(EVENT_CATEGORY_SYSTEM_FLOW));
    auto* a = new CTestTask(0);
    auto* b = new CTestTask(0);
    first->addTask(a);
    second->addTask(b);

    CEventSystemFlowUpdate update(16);
    // The false result means the event is not used up, so it can go on to further schedulers.
    EXPECT_FALSE(first->onEvent(&update));
    EXPECT_FALSE(second->onEvent(&update));
    // Other events do not tick.
    CEventSystemFlowRender render;
    EXPECT_FALSE(first->onEvent(&render));
    EXPECT_EQ(a->runs, (Runs{16}));
    EXPECT_EQ(b->runs, (Runs{16}));
    // The table has a single entry, in line with the render event having no effect.
    EXPECT_EQ(CTaskScheduler::getEventTable().size(), 1u);
    a->release();
    b->release();
}

TEST(TaskScheduler, DisabledSchedulerKeepsItsClockButStillSweepsAndMerges)
{
    SScheduler scheduler;
    auto* held = new CTestTask(0);
    scheduler->addTask(held);
    bool orphanDestroyed = false;
    auto* orphan = new CTestTask(0, &orphanDestroyed);
    scheduler->addTask(orphan);
    // From here the scheduler holds the only reference, which makes the task fall to the next
    // sweep.
    orphan->release();

    scheduler->tick(10);
    EXPECT_EQ(held->runs, (Runs{10}));
    EXPECT_TRUE(orphanDestroyed);

    scheduler->setEnabled(false);
    EXPECT_FALSE(scheduler->isEnabled());
    // Nothing runs while disabled; the only additions during such a tick come from destructors in
    // the sweep.
    auto* late = new CTestTask(0);
    bool secondOrphanDestroyed = false;
    auto* secondOrphan = new CTestTask(0, &secondOrphanDestroyed);
    // The addition happens while the sweep is destroying this task, so the scheduler must cope
    // with its lists being changed at that moment.
    secondOrphan->onDestroy = [&]() { scheduler->addTask(late); };
    scheduler->addTask(secondOrphan);
    secondOrphan->release();
    scheduler->tick(500);
    EXPECT_EQ(held->runs, (Runs{10}));
    EXPECT_TRUE(secondOrphanDestroyed);
    // One reference is the test's and one the scheduler's, so the task was merged in the same
    // disabled tick.
    EXPECT_EQ(late->getReferenceCount(), 2);

    scheduler->setEnabled(true);
    scheduler->tick(5);
    // The clock went on from 10, not from 510.
    EXPECT_EQ(held->runs, (Runs{10, 5}));
    EXPECT_EQ(late->runs, (Runs{5}));
    held->release();
    late->release();
}

TEST(TaskScheduler, TaskReturningFalseIsReleasedAtTheEndOfThatTick)
{
    SScheduler scheduler;
    auto* task = new CTestTask(10);
    task->hook = [](u32) { return false; };
    scheduler->addTask(task);
    // One reference belongs to the test, the other to the scheduler's entry.
    EXPECT_EQ(task->getReferenceCount(), 2);
    scheduler->tick(10);
    EXPECT_EQ(task->getReferenceCount(), 1);
    EXPECT_EQ(task->getScheduler(), nullptr);
    // A second tick shows that the entry is really gone, as no further run is recorded.
    scheduler->tick(10);
    EXPECT_EQ(task->runs, (Runs{10}));
    task->release();
}

TEST(TaskScheduler, RemovalsDuringATickTakeEffectAtItsEnd)
{
    SScheduler scheduler;
    auto* self = new CTestTask(0);
    auto* remover = new CTestTask(0);
    auto* victim = new CTestTask(0);
    scheduler->addTask(self);
    scheduler->addTask(remover);
    scheduler->addTask(victim);
    // The hook detaches the task but still returns true, so the removal comes from detach alone
    // and not from the answer.
    self->hook = [&](u32)
    {
        self->detach();
        return true;
    };
    // The remover was added before the victim and so runs first; the victim's turn in the same
    // tick is still to come. In the second tick it removes the victim again, which has no effect.
    remover->hook = [&](u32)
    {
        scheduler->removeTask(victim);
        return true;
    };
    scheduler->tick(10);
    EXPECT_EQ(self->runs, (Runs{10}));
    EXPECT_EQ(remover->runs, (Runs{10}));
    EXPECT_TRUE(victim->runs.empty()); // removed earlier in the tick, not run later in it
    EXPECT_EQ(self->getReferenceCount(), 1);
    EXPECT_EQ(victim->getReferenceCount(), 1);
    EXPECT_EQ(remover->getReferenceCount(), 2);
    scheduler->tick(10);
    EXPECT_EQ(self->runs, (Runs{10}));
    self->release();
    remover->release();
    victim->release();
}

TEST(TaskScheduler, RemovedAndReAddedDuringATickKeepsItsEntry)
{
    SScheduler scheduler;
    auto* task = new CTestTask(30);
    auto* juggler = new CTestTask(0);
    scheduler->addTask(task);
    scheduler->addTask(juggler);
    scheduler->tick(20);
    juggler->hook = [&](u32)
    {
        scheduler->removeTask(task);
        scheduler->addTask(task);
        return true;
    };
    scheduler->tick(5);
    // Still two references: adding the task back revived its old entry and did not make a second
    // one.
    EXPECT_EQ(task->getReferenceCount(), 2);
    EXPECT_EQ(task->getScheduler(), scheduler.s);
    juggler->hook = nullptr;
    // This brings the clock to 30. A fresh entry made at clock 25 would have only 5 behind it and
    // would not run.
    scheduler->tick(5);
    // Still counted from its addition at clock 0.
    EXPECT_EQ(task->runs, (Runs{30}));
    task->release();
    juggler->release();
}

TEST(TaskScheduler, AdditionsDuringATickJoinAtItsEnd)
{
    SScheduler scheduler;
    auto* adder = new CTestTask(0);
    auto* added = new CTestTask(0);
    auto* addedAndRemoved = new CTestTask(0);
    scheduler->addTask(adder);
    adder->hook = [&](u32)
    {
        scheduler->addTask(added);
        scheduler->addTask(addedAndRemoved);
        scheduler->removeTask(addedAndRemoved);
        return true;
    };
    scheduler->tick(10);
    // A new task waits for the next tick even with period 0, so the 10 of this tick is not passed
    // to it.
    EXPECT_TRUE(added->runs.empty());
    EXPECT_EQ(added->getReferenceCount(), 2);
    // Joins the list without a scheduler, holding the reference until the next sweep.
    EXPECT_EQ(addedAndRemoved->getScheduler(), nullptr);
    EXPECT_EQ(addedAndRemoved->getReferenceCount(), 2);

    // The hook must go, or the next tick would add both tasks once more.
    adder->hook = nullptr;
    scheduler->tick(7);
    EXPECT_EQ(added->runs, (Runs{7}));
    EXPECT_TRUE(addedAndRemoved->runs.empty());
    EXPECT_EQ(addedAndRemoved->getReferenceCount(), 1);
    adder->release();
    added->release();
    addedAndRemoved->release();
}

TEST(TaskScheduler, RunOrderIsAdditionOrderUntilARemovalFillsTheHole)
{
    SScheduler scheduler;
    std::vector<int> order;
    CTestTask* tasks[4];
    for (int i = 0; i < 4; ++i)
    {
        tasks[i] = new CTestTask(0);
        tasks[i]->hook = [&order, i](u32)
        {
            order.push_back(i);
            return true;
        };
        scheduler->addTask(tasks[i]);
    }
    scheduler->tick(1);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
    order.clear();
    // Outside a tick the removal is immediate. The last task moves into the free place, so 0, 1,
    // 2, 3 becomes 0, 3, 2; code must not count on the order of addition after a removal.
    scheduler->removeTask(tasks[1]);
    EXPECT_EQ(tasks[1]->getReferenceCount(), 1);
    scheduler->removeTask(tasks[1]); // no longer held: nothing happens
    scheduler->tick(1);
    EXPECT_EQ(order, (std::vector<int>{0, 3, 2}));
    for (CTestTask* task : tasks)
    {
        task->release();
    }
}

TEST(TaskScheduler, TaskHeldOnlyBySchedulerIsDestroyedAtTheNextUpdate)
{
    SScheduler scheduler;
    bool destroyed = false;
    // The period is far longer than the tick below, so the task is dropped without being due: the
    // sweep looks at who holds it, not at its period.
    auto* task = new CTestTask(1000, &destroyed);
    scheduler->addTask(task);
    task->release();
    EXPECT_FALSE(destroyed);
    CEventSystemFlowUpdate update(10);
    scheduler->onEvent(&update);
    EXPECT_TRUE(destroyed);
}

TEST(TaskScheduler, NullTaskIsIgnored)
{
    SScheduler scheduler;
    auto* task = new CTestTask(0);
    scheduler->addTask(task);
    scheduler->addTask(nullptr);
    scheduler->removeTask(nullptr);
    scheduler->tick(10);
    // Nothing was added or removed: the one real task ran once and is still held.
    EXPECT_EQ(task->runs, (Runs{10}));
    EXPECT_EQ(task->getReferenceCount(), 2);
    EXPECT_EQ(task->getScheduler(), scheduler.s);
    task->release();
}

TEST(TaskScheduler, ATaskAddedTwiceRunsAsTwoTasks)
{
    SScheduler scheduler;
    auto* task = new CTestTask(0);
    scheduler->addTask(task);
    scheduler->addTask(task);
    // The test's reference plus one for each of the two entries.
    EXPECT_EQ(task->getReferenceCount(), 3);
    scheduler->tick(4);
    EXPECT_EQ(task->runs, (Runs{4, 4}));
    task->release();
}

TEST(TaskScheduler, SetSchedulerMovesATask)
{
    SScheduler first;
    SScheduler second;
    auto* task = new CTestTask(0);
    task->setScheduler(first.s);
    EXPECT_EQ(task->getScheduler(), first.s);
    task->setScheduler(first.s); // the current one: nothing happens
    EXPECT_EQ(task->getReferenceCount(), 2);

    // Moved from inside a tick: the old scheduler drops it at the end of its tick.
    task->hook = [&](u32)
    {
        task->setScheduler(second.s);
        return true;
    };
    // Three references exist for a moment: the test's and one from each scheduler. The first gives
    // its own up at the end of this tick, leaving two.
    first->tick(3);
    EXPECT_EQ(task->getScheduler(), second.s);
    EXPECT_EQ(task->getReferenceCount(), 2);
    task->hook = nullptr;
    // This tick must not reach the task; otherwise a second 3 would stand before the 5.
    first->tick(3);
    second->tick(5);
    EXPECT_EQ(task->runs, (Runs{3, 5}));

    task->setScheduler(nullptr);
    EXPECT_EQ(task->getScheduler(), nullptr);
    EXPECT_EQ(task->getReferenceCount(), 1);
    task->release();
}

TEST(TaskScheduler, MovingATaskOnlyTheSchedulerHoldsKeepsItAlive)
{
    SScheduler first;
    SScheduler second;
    bool destroyed = false;
    auto* task = new CTestTask(0, &destroyed);
    first->addTask(task);
    task->release();
    // Outside a tick the old scheduler lets go at once; the task must survive into the new one.
    task->setScheduler(second.s);
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(task->getScheduler(), second.s);
    // The only reference left is the second scheduler's.
    EXPECT_EQ(task->getReferenceCount(), 1);
    // The task is destroyed within the tick below, so its own runs can't be read afterwards; the
    // hook writes to this local list instead.
    Runs runs;
    task->hook = [&runs](u32 elapsed)
    {
        runs.push_back(elapsed);
        return true;
    };
    // It runs, and as nobody else holds it, the sweep of the same tick drops it.
    second->tick(2);
    EXPECT_EQ(runs, (Runs{2}));
    EXPECT_TRUE(destroyed);
}

TEST(TaskScheduler, DestroyedSchedulerLetsGoOfItsTasks)
{
    auto* other = new CTaskScheduler();
    auto* task = new CTestTask(0);
    auto* moved = new CTestTask(0);
    {
        SScheduler scheduler;
        scheduler->addTask(task);
        scheduler->addTask(moved);
        // Handed over directly: the dying scheduler still has its entry.
        other->addTask(moved);
    }
    // The dying scheduler clears the back pointer of the task it still owned, but must leave the
    // one of the moved task, which already names the other scheduler.
    EXPECT_EQ(task->getScheduler(), nullptr);
    EXPECT_EQ(task->getReferenceCount(), 1);
    EXPECT_EQ(moved->getScheduler(), other);
    other->tick(6);
    EXPECT_EQ(moved->runs, (Runs{6}));
    task->release(); // must not call back into the destroyed scheduler
    moved->release();
    other->release();
}

TEST(TaskScheduler, ClockKeepsResolvingSmallStepsAfterDaysOfPlay)
{
    SScheduler scheduler;
    // 2 to the power of 28 is 268435456 ms. A 32-bit float steps by 32 at that size, so adding 10
    // would change nothing; the clock must resolve finer than that for the two runs below.
    scheduler->tick(1u << 28); // about three days
    auto* task = new CTestTask(10);
    scheduler->addTask(task);
    scheduler->tick(10);
    scheduler->tick(10);
    EXPECT_EQ(task->runs, (Runs{10, 10}));
    task->release();
}

TEST(TaskScheduler, CopyOfATaskIsNotScheduled)
{
    SScheduler scheduler;
    auto* task = new CTestTask(45);
    scheduler->addTask(task);
    // The period is copied, but the scheduler link and the reference count are not: the copy
    // starts with one reference of its own and must be scheduled separately.
    auto* copy = new CTestTask(*task);
    EXPECT_EQ(copy->getScheduler(), nullptr);
    EXPECT_EQ(copy->getPeriod(), 45);
    EXPECT_EQ(copy->getReferenceCount(), 1);
    copy->setScheduler(scheduler.s);
    EXPECT_EQ(copy->getReferenceCount(), 2);
    copy->release();
    task->release();
}
