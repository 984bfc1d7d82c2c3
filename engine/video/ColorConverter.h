#pragma once

#include "engine/core/Types.h"
#include "engine/video/ColorFormat.h"

namespace krv::video
{

// Stateless conversions of runs of pixels between the colour formats. Each takes the source,
// the number of pixels and the target; source and target never overlap. 16-bit formats are
// native 16-bit values, R8G8B8 is the bytes red, green, blue, A8R8G8B8 a native 32-bit value.

// Converts count pixels; a pair of formats without a conversion leaves the target untouched.
void convertColorFormat(const void* source, EColorFormat sourceFormat, s32 count, void* target,
                        EColorFormat targetFormat);

void convertA1R5G5B5toA1R5G5B5(const void* source, s32 count, void* target);
void convertA1R5G5B5toR5G6B5(const void* source, s32 count, void* target);
void convertA1R5G5B5toR8G8B8(const void* source, s32 count, void* target);
void convertA1R5G5B5toA8R8G8B8(const void* source, s32 count, void* target);
void convertA4R4G4B4toA4R4G4B4(const void* source, s32 count, void* target);
void convertR5G6B5toA1R5G5B5(const void* source, s32 count, void* target);
void convertR5G6B5toR5G6B5(const void* source, s32 count, void* target);
void convertR5G6B5toR8G8B8(const void* source, s32 count, void* target);
void convertR5G6B5toA8R8G8B8(const void* source, s32 count, void* target);
void convertR8G8B8toA1R5G5B5(const void* source, s32 count, void* target);
void convertR8G8B8toR5G6B5(const void* source, s32 count, void* target);
void convertR8G8B8toR8G8B8(const void* source, s32 count, void* target);
void convertR8G8B8toA8R8G8B8(const void* source, s32 count, void* target);
void convertA8R8G8B8toA1R5G5B5(const void* source, s32 count, void* target);
void convertA8R8G8B8toA4R4G4B4(const void* source, s32 count, void* target);
void convertA8R8G8B8toR5G6B5(const void* source, s32 count, void* target);
void convertA8R8G8B8toR8G8B8(const void* source, s32 count, void* target);
void convertA8R8G8B8toA8R8G8B8(const void* source, s32 count, void* target);

} // namespace krv::video
