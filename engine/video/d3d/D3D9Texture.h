#pragma once

#include "engine/platform/d3d/D3D9Types.h"
#include "engine/video/Texture.h"

namespace krv::video
{

class CD3D9Driver;
class CSoftwareImage;

// The texture of the Direct3D 9 driver, made from a software image: a managed-pool Direct3D
// texture that keeps its pixels through a device reset. A texture whose creation failed still
// exists without a Direct3D texture: it locks to null, binds as none and draws nothing.
class CD3D9Texture : public ITexture
{
public:
    // The image gains a reference while the texture keeps it.
    CD3D9Texture(CSoftwareImage* image, CD3D9Driver* driver);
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
    void rebuildMipMaps() override {}
    CSoftwareImage* getImage() const override { return m_image; }
    void releaseImage() override;

    platform::d3d::IDirect3DTexture9* getD3DTexture() const { return m_texture; }

    // The size a texture of the asked size gets on the driver: powers of two unless the driver has
    // non-power-of-two textures, square unless it has non-square ones, cut to the device's maximum.
    static core::CDimension2d chooseSize(const core::CDimension2d& asked, const CD3D9Driver* driver);

private:
    bool createTexture();
    bool copyImage();

    CSoftwareImage* m_image = nullptr;
    platform::d3d::IDirect3DDevice9* m_device = nullptr;
    platform::d3d::IDirect3DTexture9* m_texture = nullptr;
    CD3D9Driver* m_driver;
    core::CDimension2d m_size;
    core::CDimension2d m_requestedSize;
    u32 m_pitch = 0;
    EColorFormat m_format = ECF_A8R8G8B8;
    bool m_hasMipMaps = false;
};

} // namespace krv::video
