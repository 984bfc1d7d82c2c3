/*
 * Builds, fills, locks and frees the textures of both Direct3D drivers, with TApi supplying the
 * calls that differ. For an image texture the constructor runs createTexture, copyImage and
 * createMipMaps in that order, each needing the one before: the copy uses the format that creation
 * settled on, and the filter reads the level 0 that the copy filled. For a render target the
 * constructor only picks the size, and createRenderTarget must follow before there is a Direct3D
 * texture. Locks go straight to level 0 of an image texture, but to a separate read-back surface
 * for a render target.
 */
#include "engine/video/d3d/D3DTexture.h"

#include "engine/core/Logger.h"
#include "engine/video/SoftwareImage.h"
#include "engine/video/d3d/D3D8Driver.h"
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

} // namespace

template <class TApi>
CD3DTexture<TApi>::CD3DTexture(CSoftwareImage* image, Driver* driver) : m_driver(driver)
{
    // The driver stays while its textures do: a texture released after the driver's last user
    // still unbinds itself from a live driver.
    m_driver->addReference();
    m_device = driver->getDevice();
    if (m_device)
        m_device->AddRef();
    m_image = image;
    IReferenceCounted::addReferenceIfNotNull(m_image);
    // Without an image or a device the object stays without a Direct3D texture; the members set so
    // far are enough for the destructor.
    if (m_image == nullptr || m_device == nullptr)
        return;
    if (createTexture() && copyImage() && driver->getTextureFlag(ETF_CREATE_MIP_MAPS))
    {
        createMipMaps(1);
        m_hasMipMaps = true;
    }
    // Comes last because createTexture and copyImage both read the image; it runs even when they
    // failed.
    if (driver->getTextureFlag(ETF_RELEASE_IMAGE))
        releaseImage();
}

template <class TApi>
CD3DTexture<TApi>::CD3DTexture(const core::CDimension2d& size, Driver* driver)
    : m_driver(driver), m_requestedSize(size), m_renderTarget(true)
{
    m_driver->addReference();
    m_device = driver->getDevice();
    if (m_device == nullptr)
        return;
    m_device->AddRef();
    // The asked size stays in m_requestedSize while m_size gets what the device can hold: 300 x
    // 200 becomes 512 x 256 without non-power-of-two textures, and 512 x 512 if non-square ones
    // are missing too.
    m_size = d3dtexture::chooseSize(size, driver);
}

template <class TApi>
CD3DTexture<TApi>::~CD3DTexture()
{
    m_driver->forgetTexture(this);
    releaseImage();
    if (m_readBackSurface)
        m_readBackSurface->Release();
    // m_renderTargetSurface is not released here, because createRenderTarget kept no reference to
    // it.
    if (m_texture)
        m_texture->Release();
    if (m_device)
        m_device->Release();
    // Goes after everything else, since this may be the last reference keeping the driver alive.
    m_driver->release();
}

template <class TApi>
bool CD3DTexture<TApi>::createRenderTarget(D3DFORMAT format)
{
    // Nothing is locked here that could report a pitch, so it is worked out as a packed row: 256
    // pixels of 4 bytes give 1024.
    m_pitch = static_cast<u32>(m_size.width) * TApi::bytesPerPixel(format);
    // Direct3D allows render targets only in the default pool, so unlike the managed image
    // textures this one does not survive a device reset.
    const HRESULT result =
        TApi::createTexture(m_device, static_cast<UINT>(m_size.width), static_cast<UINT>(m_size.height), 1,
                            D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, &m_texture);
    if (FAILED(result))
    {
        m_texture = nullptr;
        logText(TApi::renderTargetFailure(result), core::LogInfo);
        return false;
    }
    if (FAILED(m_texture->GetSurfaceLevel(0, &m_renderTargetSurface)))
        m_renderTargetSurface = nullptr;
    else
        // The texture keeps its level alive: the surface is handed out without a reference.
        m_renderTargetSurface->Release();
    return true;
}

template <class TApi>
bool CD3DTexture<TApi>::createTexture()
{
    m_requestedSize = m_image->getSize();
    // An empty image makes no texture, and this is the one failure here without a log line.
    if (m_requestedSize.width <= 0 || m_requestedSize.height <= 0)
        return false;
    m_size = d3dtexture::chooseSize(m_requestedSize, m_driver);
    // 0 asks Direct3D for the whole chain down to 1 x 1, and 1 asks for level 0 alone.
    const UINT levels = m_driver->getTextureFlag(ETF_CREATE_MIP_MAPS) ? 0 : 1;
    D3DFORMAT format = d3dtexture::imageFormat(m_driver->chooseTextureFormat(m_image->getColorFormat()));
    // The format is captured by reference, so the second call below uses the fallback put into it.
    auto create = [&]
    {
        return TApi::createTexture(m_device, static_cast<UINT>(m_size.width),
                                   static_cast<UINT>(m_size.height), levels, 0, format, D3DPOOL_MANAGED,
                                   &m_texture);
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
        logText(TApi::TEXTURE_CREATE_FAILED, core::LogWarning);
        return false;
    }
    // Set after the retry, so that copyImage converts the pixels to the format the device
    // accepted.
    m_format = TApi::colorFormatOf(format);
    return true;
}

