#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "engine/platform/d3d/D3D9Types.h"
#include "engine/platform/d3d/SoftObject.h"

namespace krv::platform::d3d
{

// The bytes one pixel of the format takes in memory; 0 for formats the software device does not
// store (depth formats, floating-point formats).
UINT bytesPerPixelOf(D3DFORMAT format);

// A surface of the software device: a block of pixels in memory of one format. Render targets and
// the back buffer hold 32-bit pixels (A8R8G8B8 or X8R8G8B8). Textures keep one surface per level
// and keep them alive; a surface handed out by GetSurfaceLevel carries its own reference.
class CSoftSurface9 : public CSoftObject<IDirect3DSurface9>
{
public:
    CSoftSurface9(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool, DWORD usage);

    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;

    UINT getWidth() const { return m_width; }
    UINT getHeight() const { return m_height; }
    D3DFORMAT getFormat() const { return m_format; }
    // The format GetDesc reports, where the pixels are kept in another (a 16-bit back buffer is
    // drawn in 32 bits).
    void setReportedFormat(D3DFORMAT format) { m_reportedFormat = format; }
    UINT getPitch() const { return m_pitch; }
    std::uint8_t* getBits() { return m_bits.data(); }
    const std::uint8_t* getBits() const { return m_bits.data(); }
    bool isLocked() const { return m_locked; }
    // 32-bit pixels that can be drawn into.
    bool isDrawable() const { return m_format == D3DFMT_A8R8G8B8 || m_format == D3DFMT_X8R8G8B8; }

    // The pixels as A8R8G8B8 (X formats read with alpha 255), rebuilt after every unlock; for an
    // A8R8G8B8 surface these are its own pixels.
    const std::uint32_t* getArgb();
    // Marks the converted pixels out of date (after drawing into a render target).
    void touch() { m_argbValid = false; }

    // One pixel as A8R8G8B8.
    std::uint32_t readArgb(UINT x, UINT y) const;

private:
    ~CSoftSurface9() override = default;

    UINT m_width;
    UINT m_height;
    D3DFORMAT m_format;
    D3DFORMAT m_reportedFormat;
    D3DPOOL m_pool;
    DWORD m_usage;
    UINT m_pitch;
    std::vector<std::uint8_t> m_bits;
    std::vector<std::uint32_t> m_argb;
    bool m_argbValid = false;
    bool m_locked = false;
};

} // namespace krv::platform::d3d
