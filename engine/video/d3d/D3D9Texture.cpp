/*
 * Supplies the Direct3D 9 side of textures: pixel sizes, format mapping, render targets, mip
 * filtering and reading back. The SD3D9Api functions are thin calls to the device or driver, made
 * with the arguments this API wants. For 16-bit mip levels, filterMipLevel() hands the shared
 * filter a callback that widens four pixels, averages their channels and narrows the result to the
 * same format.
 */
#include "engine/video/d3d/D3D9Texture.h"

#include <cstring>

#include "engine/video/d3d/D3DTextureCommon.h"

namespace krv::video
{

using namespace platform::d3d;

namespace
{

// Formats not listed give 0, which a caller has to handle before using the size in a pitch
// calculation.
u32 bytesPerPixelForPitch(D3DFORMAT format)
{
    switch (format)
    {
        case D3DFMT_R8G8B8:
            return 3;
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
        case D3DFMT_A8B8G8R8:
            return 4;
        case D3DFMT_R5G6B5:
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5:
        case D3DFMT_A4R4G4B4:
            return 2;
        default:
            return 0;
    }
}

struct SChannels
{
    u32 a, r, g, b;
};

// A format that is neither of the two tested is read as one alpha bit and three five-bit channels.
// There the top bits are repeated below, so 31 becomes 248 | 7 = 255; the R5G6B5 branch leaves the
// low bits zero, so 31 becomes 248.
SChannels widen(u32 pixel, D3DFORMAT format)
{
    if (format == D3DFMT_A8R8G8B8)
        return SChannels{pixel >> 24, pixel >> 16 & 0xFF, pixel >> 8 & 0xFF, pixel & 0xFF};
    if (format == D3DFMT_R5G6B5)
        return SChannels{255, (pixel >> 11 & 0x1F) << 3, (pixel >> 5 & 0x3F) << 2, (pixel & 0x1F) << 3};
    auto five = [](u32 field) { return field << 3 | field >> 2; };
    return SChannels{(pixel & 0x8000) ? 255u : 0u, five(pixel >> 10 & 0x1F), five(pixel >> 5 & 0x1F),
                     five(pixel & 0x1F)};
}

// The inverse of widen(): the low bits are cut off, not rounded. In the last branch alpha needs
// 128 or more to set its bit.
u32 narrow(const SChannels& c, D3DFORMAT format)
{
    if (format == D3DFMT_A8R8G8B8)
        return c.a << 24 | c.r << 16 | c.g << 8 | c.b;
    if (format == D3DFMT_R5G6B5)
        return (c.r >> 3) << 11 | (c.g >> 2) << 5 | c.b >> 3;
    return (c.a >> 7) << 15 | (c.r >> 3) << 10 | (c.g >> 3) << 5 | c.b >> 3;
}

// The average of four 16-bit pixels of the format, through their widened channels.
u16 average16(u16 p0, u16 p1, u16 p2, u16 p3, D3DFORMAT format)
{
    const SChannels c[4] = {widen(p0, format), widen(p1, format), widen(p2, format), widen(p3, format)};
    // The division rounds down, which decides one-bit alpha: two opaque pixels of four give 510 /
    // 4 = 127 and a clear bit, three give 765 / 4 = 191 and a set one.
    const SChannels average{(c[0].a + c[1].a + c[2].a + c[3].a) / 4, (c[0].r + c[1].r + c[2].r + c[3].r) / 4,
                            (c[0].g + c[1].g + c[2].g + c[3].g) / 4, (c[0].b + c[1].b + c[2].b + c[3].b) / 4};
    return static_cast<u16>(narrow(average, format));
}

} // namespace

CD3D9Texture::CD3D9Texture(const core::CDimension2d& size, s32 colorFormat, CD3D9Driver* driver)
    : CD3DTexture(size, driver)
{
    // Without a device no render target is made and the format is left as the base class set it.
    if (m_device == nullptr)
        return;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    if (colorFormat == BACK_BUFFER_FORMAT)
    {
        m_format = static_cast<EColorFormat>(driver->getBackBufferFormat());
        format = driver->getBackBufferD3DFormat();
    }
    else
    {
        m_format = static_cast<EColorFormat>(colorFormat);
        format = CD3D9Driver::toD3DFormat(colorFormat);
    }
    createRenderTarget(format);
}

HRESULT SD3D9Api::createTexture(Device* device, UINT width, UINT height, UINT levels, DWORD usage,
                                D3DFORMAT format, D3DPOOL pool, TextureObject** texture)
{
    return device->CreateTexture(width, height, levels, usage, format, pool, texture, nullptr);
}

u32 SD3D9Api::bytesPerPixel(D3DFORMAT format)
{
    return bytesPerPixelForPitch(format);
}

EColorFormat SD3D9Api::colorFormatOf(D3DFORMAT format)
{
    return CD3D9Driver::toColorFormat(format);
}

const char* SD3D9Api::renderTargetFailure(HRESULT result)
{
    if (result == D3DERR_INVALIDCALL)
        return "Could not create render target texture: Invalid Call";
    if (result == D3DERR_OUTOFVIDEOMEMORY)
        return "Could not create render target texture: Out of Video Memory";
    if (result == E_OUTOFMEMORY)
        return "Could not create render target texture: Out of Memory";
    return "Could not create render target texture";
}

bool SD3D9Api::filterMipLevel(D3DFORMAT format, const D3DLOCKED_RECT& upper, UINT upperWidth,
                              UINT upperHeight, const D3DLOCKED_RECT& lower, UINT lowerWidth,
                              UINT lowerHeight)
{
    // The flag is true for just the two 16-bit formats tested here, which widen() and narrow() can
    // both take apart and rebuild.
    return d3dtexture::filterMipLevel(format, format == D3DFMT_R5G6B5 || format == D3DFMT_A1R5G5B5, upper,
                                      upperWidth, upperHeight, lower, lowerWidth, lowerHeight,
                                      [format](u16 a, u16 b, u16 c, u16 d)
                                      { return average16(a, b, c, d, format); });
}

HRESULT SD3D9Api::createReadBackSurface(Device* device, const SurfaceDesc& desc, Surface** surface)
{
    // The read-back call wants a system memory surface of the target's own size and format, hence
    // the values from its description.
    return device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                               surface, nullptr);
}

HRESULT SD3D9Api::readBack(Device* device, Surface* target, Surface* copy)
{
    return device->GetRenderTargetData(target, copy);
}

} // namespace krv::video
