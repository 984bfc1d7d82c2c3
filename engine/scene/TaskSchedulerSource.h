#pragma once

#include "engine/core/Types.h"

namespace krv::core
{
class CTaskScheduler;
}

namespace krv::scene
{

// Where a scene manager gets the task schedulers of its scenes: whatever runs the frame loop makes
// them and hands them the frame updates. The scene layer only names what it needs; the layer that
// runs the loop supplies the one implementation through the engine services.
class ITaskSchedulerSource
{
public:
    // A new scheduler with one reference for the caller, not yet handed any update; null when
    // nothing runs the frame loop or the scheduler could not be made.
    virtual core::CTaskScheduler* createTaskScheduler() = 0;
    // The scheduler gets the frame updates from now on, at the priority given.
    virtual void startTaskScheduler(core::CTaskScheduler* scheduler, s32 priority) = 0;
    // The scheduler gets no more updates; nothing is made to take them from.
    virtual void stopTaskScheduler(core::CTaskScheduler* scheduler) = 0;

protected:
    ~ITaskSchedulerSource() = default;
};

} // namespace krv::scene
