#pragma once

#include "engine/core/ReferenceCounted.h"

namespace krv::core
{

// The device clock in milliseconds. Beside the real time it keeps a virtual time that stands
// still while the timer is stopped (an inactive window, a blocking wait) and moves only at tick.
// All times are unsigned 32-bit milliseconds; differences wrap modulo 2^32.
//
// The timer itself is portable: the real time comes from the clock it is made with, which the
// device takes from the platform (platform::getMonotonicMilliseconds).
class CTimer : public IReferenceCounted
{
public:
    // Milliseconds of a clock that only moves forward, truncated to 32 bits.
    using RealClock = u32 (*)();

    // A null clock stands at 0.
    explicit CTimer(RealClock realClock);

    u32 getRealTime() const;
    void tick();
    u32 getTime() const;
    bool isStopped() const { return m_stopCount > 0; }
    // Stops nest: two stops need two starts.
    void stop();
    void start();
    void setTime(u32 milliseconds);

private:
    RealClock m_realClock;
    s32 m_stopCount = 0;
    u32 m_startReal = 0;
    u32 m_virtualTime = 0;
    u32 m_lastReal = 0;
};

} // namespace krv::core
