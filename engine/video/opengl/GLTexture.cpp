/*
 * Keeps OpenGL textures made from software images, and textures that are drawn into through frame
 * buffer objects. An image goes through uploadImage, which settles the size and format, converts
 * or pads the pixels and sends them with their mip levels. lock reads level 0 back into a lock
 * image and unlock writes that image to the texture again. Render textures own a frame buffer with
 * the texture as its colour part, and a depth texture can be attached to it. Lasting bindings go
 * through the driver, which records them, so code that binds directly has to put the former
 * binding back.
 */
#include "engine/video/opengl/GLTexture.h"

#include <cstring>

#include "engine/core/Logger.h"
#include "engine/video/SoftwareImage.h"
#include "engine/video/opengl/OpenGLDriver.h"

namespace krv::video
{

namespace
{

// Doubles from 1 until value is reached: 300 gives 512, 256 stays 256, and zero or less gives 1.
// Stopping at 2^30 keeps the shift from overflowing s32.
s32 nextPowerOfTwo(s32 value)
{
    s32 result = 1;
    while (result < value && result < (1 << 30))
        result <<= 1;
    return result;
}

void clearErrors()
{
    // glGetError hands out one recorded error per call, so it is called until none is left.
    // Otherwise a later check would blame its own step for an older error.
    while (glGetError() != GL_NO_ERROR)
    {
    }
}

// Swaps row i with row rows - 1 - i.
void reverseRows(u8* pixels, u32 pitch, s32 rows)
{
    if (!pixels || rows < 2)
        return;
    u8* line = new u8[pitch];
    // Half the rows are enough, as each step places two. With 5 rows, 0 and 4 and then 1 and 3
    // change places, and row 2 stays.
    for (s32 i = 0; i < rows / 2; ++i)
    {
        u8* a = pixels + static_cast<std::size_t>(i) * pitch;
        u8* b = pixels + static_cast<std::size_t>(rows - 1 - i) * pitch;
        std::memcpy(line, a, pitch);
        std::memcpy(a, b, pitch);
        std::memcpy(b, line, pitch);
    }
    delete[] line;
}

void setUnpackAlignment(u32 pitch)
{
    // OpenGL rounds each row's start up to the alignment. Three R8G8B8 pixels packed into a pitch
    // of 9 bytes would be read at steps of 12 with an alignment of 4, hence 1 there.
    glPixelStorei(GL_UNPACK_ALIGNMENT, pitch % 4 != 0 ? 1 : 4);
}

} // namespace

CGLTexture::CGLTexture(CSoftwareImage* image, COpenGLDriver* driver) : m_driver(driver), m_image(image)
{
    if (m_image)
        m_image->addReference();
    // Has to be known before uploadImage, which picks the filter and the mip level handling by it.
    m_hasMipLevels = m_driver->getTextureFlag(ETF_CREATE_MIP_MAPS) ? 1 : 0;
    if (!m_image)
        return;
    glGenTextures(1, &m_name);
    uploadImage();
    // Without the image a lock still works, since it reads from OpenGL, but rebuildMipMaps has no
    // source left and returns at once.
    if (m_driver->getTextureFlag(ETF_RELEASE_IMAGE))
        releaseImage();
}

// Sets up the sizes and the driver for derived classes, which create the OpenGL name and the
// storage themselves.
CGLTexture::CGLTexture(const core::CDimension2d& size, COpenGLDriver* driver)
    : m_sourceSize(size), m_size(size), m_driver(driver)
{
}

CGLTexture::~CGLTexture()
{
    // The driver is told first, while the object and its OpenGL name still exist.
    m_driver->forgetTexture(this);
    if (m_name)
        glDeleteTextures(1, &m_name);
    safeDrop(m_image);
    safeDrop(m_lockImage);
}

void CGLTexture::releaseImage()
{
    safeDrop(m_image);
}

u32 CGLTexture::getPitch() const
{
    // The pitch is that of the lock image, so it is 0 until a lock has created one.
    return m_lockImage ? m_lockImage->getPitch() : 0;
}

void CGLTexture::chooseGLFormats()
{
    switch (m_format)
    {
        case ECF_A1R5G5B5:
            // A _REV type puts the first component in the lowest bits. With GL_BGRA that is blue,
            // and alpha comes out in the top bit, just as in an A1R5G5B5 word. A4R4G4B4 below
            // works the same way.
            m_internalFormat = GL_RGBA;
            m_pixelFormat = GL_BGRA;
            m_pixelType = GL_UNSIGNED_SHORT_1_5_5_5_REV;
            break;
        case ECF_A4R4G4B4:
            m_internalFormat = GL_RGBA;
            m_pixelFormat = GL_BGRA;
            m_pixelType = GL_UNSIGNED_SHORT_4_4_4_4_REV;
            break;
        case ECF_R5G6B5:
            m_internalFormat = GL_RGB;
            m_pixelFormat = GL_BGR;
            m_pixelType = GL_UNSIGNED_SHORT_5_6_5_REV;
            break;
        case ECF_R8G8B8:
            m_internalFormat = GL_RGB;
            m_pixelFormat = GL_RGB;
            m_pixelType = GL_UNSIGNED_BYTE;
            break;
        case ECF_A8R8G8B8:
            m_internalFormat = GL_RGBA;
            m_pixelFormat = GL_BGRA;
            // The packed types came with OpenGL 1.2. On little-endian machines plain bytes in BGRA
            // order describe the same memory.
            m_pixelType =
                m_driver->getCapabilities().glVersion > 101 ? GL_UNSIGNED_INT_8_8_8_8_REV : GL_UNSIGNED_BYTE;
            break;
        default:
        {
            core::CString line("Unsupported texture format: ");
            line.append(static_cast<int>(m_format));
            core::CLogger::instance()->log(line, core::LogError);
            break;
        }
    }
}

// The pixels of level 0: the image in the texture's format, in the upper-left corner of a
// transparent black image of the texture's size when the texture is larger. Null when the image
// cannot be made. The caller releases it.
static CSoftwareImage* makeUploadImage(CSoftwareImage* source, EColorFormat format,
                                       const core::CDimension2d& size)
{
    if (source->getSize() == size)
    {
        if (source->getColorFormat() == format)
        {
            // Nothing is copied here: the caller gets the source itself with one more reference,
            // so it can release the result in every case but must not write to it.
            source->addReference();
            return source;
        }
        auto* copy = new CSoftwareImage(content::SContentKey(), format, source);
        if (!copy->getData())
        {
            copy->release();
            return nullptr;
        }
        return copy;
    }
    auto* padded = new CSoftwareImage(content::SContentKey(), format, size);
    if (!padded->getData())
    {
        padded->release();
        return nullptr;
    }
    // Clears the part that the image will not cover, which would otherwise hold leftover memory.
    std::memset(padded->getData(), 0, padded->getDataSize());
    source->copyTo(padded, SPosition2d(0, 0));
    return padded;
}

void CGLTexture::uploadImage()
{
    // Stays 0 through the early returns, so a texture whose upload was given up counts as invalid.
    m_valid = 0;
    m_sourceSize = m_image->getSize();
    if (m_sourceSize.width <= 0 || m_sourceSize.height <= 0)
    {
        core::logLine(core::LogError, "Invalid size of image for OpenGL Texture.");
        return;
    }
    // The size grows in two steps when the driver lacks the features. A 300 x 200 image becomes
    // 512 x 256 by powers of two, and then 512 x 512 if textures must be square.
    if (m_driver->hasFeature(EDF_TEXTURE_NPOT))
        m_size = m_sourceSize;
    else
        m_size = core::CDimension2d(nextPowerOfTwo(m_sourceSize.width), nextPowerOfTwo(m_sourceSize.height));
    if (!m_driver->hasFeature(EDF_TEXTURE_NSQUARE))
    {
        const s32 side = m_size.width > m_size.height ? m_size.width : m_size.height;
        m_size = core::CDimension2d(side, side);
    }
    // The format has to be settled before the upload image is made in it and before the OpenGL
    // formats are derived from it.
    m_format = m_driver->chooseTextureFormat(m_image->getColorFormat());
    CSoftwareImage* upload = makeUploadImage(m_image, m_format, m_size);
    if (!upload)
    {
        core::logLine(core::LogError, "Could not glTexImage2D");
        return;
    }
    chooseGLFormats();

    // Empties the error queue so that the check after binding reports the binding alone.
    clearErrors();
    m_driver->setActiveTexture(0, this);
    bool failed = false;
    if (glGetError() != GL_NO_ERROR)
    {
        core::logLine(core::LogError, "Could not bind Texture");
        failed = true;
    }

    if (m_hasMipLevels && m_driver->hasFeature(EDF_MIP_MAP_AUTO_UPDATE))
    {
        glHint(GL_GENERATE_MIPMAP_HINT_SGIS, GL_NICEST);
        // Must be set before level 0 is uploaded, because OpenGL generates the other levels
        // whenever level 0 is specified.
        glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP_SGIS, GL_TRUE);
        m_automaticMipMaps = 1;
    }
    else
    {
        // Cleared first, since rebuildMipMaps returns at once while it is set. The smaller levels
        // are sent before level 0 here, which OpenGL allows.
        m_automaticMipMaps = 0;
        rebuildMipMaps();
    }
    // A mipmap filter on a texture without its levels would make it incomplete and leave it unused
    // in drawing, so plain linear is chosen then.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    m_hasMipLevels ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Set here and not earlier, because rebuildMipMaps changes the alignment for its own rows.
    setUnpackAlignment(upload->getPitch());
    glTexImage2D(GL_TEXTURE_2D, 0, m_internalFormat, m_size.width, m_size.height, 0, m_pixelFormat,
                 m_pixelType, upload->getData());
    upload->release();
    // Catches errors of the filter and mip level calls above as well as of the upload itself.
    if (glGetError() != GL_NO_ERROR)
    {
        core::logLine(core::LogError, "Could not glTexImage2D");
        failed = true;
    }
    m_valid = failed ? 0 : 1;
}

