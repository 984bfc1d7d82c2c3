#pragma once

#include "engine/core/Array.h"
#include "engine/core/Types.h"
#include "engine/scene/Task.h"

namespace krv
{
class CEventSystemFlowUpdate;
} // namespace krv

namespace krv::core
{

// A scheduled task and the clock (whole milliseconds) at its last run or at its addition. The entry
// holds one reference on the task.
struct STaskEntry
{
    ITask* task;
    u32 lastRunMs;
};

// Runs its tasks when the frame-update event advances its clock by the elapsed time times its time
// scale. Tasks may add and remove tasks, themselves included, while they run: such changes take
// effect at the end of the tick. At the end of every tick the scheduler also drops each task whose
// only reference left is its own.
class CTaskScheduler : public ITaskScheduler
{
    KRV_EVENT_TABLE()

public:
    CTaskScheduler();
    ~CTaskScheduler() override;

    CTaskScheduler(const CTaskScheduler&) = delete;
    CTaskScheduler& operator=(const CTaskScheduler&) = delete;

    // Takes a reference. A task already scheduled here gets a second entry of its own.
    void addTask(ITask* task) override;
    // Outside a tick the entry goes at once; during a tick the sweep at its end drops it.
    void removeTask(ITask* task) override;

    void setEnabled(bool enabled) override { m_enabled = enabled; }
    bool isEnabled() const override { return m_enabled; }
    void setTimeScale(f32 timeScale) override { m_timeScale = timeScale; }
    f32 getTimeScale() const override { return m_timeScale; }

    // Advances the clock (while enabled), runs the tasks that are due, then sweeps and merges the
    // tasks added during the tick.
    virtual void tick(u32 elapsedMs);

    // Ticks and lets the update go on to the handlers after this one.
    virtual bool OnEventSystemFlowUpdate(CEventSystemFlowUpdate* event);

private:
    u32 currentTimeMs() const;
    bool isPendingRemoval(ITask* task, u32* index) const;

    bool m_enabled = true;
    f32 m_timeScale = 1.0f;
    bool m_inTick = false;
    CArray<STaskEntry> m_tasks;
    CArray<STaskEntry> m_pendingAdds;
    CArray<ITask*> m_pendingRemovals;
    // Scaled time in milliseconds. Kept in double precision: a float stops resolving 10 ms steps
    // after a few hours of play and stops advancing altogether after about three days.
    f64 m_clock = 0.0;
};

} // namespace krv::core
