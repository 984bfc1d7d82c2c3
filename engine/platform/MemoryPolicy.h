#pragma once

namespace krv::platform
{

// Keeps large blocks (from 128 KB: decoded pictures, sound buffers, file images) in mappings of
// their own for the whole run, so that freeing one gives its memory back to the system. Left to
// itself, the C library raises that limit to the size of the first large block freed and then
// serves later pictures from its heaps, which keep what a scene let go of as free space. Safe to
// call more than once; true when the library took the setting.
bool keepLargeBlocksInOwnMappings();

} // namespace krv::platform
