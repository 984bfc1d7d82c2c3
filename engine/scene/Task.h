#pragma once

#include "engine/core/EventHandler.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/Types.h"

namespace krv::core
{

class ITask;

// A scheduler of tasks, driven by the frame-update event.
class ITaskScheduler : public IEventHandler
{
public:
    virtual void addTask(ITask* task) = 0;
    virtual void removeTask(ITask* task) = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() const = 0;
    virtual void setTimeScale(f32 timeScale) = 0;
    virtual f32 getTimeScale() const = 0;
};

// Something that changes over time: a scheduler runs it once at least a period has passed on the
// scheduler's clock. The count is the object's one virtual base, so a scheduler that holds the task
// holds the whole object.
class ITask : public virtual IReferenceCounted
{
public:
    ITask() = default;
    // A copy has the period but is not scheduled anywhere.
    ITask(const ITask& other) : IReferenceCounted(other), m_period(other.m_period) {}
    ITask& operator=(const ITask& other)
    {
        m_period = other.m_period;
        return *this;
    }
    ~ITask() override { detach(); }

    // Called with the clock time since the task last ran or was added; false asks the scheduler to
    // drop the task.
    virtual bool execute(u32 elapsedMs) = 0;

    // Leaves the current scheduler, if any.
    void detach()
    {
        if (m_scheduler != nullptr)
        {
            m_scheduler->removeTask(this);
        }
    }

    // Moves the task to another scheduler; null only detaches.
    void setScheduler(ITaskScheduler* newScheduler)
    {
        if (newScheduler == m_scheduler)
        {
            return;
        }
        // The old scheduler's reference may be the only one: keep the object alive until the new
        // scheduler holds it.
        addReference();
        detach();
        if (newScheduler != nullptr)
        {
            newScheduler->addTask(this);
        }
        release();
    }

    // Null when the task is not scheduled, or marked for removal.
    ITaskScheduler* getScheduler() const { return m_scheduler; }

    s32 getPeriod() const { return m_period; }
    void setPeriod(s32 periodMs) { m_period = periodMs; }

private:
    friend class CTaskScheduler;

    s32 m_period = 30;
    ITaskScheduler* m_scheduler = nullptr;
};

} // namespace krv::core
