#include "engine/video/d3d/D3D9Texture.h"

#include <cstring>

#include "engine/core/Logger.h"
#include "engine/video/SoftwareImage.h"
#include "engine/video/d3d/D3D9Driver.h"
#include "engine/video/d3d/D3DTextureCommon.h"

namespace krv::video
{

using namespace platform::d3d;

namespace
{

void logText(const char* text, s32 level)
{
    core::CLogger::instance()->log(text, level);
}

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
    const SChannels average{(c[0].a + c[1].a + c[2].a + c[3].a) / 4, (c[0].r + c[1].r + c[2].r + c[3].r) / 4,
                            (c[0].g + c[1].g + c[2].g + c[3].g) / 4, (c[0].b + c[1].b + c[2].b + c[3].b) / 4};
    return static_cast<u16>(narrow(average, format));
}

} // namespace

core::CDimension2d CD3D9Texture::chooseSize(const core::CDimension2d& asked, const CD3D9Driver* driver)
{
    return d3dtexture::chooseSize(asked, driver);
}

CD3D9Texture::CD3D9Texture(CSoftwareImage* image, CD3D9Driver* driver) : m_driver(driver)
{
    // The driver stays while its textures do: a texture released after the driver's last user
    // still unbinds itself from a live driver.
    m_driver->addReference();
    m_device = driver->getDevice();
    if (m_device)
        m_device->AddRef();
    m_image = image;
    IReferenceCounted::addReferenceIfNotNull(m_image);
    if (m_image == nullptr || m_device == nullptr)
        return;
    if (createTexture() && copyImage() && driver->getTextureFlag(ETF_CREATE_MIP_MAPS))
    {
        createMipMaps(1);
        m_hasMipMaps = true;
    }
    if (driver->getTextureFlag(ETF_RELEASE_IMAGE))
        releaseImage();
}

CD3D9Texture::CD3D9Texture(const core::CDimension2d& size, s32 colorFormat, CD3D9Driver* driver)
    : m_driver(driver), m_requestedSize(size), m_renderTarget(true)
{
    m_driver->addReference();
    m_device = driver->getDevice();
    if (m_device == nullptr)
        return;
    m_device->AddRef();
    m_size = chooseSize(size, driver);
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
    m_pitch = static_cast<u32>(m_size.width) * bytesPerPixelForPitch(format);
    const HRESULT result =
        m_device->CreateTexture(static_cast<UINT>(m_size.width), static_cast<UINT>(m_size.height), 1,
                                D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, &m_texture, nullptr);
    if (FAILED(result))
    {
        m_texture = nullptr;
        if (result == D3DERR_INVALIDCALL)
            logText("Could not create render target texture: Invalid Call", core::LogInfo);
        else if (result == D3DERR_OUTOFVIDEOMEMORY)
            logText("Could not create render target texture: Out of Video Memory", core::LogInfo);
        else if (result == E_OUTOFMEMORY)
            logText("Could not create render target texture: Out of Memory", core::LogInfo);
        else
            logText("Could not create render target texture", core::LogInfo);
        return;
    }
    if (FAILED(m_texture->GetSurfaceLevel(0, &m_renderTargetSurface)))
        m_renderTargetSurface = nullptr;
    else
        // The texture keeps its level alive: the surface is handed out without a reference.
        m_renderTargetSurface->Release();
}

CD3D9Texture::~CD3D9Texture()
{
    m_driver->forgetTexture(this);
    releaseImage();
    if (m_readBackSurface)
        m_readBackSurface->Release();
    if (m_texture)
        m_texture->Release();
    if (m_device)
        m_device->Release();
    m_driver->release();
}

bool CD3D9Texture::createTexture()
{
    m_requestedSize = m_image->getSize();
    if (m_requestedSize.width <= 0 || m_requestedSize.height <= 0)
        return false;
    m_size = chooseSize(m_requestedSize, m_driver);
    const bool mipMaps = m_driver->getTextureFlag(ETF_CREATE_MIP_MAPS);
    D3DFORMAT format = d3dtexture::imageFormat(m_driver->chooseTextureFormat(m_image->getColorFormat()));
    const UINT levels = mipMaps ? 0 : 1;
    HRESULT result =
        m_device->CreateTexture(static_cast<UINT>(m_size.width), static_cast<UINT>(m_size.height), levels, 0,
                                format, D3DPOOL_MANAGED, &m_texture, nullptr);
    if (FAILED(result) && d3dtexture::fallbackFormat(format) != D3DFMT_UNKNOWN)
    {
        format = d3dtexture::fallbackFormat(format);
        result = m_device->CreateTexture(static_cast<UINT>(m_size.width), static_cast<UINT>(m_size.height),
                                         levels, 0, format, D3DPOOL_MANAGED, &m_texture, nullptr);
    }
    if (FAILED(result))
    {
        m_texture = nullptr;
        core::CLogger::instance()->log("Could not create DIRECT3D9 Texture.", core::LogWarning);
        return false;
    }
    m_format = CD3D9Driver::toColorFormat(format);
    return true;
}

