#pragma once

#include <mutex>

#include "engine/core/ReferenceCounted.h"

namespace krv::core
{

// A recursive lock: the thread that holds it may lock it again and must unlock it as often.
class CMutex : public IReferenceCounted
{
public:
    void lock() { m_mutex.lock(); }
    bool tryLock() { return m_mutex.try_lock(); }
    void unlock() { m_mutex.unlock(); }

private:
    std::recursive_mutex m_mutex;
};

} // namespace krv::core
