#pragma once

#include "engine/video/Texture.h"
#include "engine/video/opengl/GLHeaders.h"

namespace krv::video
{

class COpenGLDriver;
class CSoftwareImage;

// A texture of the OpenGL driver made from a software image. Where the hardware wants powers of
// two (or squares) the texture is larger than the image, which then sits in its upper-left corner
// with transparent black around it.
class CGLTexture : public ITexture
{
public:
    // The image gains a reference while the texture keeps it; a null image gives a texture
    // without name or content.
    CGLTexture(CSoftwareImage* image, COpenGLDriver* driver);
    ~CGLTexture() override;
    CGLTexture(const CGLTexture&) = delete;
    CGLTexture& operator=(const CGLTexture&) = delete;

    void* lock(bool readOnly) override;
    void unlock() override;
    const core::CDimension2d& getSourceSize() const override { return m_sourceSize; }
    const core::CDimension2d& getSize() const override { return m_size; }
    s32 getDriverType() const override { return EDT_OPENGL; }
    EColorFormat getFormat() const override { return m_format; }
    u32 getPitch() const override;
    bool hasMipLevels() const override { return m_hasMipLevels != 0; }
    void rebuildMipMaps() override;
    bool isRenderTexture() const override { return m_isRenderTexture != 0; }
    CSoftwareImage* getImage() const override { return m_image; }
    void releaseImage() override;

    // Rendering into the texture.
    virtual bool isFrameBufferObject() const { return false; }
    virtual void bindRenderTarget();
    virtual void unbindRenderTarget();

    // The OpenGL texture name; 0 when nothing was made.
    GLuint getName() const { return m_name; }
    // False when the upload failed: such a texture exists but has no content to draw.
    bool isValid() const { return m_valid != 0; }
    // Marks a texture made by addTexture as the target of copies from the frame buffer.
    void setRenderTexture(bool value) { m_isRenderTexture = value ? 1 : 0; }
    bool hasAutomaticMipMaps() const { return m_automaticMipMaps != 0; }

protected:
    // For the render textures, which set everything themselves.
    CGLTexture(const core::CDimension2d& size, COpenGLDriver* driver);

    // Binds this texture on unit 0 and gives what was bound before.
    GLint bindForAccess() const;

    core::CDimension2d m_sourceSize;
    core::CDimension2d m_size;
    EColorFormat m_format = ECF_A8R8G8B8;
    COpenGLDriver* m_driver;
    CSoftwareImage* m_image = nullptr;
    CSoftwareImage* m_lockImage = nullptr;
    GLuint m_name = 0;
    GLint m_internalFormat = GL_RGBA;
    GLenum m_pixelFormat = GL_BGRA;
    GLenum m_pixelType = GL_UNSIGNED_BYTE;
    u8 m_hasMipLevels = 0;
    u8 m_isRenderTexture = 0;
    u8 m_automaticMipMaps = 0;
    u8 m_readOnlyLock = 0;
    u8 m_valid = 0;

private:
    void uploadImage();
    void chooseGLFormats();
};

class CGLDepthTexture;

// A texture rendered into through a frame-buffer object.
class CGLRenderTexture : public CGLTexture
{
public:
    // Formats 5 to 10 are floating-point targets (one, three or four channels of 16 or 32
    // bits); any other value gives 8 bits RGBA.
    CGLRenderTexture(const core::CDimension2d& size, COpenGLDriver* driver, s32 format);
    ~CGLRenderTexture() override;

    bool isFrameBufferObject() const override { return true; }
    void bindRenderTarget() override;
    void unbindRenderTarget() override;

    GLuint getFrameBuffer() const { return m_frameBuffer; }
    CGLDepthTexture* getDepthTexture() const { return m_depthTexture; }
    // Keeps the depth texture (with a reference of its own).
    void setDepthTexture(CGLDepthTexture* depthTexture);

protected:
    CGLDepthTexture* m_depthTexture = nullptr;
    GLuint m_frameBuffer = 0;
};

// The depth (and stencil) companion of a render texture.
class CGLDepthTexture : public CGLRenderTexture
{
public:
    CGLDepthTexture(const core::CDimension2d& size, COpenGLDriver* driver, bool useStencil);
    ~CGLDepthTexture() override;

    void bindRenderTarget() override {}
    void unbindRenderTarget() override {}

    // Attaches itself to the render texture's frame buffer; false when that is incomplete.
    bool attach(CGLRenderTexture* renderTexture);

private:
    GLuint m_depthName = 0;
    GLuint m_stencilName = 0;
    u8 m_useStencil = 0;
};

// True when the bound frame buffer is complete; otherwise logs what is wrong.
bool checkFrameBufferStatus(COpenGLDriver* driver);

} // namespace krv::video