bool CD3D9Texture::copyImage()
{
    D3DSURFACE_DESC desc;
    m_texture->GetLevelDesc(0, &desc);
    m_size = core::CDimension2d(static_cast<s32>(desc.Width), static_cast<s32>(desc.Height));
    D3DLOCKED_RECT locked;
    if (FAILED(m_texture->LockRect(0, &locked, nullptr, 0)))
    {
        core::CLogger::instance()->log("Could not lock D3D9 Texture.", core::LogError);
        return false;
    }
    m_pitch = static_cast<u32>(locked.Pitch);
    m_image->copyTo(locked.pBits, m_size.width, m_size.height, m_format, m_pitch);
    if (FAILED(m_texture->UnlockRect(0)))
    {
        core::CLogger::instance()->log("Could not unlock D3D9 Texture.", core::LogError);
        return false;
    }
    return true;
}

bool CD3D9Texture::createMipMaps(u32 level)
{
    if (level == 0)
        return true;
    IDirect3DSurface9* upper = nullptr;
    IDirect3DSurface9* lower = nullptr;
    if (FAILED(m_texture->GetSurfaceLevel(level - 1, &upper)))
    {
        logText("Could not get upper surface level for mip map generation", core::LogWarning);
        return false;
    }
    if (FAILED(m_texture->GetSurfaceLevel(level, &lower)))
    {
        logText("Could not get lower surface level for mip map generation", core::LogWarning);
        upper->Release();
        return false;
    }
    D3DSURFACE_DESC upperDesc;
    D3DSURFACE_DESC lowerDesc;
    upper->GetDesc(&upperDesc);
    lower->GetDesc(&lowerDesc);
    D3DLOCKED_RECT upperLocked;
    D3DLOCKED_RECT lowerLocked;
    if (FAILED(upper->LockRect(&upperLocked, nullptr, 0)))
    {
        logText("Could not lock upper texture for mip map generation", core::LogWarning);
        upper->Release();
        lower->Release();
        return false;
    }
    if (FAILED(lower->LockRect(&lowerLocked, nullptr, 0)))
    {
        logText("Could not lock lower texture for mip map generation", core::LogWarning);
        upper->UnlockRect();
        upper->Release();
        lower->Release();
        return false;
    }
    if (upperDesc.Format != lowerDesc.Format)
        logText("Cannot copy mip maps with different formats.", core::LogWarning);
    else if (upperDesc.Format == D3DFMT_A8R8G8B8)
        d3dtexture::filterLevel<u32>(upperLocked.pBits, upperLocked.Pitch, upperDesc.Width, upperDesc.Height,
                                     lowerLocked.pBits, lowerLocked.Pitch, lowerDesc.Width, lowerDesc.Height,
                                     d3dtexture::averageA8R8G8B8);
    else if (upperDesc.Format == D3DFMT_R5G6B5 || upperDesc.Format == D3DFMT_A1R5G5B5)
    {
        const D3DFORMAT format = upperDesc.Format;
        d3dtexture::filterLevel<u16>(upperLocked.pBits, upperLocked.Pitch, upperDesc.Width, upperDesc.Height,
                                     lowerLocked.pBits, lowerLocked.Pitch, lowerDesc.Width, lowerDesc.Height,
                                     [format](u16 a, u16 b, u16 c, u16 d)
                                     { return average16(a, b, c, d, format); });
    }
    else
        logText("Unsupported mipmap format, cannot copy.", core::LogWarning);
    const bool unlocked = SUCCEEDED(upper->UnlockRect()) && SUCCEEDED(lower->UnlockRect());
    upper->Release();
    lower->Release();
    if (unlocked && (upperDesc.Width > 3 || upperDesc.Height > 3))
        return createMipMaps(level + 1);
    return unlocked;
}

void CD3D9Texture::rebuildMipMaps()
{
    if (m_texture && m_hasMipMaps)
        createMipMaps(1);
}

void* CD3D9Texture::lock(bool readOnly)
{
    if (m_texture == nullptr)
        return nullptr;
    const DWORD flags = readOnly ? D3DLOCK_READONLY : 0;
    D3DLOCKED_RECT locked;
    bool ok = false;
    if (!m_renderTarget)
        ok = SUCCEEDED(m_texture->LockRect(0, &locked, nullptr, flags));
    else
    {
        D3DSURFACE_DESC desc;
        ok = SUCCEEDED(m_texture->GetLevelDesc(0, &desc));
        if (ok && m_readBackSurface == nullptr)
            ok = SUCCEEDED(m_device->CreateOffscreenPlainSurface(
                desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &m_readBackSurface, nullptr));
        if (!ok)
            m_readBackSurface = nullptr;
        ok = ok && SUCCEEDED(m_device->GetRenderTargetData(m_renderTargetSurface, m_readBackSurface)) &&
             SUCCEEDED(m_readBackSurface->LockRect(&locked, nullptr, flags));
    }
    if (!ok)
    {
        logText("Could not lock DIRECT3D9 Texture.", core::LogError);
        return nullptr;
    }
    return locked.pBits;
}

void CD3D9Texture::unlock()
{
    if (m_texture == nullptr)
        return;
    if (m_renderTarget)
    {
        if (m_readBackSurface)
            m_readBackSurface->UnlockRect();
    }
    else
        m_texture->UnlockRect(0);
}

void CD3D9Texture::releaseImage()
{
    safeDrop(m_image);
}

} // namespace krv::video
