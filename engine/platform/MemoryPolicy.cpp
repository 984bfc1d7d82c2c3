#include "engine/platform/MemoryPolicy.h"

#include <malloc.h>

namespace krv::platform
{

namespace
{

// The C library's own starting limit; fixed here, it no longer grows.
constexpr int OWN_MAPPING_FROM_BYTES = 128 * 1024;

} // namespace

bool keepLargeBlocksInOwnMappings()
{
    return mallopt(M_MMAP_THRESHOLD, OWN_MAPPING_FROM_BYTES) == 1;
}

bool shareOneHeapBetweenThreads()
{
    return mallopt(M_ARENA_MAX, 1) == 1;
}

} // namespace krv::platform