// Sends levels 1 and up, scaled down from the kept image. It does nothing when OpenGL makes the
// levels itself, when none are wanted or when the image has been released.
void CGLTexture::rebuildMipMaps()
{
    if (m_automaticMipMaps || !m_hasMipLevels || !m_image || !m_name)
        return;
    if (m_image->getSize().width <= 1 && m_image->getSize().height <= 1)
        return;
    // The levels halve the texture's own size and hold the texture's own format, so that they
    // match level 0 (a padded texture keeps the image in its upper-left corner at every level).
    CSoftwareImage* level0 = makeUploadImage(m_image, m_format, m_size);
    if (!level0)
        return;
    m_driver->setActiveTexture(0, this);
    s32 width = m_size.width;
    s32 height = m_size.height;
    const u32 bytes = bitsPerPixelOfFormat(m_format) / 8;
    // Sized for level 0, so it has room for any smaller level and one buffer serves them all.
    u8* buffer = new u8[static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * bytes];
    GLint level = 0;
    // Each side is halved until it reaches 1 and then stays there. An 8 x 2 texture gets 4 x 1, 2
    // x 1 and 1 x 1 as levels 1 to 3, the full chain that a mipmap filter needs.
    while (width > 1 || height > 1)
    {
        if (width > 1)
            width /= 2;
        if (height > 1)
            height /= 2;
        ++level;
        level0->copyToScaling(buffer, width, height, m_format, 0);
        // The rows in the buffer are packed without padding, so small levels need byte alignment:
        // one pixel of a 2-byte format makes a pitch of 2.
        setUnpackAlignment(static_cast<u32>(width) * bytes);
        glTexImage2D(GL_TEXTURE_2D, level, m_internalFormat, width, height, 0, m_pixelFormat, m_pixelType,
                     buffer);
    }
    delete[] buffer;
    level0->release();
}

