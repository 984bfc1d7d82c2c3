#pragma once

#include "engine/core/Types.h"

namespace krv::platform
{

// An operating-system thread, owned by whoever created it until joinThread.
struct SThreadHandle;

using ThreadEntry = void (*)(void* argument);

// Starts a thread running entry(argument); null when the system cannot make one.
SThreadHandle* createThread(ThreadEntry entry, void* argument);

// Waits without limit for the thread to end and frees the handle.
void joinThread(SThreadHandle* thread);

// Coarse priorities: 1 lowest, 2 highest, anything else normal. Best effort: lowest runs the
// thread under the idle scheduling class; an ordinary process cannot raise a thread above the
// normal class, so highest stays normal. Returns false when the system refuses.
bool setThreadPriority(SThreadHandle* thread, s32 kind);

} // namespace krv::platform
