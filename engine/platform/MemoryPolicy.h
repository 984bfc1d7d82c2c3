#pragma once

namespace krv::platform
{

// Keeps large blocks (from 128 KB: decoded pictures, sound buffers, file images) in mappings of
// their own for the whole run, so that freeing one gives its memory back to the system. Left to
// itself, the C library raises that limit to the size of the first large block freed and then
// serves later pictures from its heaps, which keep what a scene let go of as free space. Safe to
// call more than once; true when the library took the setting.
bool keepLargeBlocksInOwnMappings();

// Serves the small blocks of every thread from the one heap the program starts with. Left to
// itself, the C library gives each thread that allocates (the picture decoders of every scene
// load, the sound and file workers) a heap of its own, and each keeps the pages it touched for
// the whole run. Safe to call more than once; true when the library took the setting.
bool shareOneHeapBetweenThreads();

} // namespace krv::platform
