#include "engine/video/d3d/D3D9Texture.h"

#include "engine/core/Logger.h"
#include "engine/video/SoftwareImage.h"
#include "engine/video/d3d/D3D9Driver.h"

namespace krv::video
{

using namespace platform::d3d;

namespace
{

s32 powerOfTwoAtLeast(s32 value)
{
    s32 result = 1;
    while (result < value)
        result <<= 1;
    return result;
}

} // namespace

core::CDimension2d CD3D9Texture::chooseSize(const core::CDimension2d& asked, const CD3D9Driver* driver)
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

CD3D9Texture::CD3D9Texture(CSoftwareImage* image, CD3D9Driver* driver) : m_driver(driver)
{
    m_device = driver->getDevice();
    if (m_device)
        m_device->AddRef();
    m_image = image;
    IReferenceCounted::addReferenceIfNotNull(m_image);
    if (m_image == nullptr || m_device == nullptr)
        return;
    if (createTexture())
        copyImage();
    if (driver->getTextureFlag(ETF_RELEASE_IMAGE))
        releaseImage();
}

CD3D9Texture::~CD3D9Texture()
{
    m_driver->forgetTexture(this);
    releaseImage();
    if (m_texture)
        m_texture->Release();
    if (m_device)
        m_device->Release();
}

bool CD3D9Texture::createTexture()
{
    m_requestedSize = m_image->getSize();
    if (m_requestedSize.width <= 0 || m_requestedSize.height <= 0)
        return false;
    m_size = chooseSize(m_requestedSize, m_driver);
    const bool mipMaps = m_driver->getTextureFlag(ETF_CREATE_MIP_MAPS);
    D3DFORMAT format = D3DFMT_A1R5G5B5;
    switch (m_driver->chooseTextureFormat(m_image->getColorFormat()))
    {
        case ECF_A4R4G4B4:
            format = D3DFMT_A4R4G4B4;
            break;
        case ECF_R5G6B5:
            format = D3DFMT_R5G6B5;
            break;
        case ECF_R8G8B8:
            format = D3DFMT_R8G8B8;
            break;
        case ECF_A8R8G8B8:
            format = D3DFMT_A8R8G8B8;
            break;
        default:
            break;
    }
    const UINT levels = mipMaps ? 0 : 1;
    HRESULT result =
        m_device->CreateTexture(static_cast<UINT>(m_size.width), static_cast<UINT>(m_size.height), levels, 0,
                                format, D3DPOOL_MANAGED, &m_texture, nullptr);
    if (FAILED(result) && (format == D3DFMT_A8R8G8B8 || format == D3DFMT_R8G8B8))
    {
        format = format == D3DFMT_A8R8G8B8 ? D3DFMT_A1R5G5B5 : D3DFMT_R5G6B5;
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

void* CD3D9Texture::lock(bool readOnly)
{
    if (m_texture == nullptr)
        return nullptr;
    D3DLOCKED_RECT locked;
    if (FAILED(m_texture->LockRect(0, &locked, nullptr, readOnly ? D3DLOCK_READONLY : 0)))
    {
        core::CLogger::instance()->log("Could not lock DIRECT3D9 Texture.", core::LogError);
        return nullptr;
    }
    return locked.pBits;
}

void CD3D9Texture::unlock()
{
    if (m_texture)
        m_texture->UnlockRect(0);
}

void CD3D9Texture::releaseImage()
{
    safeDrop(m_image);
}

} // namespace krv::video
