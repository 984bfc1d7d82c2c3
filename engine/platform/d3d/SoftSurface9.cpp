/*
 * Stores pixels in one block of rows and serves them in two ways: raw through LockRect, or
 * converted to A8R8G8B8 through readArgb and getArgb. The converted copy is made on demand and
 * cached; UnlockRect and touch mark it out of date. Code that writes through getBits must call
 * touch itself, or getArgb may return old pixels.
 */
#include "engine/platform/d3d/SoftSurface9.h"

#include <cstring>

namespace krv::platform::d3d
{

UINT bytesPerPixelOf(D3DFORMAT format)
{
    switch (format)
    {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
        case D3DFMT_A8B8G8R8:
            return 4;
        case D3DFMT_R8G8B8:
            return 3;
        case D3DFMT_R5G6B5:
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5:
        case D3DFMT_A4R4G4B4:
            return 2;
        default:
            return 0;
    }
}

namespace
{

// The top bits of a field widened to 8 bits by repeating them.
std::uint32_t widen(std::uint32_t value, int bits)
{
    // The field moves to the top of the byte and its highest bits fill the gap, so full scale
    // stays full scale: 31 of 5 bits gives 248 | 7 = 255, and 19 gives 152 | 4 = 156.
    value <<= 8 - bits;
    return value | (value >> bits);
}

} // namespace

CSoftSurface9::CSoftSurface9(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool, DWORD usage)
    : m_width(width), m_height(height), m_format(format), m_reportedFormat(format), m_pool(pool),
      m_usage(usage)
{
    m_pitch = width * bytesPerPixelOf(format);
    // Rows are packed without padding. A format of 0 bytes per pixel leaves the block empty, which
    // LockRect refuses.
    m_bits.assign(static_cast<std::size_t>(m_pitch) * height, 0);
}

HRESULT CSoftSurface9::GetDesc(D3DSURFACE_DESC* desc)
{
    if (desc == nullptr)
        return D3DERR_INVALIDCALL;
    desc->Format = m_reportedFormat;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = m_usage;
    desc->Pool = m_pool;
    desc->MultiSampleType = D3DMULTISAMPLE_NONE;
    desc->MultiSampleQuality = 0;
    desc->Width = m_width;
    desc->Height = m_height;
    return D3D_OK;
}

HRESULT CSoftSurface9::LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    (void)flags;
    // One lock at a time: a second one fails until UnlockRect, even for another rectangle.
    if (locked == nullptr || m_locked || m_bits.empty())
        return D3DERR_INVALIDCALL;
    UINT x = 0;
    UINT y = 0;
    if (rect != nullptr)
    {
        // A rectangle must lie within the surface.
        if (rect->left < 0 || rect->top < 0 || rect->right > static_cast<std::int32_t>(m_width) ||
            rect->bottom > static_cast<std::int32_t>(m_height) || rect->left > rect->right ||
            rect->top > rect->bottom)
            return D3DERR_INVALIDCALL;
        x = static_cast<UINT>(rect->left);
        y = static_cast<UINT>(rect->top);
    }
    locked->Pitch = static_cast<std::int32_t>(m_pitch);
    // The pitch stays that of the whole surface, so callers step by it between rows. With 16
    // pixels of R5G6B5 per row, a rectangle at x 3, y 2 starts at byte 2 * 32 + 3 * 2 = 70.
    locked->pBits = m_bits.data() + static_cast<std::size_t>(y) * m_pitch + x * bytesPerPixelOf(m_format);
    m_locked = true;
    return D3D_OK;
}

HRESULT CSoftSurface9::UnlockRect()
{
    if (!m_locked)
        return D3DERR_INVALIDCALL;
    m_locked = false;
    m_argbValid = false;
    return D3D_OK;
}

std::uint32_t CSoftSurface9::readArgb(UINT x, UINT y) const
{
    const std::uint8_t* p =
        m_bits.data() + static_cast<std::size_t>(y) * m_pitch + x * bytesPerPixelOf(m_format);
    std::uint32_t v = 0;
    switch (m_format)
    {
        case D3DFMT_A8R8G8B8:
            std::memcpy(&v, p, 4);
            return v;
        case D3DFMT_X8R8G8B8:
            std::memcpy(&v, p, 4);
            return v | 0xFF000000u;
        case D3DFMT_A8B8G8R8:
            std::memcpy(&v, p, 4);
            // Alpha and green stay while red and blue change places: 0x80112233 becomes
            // 0x80332211.
            return (v & 0xFF00FF00u) | (v & 0xFFu) << 16 | (v >> 16 & 0xFFu);
        case D3DFMT_R8G8B8:
            // The bytes lie in memory as blue, green, red.
            return 0xFF000000u | static_cast<std::uint32_t>(p[2]) << 16 |
                   static_cast<std::uint32_t>(p[1]) << 8 | p[0];
        case D3DFMT_R5G6B5:
        {
            const std::uint32_t s = static_cast<std::uint32_t>(p[0] | p[1] << 8);
            return 0xFF000000u | widen(s >> 11, 5) << 16 | widen(s >> 5 & 63, 6) << 8 | widen(s & 31, 5);
        }
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5:
        {
            const std::uint32_t s = static_cast<std::uint32_t>(p[0] | p[1] << 8);
            // The top bit is alpha in A1R5G5B5, giving 0 or 255; in X1R5G5B5 it is ignored and the
            // pixel is opaque.
            const std::uint32_t a = (m_format == D3DFMT_X1R5G5B5 || (s & 0x8000u)) ? 0xFF000000u : 0u;
            return a | widen(s >> 10 & 31, 5) << 16 | widen(s >> 5 & 31, 5) << 8 | widen(s & 31, 5);
        }
        case D3DFMT_A4R4G4B4:
        {
            const std::uint32_t s = static_cast<std::uint32_t>(p[0] | p[1] << 8);
            return widen(s >> 12, 4) << 24 | widen(s >> 8 & 15, 4) << 16 | widen(s >> 4 & 15, 4) << 8 |
                   widen(s & 15, 4);
        }
        default:
            return 0;
    }
}

const std::uint32_t* CSoftSurface9::getArgb()
{
    // No copy is made here, so m_argbValid plays no part for this format.
    if (m_format == D3DFMT_A8R8G8B8)
        return reinterpret_cast<const std::uint32_t*>(m_bits.data());
    if (!m_argbValid)
    {
        m_argb.resize(static_cast<std::size_t>(m_width) * m_height);
        for (UINT y = 0; y < m_height; ++y)
            for (UINT x = 0; x < m_width; ++x)
                m_argb[static_cast<std::size_t>(y) * m_width + x] = readArgb(x, y);
        m_argbValid = true;
    }
    return m_argb.data();
}

} // namespace krv::platform::d3d
