#pragma once

#include "engine/platform/d3d/D3D9Types.h"
#include "engine/video/Texture.h"

namespace krv::video
{

class CSoftwareImage;

// The texture of a Direct3D driver, on the device interface of its generation (TApi names its
// types, texts and what differs: texture creation, mip filtering, render-target read-back): an
// image texture made from a software image (a managed-pool Direct3D texture that keeps its pixels
// through a device reset, with its mip levels filtered in software), or a render target the scene
// can be drawn into, made by the driver's own texture class. A texture whose creation failed still
// exists without a Direct3D texture: it locks to null, binds as none and draws nothing.
template <class TApi>
class CD3DTexture : public ITexture
{
public:
    using Driver = typename TApi::Driver;
    using Device = typename TApi::Device;
    using TextureObject = typename TApi::TextureObject;
    using Surface = typename TApi::Surface;

    // The image gains a reference while the texture keeps it.
    CD3DTexture(CSoftwareImage* image, Driver* driver);
    ~CD3DTexture() override;
    CD3DTexture(const CD3DTexture&) = delete;
    CD3DTexture& operator=(const CD3DTexture&) = delete;

    void* lock(bool readOnly) override;
    void unlock() override;
    const core::CDimension2d& getSourceSize() const override { return m_requestedSize; }
    const core::CDimension2d& getSize() const override { return m_size; }
    s32 getDriverType() const override { return TApi::DRIVER_TYPE; }
    EColorFormat getFormat() const override { return m_format; }
    u32 getPitch() const override { return m_pitch; }
    bool hasMipLevels() const override { return m_hasMipMaps; }
    void rebuildMipMaps() override;
    bool isRenderTexture() const override { return m_renderTarget; }
    CSoftwareImage* getImage() const override { return m_image; }
    void releaseImage() override;

    TextureObject* getD3DTexture() const { return m_texture; }
    // Level 0 of a render target, without a reference of its own; null for image textures.
    Surface* getRenderTargetSurface() const { return m_renderTargetSurface; }

protected:
    // A render target of the size, set up by the driver's own texture class.
    CD3DTexture(const core::CDimension2d& size, Driver* driver);
    // Creates the render target's Direct3D texture, one level, and keeps its level 0; false after
    // the log line.
    bool createRenderTarget(platform::d3d::D3DFORMAT format);

    CSoftwareImage* m_image = nullptr;
    Device* m_device = nullptr;
    TextureObject* m_texture = nullptr;
    Surface* m_readBackSurface = nullptr;
    Surface* m_renderTargetSurface = nullptr;
    // With a reference.
    Driver* m_driver;
    core::CDimension2d m_size;
    core::CDimension2d m_requestedSize;
    u32 m_pitch = 0;
    EColorFormat m_format = ECF_A8R8G8B8;
    bool m_hasMipMaps = false;
    bool m_renderTarget = false;

private:
    bool createTexture();
    bool copyImage();
    // Filters level - 1 into level, and on down the chain; false after the log line.
    bool createMipMaps(u32 level);
};

} // namespace krv::video
