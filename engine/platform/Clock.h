#pragma once

#include "engine/core/Types.h"

namespace krv::platform
{

// Milliseconds of the monotonic clock, truncated to 32 bits (so it wraps about every 49 days).
u32 getMonotonicMilliseconds();

// Suspends the calling thread for at least the given time.
void sleepMilliseconds(u32 milliseconds);

} // namespace krv::platform
