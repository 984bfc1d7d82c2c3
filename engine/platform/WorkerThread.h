#pragma once

#include "engine/core/ReferenceCounted.h"

namespace krv::platform
{
struct SThreadHandle;
}

namespace krv::core
{

// A worker thread. Either give it a routine and its argument, or derive and override run. The
// destructor waits for the thread, but a derived class whose run uses its own members must join
// in its own destructor, before those members are gone. One of the core's small wrappers of the
// system, it lives in the platform layer beside the system threads it starts.
class CThread : public virtual IReferenceCounted
{
public:
    using Routine = s32 (*)(s32 argument);

    CThread() = default;
    CThread(Routine routine, s32 argument);
    ~CThread() override;
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    // False when the thread is already started or cannot be created.
    [[nodiscard]] bool start();
    // 1 lowest, 2 highest, anything else normal; kept and applied by start when not started yet
    // (then the result is false).
    bool setPriority(s32 kind);
    // Stopping, continuing or killing another thread from outside is not offered by this
    // platform: these leave the thread alone and return false.
    bool suspend();
    bool resume();
    bool terminate();
    // Waits without limit for the thread to end; afterwards it may be started again.
    void join();
    bool isRunning() const { return m_handle != nullptr; }
    bool isSuspended() const { return m_handle != nullptr && m_suspended; }

protected:
    // Runs on the new thread.
    virtual s32 run();

private:
    static void threadEntry(void* self);

    platform::SThreadHandle* m_handle = nullptr;
    Routine m_routine = nullptr;
    s32 m_argument = 0;
    bool m_suspended = false;
    s32 m_priority = 0;
};

// Suspends the calling thread for at least the given time.
void sleep(u32 milliseconds);

} // namespace krv::core
