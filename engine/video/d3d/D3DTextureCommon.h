#pragma once

// What the textures of both Direct3D drivers share: the size a texture gets on the device, the
// format an image is copied into, and the 2 x 2 filter that makes each mip level from the one
// above it.

#include <cstring>

#include "engine/platform/d3d/D3D9Types.h"
#include "engine/video/ColorFormat.h"
#include "engine/video/VideoDriver.h"

namespace krv::video::d3dtexture
{

inline s32 powerOfTwoAtLeast(s32 value)
{
    s32 result = 1;
    while (result < value)
        result <<= 1;
    return result;
}

// The size a texture of the asked size gets on the driver: powers of two unless the driver has
// non-power-of-two textures, square unless it has non-square ones, cut to the device's maximum.
template <class TDriver>
core::CDimension2d chooseSize(const core::CDimension2d& asked, const TDriver* driver)
{
    core::CDimension2d size = asked;
    if (!driver->hasFeature(EDF_TEXTURE_NPOT))
    {
        size.width = powerOfTwoAtLeast(size.width);
        size.height = powerOfTwoAtLeast(size.height);
    }
    if (!driver->hasFeature(EDF_TEXTURE_NSQUARE))
    {
        const s32 side = size.width > size.height ? size.width : size.height;
        size = core::CDimension2d(side, side);
    }
    const s32 maxWidth = static_cast<s32>(driver->getCaps().MaxTextureWidth);
    const s32 maxHeight = static_cast<s32>(driver->getCaps().MaxTextureHeight);
    if (maxWidth > 0 && size.width > maxWidth)
        size.width = maxWidth;
    if (maxHeight > 0 && size.height > maxHeight)
        size.height = maxHeight;
    return size;
}

// The Direct3D format an image texture of the engine colour format (as the driver chose it) is
// made in.
inline platform::d3d::D3DFORMAT imageFormat(s32 colorFormat)
{
    switch (colorFormat)
    {
        case ECF_A4R4G4B4:
            return platform::d3d::D3DFMT_A4R4G4B4;
        case ECF_R5G6B5:
            return platform::d3d::D3DFMT_R5G6B5;
        case ECF_R8G8B8:
            return platform::d3d::D3DFMT_R8G8B8;
        case ECF_A8R8G8B8:
            return platform::d3d::D3DFMT_A8R8G8B8;
        default:
            return platform::d3d::D3DFMT_A1R5G5B5;
    }
}

// The format to try when the device refuses a texture in the format, or UNKNOWN for none.
inline platform::d3d::D3DFORMAT fallbackFormat(platform::d3d::D3DFORMAT format)
{
    if (format == platform::d3d::D3DFMT_A8R8G8B8)
        return platform::d3d::D3DFMT_A1R5G5B5;
    if (format == platform::d3d::D3DFMT_R8G8B8)
        return platform::d3d::D3DFMT_R5G6B5;
    return platform::d3d::D3DFMT_UNKNOWN;
}

// Every lower pixel is average (the 2 x 2 upper pixels above it). A level one row high or one
// column wide has no second row or column: the block is cut to the pixels inside it.
template <typename TPixel, class TAverage>
void filterLevel(const void* upperBits, s32 upperPitch, u32 upperWidth, u32 upperHeight, void* lowerBits,
                 s32 lowerPitch, u32 lowerWidth, u32 lowerHeight, TAverage average)
{
    const auto* source = static_cast<const u8*>(upperBits);
    auto* target = static_cast<u8*>(lowerBits);
    auto read = [&](u32 x, u32 y)
    {
        TPixel pixel;
        std::memcpy(&pixel,
                    source + static_cast<std::size_t>(y) * static_cast<std::size_t>(upperPitch) +
                        static_cast<std::size_t>(x) * sizeof(TPixel),
                    sizeof(TPixel));
        return pixel;
    };
    for (u32 y = 0; y < lowerHeight; ++y)
        for (u32 x = 0; x < lowerWidth; ++x)
        {
            const u32 x0 = 2 * x < upperWidth ? 2 * x : upperWidth - 1;
            const u32 y0 = 2 * y < upperHeight ? 2 * y : upperHeight - 1;
            const u32 x1 = x0 + 1 < upperWidth ? x0 + 1 : x0;
            const u32 y1 = y0 + 1 < upperHeight ? y0 + 1 : y0;
            const TPixel pixel = average(read(x0, y0), read(x1, y0), read(x0, y1), read(x1, y1));
            std::memcpy(target + static_cast<std::size_t>(y) * static_cast<std::size_t>(lowerPitch) +
                            static_cast<std::size_t>(x) * sizeof(TPixel),
                        &pixel, sizeof(TPixel));
        }
}

// The average of four A8R8G8B8 pixels, channel by channel, the remainder dropped.
inline u32 averageA8R8G8B8(u32 a, u32 b, u32 c, u32 d)
{
    u32 result = 0;
    for (u32 shift = 0; shift < 32; shift += 8)
        result |=
            (((a >> shift & 0xFF) + (b >> shift & 0xFF) + (c >> shift & 0xFF) + (d >> shift & 0xFF)) / 4)
            << shift;
    return result;
}

// Fills the lower level from the upper: A8R8G8B8 channel by channel, the 16-bit formats the driver
// filters (sixteenBit) through average16; false for any other format, which is left as it is.
template <class TAverage16>
bool filterMipLevel(platform::d3d::D3DFORMAT format, bool sixteenBit,
                    const platform::d3d::D3DLOCKED_RECT& upper, u32 upperWidth, u32 upperHeight,
                    const platform::d3d::D3DLOCKED_RECT& lower, u32 lowerWidth, u32 lowerHeight,
                    TAverage16 average16)
{
    if (format == platform::d3d::D3DFMT_A8R8G8B8)
        filterLevel<u32>(upper.pBits, upper.Pitch, upperWidth, upperHeight, lower.pBits, lower.Pitch,
                         lowerWidth, lowerHeight, averageA8R8G8B8);
    else if (sixteenBit)
        filterLevel<u16>(upper.pBits, upper.Pitch, upperWidth, upperHeight, lower.pBits, lower.Pitch,
                         lowerWidth, lowerHeight, average16);
    else
        return false;
    return true;
}

} // namespace krv::video::d3dtexture
