/*
 * Virtual time is the sum banked in m_virtualTime plus, while running, the span from m_startReal
 * to the last tick.
 */
#include "engine/core/Timer.h"

namespace krv::core
{

CTimer::CTimer(RealClock realClock) : m_realClock(realClock)
{
    m_startReal = m_lastReal = getRealTime();
}

u32 CTimer::getRealTime() const
{
    return m_realClock != nullptr ? m_realClock() : 0;
}

void CTimer::tick()
{
    m_lastReal = getRealTime();
}

u32 CTimer::getTime() const
{
    if (isStopped())
    {
        return m_virtualTime;
    }
    // With 500 banked, a start at 1000 and a tick at 1016, this gives 516.
    return m_virtualTime + (m_lastReal - m_startReal);
}

void CTimer::stop()
{
    // Only the outermost stop banks the span; a nested one would add it twice.
    if (!isStopped())
    {
        m_virtualTime += m_lastReal - m_startReal;
    }
    ++m_stopCount;
}

void CTimer::start()
{
    --m_stopCount;
    if (!isStopped())
    {
        // The time spent stopped does not count.
        m_startReal = m_lastReal = getRealTime();
    }
}

void CTimer::setTime(u32 milliseconds)
{
    m_startReal = m_lastReal = getRealTime();
    m_virtualTime = milliseconds;
}

} // namespace krv::core
