#pragma once

#include "engine/core/Types.h"

namespace krv::scene
{

// The six layout properties of a node share one 32-bit layout word (the property NodeLayout), four
// bits each, at these shifts. Bits 0-7 belong to no property.
enum ENodeLayoutShift : s32
{
    ENLS_ALIGNMENT_X = 28,
    ENLS_ALIGNMENT_Y = 24,
    ENLS_ANCHOR_X = 20,
    ENLS_ANCHOR_Y = 16,
    ENLS_SIZE_POLICY_X = 12,
    ENLS_SIZE_POLICY_Y = 8
};

// The word with the field at that shift replaced by the low four bits of the value; the other
// bits stay.
constexpr s32 setNodeLayoutField(s32 word, s32 shift, s32 value)
{
    const u32 mask = 0xFu << shift;
    return static_cast<s32>((static_cast<u32>(word) & ~mask) | ((static_cast<u32>(value) & 0xFu) << shift));
}

// The field at that shift, 0 to 15. The top field (AlignmentX) reads as a signed four-bit number,
// -8 to 7: stored layout words and scene files were made with that reading, so it stays.
constexpr s32 getNodeLayoutField(s32 word, s32 shift)
{
    if (shift == ENLS_ALIGNMENT_X)
    {
        return word >> ENLS_ALIGNMENT_X;
    }
    return static_cast<s32>((static_cast<u32>(word) >> shift) & 0xFu);
}

} // namespace krv::scene