// Binds the texture on the active unit behind the driver's back and returns what was bound there.
// The caller must bind that again, or the driver's record no longer matches OpenGL.
GLint CGLTexture::bindForAccess() const
{
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, m_name);
    return previous;
}

void* CGLTexture::lock(bool readOnly)
{
    if (readOnly)
        m_readOnlyLock = 1;
    // A plain texture is read back once; later locks return the same lock image, which unlock
    // keeps. A render texture is read on every lock, as drawing may have changed it in between.
    if (m_lockImage && !m_isRenderTexture)
        return m_lockImage->getData();
    if (!m_name)
        return nullptr;
    // A plain texture is read in its own format; a render texture as A8R8G8B8.
    const EColorFormat lockFormat = isFrameBufferObject() || m_isRenderTexture ? ECF_A8R8G8B8 : m_format;
    if (!m_lockImage)
    {
        m_lockImage = new CSoftwareImage(content::SContentKey(), lockFormat, m_size);
        if (!m_lockImage->getData())
        {
            safeDrop(m_lockImage);
            return nullptr;
        }
    }
    const GLint previous = bindForAccess();
    glPixelStorei(GL_PACK_ALIGNMENT, m_lockImage->getPitch() % 4 != 0 ? 1 : 4);
    // A floating-point render texture is converted to 8 bits per channel by this read, so values
    // outside 0 to 1 are clamped.
    if (lockFormat == ECF_A8R8G8B8)
        glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, m_lockImage->getData());
    else
        glGetTexImage(GL_TEXTURE_2D, 0, m_pixelFormat, m_pixelType, m_lockImage->getData());
    // The alignment is left at 1, not at OpenGL's default of 4, so other code that reads pixels
    // should set its own.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // A plain texture holds its rows top first, as they were uploaded; a render texture holds
    // them as the frame buffer did, bottom first, and is handed out top first.
    if (m_isRenderTexture)
        reverseRows(m_lockImage->getData(), m_lockImage->getPitch(), m_size.height);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    return m_lockImage->getData();
}

