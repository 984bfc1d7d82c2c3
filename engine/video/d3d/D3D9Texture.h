#pragma once

#include "engine/platform/d3d/D3D9Types.h"
#include "engine/video/Texture.h"

namespace krv::video
{

class CD3D9Driver;
class CSoftwareImage;

// The texture of the Direct3D 9 driver: an image texture made from a software image (a
// managed-pool Direct3D texture that keeps its pixels through a device reset, with its mip levels
// filtered in software), or a render target the scene can be drawn into. A texture whose creation
// failed still exists without a Direct3D texture: it locks to null, binds as none and draws
// nothing.
class CD3D9Texture : public ITexture
{
public:
    // The image gains a reference while the texture keeps it.
    CD3D9Texture(CSoftwareImage* image, CD3D9Driver* driver);
    // The colour format a render target takes from the back buffer.
    static constexpr s32 BACK_BUFFER_FORMAT = 12;
    // A render target of the size and colour format (or BACK_BUFFER_FORMAT).
    CD3D9Texture(const core::CDimension2d& size, s32 colorFormat, CD3D9Driver* driver);
    ~CD3D9Texture() override;
    CD3D9Texture(const CD3D9Texture&) = delete;
    CD3D9Texture& operator=(const CD3D9Texture&) = delete;

    void* lock(bool readOnly) override;
    void unlock() override;
    const core::CDimension2d& getSourceSize() const override { return m_requestedSize; }
    const core::CDimension2d& getSize() const override { return m_size; }
    s32 getDriverType() const override { return 2; }
    EColorFormat getFormat() const override { return m_format; }
    u32 getPitch() const override { return m_pitch; }
    bool hasMipLevels() const override { return m_hasMipMaps; }
    void rebuildMipMaps() override;
    bool isRenderTexture() const override { return m_renderTarget; }
    CSoftwareImage* getImage() const override { return m_image; }
    void releaseImage() override;

    platform::d3d::IDirect3DTexture9* getD3DTexture() const { return m_texture; }
    // Level 0 of a render target, without a reference of its own; null for image textures.
    platform::d3d::IDirect3DSurface9* getRenderTargetSurface() const { return m_renderTargetSurface; }

    // The size a texture of the asked size gets on the driver: powers of two unless the driver has
    // non-power-of-two textures, square unless it has non-square ones, cut to the device's maximum.
    static core::CDimension2d chooseSize(const core::CDimension2d& asked, const CD3D9Driver* driver);

private:
    bool createTexture();
    bool copyImage();
    // Filters level - 1 into level, and on down the chain; false after the log line.
    bool createMipMaps(u32 level);

    CSoftwareImage* m_image = nullptr;
    platform::d3d::IDirect3DDevice9* m_device = nullptr;
    platform::d3d::IDirect3DTexture9* m_texture = nullptr;
    platform::d3d::IDirect3DSurface9* m_readBackSurface = nullptr;
    platform::d3d::IDirect3DSurface9* m_renderTargetSurface = nullptr;
    // With a reference.
    CD3D9Driver* m_driver;
    core::CDimension2d m_size;
    core::CDimension2d m_requestedSize;
    u32 m_pitch = 0;
    EColorFormat m_format = ECF_A8R8G8B8;
    bool m_hasMipMaps = false;
    bool m_renderTarget = false;
};

} // namespace krv::video
