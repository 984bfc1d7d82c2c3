#include "engine/video/d3d/D3D8Texture.h"

#include "engine/core/Logger.h"
#include "engine/video/SoftwareImage.h"
#include "engine/video/d3d/D3D8Driver.h"
#include "engine/video/d3d/D3DTextureCommon.h"

namespace krv::video
{

using namespace platform::d3d8;
using platform::d3d::D3DFMT_A1R5G5B5;
using platform::d3d::D3DFMT_A4R4G4B4;
using platform::d3d::D3DFMT_A8R8G8B8;
using platform::d3d::D3DFMT_R5G6B5;
using platform::d3d::D3DFMT_R8G8B8;
using platform::d3d::D3DFMT_UNKNOWN;
using platform::d3d::D3DFMT_X1R5G5B5;
using platform::d3d::D3DFMT_X8R8G8B8;
using platform::d3d::FAILED;
using platform::d3d::SUCCEEDED;

namespace
{

void logText(const char* text, s32 level)
{
    core::CLogger::instance()->log(text, level);
}

// Four A1R5G5B5 pixels averaged field by field, the remainder dropped; the alpha bit stays only
// where all four have it.
u16 averageA1R5G5B5(u16 a, u16 b, u16 c, u16 d)
{
    u32 result = (a & b & c & d) & 0x8000u;
    for (u32 shift = 0; shift < 15; shift += 5)
        result |=
            (((a >> shift & 0x1Fu) + (b >> shift & 0x1Fu) + (c >> shift & 0x1Fu) + (d >> shift & 0x1Fu)) / 4)
            << shift;
    return static_cast<u16>(result);
}

} // namespace

CD3D8Texture::CD3D8Texture(CSoftwareImage* image, CD3D8Driver* driver) : m_driver(driver)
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

CD3D8Texture::CD3D8Texture(const core::CDimension2d& size, CD3D8Driver* driver)
    : m_driver(driver), m_requestedSize(size), m_renderTarget(true)
{
    m_driver->addReference();
    m_device = driver->getDevice();
    if (m_device == nullptr)
        return;
    m_device->AddRef();
    m_size = d3dtexture::chooseSize(size, driver);
    IDirect3DSurface8* backBuffer = nullptr;
    if (FAILED(m_device->GetBackBuffer(0, platform::d3d::D3DBACKBUFFER_TYPE_MONO, &backBuffer)))
    {
        logText("Could not create RenderTarget texture: could not get BackBuffer.", core::LogWarning);
        return;
    }
    D3DSURFACE_DESC desc;
    backBuffer->GetDesc(&desc);
    backBuffer->Release();
    const D3DFORMAT format = desc.Format == D3DFMT_X8R8G8B8 ? D3DFMT_A8R8G8B8 : desc.Format;
    takeFormat(format, m_size.width);
    if (FAILED(m_device->CreateTexture(static_cast<UINT>(m_size.width), static_cast<UINT>(m_size.height), 1,
                                       platform::d3d::D3DUSAGE_RENDERTARGET, format,
                                       platform::d3d::D3DPOOL_DEFAULT, &m_texture)))
    {
        m_texture = nullptr;
        logText("Could not create render target texture", core::LogInfo);
        return;
    }
    if (FAILED(m_texture->GetSurfaceLevel(0, &m_renderTargetSurface)))
        m_renderTargetSurface = nullptr;
    else
        // The texture keeps its level alive: the surface is handed out without a reference.
        m_renderTargetSurface->Release();
}

CD3D8Texture::~CD3D8Texture()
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

void CD3D8Texture::takeFormat(D3DFORMAT format, s32 width)
{
    u32 bytes = 2;
    switch (format)
    {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
            m_format = ECF_A8R8G8B8;
            bytes = 4;
            break;
        case D3DFMT_R8G8B8:
            m_format = ECF_R8G8B8;
            bytes = 3;
            break;
        case D3DFMT_R5G6B5:
            m_format = ECF_R5G6B5;
            break;
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5:
            m_format = ECF_A1R5G5B5;
            break;
        case D3DFMT_A4R4G4B4:
            m_format = ECF_A4R4G4B4;
            break;
        default:
            m_format = ECF_A1R5G5B5;
            bytes = 0;
            break;
    }
    m_pitch = static_cast<u32>(width) * bytes;
}

bool CD3D8Texture::createTexture()
{
    m_requestedSize = m_image->getSize();
    if (m_requestedSize.width <= 0 || m_requestedSize.height <= 0)
        return false;
    m_size = d3dtexture::chooseSize(m_requestedSize, m_driver);
    const UINT levels = m_driver->getTextureFlag(ETF_CREATE_MIP_MAPS) ? 0 : 1;
    D3DFORMAT format = d3dtexture::imageFormat(m_driver->chooseTextureFormat(m_image->getColorFormat()));
    auto create = [&]
    {
        return m_device->CreateTexture(static_cast<UINT>(m_size.width), static_cast<UINT>(m_size.height),
                                       levels, 0, format, platform::d3d::D3DPOOL_MANAGED, &m_texture);
    };
    HRESULT result = create();
    if (FAILED(result) && d3dtexture::fallbackFormat(format) != D3DFMT_UNKNOWN)
    {
        format = d3dtexture::fallbackFormat(format);
        result = create();
    }
    if (FAILED(result))
    {
        m_texture = nullptr;
        logText("Could not create DIRECT3D8 Texture.", core::LogWarning);
        return false;
    }
    takeFormat(format, m_size.width);
    return true;
}

bool CD3D8Texture::copyImage()
{
    D3DSURFACE_DESC desc;
    m_texture->GetLevelDesc(0, &desc);
    m_size = core::CDimension2d(static_cast<s32>(desc.Width), static_cast<s32>(desc.Height));
    D3DLOCKED_RECT locked;
    if (FAILED(m_texture->LockRect(0, &locked, nullptr, 0)))
    {
        logText("Could not lock D3D8 Texture.", core::LogError);
        return false;
    }
    m_pitch = static_cast<u32>(locked.Pitch);
    m_image->copyTo(locked.pBits, m_size.width, m_size.height, m_format, m_pitch);
    if (FAILED(m_texture->UnlockRect(0)))
    {
        logText("Could not unlock D3D8 Texture.", core::LogError);
        return false;
    }
    return true;
}

bool CD3D8Texture::createMipMaps(u32 level)
{
    if (level == 0)
        return true;
    IDirect3DSurface8* upper = nullptr;
    IDirect3DSurface8* lower = nullptr;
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
    bool filtered = false;
    if (upperDesc.Format != lowerDesc.Format)
        logText("Cannot copy mip maps with different formats.", core::LogWarning);
    else if (upperDesc.Format == D3DFMT_A8R8G8B8)
    {
        d3dtexture::filterLevel<u32>(upperLocked.pBits, upperLocked.Pitch, upperDesc.Width, upperDesc.Height,
                                     lowerLocked.pBits, lowerLocked.Pitch, lowerDesc.Width, lowerDesc.Height,
                                     d3dtexture::averageA8R8G8B8);
        filtered = true;
    }
    else if (upperDesc.Format == D3DFMT_A1R5G5B5)
    {
        d3dtexture::filterLevel<u16>(upperLocked.pBits, upperLocked.Pitch, upperDesc.Width, upperDesc.Height,
                                     lowerLocked.pBits, lowerLocked.Pitch, lowerDesc.Width, lowerDesc.Height,
                                     averageA1R5G5B5);
        filtered = true;
    }
    else
        logText("Unsupported mipmap format, cannot copy.", core::LogWarning);
    const bool unlocked = SUCCEEDED(upper->UnlockRect()) && SUCCEEDED(lower->UnlockRect());
    upper->Release();
    lower->Release();
    // A level that could not be filled leaves the ones below it as they are.
    if (filtered && unlocked && upperDesc.Width > 2 && upperDesc.Height > 2)
        return createMipMaps(level + 1);
    return unlocked && filtered;
}

void CD3D8Texture::rebuildMipMaps()
{
    if (m_texture && m_hasMipMaps)
        createMipMaps(1);
}

void* CD3D8Texture::lock(bool readOnly)
{
    if (m_texture == nullptr)
        return nullptr;
    const DWORD flags = readOnly ? platform::d3d::D3DLOCK_READONLY : 0;
    D3DLOCKED_RECT locked;
    bool ok = false;
    if (!m_renderTarget)
        ok = SUCCEEDED(m_texture->LockRect(0, &locked, nullptr, flags));
    else
    {
        // The target's pixels are copied into an image surface made once, at every lock.
        D3DSURFACE_DESC desc;
        ok = SUCCEEDED(m_texture->GetLevelDesc(0, &desc));
        if (ok && m_readBackSurface == nullptr &&
            FAILED(m_device->CreateImageSurface(desc.Width, desc.Height, desc.Format, &m_readBackSurface)))
        {
            m_readBackSurface = nullptr;
            ok = false;
        }
        ok = ok &&
             SUCCEEDED(m_device->CopyRects(m_renderTargetSurface, nullptr, 0, m_readBackSurface, nullptr)) &&
             SUCCEEDED(m_readBackSurface->LockRect(&locked, nullptr, flags));
    }
    if (!ok)
    {
        logText("Could not lock DIRECT3D8 Texture.", core::LogError);
        return nullptr;
    }
    return locked.pBits;
}

void CD3D8Texture::unlock()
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

void CD3D8Texture::releaseImage()
{
    safeDrop(m_image);
}

} // namespace krv::video
