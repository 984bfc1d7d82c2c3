#include "engine/scene/TaskScheduler.h"

#include "engine/core/Event.h"

namespace krv::core
{

CEventHandlerTable& CTaskScheduler::getEventTable()
{
    static CEventHandlerTable table(ITaskScheduler::getEventTable(), [](CEventHandlerTable& own)
                                    { own.add<&CTaskScheduler::OnEventSystemFlowUpdate>(); });
    return table;
}

CTaskScheduler::CTaskScheduler()
{
    setCategoryMask(EVENT_CATEGORY_SYSTEM_FLOW);
    // A tick allocates nothing while fewer tasks than this are scheduled.
    m_tasks.reallocate(1024);
}

CTaskScheduler::~CTaskScheduler()
{
    // Tasks let go of a scheduler that is going away, so their own destruction does not call back.
    // A task already handed to another scheduler keeps that one. Calls back from the tasks'
    // destructors are taken as if in a tick, so they only touch the pending lists.
    m_inTick = true;
    for (CArray<STaskEntry>* list : {&m_tasks, &m_pendingAdds})
    {
        for (u32 i = 0; i < list->size(); ++i)
        {
            ITask* task = (*list)[i].task;
            if (task->m_scheduler == this)
            {
                task->m_scheduler = nullptr;
            }
            task->release();
        }
        list->clear();
    }
    m_pendingRemovals.clear();
}

u32 CTaskScheduler::currentTimeMs() const
{
    // Truncated toward zero; through a 64-bit integer so that a negative or very large clock still
    // converts (modulo 2^32) instead of being undefined.
    return static_cast<u32>(static_cast<s64>(m_clock));
}

bool CTaskScheduler::isPendingRemoval(ITask* task, u32* index) const
{
    const s32 found = m_pendingRemovals.linearSearch(task);
    if (found < 0)
    {
        return false;
    }
    *index = static_cast<u32>(found);
    return true;
}

void CTaskScheduler::addTask(ITask* task)
{
    if (task == nullptr)
    {
        return;
    }
    task->m_scheduler = this;
    u32 index = 0;
    if (isPendingRemoval(task, &index))
    {
        // Removed and added again within one tick: it keeps its entry, its reference and its last run.
        m_pendingRemovals[index] = m_pendingRemovals.getLast();
        m_pendingRemovals.popBack();
        return;
    }
    task->addReference();
    const STaskEntry entry{task, currentTimeMs()};
    if (m_inTick)
    {
        m_pendingAdds.pushBack(entry);
    }
    else
    {
        m_tasks.pushBack(entry);
    }
}

void CTaskScheduler::removeTask(ITask* task)
{
    if (task == nullptr)
    {
        return;
    }
    task->m_scheduler = nullptr;
    if (m_inTick)
    {
        m_pendingRemovals.pushBack(task);
        return;
    }
    for (u32 i = 0; i < m_tasks.size(); ++i)
    {
        if (m_tasks[i].task == task)
        {
            // Take the entry out before releasing: the task's destructor may call back.
            m_tasks[i] = m_tasks.getLast();
            m_tasks.popBack();
            task->release();
            return;
        }
    }
}

void CTaskScheduler::tick(u32 elapsedMs)
{
    // A task may drop the last reference to this scheduler (a scene shown again from its own
    // scheduler gets a new one): it goes only once the tick is over.
    addReference();
    m_inTick = true;

    if (isEnabled())
    {
        m_clock += static_cast<f64>(m_timeScale) * static_cast<f64>(elapsedMs);
        const u32 now = currentTimeMs();
        // Tasks added during the run go to the pending list, so the count only changes between ticks;
        // it is read again on every step all the same.
        for (u32 i = 0; i < m_tasks.size(); ++i)
        {
            ITask* task = m_tasks[i].task;
            if (task->m_scheduler == nullptr)
            {
                continue;
            }
            const u32 lastRunMs = m_tasks[i].lastRunMs;
            if (now >= lastRunMs + static_cast<u32>(task->m_period))
            {
                if (task->execute(now - lastRunMs))
                {
                    m_tasks[i].lastRunMs = now;
                }
                else
                {
                    task->m_scheduler = nullptr;
                }
            }
        }
    }

    // Drop what was removed, returned false, moved to another scheduler, or is held by nobody else.
    u32 i = 0;
    while (i < m_tasks.size())
    {
        ITask* task = m_tasks[i].task;
        if (task->getReferenceCount() != 1 && task->m_scheduler == this)
        {
            ++i;
            continue;
        }
        m_tasks[i] = m_tasks.getLast();
        m_tasks.popBack();
        // A destructor that calls back only records the task in the pending removals (still in the
        // tick), which are emptied below without touching their entries.
        task->release();
    }

    m_pendingRemovals.clear();

    for (u32 k = 0; k < m_pendingAdds.size(); ++k)
    {
        m_tasks.pushBack(m_pendingAdds[k]);
    }
    m_pendingAdds.setUsed(0);

    m_inTick = false;
    release();
}

bool CTaskScheduler::OnEventSystemFlowUpdate(CEventSystemFlowUpdate* event)
{
    tick(static_cast<u32>(event->elapsedMs));
    return false;
}

} // namespace krv::core
