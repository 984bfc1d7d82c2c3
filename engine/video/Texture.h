#pragma once

#include "engine/core/Dimension2d.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/Types.h"
#include "engine/video/ColorFormat.h"
#include "engine/video/DriverType.h"

namespace krv::video
{

class CNullVideoDriver;
class CSoftwareImage;

// A texture of one driver, owned by whoever asked for it. A driver refuses textures whose
// getDriverType is not its own.
class ITexture : public virtual IReferenceCounted
{
public:
    ~ITexture() override = default;

    // The pixels of level 0, null on failure. A read-only lock is not uploaded again at unlock.
    virtual void* lock(bool readOnly) = 0;
    virtual void unlock() = 0;
    // The size of the image the texture was made from.
    virtual const core::CDimension2d& getSourceSize() const = 0;
    // The size of the texture itself, which may be larger.
    virtual const core::CDimension2d& getSize() const = 0;
    virtual s32 getDriverType() const = 0;
    virtual EColorFormat getFormat() const = 0;
    // Bytes per row of the locked pixels.
    virtual u32 getPitch() const = 0;
    virtual bool hasMipLevels() const { return false; }
    virtual void rebuildMipMaps() = 0;
    virtual bool isRenderTexture() const { return false; }
    // The source image the texture keeps, or null.
    virtual CSoftwareImage* getImage() const = 0;
    virtual void releaseImage() = 0;
};

// The texture of the null driver: as large as its image, which it keeps (unless the driver's
// release-image flag is set), so that sizes, hit tests and text layout work without a window.
// Its pixels are a copy in the chosen texture format, made at the first lock: keying or
// changing the texture leaves the shared source image as it is.
class CNullTexture : public ITexture
{
public:
    // The image gains a reference while the texture keeps it; a null image gives an empty texture.
    CNullTexture(CSoftwareImage* image, const CNullVideoDriver* driver);
    ~CNullTexture() override;
    CNullTexture(const CNullTexture&) = delete;
    CNullTexture& operator=(const CNullTexture&) = delete;

    void* lock(bool readOnly) override;
    void unlock() override {}
    const core::CDimension2d& getSourceSize() const override { return m_sourceSize; }
    const core::CDimension2d& getSize() const override { return m_size; }
    s32 getDriverType() const override { return EDT_NULL; }
    EColorFormat getFormat() const override { return m_format; }
    u32 getPitch() const override;
    void rebuildMipMaps() override {}
    CSoftwareImage* getImage() const override { return m_image; }
    void releaseImage() override;

private:
    core::CDimension2d m_sourceSize;
    core::CDimension2d m_size;
    EColorFormat m_format = ECF_A8R8G8B8;
    CSoftwareImage* m_image = nullptr;
    // The texture's own pixels, made at the first lock.
    CSoftwareImage* m_pixels = nullptr;
};

} // namespace krv::video
