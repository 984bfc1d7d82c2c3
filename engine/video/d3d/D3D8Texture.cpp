/*
 * Supplies the Direct3D 8 specific half of the texture code: making a render target that matches
 * the back buffer, sizing and naming pixel formats, filtering mip levels and copying target pixels
 * out for reading. The constructor reads the back buffer's format, turns it into an engine format
 * with colorFormatOf and hands it to the inherited createRenderTarget. The SD3D8Api functions hold
 * no state and work only on their arguments.
 */
#include "engine/video/d3d/D3D8Texture.h"

#include "engine/core/Logger.h"
#include "engine/video/d3d/D3DTextureCommon.h"

namespace krv::video
{

using namespace platform::d3d8;
using platform::d3d::D3DFMT_A1R5G5B5;
using platform::d3d::D3DFMT_A4R4G4B4;
using platform::d3d::D3DFMT_A8R8G8B8;
using platform::d3d::D3DFMT_R5G6B5;
using platform::d3d::D3DFMT_R8G8B8;
using platform::d3d::D3DFMT_X1R5G5B5;
using platform::d3d::D3DFMT_X8R8G8B8;
using platform::d3d::FAILED;

namespace
{

// Four A1R5G5B5 pixels averaged field by field, the remainder dropped; the alpha bit stays only
// where all four have it.
u16 averageA1R5G5B5(u16 a, u16 b, u16 c, u16 d)
{
    // The alpha bit has no room for an average, so it is the AND of the four.
    u32 result = (a & b & c & d) & 0x8000u;
    // Shifts 0, 5 and 10 pick the three colour fields. Fields of 31, 31, 30 and 30 sum to 122 and
    // give 30, which still fits in 5 bits, so no field spills into the next.
    for (u32 shift = 0; shift < 15; shift += 5)
        result |=
            (((a >> shift & 0x1Fu) + (b >> shift & 0x1Fu) + (c >> shift & 0x1Fu) + (d >> shift & 0x1Fu)) / 4)
            << shift;
    return static_cast<u16>(result);
}

} // namespace

CD3D8Texture::CD3D8Texture(const core::CDimension2d& size, CD3D8Driver* driver) : CD3DTexture(size, driver)
{
    if (m_device == nullptr)
        return;
    IDirect3DSurface8* backBuffer = nullptr;
    if (FAILED(m_device->GetBackBuffer(0, platform::d3d::D3DBACKBUFFER_TYPE_MONO, &backBuffer)))
    {
        core::CLogger::instance()->log("Could not create RenderTarget texture: could not get BackBuffer.",
                                       core::LogWarning);
        return;
    }
    D3DSURFACE_DESC desc;
    backBuffer->GetDesc(&desc);
    // GetBackBuffer added a reference, and a back buffer still referenced makes a later device
    // Reset fail.
    backBuffer->Release();
    // An X8R8G8B8 back buffer gives an A8R8G8B8 target, so the texture has a usable alpha channel.
    // Other formats are taken as they are.
    const D3DFORMAT format = desc.Format == D3DFMT_X8R8G8B8 ? D3DFMT_A8R8G8B8 : desc.Format;
    m_format = SD3D8Api::colorFormatOf(format);
    createRenderTarget(format);
}

HRESULT SD3D8Api::createTexture(Device* device, UINT width, UINT height, UINT levels, DWORD usage,
                                D3DFORMAT format, platform::d3d::D3DPOOL pool, TextureObject** texture)
{
    return device->CreateTexture(width, height, levels, usage, format, pool, texture);
}

u32 SD3D8Api::bytesPerPixel(D3DFORMAT format)
{
    switch (format)
    {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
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

EColorFormat SD3D8Api::colorFormatOf(D3DFORMAT format)
{
    switch (format)
    {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
            return ECF_A8R8G8B8;
        case D3DFMT_R8G8B8:
            return ECF_R8G8B8;
        case D3DFMT_R5G6B5:
            return ECF_R5G6B5;
        case D3DFMT_A4R4G4B4:
            return ECF_A4R4G4B4;
        // Takes both 1555 formats and also whatever is not listed, so the result cannot tell an
        // unsupported format from A1R5G5B5.
        default:
            return ECF_A1R5G5B5;
    }
}

const char* SD3D8Api::renderTargetFailure(HRESULT)
{
    return "Could not create render target texture";
}

bool SD3D8Api::filterMipLevel(D3DFORMAT format, const D3DLOCKED_RECT& upper, UINT upperWidth,
                              UINT upperHeight, const D3DLOCKED_RECT& lower, UINT lowerWidth,
                              UINT lowerHeight)
{
    return d3dtexture::filterMipLevel(format, format == D3DFMT_A1R5G5B5, upper, upperWidth, upperHeight,
                                      lower, lowerWidth, lowerHeight, averageA1R5G5B5);
}

HRESULT SD3D8Api::createReadBackSurface(Device* device, const SurfaceDesc& desc, Surface** surface)
{
    // CopyRects does not convert pixels, so the copy must have the target's own format.
    return device->CreateImageSurface(desc.Width, desc.Height, desc.Format, surface);
}

HRESULT SD3D8Api::readBack(Device* device, Surface* target, Surface* copy)
{
    // The whole level is copied.
    return device->CopyRects(target, nullptr, 0, copy, nullptr);
}

} // namespace krv::video
