/*
 * Runs a routine or an overridden run on a system thread. m_handle marks the started state: start
 * sets it and only join clears it, so a thread whose work has ended still counts as running until
 * joined.
 */
#include "engine/platform/WorkerThread.h"

#include "engine/core/Logger.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Thread.h"

namespace krv::core
{

CThread::CThread(Routine routine, s32 argument) : m_routine(routine), m_argument(argument) {}

CThread::~CThread()
{
    join();
}

void CThread::threadEntry(void* self)
{
    static_cast<CThread*>(self)->run();
}

s32 CThread::run()
{
    // threadEntry drops this result, so a routine must report its outcome some other way.
    return m_routine ? m_routine(m_argument) : 0;
}

bool CThread::start()
{
    if (m_handle)
    {
        return false;
    }
    m_handle = platform::createThread(&CThread::threadEntry, this);
    if (!m_handle)
    {
        CLogger::instance()->log("Failed to create thread.", LogError);
        return false;
    }
    m_suspended = false;
    // Applies a priority chosen before the start. The thread already exists by now and may run
    // briefly at normal priority.
    setPriority(m_priority);
    return true;
}

bool CThread::setPriority(s32 kind)
{
    m_priority = kind;
    if (!m_handle)
    {
        return false;
    }
    return platform::setThreadPriority(m_handle, kind);
}

bool CThread::suspend()
{
    return false;
}

bool CThread::resume()
{
    return false;
}

bool CThread::terminate()
{
    return false;
}

void CThread::join()
{
    if (m_handle)
    {
        platform::joinThread(m_handle);
        m_handle = nullptr;
    }
}

void sleep(u32 milliseconds)
{
    platform::sleepMilliseconds(milliseconds);
}

} // namespace krv::core