void CGLTexture::unlock()
{
    // A read-only lock skips the write-back. The flag belongs to the texture and not to a single
    // lock, and it is cleared below in either case.
    if (m_lockImage && !m_readOnlyLock && m_name)
    {
        const GLint previous = bindForAccess();
        u8* pixels = m_lockImage->getData();
        // Back to bottom-first order for OpenGL. The rows are reversed again after the upload, so
        // that the lock image stays top first.
        if (m_isRenderTexture)
            reverseRows(pixels, m_lockImage->getPitch(), m_size.height);
        setUnpackAlignment(m_lockImage->getPitch());
        if (m_lockImage->getColorFormat() == ECF_A8R8G8B8)
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, m_lockImage->getSize().width,
                            m_lockImage->getSize().height, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
        else
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, m_lockImage->getSize().width,
                            m_lockImage->getSize().height, m_pixelFormat, m_pixelType, pixels);
        if (m_isRenderTexture)
            reverseRows(pixels, m_lockImage->getPitch(), m_size.height);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
        if (!m_automaticMipMaps && m_hasMipLevels)
            rebuildMipMaps();
    }
    m_readOnlyLock = 0;
}

void CGLTexture::bindRenderTarget()
{
    // Without a frame buffer object the scene is drawn into the current frame buffer, in a
    // lower-left area of the texture's size. unbindRenderTarget then copies that area, so the
    // frame buffer must be at least as large as the texture.
    glViewport(0, 0, m_size.width, m_size.height);
}

void CGLTexture::unbindRenderTarget()
{
    m_driver->setActiveTexture(0, this);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, m_size.width, m_size.height);
}

