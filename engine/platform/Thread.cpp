/*
 * Wraps POSIX threads behind an opaque heap handle. The handle also carries the entry and its
 * argument into the new thread, so it must stay alive while the thread starts. joinThread both
 * waits and deletes, so each handle is joined once and not used afterwards.
 */
#include "engine/platform/Thread.h"

#include "engine/platform/AlternateSignalStack.h"

#include <new>
#include <pthread.h>
#include <sched.h>

namespace krv::platform
{

struct SThreadHandle
{
    pthread_t thread;
    ThreadEntry entry;
    void* argument;
};

namespace
{
void* threadMain(void* data)
{
    // Signal stacks are per thread: this one's lets the crash handler report its stack overflow.
    const CAlternateSignalStack signalStack;
    auto* handle = static_cast<SThreadHandle*>(data);
    handle->entry(handle->argument);
    return nullptr;
}
} // namespace

SThreadHandle* createThread(ThreadEntry entry, void* argument)
{
    auto* handle = new (std::nothrow) SThreadHandle{};
    if (!handle)
    {
        return nullptr;
    }
    handle->entry = entry;
    handle->argument = argument;
    // The entry and argument are stored before this call, since the new thread may read them at
    // once.
    if (pthread_create(&handle->thread, nullptr, &threadMain, handle) != 0)
    {
        delete handle;
        return nullptr;
    }
    return handle;
}

void joinThread(SThreadHandle* thread)
{
    if (!thread)
    {
        return;
    }
    pthread_join(thread->thread, nullptr);
    delete thread;
}

bool setThreadPriority(SThreadHandle* thread, s32 kind)
{
    if (!thread)
    {
        return false;
    }
    sched_param param{};
    // Both policies used here require a static priority of 0.
    param.sched_priority = 0;
    const int policy = kind == 1 ? SCHED_IDLE : SCHED_OTHER;
    return pthread_setschedparam(thread->thread, policy, &param) == 0;
}

} // namespace krv::platform
