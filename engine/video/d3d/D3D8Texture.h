#pragma once

#include "engine/platform/d3d/D3D8Types.h"
#include "engine/video/Texture.h"

namespace krv::video
{

class CD3D8Driver;
class CSoftwareImage;

// The texture of the Direct3D 8 driver: an image texture made from a software image (a
// managed-pool Direct3D texture with its mip levels filtered in software), or a render target in
// the back buffer's format. A texture whose creation failed still exists without a Direct3D
// texture: it locks to null, binds as none and draws nothing.
class CD3D8Texture : public ITexture
{
public:
    // The image gains a reference while the texture keeps it.
    CD3D8Texture(CSoftwareImage* image, CD3D8Driver* driver);
    // A render target of the size, in the format of the back buffer.
    CD3D8Texture(const core::CDimension2d& size, CD3D8Driver* driver);
    ~CD3D8Texture() override;
    CD3D8Texture(const CD3D8Texture&) = delete;
    CD3D8Texture& operator=(const CD3D8Texture&) = delete;

    void* lock(bool readOnly) override;
    void unlock() override;
    const core::CDimension2d& getSourceSize() const override { return m_requestedSize; }
    const core::CDimension2d& getSize() const override { return m_size; }
    s32 getDriverType() const override { return 1; }
    EColorFormat getFormat() const override { return m_format; }
    u32 getPitch() const override { return m_pitch; }
    bool hasMipLevels() const override { return m_hasMipMaps; }
    void rebuildMipMaps() override;
    bool isRenderTexture() const override { return m_renderTarget; }
    CSoftwareImage* getImage() const override { return m_image; }
    void releaseImage() override;

    platform::d3d8::IDirect3DTexture8* getD3DTexture() const { return m_texture; }
    // Level 0 of a render target, without a reference of its own; null for image textures.
    platform::d3d8::IDirect3DSurface8* getRenderTargetSurface() const { return m_renderTargetSurface; }

private:
    // The engine colour format and pitch of a texture of the width in the Direct3D format.
    void takeFormat(platform::d3d::D3DFORMAT format, s32 width);
    bool createTexture();
    bool copyImage();
    // Filters level - 1 into level, and on down the chain; false after the log line.
    bool createMipMaps(u32 level);

    CSoftwareImage* m_image = nullptr;
    platform::d3d8::IDirect3DDevice8* m_device = nullptr;
    platform::d3d8::IDirect3DTexture8* m_texture = nullptr;
    platform::d3d8::IDirect3DSurface8* m_readBackSurface = nullptr;
    platform::d3d8::IDirect3DSurface8* m_renderTargetSurface = nullptr;
    // With a reference.
    CD3D8Driver* m_driver;
    core::CDimension2d m_size;
    core::CDimension2d m_requestedSize;
    u32 m_pitch = 0;
    EColorFormat m_format = ECF_A8R8G8B8;
    bool m_hasMipMaps = false;
    bool m_renderTarget = false;
};

} // namespace krv::video