CGLRenderTexture::CGLRenderTexture(const core::CDimension2d& size, COpenGLDriver* driver, s32 format)
    : CGLTexture(size, driver)
{
    m_hasMipLevels = 0;
    m_isRenderTexture = 1;
    // The floating-point formats keep nearest filtering; the default 8-bit format switches to
    // linear.
    GLint filter = GL_NEAREST;
    switch (format)
    {
        case 5:
            m_pixelFormat = GL_RED;
            m_pixelType = GL_FLOAT;
            m_internalFormat = GL_RGB16F_ARB;
            break;
        case 6:
            m_pixelFormat = GL_RGB;
            m_pixelType = GL_FLOAT;
            m_internalFormat = GL_RGB16F_ARB;
            break;
        case 7:
            m_pixelFormat = GL_RGBA;
            m_pixelType = GL_FLOAT;
            m_internalFormat = GL_RGBA16F_ARB;
            break;
        case 8:
            m_pixelFormat = GL_RED;
            m_pixelType = GL_FLOAT;
            m_internalFormat = GL_RGB32F_ARB;
            break;
        case 9:
            m_pixelFormat = GL_RGB;
            m_pixelType = GL_FLOAT;
            m_internalFormat = GL_RGB32F_ARB;
            break;
        case 10:
            m_pixelFormat = GL_RGBA;
            m_pixelType = GL_FLOAT;
            m_internalFormat = GL_RGBA32F_ARB;
            break;
        default:
            m_pixelFormat = GL_RGBA;
            m_pixelType = GL_UNSIGNED_BYTE;
            m_internalFormat = GL_RGBA8;
            filter = GL_LINEAR;
            break;
    }
    // Says how the pixels are handed out by a lock, not how they are stored: the floating-point
    // formats report it too.
    m_format = ECF_A8R8G8B8;
    const COpenGLCapabilities& caps = driver->getCapabilities();
    caps.genFramebuffers(1, &m_frameBuffer);
    caps.bindFramebuffer(GL_FRAMEBUFFER_EXT, m_frameBuffer);
    glGenTextures(1, &m_name);
    // From here on errors are left to add up, and the single check at the end covers the whole
    // setup.
    clearErrors();
    driver->setActiveTexture(0, this);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The null pointer only reserves storage, whose content is undefined until something is drawn
    // or written.
    glTexImage2D(GL_TEXTURE_2D, 0, m_internalFormat, size.width, size.height, 0, m_pixelFormat, m_pixelType,
                 nullptr);
    caps.framebufferTexture2D(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, m_name, 0);
    // Goes back to the default frame buffer, so that later drawing does not land in this texture.
    caps.bindFramebuffer(GL_FRAMEBUFFER_EXT, 0);
    m_valid = glGetError() == GL_NO_ERROR && m_frameBuffer != 0 ? 1 : 0;
}

// Runs before the base destructor, so the frame buffer is deleted before the colour texture
// attached to it.
CGLRenderTexture::~CGLRenderTexture()
{
    safeDrop(m_depthTexture);
    if (m_frameBuffer)
        m_driver->getCapabilities().deleteFramebuffers(1, &m_frameBuffer);
}

void CGLRenderTexture::setDepthTexture(CGLDepthTexture* depthTexture)
{
    // The new reference comes before the old one is dropped. Setting the same depth texture again
    // could otherwise destroy it in between.
    if (depthTexture)
        depthTexture->addReference();
    safeDrop(m_depthTexture);
    m_depthTexture = depthTexture;
}

void CGLRenderTexture::bindRenderTarget()
{
    if (m_frameBuffer)
        m_driver->getCapabilities().bindFramebuffer(GL_FRAMEBUFFER_EXT, m_frameBuffer);
}

void CGLRenderTexture::unbindRenderTarget()
{
    // Nothing has to be copied here, unlike in the base class, because the drawing went straight
    // into the texture.
    if (m_frameBuffer)
        m_driver->getCapabilities().bindFramebuffer(GL_FRAMEBUFFER_EXT, 0);
}

// The base constructor runs first with format 0, which falls to its default case, so this object
// also has an 8-bit colour texture and a frame buffer of its own.
CGLDepthTexture::CGLDepthTexture(const core::CDimension2d& size, COpenGLDriver* driver, bool useStencil)
    : CGLRenderTexture(size, driver, 0), m_useStencil(useStencil ? 1 : 0)
{
    const COpenGLCapabilities& caps = driver->getCapabilities();
    if (m_useStencil)
    {
        glGenTextures(1, &m_depthName);
        glBindTexture(GL_TEXTURE_2D, m_depthName);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        if (caps.hasExtension(GLE_EXT_packed_depth_stencil))
        {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8_EXT, size.width, size.height, 0,
                         GL_DEPTH_STENCIL_EXT, GL_UNSIGNED_INT_24_8_EXT, nullptr);
            // One packed texture serves as both depth and stencil. The destructor compares the two
            // names so as not to delete it twice.
            m_stencilName = m_depthName;
        }
        else
        {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size.width, size.height, 0,
                         GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE, nullptr);
        }
        // The unit's recorded binding is this texture's colour part; put it back.
        glBindTexture(GL_TEXTURE_2D, m_name);
    }
    else
    {
        // Without stencil m_depthName names a renderbuffer, not a texture. m_useStencil tells
        // which, and the destructor and attach must follow it.
        caps.genRenderbuffers(1, &m_depthName);
        caps.bindRenderbuffer(GL_RENDERBUFFER_EXT, m_depthName);
        caps.renderbufferStorage(GL_RENDERBUFFER_EXT, GL_DEPTH_COMPONENT, size.width, size.height);
    }
}

