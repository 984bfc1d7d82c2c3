#pragma once

#include "engine/core/Types.h"

namespace krv::core
{

// The float nearest 1/255: turns a channel byte into 0..1 and scales channel products back.
const f32 COLOR_BYTE_TO_UNIT = 0.003921569f;

// Truncates a channel value toward zero and keeps its low 8 bits. Values far outside any channel
// range (and NaN) give 0 instead of an undefined conversion.
inline u32 truncateChannel(f32 value)
{
    if (!(value > -2147483648.0f && value < 2147483648.0f))
        return 0;
    return static_cast<u32>(static_cast<s32>(value)) & 0xFFu;
}

// A 32-bit ARGB colour: alpha in bits 24 to 31, red 16 to 23, green 8 to 15, blue 0 to 7.
class CColor
{
public:
    CColor() = default;
    CColor(u32 argb) : color(argb) {}
    CColor(unsigned a, unsigned r, unsigned g, unsigned b)
        : color(((a & 0xFFu) << 24) | ((r & 0xFFu) << 16) | ((g & 0xFFu) << 8) | (b & 0xFFu))
    {
    }

    u32 getAlpha() const { return color >> 24; }
    u32 getRed() const { return (color >> 16) & 0xFFu; }
    u32 getGreen() const { return (color >> 8) & 0xFFu; }
    u32 getBlue() const { return color & 0xFFu; }

    bool operator==(const CColor& other) const = default;

    // Channel-wise product, as colours combine down the node tree: opaque white leaves a colour
    // unchanged, 128 with 128 gives 64.
    CColor modulate(const CColor& other) const
    {
        return CColor(productChannel(getAlpha(), other.getAlpha()), productChannel(getRed(), other.getRed()),
                      productChannel(getGreen(), other.getGreen()),
                      productChannel(getBlue(), other.getBlue()));
    }

    // Channel-wise mix: other at t = 0, this colour at t = 1. t is not clamped.
    CColor blend(const CColor& other, f32 t) const
    {
        return CColor(mixChannel(getAlpha(), other.getAlpha(), t), mixChannel(getRed(), other.getRed(), t),
                      mixChannel(getGreen(), other.getGreen(), t), mixChannel(getBlue(), other.getBlue(), t));
    }

    u32 color = 0;

private:
    static u32 productChannel(u32 a, u32 b)
    {
        return static_cast<u32>(static_cast<f32>(a * b) * COLOR_BYTE_TO_UNIT);
    }
    static u32 mixChannel(u32 self, u32 other, f32 t)
    {
        return truncateChannel(static_cast<f32>(other) * (1.0f - t) + static_cast<f32>(self) * t);
    }
};

// A colour of four floats, each channel 0 to 1.
class CColorf
{
public:
    CColorf() = default;
    CColorf(f32 nr, f32 ng, f32 nb, f32 na) : r(nr), g(ng), b(nb), a(na) {}
    CColorf(CColor c)
        : r(static_cast<f32>(c.getRed()) * COLOR_BYTE_TO_UNIT),
          g(static_cast<f32>(c.getGreen()) * COLOR_BYTE_TO_UNIT),
          b(static_cast<f32>(c.getBlue()) * COLOR_BYTE_TO_UNIT),
          a(static_cast<f32>(c.getAlpha()) * COLOR_BYTE_TO_UNIT)
    {
    }

    // Each channel times 255, truncated: 0.5 gives 127.
    CColor toColor() const
    {
        return CColor(truncateChannel(a * 255.0f), truncateChannel(r * 255.0f), truncateChannel(g * 255.0f),
                      truncateChannel(b * 255.0f));
    }

    f32 r = 0.0f;
    f32 g = 0.0f;
    f32 b = 0.0f;
    f32 a = 0.0f;
};

} // namespace krv::core