template <class TApi>
bool CD3DTexture<TApi>::copyImage()
{
    typename TApi::SurfaceDesc desc;
    m_texture->GetLevelDesc(0, &desc);
    // The size is read back from the created level, so that the copy is bounded by what is really
    // there.
    m_size = core::CDimension2d(static_cast<s32>(desc.Width), static_cast<s32>(desc.Height));
    D3DLOCKED_RECT locked;
    if (FAILED(m_texture->LockRect(0, &locked, nullptr, 0)))
    {
        logText(TApi::TEXTURE_LOCK_FAILED, core::LogError);
        return false;
    }
    // Rows may be padded, so the pitch comes from the lock and not from the width.
    m_pitch = static_cast<u32>(locked.Pitch);
    m_image->copyTo(locked.pBits, m_size.width, m_size.height, m_format, m_pitch);
    if (FAILED(m_texture->UnlockRect(0)))
    {
        logText(TApi::TEXTURE_UNLOCK_FAILED, core::LogError);
        return false;
    }
    return true;
}

// Handles one level and then calls itself for the next, so a 256 x 256 texture gets 128 x 128 from
// level 0, then 64 x 64 from level 1, until continuesMipChain or a failure ends it.
template <class TApi>
bool CD3DTexture<TApi>::createMipMaps(u32 level)
{
    if (level == 0)
        return true;
    Surface* upper = nullptr;
    Surface* lower = nullptr;
    // GetSurfaceLevel adds a reference to the surface it returns, so each way out below releases
    // what was obtained.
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
    typename TApi::SurfaceDesc upperDesc;
    typename TApi::SurfaceDesc lowerDesc;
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
    // Stays false when the formats differ or cannot be filtered; the level then keeps its
    // contents, and continuesMipChain is told so.
    bool filtered = false;
    if (upperDesc.Format != lowerDesc.Format)
        logText("Cannot copy mip maps with different formats.", core::LogWarning);
    else if (!(filtered =
                   TApi::filterMipLevel(upperDesc.Format, upperLocked, upperDesc.Width, upperDesc.Height,
                                        lowerLocked, lowerDesc.Width, lowerDesc.Height)))
        logText("Unsupported mipmap format, cannot copy.", core::LogWarning);
    const bool unlocked = SUCCEEDED(upper->UnlockRect()) && SUCCEEDED(lower->UnlockRect());
    // The lower surface of this call is the upper one of the next, so both are unlocked and let go
    // before going down.
    upper->Release();
    lower->Release();
    if (unlocked && TApi::continuesMipChain(filtered, upperDesc.Width, upperDesc.Height))
        return createMipMaps(level + 1);
    return unlocked;
}

template <class TApi>
void CD3DTexture<TApi>::rebuildMipMaps()
{
    if (m_texture && m_hasMipMaps)
        createMipMaps(1);
}

template <class TApi>
void* CD3DTexture<TApi>::lock(bool readOnly)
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
        // The target's pixels are copied, at every lock, into a surface made at the first.
        typename TApi::SurfaceDesc desc;
        ok = SUCCEEDED(m_texture->GetLevelDesc(0, &desc));
        if (ok && m_readBackSurface == nullptr &&
            FAILED(TApi::createReadBackSurface(m_device, desc, &m_readBackSurface)))
        {
            m_readBackSurface = nullptr;
            ok = false;
        }
        // The checks run in order, so nothing is read back into a missing surface and locked is
        // used only after a successful lock.
        ok = ok && SUCCEEDED(TApi::readBack(m_device, m_renderTargetSurface, m_readBackSurface)) &&
             SUCCEEDED(m_readBackSurface->LockRect(&locked, nullptr, flags));
    }
    if (!ok)
    {
        logText(TApi::TARGET_LOCK_FAILED, core::LogError);
        return nullptr;
    }
    return locked.pBits;
}

template <class TApi>
void CD3DTexture<TApi>::unlock()
{
    if (m_texture == nullptr)
        return;
    if (m_renderTarget)
    {
        // Only the read-back copy is unlocked; no pixels are copied back to the target here.
        if (m_readBackSurface)
            m_readBackSurface->UnlockRect();
    }
    else
        m_texture->UnlockRect(0);
}

template <class TApi>
void CD3DTexture<TApi>::releaseImage()
{
    safeDrop(m_image);
}

template class CD3DTexture<SD3D9Api>;
template class CD3DTexture<SD3D8Api>;

} // namespace krv::video