CGLDepthTexture::~CGLDepthTexture()
{
    const COpenGLCapabilities& caps = m_driver->getCapabilities();
    if (m_useStencil)
    {
        if (m_depthName)
            glDeleteTextures(1, &m_depthName);
        if (m_stencilName && m_stencilName != m_depthName)
            glDeleteTextures(1, &m_stencilName);
    }
    else if (m_depthName)
    {
        caps.deleteRenderbuffers(1, &m_depthName);
    }
}

// Puts the depth storage into the render texture's frame buffer and returns whether the result can
// be drawn into. The default frame buffer is bound again on both outcomes past the null check.
bool CGLDepthTexture::attach(CGLRenderTexture* renderTexture)
{
    if (!renderTexture)
        return false;
    const COpenGLCapabilities& caps = m_driver->getCapabilities();
    caps.bindFramebuffer(GL_FRAMEBUFFER_EXT, renderTexture->getFrameBuffer());
    if (m_useStencil)
    {
        caps.framebufferTexture2D(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT, GL_TEXTURE_2D, m_stencilName,
                                  0);
        caps.framebufferTexture2D(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D, m_depthName, 0);
    }
    else
    {
        caps.framebufferRenderbuffer(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_RENDERBUFFER_EXT,
                                     m_depthName);
    }
    // The status is that of the bound frame buffer, so it has to be asked before unbinding.
    if (!checkFrameBufferStatus(m_driver))
    {
        core::logLine(core::LogInfo, "FBO incomplete");
        caps.bindFramebuffer(GL_FRAMEBUFFER_EXT, 0);
        return false;
    }
    // The render texture takes its reference only after the check succeeded, and it keeps this
    // depth storage alive while attached. Several render textures can share one depth texture this
    // way.
    renderTexture->setDepthTexture(this);
    caps.bindFramebuffer(GL_FRAMEBUFFER_EXT, 0);
    return true;
}

// Judges whichever frame buffer is bound at the moment, so the caller must bind the one in
// question first.
bool checkFrameBufferStatus(COpenGLDriver* driver)
{
    const GLenum status = driver->getCapabilities().checkFramebufferStatus(GL_FRAMEBUFFER_EXT);
    const char* reason = nullptr;
    switch (status)
    {
        case GL_FRAMEBUFFER_COMPLETE_EXT:
            return true;
        case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT_EXT:
            reason = "FBO has one or several incomplete image attachments";
            break;
        case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT_EXT:
            reason = "FBO missing an image attachment";
            break;
        case GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS_EXT:
            reason = "FBO has one or several image attachments with different dimensions";
            break;
        case GL_FRAMEBUFFER_INCOMPLETE_FORMATS_EXT:
            reason = "FBO has one or several image attachments with different internal formats";
            break;
        case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER_EXT:
            reason = "FBO has invalid draw buffer";
            break;
        case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER_EXT:
            reason = "FBO has invalid read buffer";
            break;
        case GL_FRAMEBUFFER_UNSUPPORTED_EXT:
            reason = "FBO format unsupported";
            break;
        default:
            break;
    }
    // A known cause is logged ahead of the general error; an unlisted status gives the general
    // line alone.
    if (reason)
        core::logLine(core::LogError, "%s", reason);
    core::logLine(core::LogError, "FBO error");
    return false;
}

} // namespace krv::video
