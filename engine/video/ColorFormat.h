#pragma once

#include <cstring>

#include "engine/core/Types.h"

namespace krv::video
{

// The pixel formats of software images and textures. The values are stored in image
// containers, so they never change.
enum EColorFormat : s32
{
    ECF_A1R5G5B5 = 0,
    ECF_A4R4G4B4 = 1,
    ECF_R5G6B5 = 2,
    ECF_R8G8B8 = 3,
    ECF_A8R8G8B8 = 4,
};

// 16, 24 or 32 for the five formats, 0 for any other code.
inline u32 bitsPerPixelOfFormat(s32 format)
{
    switch (format)
    {
        case ECF_A1R5G5B5:
        case ECF_A4R4G4B4:
        case ECF_R5G6B5:
            return 16;
        case ECF_R8G8B8:
            return 24;
        case ECF_A8R8G8B8:
            return 32;
        default:
            return 0;
    }
}

// Pixel buffers are byte arrays without alignment promises: every 16- and 32-bit access goes
// through memcpy, which the compiler turns into a plain load or store.
inline u16 loadU16(const void* p)
{
    u16 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline u32 loadU32(const void* p)
{
    u32 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void storeU16(void* p, u16 v)
{
    std::memcpy(p, &v, sizeof v);
}
inline void storeU32(void* p, u32 v)
{
    std::memcpy(p, &v, sizeof v);
}

// Single colours between A8R8G8B8 and the 16-bit formats. Narrowing keeps the top bits of each
// channel; widening A1R5G5B5 fills the low bits from the top ones, the other two do not.
inline u16 a8r8g8b8ToA1r5g5b5(u32 c)
{
    return static_cast<u16>(((c >> 16) & 0x8000) | ((c >> 9) & 0x7C00) | ((c >> 6) & 0x03E0) |
                            ((c >> 3) & 0x001F));
}
inline u16 a8r8g8b8ToA4r4g4b4(u32 c)
{
    return static_cast<u16>(((c >> 16) & 0xF000) | ((c >> 12) & 0x0F00) | ((c >> 8) & 0x00F0) |
                            ((c >> 4) & 0x000F));
}
inline u16 a8r8g8b8ToR5g6b5(u32 c)
{
    return static_cast<u16>(((c >> 8) & 0xF800) | ((c >> 5) & 0x07E0) | ((c >> 3) & 0x001F));
}
inline u32 a1r5g5b5ToA8r8g8b8(u16 c)
{
    const u32 r = (c >> 10) & 0x1F, g = (c >> 5) & 0x1F, b = c & 0x1F;
    const u32 a = (c & 0x8000) ? 0xFFu : 0u;
    return (a << 24) | (((r << 3) | (r >> 2)) << 16) | (((g << 3) | (g >> 2)) << 8) | ((b << 3) | (b >> 2));
}
inline u32 a4r4g4b4ToA8r8g8b8(u16 c)
{
    return ((c & 0xF000u) << 16) | ((c & 0x0F00u) << 12) | ((c & 0x00F0u) << 8) | ((c & 0x000Fu) << 4);
}
inline u32 r5g6b5ToA8r8g8b8(u16 c)
{
    return 0xFF000000u | ((c & 0xF800u) << 8) | ((c & 0x07E0u) << 5) | ((c & 0x001Fu) << 3);
}
// The lowest green bit is dropped; the pixel becomes opaque.
inline u16 r5g6b5ToA1r5g5b5(u16 c)
{
    return static_cast<u16>(0x8000 | ((c & 0xFFC0) >> 1) | (c & 0x1F));
}

// Blends two A8R8G8B8 colours with a weight of 0..256, red and blue in one multiplication and
// green in another: each channel becomes t + ((s - t) * weight >> 8). The alpha byte is 0.
inline u32 blendA8r8g8b8(u32 target, u32 source, u32 weight)
{
    const u32 targetRb = target & 0x00FF00FFu;
    const u32 targetG = target & 0x0000FF00u;
    u32 rb = ((source & 0x00FF00FFu) - targetRb) * weight;
    u32 g = ((source & 0x0000FF00u) - targetG) * weight;
    rb = ((rb >> 8) + targetRb) & 0x00FF00FFu;
    g = ((g >> 8) + targetG) & 0x0000FF00u;
    return rb | g;
}

// Blends the colour channels of two A1R5G5B5 pixels with a weight of 0..32: each 5-bit channel
// becomes t + ((s - t) * weight >> 5). The alpha bit is 0.
inline u16 blendA1r5g5b5(u16 target, u16 source, u32 weight)
{
    const s32 w = static_cast<s32>(weight);
    auto channel = [w](s32 t, s32 s) { return (t + (((s - t) * w) >> 5)) & 0x1F; };
    const s32 r = channel((target >> 10) & 0x1F, (source >> 10) & 0x1F);
    const s32 g = channel((target >> 5) & 0x1F, (source >> 5) & 0x1F);
    const s32 b = channel(target & 0x1F, source & 0x1F);
    return static_cast<u16>((r << 10) | (g << 5) | b);
}

} // namespace krv::video
