/*
 * Implements a video driver that puts nothing on the screen but keeps the bookkeeping a driver
 * needs: frame statistics, lights, fog, texture flags and the table of material shaders. Many
 * drawing calls are reduced to drawPrimitives, which just adds to the frame's primitive count;
 * beginScene clears that count and endScene feeds it to the frame-rate counter. Shader programs
 * given by path are opened, read into text and passed down to the text overload, which reports
 * that they are unsupported. The shader table owns one reference per registered shader and grows
 * on demand. createNullDriver builds a driver and fills the table with a do-nothing shader for
 * each built-in material type.
 */
#include "engine/video/NullVideoDriver.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/Logger.h"
#include "engine/core/Timer.h"
#include "engine/io/InputFile.h"
#include "engine/io/VirtualFileSystem.h"
#include "engine/properties/PropertyCollection.h"
#include "engine/video/Material.h"
#include "engine/video/QuadBatcher.h"
#include "engine/video/RenderBuffer.h"
#include "engine/video/SoftwareImage.h"
#include "engine/video/Texture.h"
#include "engine/video/VideoParameters.h"

namespace krv::video
{

namespace
{

// The whole file from where it stands, zero-terminated; null for no file.
char* readWholeFile(io::IInputFile* file)
{
    // No file gives null, while an empty file gives an empty string, so the receiver of the text
    // can tell the two apart.
    if (!file)
        return nullptr;
    // A zero or negative size is taken as 0, which still allocates one byte for the terminator.
    const s32 size = file->getSize() > 0 ? file->getSize() : 0;
    char* text = new char[static_cast<std::size_t>(size) + 1];
    s32 done = 0;
    // A read may deliver fewer bytes than asked for, so reading goes on until the size is reached
    // or a read returns nothing or an error. With size 100 and reads of 60 and 40, the second call
    // asks for 40 bytes at text + 60.
    while (done < size)
    {
        const s32 got = file->read(text + done, size - done);
        if (got <= 0)
            break;
        done += got;
    }
    // The terminator goes behind the bytes really read, not at size: if reading stops after 70 of
    // 100 bytes, text[70] ends the string. The caller frees the buffer with delete[].
    text[done] = 0;
    return text;
}

// Opens the named program file; false (after the warning) when a given name does not open.
bool openProgramFile(io::IVirtualFileSystem* fileSystem, const wchar* path, const char* what,
                     io::IInputFile*& file)
{
    // Cleared first, so the caller gets a defined pointer on each way out, including the failing
    // one.
    file = nullptr;
    // A program stage is optional: no path counts as success and leaves the file null.
    if (!path)
        return true;
    // Without a file system a given path ends in the same warning and failure as a file that does
    // not open.
    if (fileSystem)
        file = fileSystem->openInputFile(core::CStringW(path));
    if (file)
        return true;
    core::CStringW line(what);
    line.append(path);
    core::CLogger::instance()->log(line, core::LogWarning);
    return false;
}

} // namespace

// Returns the size in bytes of one vertex. The plain layout takes 24 bytes; a second coordinate
// pair adds 8 (32), a normal adds 12 (36), both add 20 (44), and the tangent layout is 24 larger
// than the one with a normal (60). An unknown type is treated as the plain layout.
u32 getVertexSize(s32 vertexType)
{
    switch (vertexType)
    {
        case EVT_2TCOORDS:
            return 32;
        case EVT_NORMAL:
            return 36;
        case EVT_NORMAL_2TCOORDS:
            return 44;
        case EVT_TANGENTS:
            return 60;
        default:
            return 24;
    }
}

// Adds one finished frame to the running totals and recomputes the rates once at least 1500 time
// units have passed since the window began. Between two such points the per-second values keep the
// result of the last window.
void CFrameRateCounter::registerFrame(u32 now, u32 primitives)
{
    m_primitivesTotal += primitives;
    m_windowPrimitives += primitives;
    ++m_windowFrames;
    m_lastFramePrimitives = primitives;
    // Unsigned subtraction stays right when the clock wraps: a start of 0xFFFFFF9C and a now of
    // 100 give 200.
    const u32 elapsed = now - m_windowStart;
    if (elapsed >= 1500)
    {
        // The rates are worked out in floats, so large primitive counts cannot overflow on the way.
        const f32 r = 1.0f / static_cast<f32>(elapsed);
        // The factor 1000 turns milliseconds into seconds, and ceil rounds up: 100 frames in 1500
        // ms are 66.67 and count as 67.
        const f32 frames = std::ceil(static_cast<f32>(m_windowFrames) * 1000.0f * r);
        const f32 prims = std::ceil(static_cast<f32>(m_windowPrimitives) * 1000.0f * r);
        m_framesPerSecond = static_cast<u32>(frames);
        // 4294967040 is the largest float below 2^32. Converting a float outside the u32 range is
        // undefined, so values from there on are pinned to the maximum.
        m_primitivesPerSecond = prims < 4294967040.0f ? static_cast<u32>(prims) : 0xFFFFFFFFu;
        // The next window starts at this frame's time, so the part beyond 1500 belongs to the
        // window just closed and is not counted twice.
        m_windowStart = now;
        m_windowFrames = 0;
        m_windowPrimitives = 0;
    }
}

// The viewport starts out covering the whole screen, which is also what onScreenResize looks for
// when it decides whether the viewport follows a new size.
CNullVideoDriver::CNullVideoDriver(const core::CDimension2d& screenSize, s32 bitsPerPixel,
                                   io::IVirtualFileSystem* fileSystem)
    : m_fileSystem(fileSystem), m_viewport(0, 0, screenSize.width, screenSize.height),
      m_screenSize(screenSize), m_bitsPerPixel(bitsPerPixel)
{
    // The driver keeps the file system for opening shader programs later, so it takes its own
    // reference; the destructor gives it back.
    IReferenceCounted::addReferenceIfNotNull(m_fileSystem);
    // Every feature switch starts enabled; setFeatureEnabled clears them one by one.
    std::memset(m_featureEnabled, 1, sizeof m_featureEnabled);
    m_quadBatcher = new CQuadBatcher(this);
}

CNullVideoDriver::~CNullVideoDriver()
{
    // Gives back what the driver holds: the reference taken on the file system, the batcher
    // created in the constructor, and the reference setMaterialShader took for each table entry.
    // The shaders must be dropped before the table is cleared, because clearing the array loses
    // the pointers.
    safeDrop(m_fileSystem);
    safeDrop(m_quadBatcher);
    for (u32 i = 0; i < m_materialShaders.size(); ++i)
        safeDrop(m_materialShaders[i].shader);
    m_materialShaders.clear();
    m_lights.clear();
}

bool CNullVideoDriver::beginScene(bool clearBackBuffer, bool clearZBuffer, core::CColor colour,
                                  void* windowHandle, const core::CRect<s32>* sourceRect)
{
    (void)clearBackBuffer;
    (void)clearZBuffer;
    (void)colour;
    (void)windowHandle;
    (void)sourceRect;
    // endScene does not reset this count, so a frame that skips beginScene reports the previous
    // frame's primitives again together with its own.
    m_primitivesDrawn = 0;
    return true;
}

bool CNullVideoDriver::endScene()
{
    // The count has to be complete here: primitives drawn after this call are wiped by the next
    // beginScene and reach no statistic.
    m_frameRate.registerFrame(getFrameTime(), m_primitivesDrawn);
    return true;
}

u32 CNullVideoDriver::getFrameTime() const
{
    // Without a timer the time stays 0. Frames then show no elapsed time, and with a window that
    // also began at 0 the rates are not recomputed.
    return m_timer ? m_timer->getTime() : 0;
}

bool CNullVideoDriver::hasFeature(s32 feature) const
{
    (void)feature;
    // No feature is offered, whatever setFeatureEnabled has stored.
    return false;
}

void CNullVideoDriver::setFeatureEnabled(s32 feature, bool enabled)
{
    // The index is checked because it addresses the switch array directly; a feature outside the
    // range is ignored.
    if (feature >= 0 && feature < EDF_COUNT)
        m_featureEnabled[feature] = enabled ? 1 : 0;
}

// The matrix is dropped, so getTransform does not give it back.
void CNullVideoDriver::setTransform(s32 state, const core::CMatrix4& matrix)
{
    (void)state;
    (void)matrix;
}

const core::CMatrix4& CNullVideoDriver::getTransform(s32 state) const
{
    // A state outside the table yields the shared identity matrix, so the caller gets a valid
    // reference in any case.
    if (state < 0 || state >= ETS_COUNT)
        return core::identityMatrix();
    return m_matrices[state];
}

void CNullVideoDriver::setMaterial(const SRenderMaterial& material)
{
    (void)material;
}

ITexture* CNullVideoDriver::addTexture(CSoftwareImage* image)
{
    if (!image)
        return nullptr;
    // The caller's reference on the image is not released here, unlike the one on the temporary
    // image in the overload below.
    return createNativeTexture(image);
}

ITexture* CNullVideoDriver::addTexture(const core::CDimension2d& size, s32 colorFormat)
{
    auto* image = new CSoftwareImage(content::SContentKey(), static_cast<EColorFormat>(colorFormat), size);
    // The pixels are zeroed so that the texture does not start with leftover memory; an image
    // without pixel storage is skipped.
    if (image->getData())
        std::memset(image->getData(), 0, image->getDataSize());
    ITexture* texture = createNativeTexture(image);
    // The image was just a carrier for the size, format and zeroed pixels; this gives up the
    // reference its creation gave this method.
    image->release();
    return texture;
}

ITexture* CNullVideoDriver::addRenderTarget(const core::CDimension2d& size, s32 colorFormat)
{
    (void)size;
    (void)colorFormat;
    // Null tells the caller that no render target could be made, so the result must be checked
    // before use.
    return nullptr;
}

namespace
{

// Both applyColorKey overloads report through these texts, so their messages stay the same.
const char* const UNSUPPORTED_KEY_FORMAT =
    "Error: Unsupported texture color format for making color key channel.";
const char* const KEY_LOCK_FAILED = "Could not lock texture for making color key channel.";

// Forces alpha on every pixel of the locked rows and clears those that then equal the key,
// which has alpha forced on as well.
void keyPixels(u8* pixels, u32 pitch, s32 rows, EColorFormat format, u32 key)
{
    // Callers must have admitted just the two supported formats, since everything other than
    // A8R8G8B8 is handled as 16-bit pixels with alpha in the top bit.
    if (format == ECF_A8R8G8B8)
    {
        // Forcing alpha on both sides makes the comparison ignore it. Key 0x00FF00FF becomes
        // 0xFFFF00FF; a pixel 0x80FF00FF becomes the same and is stored as 0, while 0x00102030
        // becomes the opaque 0xFF102030.
        key |= 0xFF000000u;
        for (s32 y = 0; y < rows; ++y)
        {
            u8* row = pixels + std::size_t(y) * pitch;
            // The pixel count comes from the pitch, not the width, so any padding at the end of a
            // row is rewritten as well.
            for (u32 x = 0; x < pitch / 4; ++x)
            {
                const u32 p = loadU32(row + 4 * x) | 0xFF000000u;
                storeU32(row + 4 * x, p == key ? 0u : p);
            }
        }
    }
    else
    {
        // The 16-bit case works alike with the single alpha bit: key 0x7C1F becomes 0xFC1F. The
        // key must fit in 16 bits, as a pixel is compared as a u16 and could not equal a larger
        // value.
        key |= 0x8000u;
        for (s32 y = 0; y < rows; ++y)
        {
            u8* row = pixels + std::size_t(y) * pitch;
            for (u32 x = 0; x < pitch / 2; ++x)
            {
                const u16 p = static_cast<u16>(loadU16(row + 2 * x) | 0x8000u);
                storeU16(row + 2 * x, p == key ? u16(0) : p);
            }
        }
    }
}

} // namespace

void CNullVideoDriver::applyColorKey(ITexture* texture, core::CColor key)
{
    if (!texture)
        return;
    const EColorFormat format = texture->getFormat();
    // The format is checked before locking, so this way out has nothing to unlock.
    if (format != ECF_A1R5G5B5 && format != ECF_A8R8G8B8)
    {
        core::logLine(core::LogError, "%s", UNSUPPORTED_KEY_FORMAT);
        return;
    }
    auto* pixels = static_cast<u8*>(texture->lock(false));
    if (!pixels)
    {
        core::logLine(core::LogError, "%s", KEY_LOCK_FAILED);
        return;
    }
    // The key is brought into the texture's own format, because keyPixels compares stored pixel
    // values. For a 16-bit texture, all key colours that convert to the same value clear the same
    // pixels.
    const u32 keyValue = format == ECF_A8R8G8B8 ? key.color : a8r8g8b8ToA1r5g5b5(key.color);
    keyPixels(pixels, texture->getPitch(), texture->getSize().height, format, keyValue);
    texture->unlock();
}

void CNullVideoDriver::applyColorKey(ITexture* texture, const SPosition2d& keyPixel)
{
    if (!texture)
        return;
    const EColorFormat format = texture->getFormat();
    if (format != ECF_A1R5G5B5 && format != ECF_A8R8G8B8)
    {
        core::logLine(core::LogError, "%s", UNSUPPORTED_KEY_FORMAT);
        return;
    }
    // The key pixel must lie inside the texture, and rows are pitch bytes apart.
    const core::CDimension2d& size = texture->getSize();
    // Coordinates start at 0, so width and height themselves are already outside: in a texture 64
    // wide, the last valid x is 63.
    if (keyPixel.x < 0 || keyPixel.y < 0 || keyPixel.x >= size.width || keyPixel.y >= size.height)
    {
        core::logLine(core::LogError,
                      "Could not make color key channel: the key pixel lies outside the texture.");
        return;
    }
    auto* pixels = static_cast<u8*>(texture->lock(false));
    if (!pixels)
    {
        core::logLine(core::LogError, "%s", KEY_LOCK_FAILED);
        return;
    }
    const u32 pitch = texture->getPitch();
    const u32 bytesPerPixel = format == ECF_A8R8G8B8 ? 4 : 2;
    // Checks that the pixel's last byte still lies within the row that was locked. At x = 63 with
    // 4 bytes a pixel, 256 bytes are needed: a pitch of 256 passes, a pitch of 252 does not. The
    // texture is locked by now, so this way out must unlock it.
    if (u64(keyPixel.x + 1) * bytesPerPixel > pitch)
    {
        texture->unlock();
        core::logLine(core::LogError,
                      "Could not make color key channel: the key pixel lies outside the texture.");
        return;
    }
    // Rows are skipped by pitch, pixels by their size: x = 3, y = 2 with a pitch of 256 and 4
    // bytes a pixel is offset 512 + 12 = 524.
    const u8* at = pixels + std::size_t(keyPixel.y) * pitch + std::size_t(keyPixel.x) * bytesPerPixel;
    // The key is copied out before keyPixels runs, because the key pixel matches itself and is
    // cleared along with the others.
    const u32 keyValue = format == ECF_A8R8G8B8 ? loadU32(at) : loadU16(at);
    keyPixels(pixels, pitch, size.height, format, keyValue);
    texture->unlock();
}

bool CNullVideoDriver::setRenderTarget(s32 kind, bool clearBackBuffer, bool clearZBuffer, core::CColor colour)
{
    // The frame buffer is expressed as a null texture; the cast picks the texture overload. Any
    // other kind is refused.
    if (kind == ERT_FRAME_BUFFER)
        return setRenderTarget(static_cast<ITexture*>(nullptr), clearBackBuffer, clearZBuffer, colour);
    return false;
}

bool CNullVideoDriver::setRenderTarget(ITexture* texture, bool clearBackBuffer, bool clearZBuffer,
                                       core::CColor colour)
{
    (void)texture;
    (void)clearBackBuffer;
    (void)clearZBuffer;
    (void)colour;
    return false;
}

void CNullVideoDriver::setViewport(const core::CRect<s32>& area)
{
    (void)area;
}

core::CRect<s32> CNullVideoDriver::clampViewport(const core::CRect<s32>& area,
                                                 const core::CDimension2d& limit)
{
    // The right and bottom edges are cut to the limit first, then left and top are raised to 0.
    // With a limit of 800 by 600, (-10, 20, 900, 700) becomes (0, 20, 800, 600).
    core::CRect<s32> clamped = area;
    if (clamped.x2 > limit.width)
        clamped.x2 = limit.width;
    if (clamped.y2 > limit.height)
        clamped.y2 = limit.height;
    if (clamped.x1 < 0)
        clamped.x1 = 0;
    if (clamped.y1 < 0)
        clamped.y1 = 0;
    // This has to come after the cuts above, which can leave the left edge beyond the right one.
    // For x from 900 to 1000 and a width of 800, x2 becomes 800 and x1 follows, giving an empty
    // rectangle instead of an inverted one.
    if (clamped.x1 > clamped.x2)
        clamped.x1 = clamped.x2;
    if (clamped.y1 > clamped.y2)
        clamped.y1 = clamped.y2;
    return clamped;
}

ITexture* CNullVideoDriver::createNativeTexture(CSoftwareImage* image)
{
    if (!image)
        return nullptr;
    // Both addTexture overloads get their texture from here, so this is the one place where the
    // texture class is chosen.
    return new CNullTexture(image, this);
}

void CNullVideoDriver::drawPrimitives(const void* vertices, u32 vertexCount, const void* indices,
                                      u32 primitiveCount, s32 vertexType, s32 indexType, s32 primitiveType)
{
    (void)vertices;
    (void)vertexCount;
    (void)indices;
    (void)vertexType;
    (void)indexType;
    (void)primitiveType;
    // Counting is the whole effect of a draw. The count is in primitives, not vertices or indices,
    // so callers must pass the number of triangles or lines.
    m_primitivesDrawn += primitiveCount;
}

void CNullVideoDriver::drawTriangles(const STangentVertex* vertices, u32 vertexCount, const u16* indices,
                                     u32 triangleCount)
{
    // drawPrimitives takes the vertices as an untyped pointer, so the type constant passed along
    // must match the vertex struct of this overload. The same holds for the overloads that follow.
    drawPrimitives(vertices, vertexCount, indices, triangleCount, EVT_TANGENTS, EIT_16BIT, EPT_TRIANGLES);
}

void CNullVideoDriver::drawTriangles(const SNormalVertex2TCoords* vertices, u32 vertexCount,
                                     const u16* indices, u32 triangleCount)
{
    drawPrimitives(vertices, vertexCount, indices, triangleCount, EVT_NORMAL_2TCOORDS, EIT_16BIT,
                   EPT_TRIANGLES);
}

void CNullVideoDriver::drawTriangles(const SNormalVertex* vertices, u32 vertexCount, const u16* indices,
                                     u32 triangleCount)
{
    drawPrimitives(vertices, vertexCount, indices, triangleCount, EVT_NORMAL, EIT_16BIT, EPT_TRIANGLES);
}

void CNullVideoDriver::drawTriangleFan(const SNormalVertex2TCoords* vertices, u32 vertexCount,
                                       const u16* indices, u32 triangleCount)
{
    // The vertices are the same as for a triangle list; the primitive type alone makes the indices
    // a fan.
    drawPrimitives(vertices, vertexCount, indices, triangleCount, EVT_NORMAL_2TCOORDS, EIT_16BIT,
                   EPT_TRIANGLE_FAN);
}

void CNullVideoDriver::drawTriangleFan(const SNormalVertex* vertices, u32 vertexCount, const u16* indices,
                                       u32 triangleCount)
{
    drawPrimitives(vertices, vertexCount, indices, triangleCount, EVT_NORMAL, EIT_16BIT, EPT_TRIANGLE_FAN);
}

void CNullVideoDriver::drawImage2D(ITexture* texture, const core::CRect<s32>& destRect,
                                   const core::CRect<s32>& sourceRect, const core::CRect<s32>* clipRect,
                                   const core::CColor* colours, bool useAlphaChannel)
{
    (void)texture;
    (void)destRect;
    (void)sourceRect;
    (void)clipRect;
    (void)colours;
    (void)useAlphaChannel;
}

void CNullVideoDriver::drawImageRow2D(ITexture* texture, const SPosition2d& position,
                                      const core::CArray<core::CRect<s32>>& sourceRects,
                                      const core::CArray<s32>& indices, s32 kerningWidth,
                                      const core::CRect<s32>* clipRect, core::CColor colour,
                                      bool useAlphaChannel)
{
    // A moving pen position: each drawn rectangle is placed at it, and the pen then moves right
    // while y stays the same.
    SPosition2d at = position;
    for (u32 i = 0; i < indices.size(); ++i)
    {
        const s32 index = indices[i];
        // An index without a rectangle draws nothing rather than reading past the array.
        if (index < 0 || static_cast<u32>(index) >= sourceRects.size())
            continue;
        const core::CRect<s32>& source = sourceRects[static_cast<u32>(index)];
        drawImage2D(texture, at, source, clipRect, colour, useAlphaChannel);
        // The pen moves by the width of the source rectangle plus the kerning. Starting at x = 10
        // with rectangles 8 wide and a kerning of 1, the pieces land at 10, 19 and 28. A skipped
        // index does not move the pen, and a negative kerning pulls the pieces together.
        at.x += (source.x2 - source.x1) + kerningWidth;
    }
}

void CNullVideoDriver::drawImage2D(ITexture* texture, const SPosition2d& position,
                                   const core::CRect<s32>& sourceRect, const core::CRect<s32>* clipRect,
                                   core::CColor colour, bool useAlphaChannel)
{
    (void)texture;
    (void)position;
    (void)sourceRect;
    (void)clipRect;
    (void)colour;
    (void)useAlphaChannel;
}

void CNullVideoDriver::drawImage2D(ITexture* texture, const SPosition2d& position)
{
    if (!texture)
        return;
    // Draws the whole source area, unclipped, in opaque white and without the alpha channel.
    const core::CDimension2d& size = texture->getSourceSize();
    drawImage2D(texture, position, core::CRect<s32>(0, 0, size.width, size.height), nullptr,
                core::CColor(0xFFFFFFFFu), false);
}

void CNullVideoDriver::drawRectangle2D(const core::CRect<s32>& area, core::CColor upperLeft,
                                       core::CColor upperRight, core::CColor lowerLeft,
                                       core::CColor lowerRight, const core::CRect<s32>* clipRect)
{
    (void)area;
    (void)upperLeft;
    (void)upperRight;
    (void)lowerLeft;
    (void)lowerRight;
    (void)clipRect;
}

void CNullVideoDriver::drawRectangle2D(core::CColor colour, const core::CRect<s32>& area,
                                       const core::CRect<s32>* clipRect)
{
    // One colour is the four-corner case with equal corners.
    drawRectangle2D(area, colour, colour, colour, colour, clipRect);
}

void CNullVideoDriver::drawLine2D(const core::CVector2d& start, const core::CVector2d& end,
                                  core::CColor colour)
{
    (void)start;
    (void)end;
    (void)colour;
}

void CNullVideoDriver::drawPixel(u32 x, u32 y, core::CColor colour)
{
    (void)x;
    (void)y;
    (void)colour;
}

void CNullVideoDriver::drawPolygon2D(const core::CVector2d& centre, f32 radius, core::CColor colour,
                                     s32 vertexCount)
{
    // Fewer than three corners make no outline. The check also keeps vertices[0] below from
    // reading an empty array.
    if (vertexCount < 3)
        return;
    // Kept between calls so that outlines drawn every frame do not allocate.
    static core::CArray<SQuadVertex> vertices;
    // The array is static and so shared by all driver objects; it must be emptied first, or the
    // corners of the previous call would be drawn too. Calls must not overlap on several threads.
    vertices.setUsed(0);
    for (s32 i = 0; i < vertexCount; ++i)
    {
        // The corners are spread evenly over a full turn of 2 pi. Since x uses the sine and y the
        // cosine, four corners lie at centre.y + radius, centre.x + radius, centre.y - radius and
        // centre.x - radius, in that order.
        const f32 angle = static_cast<f32>(i) / static_cast<f32>(vertexCount) * 6.2831855f;
        SQuadVertex v;
        v.x = radius * std::sin(angle) + centre.x;
        v.y = radius * std::cos(angle) + centre.y;
        v.z = 0.0f;
        v.color = colour.color;
        v.u = 0.0f;
        v.v = 0.0f;
        vertices.pushBack(v);
    }
    // The first corner is repeated to close the outline. It is copied out first, because pushBack
    // may move the storage that a reference into the array would point to.
    const SQuadVertex first = vertices[0];
    vertices.pushBack(first);
    begin2DMode();
    // A line strip has one vertex more than lines: four corners give five vertices and four lines.
    // There are no indices, so the vertices are taken in order.
    drawPrimitives(vertices.getData(), static_cast<u32>(vertexCount) + 1, nullptr,
                   static_cast<u32>(vertexCount), EVT_STANDARD, EIT_16BIT, EPT_LINE_STRIP);
}

void CNullVideoDriver::drawShadowVolume(const core::CVector3d* trianglePositions, s32 count, bool zFail)
{
    (void)trianglePositions;
    (void)count;
    (void)zFail;
}

void CNullVideoDriver::drawShadowOverlay(bool clearStencil, core::CColor upperLeft, core::CColor upperRight,
                                         core::CColor lowerLeft, core::CColor lowerRight)
{
    (void)clearStencil;
    (void)upperLeft;
    (void)upperRight;
    (void)lowerLeft;
    (void)lowerRight;
}

void CNullVideoDriver::drawMesh(CRenderBuffer* buffer)
{
    if (!buffer)
        return;
    // The counts, the vertex type and the primitive type come from the buffer, but the indices are
    // passed as 16-bit whatever it holds.
    drawPrimitives(buffer->getVertices(), buffer->getVertexCount(), buffer->getIndices(),
                   buffer->primitiveCount, buffer->getVertexType(), EIT_16BIT, buffer->primitiveType);
}

void CNullVideoDriver::setFog(core::CColor colour, bool linear, f32 start, f32 end, f32 density,
                              bool pixelFog, bool rangeFog)
{
    // The values are just stored here, with the switches as 0 or 1; nothing is applied to a
    // device.
    m_fog.color = colour.color;
    m_fog.linear = linear ? 1 : 0;
    m_fog.start = start;
    m_fog.end = end;
    m_fog.density = density;
    m_fog.pixelFog = pixelFog ? 1 : 0;
    m_fog.rangeFog = rangeFog ? 1 : 0;
}

u32 CNullVideoDriver::getPrimitivesDrawn(s32 mode) const
{
    // Mode 0 is the last finished frame, mode 1 the rate per second, and any other value the
    // total. The figures change in endScene, so primitives of a frame still being drawn are not
    // included.
    if (mode == 0)
        return m_frameRate.getPrimitivesOfLastFrame();
    if (mode == 1)
        return m_frameRate.getPrimitivesPerSecond();
    return m_frameRate.getPrimitivesTotal();
}

s32 CNullVideoDriver::addLight(const SLight& light)
{
    m_lights.pushBack(light);
    // The light's position in the list serves as its handle for getLight; the first light gets 0.
    return static_cast<s32>(m_lights.size()) - 1;
}

void CNullVideoDriver::setLightEnabled(s32 index, bool enabled)
{
    (void)index;
    (void)enabled;
}

const SLight* CNullVideoDriver::getLight(s32 index) const
{
    if (index < 0 || static_cast<u32>(index) >= m_lights.size())
        return nullptr;
    // The pointer leads into the light array, and adding a light may move that array, so it should
    // not be kept across addLight.
    return &m_lights[static_cast<u32>(index)];
}

const wchar* CNullVideoDriver::getName() const
{
    return u"Null Device";
}

void CNullVideoDriver::setTextureFlag(u32 flag, bool enabled)
{
    // The two forced depths exclude each other, so both are cleared before the new one is set. The
    // inner calls pass false and therefore do not recurse further.
    if (enabled && (flag == ETF_ALWAYS_16_BIT || flag == ETF_ALWAYS_32_BIT))
    {
        setTextureFlag(ETF_ALWAYS_16_BIT, false);
        setTextureFlag(ETF_ALWAYS_32_BIT, false);
    }
    // The flag's bits are taken out of the old value and put back just when enabling. From 0101,
    // enabling 0010 gives 0111, and disabling 0100 gives 0001.
    m_textureFlags = (enabled ? flag : 0u) | (m_textureFlags & ~flag);
}

EColorFormat CNullVideoDriver::chooseTextureFormat(s32 imageFormat) const
{
    s32 format = imageFormat;
    // Alpha is removed before the depth is chosen, so both wishes combine: A8R8G8B8 without alpha
    // becomes R8G8B8, and a forced 16-bit depth then makes it R5G6B5. With alpha kept, the same
    // image would end as A4R4G4B4.
    if (getTextureFlag(ETF_NO_ALPHA_CHANNEL))
    {
        if (format == ECF_A1R5G5B5 || format == ECF_A4R4G4B4)
            format = ECF_R5G6B5;
        else if (format == ECF_A8R8G8B8)
            format = ECF_R8G8B8;
    }
    switch (format)
    {
        case ECF_A1R5G5B5:
        case ECF_A4R4G4B4:
        case ECF_R5G6B5:
            return getTextureFlag(ETF_ALWAYS_32_BIT) ? ECF_A8R8G8B8 : static_cast<EColorFormat>(format);
        case ECF_R8G8B8:
            return getTextureFlag(ETF_ALWAYS_16_BIT) ? ECF_R5G6B5 : ECF_R8G8B8;
        case ECF_A8R8G8B8:
            return getTextureFlag(ETF_ALWAYS_16_BIT) ? ECF_A4R4G4B4 : ECF_A8R8G8B8;
        default:
            // Any other format falls back to A8R8G8B8, regardless of the texture flags.
            return ECF_A8R8G8B8;
    }
}

CSoftwareImage* CNullVideoDriver::createImage(s32 colorFormat, const core::CDimension2d& size, void* data,
                                              bool useDataInPlace, bool deleteData)
{
    // Deleting the data is passed on just together with using it in place. Otherwise the flag is
    // dropped and the block remains the caller's to free.
    return new CSoftwareImage(content::SContentKey(), static_cast<EColorFormat>(colorFormat), size, data,
                              useDataInPlace, useDataInPlace && deleteData);
}

void CNullVideoDriver::onScreenResize(const core::CDimension2d& size)
{
    // A viewport of full screen size follows the new size; a smaller one is left alone. Going from
    // 800 by 600 to 1024 by 768, a full viewport grows while one of 400 by 300 stays. The
    // comparison needs the old screen size, so m_screenSize is updated afterwards.
    if (m_viewport.x2 - m_viewport.x1 == m_screenSize.width &&
        m_viewport.y2 - m_viewport.y1 == m_screenSize.height)
        m_viewport = core::CRect<s32>(0, 0, size.width, size.height);
    m_screenSize = size;
}

s32 CNullVideoDriver::setMaterialShader(s32 index, IMaterialShader* shader, const char* name)
{
    // Refused before anything is changed: the table and the caller's reference stay as they were.
    if (!shader || index < 0)
        return -1;
    // A given name wins, then the built-in name of the type; a type behind the built-in ones
    // without a name gets an empty one.
    core::CString entryName;
    if (name)
        entryName = name;
    else if (index < BUILT_IN_MATERIAL_TYPE_COUNT)
        entryName = MATERIAL_TYPE_NAMES[index];
    // Fills the gap up to the index with entries named "null". Setting index 31 in a table of 29
    // adds entries 29, 30 and 31, and the first two remain placeholders.
    while (m_materialShaders.size() < static_cast<u32>(index) + 1)
    {
        SMaterialShaderEntry placeholder;
        placeholder.name = "null";
        m_materialShaders.pushBack(placeholder);
    }
    // The entry is looked up after the table has grown, since growing may move the entries and
    // leave an earlier reference dangling.
    SMaterialShaderEntry& entry = m_materialShaders[static_cast<u32>(index)];
    // The new shader is counted before the old is dropped: they may be the same object.
    shader->addReference();
    safeDrop(entry.shader);
    entry.name = entryName;
    entry.shader = shader;
    return index;
}

s32 CNullVideoDriver::addAndDropMaterialShader(s32 index, IMaterialShader* shader)
{
    const s32 result = setMaterialShader(index, shader, nullptr);
    // The caller's reference is given up even when registration failed, so the caller must not use
    // the shader afterwards unless it holds another reference. On success the table's own
    // reference keeps it alive.
    if (shader)
        shader->release();
    return result;
}

s32 CNullVideoDriver::nextProgramMaterialType() const
{
    // New types go behind the table and never onto a built-in type, registered or not.
    const s32 count = static_cast<s32>(m_materialShaders.size());
    // With a table of 5 or 29 entries the next type is 29, with 31 entries it is 31.
    return count > BUILT_IN_MATERIAL_TYPE_COUNT ? count : BUILT_IN_MATERIAL_TYPE_COUNT;
}

IMaterialShader* CNullVideoDriver::getMaterialShader(s32 index) const
{
    // An index outside the table gives null. The returned shader carries no extra reference, so a
    // caller that wants to keep it must add one.
    if (index < 0 || static_cast<u32>(index) >= m_materialShaders.size())
        return nullptr;
    return m_materialShaders[static_cast<u32>(index)].shader;
}

const char* CNullVideoDriver::getMaterialShaderName(s32 index) const
{
    if (index < 0 || static_cast<u32>(index) >= m_materialShaders.size())
        return nullptr;
    // Points into the entry's own string, so renaming the entry or growing the table may
    // invalidate it.
    return m_materialShaders[static_cast<u32>(index)].name.cStr();
}

void CNullVideoDriver::setMaterialShaderName(s32 index, const char* name)
{
    // The built-in entries keep their names.
    if (index < BUILT_IN_MATERIAL_TYPE_COUNT || static_cast<u32>(index) >= m_materialShaders.size())
        return;
    // A null name is stored as an empty string.
    m_materialShaders[static_cast<u32>(index)].name = name ? name : "";
}

CPropertyCollection* CNullVideoDriver::materialToProperties(const SRenderMaterial& material)
{
    (void)material;
    // The caller gets a new, empty collection rather than null and has to release it; nothing of
    // the material is written into it.
    return new CPropertyCollection();
}

void CNullVideoDriver::propertiesToMaterial(SRenderMaterial& material, CPropertyCollection* properties)
{
    (void)material;
    (void)properties;
}

bool CNullVideoDriver::setClipPlane(u32 index, const SPlane& plane, bool enable)
{
    (void)index;
    (void)plane;
    (void)enable;
    return false;
}

void CNullVideoDriver::setClipPlaneEnabled(u32 index, bool enable)
{
    (void)index;
    (void)enable;
}

void CNullVideoDriver::setScissorRect(const core::CRect<s32>& area)
{
    (void)area;
}

void CNullVideoDriver::setScissorEnabled(bool enable)
{
    (void)enable;
}

void CNullVideoDriver::setAmbientLight(const core::CColorf& colour)
{
    (void)colour;
}

bool CNullVideoDriver::checkPrimitiveLimit(u32 count) const
{
    // The limit itself is still allowed. On false the caller has to skip the draw, as this method
    // just reports the excess.
    if (count <= getMaxPrimitives())
        return true;
    core::logLine(core::LogError, "Could not draw triangles, too many primitives(%u), maxium is %u.", count,
                  getMaxPrimitives());
    return false;
}

s32 CNullVideoDriver::addShadingLanguageMaterial(const char* vertexProgram, const char* vertexEntry,
                                                 s32 vertexTarget, const char* pixelProgram,
                                                 const char* pixelEntry, s32 pixelTarget,
                                                 IShaderConstantCallback* callback, s32 baseMaterial,
                                                 s32 userData)
{
    (void)vertexProgram;
    (void)vertexEntry;
    (void)vertexTarget;
    (void)pixelProgram;
    (void)pixelEntry;
    (void)pixelTarget;
    (void)callback;
    (void)baseMaterial;
    (void)userData;
    // The path and file overloads end up here as well. The result -1 means that no material type
    // was created; the callback is not touched, so no reference is taken on it.
    core::logLine(core::LogInfo, "High level shader materials not available (yet) in this driver, sorry");
    return -1;
}

s32 CNullVideoDriver::addShadingLanguageMaterial(io::IInputFile* vertexProgram, const char* vertexEntry,
                                                 s32 vertexTarget, io::IInputFile* pixelProgram,
                                                 const char* pixelEntry, s32 pixelTarget,
                                                 IShaderConstantCallback* callback, s32 baseMaterial,
                                                 s32 userData)
{
    char* vertexText = readWholeFile(vertexProgram);
    // When both programs come from one file object, the first read has left it at its end; without
    // going back to the start, the pixel text would come out empty.
    if (pixelProgram && pixelProgram == vertexProgram)
        pixelProgram->seek(0);
    char* pixelText = readWholeFile(pixelProgram);
    // Either text may be null if its file was. Both buffers are freed right after the call, so a
    // receiver that needs the text longer must copy it.
    const s32 result = addShadingLanguageMaterial(vertexText, vertexEntry, vertexTarget, pixelText,
                                                  pixelEntry, pixelTarget, callback, baseMaterial, userData);
    delete[] vertexText;
    delete[] pixelText;
    return result;
}

s32 CNullVideoDriver::addShadingLanguageMaterial(const wchar* vertexProgramPath, const char* vertexEntry,
                                                 s32 vertexTarget, const wchar* pixelProgramPath,
                                                 const char* pixelEntry, s32 pixelTarget,
                                                 IShaderConstantCallback* callback, s32 baseMaterial,
                                                 s32 userData)
{
    io::IInputFile* vertexFile = nullptr;
    io::IInputFile* pixelFile = nullptr;
    // If this fails, nothing has been opened yet and there is nothing to release. A missing path
    // does not fail; it just leaves that stage without a file.
    if (!openProgramFile(m_fileSystem, vertexProgramPath,
                         "Could not open vertex shader program file: ", vertexFile))
        return -1;
    if (!openProgramFile(m_fileSystem, pixelProgramPath,
                         "Could not open pixel shader program file: ", pixelFile))
    {
        // The vertex file may already be open at this point and would leak without this.
        safeDrop(vertexFile);
        return -1;
    }
    // The file overload reads both files completely before it returns, so they can be dropped
    // straight afterwards.
    const s32 result = addShadingLanguageMaterial(vertexFile, vertexEntry, vertexTarget, pixelFile,
                                                  pixelEntry, pixelTarget, callback, baseMaterial, userData);
    safeDrop(vertexFile);
    safeDrop(pixelFile);
    return result;
}

s32 CNullVideoDriver::addAssemblyMaterial(const char* vertexProgram, const char* pixelProgram,
                                          IShaderConstantCallback* callback, s32 baseMaterial, s32 userData)
{
    (void)vertexProgram;
    (void)pixelProgram;
    (void)callback;
    (void)baseMaterial;
    (void)userData;
    // End point of the three assembly overloads; as with the shading-language ones, -1 stands for
    // no material type.
    core::logLine(core::LogInfo, "Shader materials not implemented yet in this driver, sorry.");
    return -1;
}

s32 CNullVideoDriver::addAssemblyMaterial(const wchar* vertexProgramPath, const wchar* pixelProgramPath,
                                          IShaderConstantCallback* callback, s32 baseMaterial, s32 userData)
{
    io::IInputFile* vertexFile = nullptr;
    io::IInputFile* pixelFile = nullptr;
    // Follows the same scheme as the shading-language path overload: a name that does not open
    // ends the call with a warning and -1, and a vertex file already open is dropped first.
    if (!openProgramFile(m_fileSystem, vertexProgramPath,
                         "Could not open vertex shader program file: ", vertexFile))
        return -1;
    if (!openProgramFile(m_fileSystem, pixelProgramPath,
                         "Could not open pixel shader program file: ", pixelFile))
    {
        safeDrop(vertexFile);
        return -1;
    }
    const s32 result = addAssemblyMaterial(vertexFile, pixelFile, callback, baseMaterial, userData);
    safeDrop(vertexFile);
    safeDrop(pixelFile);
    return result;
}

s32 CNullVideoDriver::addAssemblyMaterial(io::IInputFile* vertexProgram, io::IInputFile* pixelProgram,
                                          IShaderConstantCallback* callback, s32 baseMaterial, s32 userData)
{
    char* vertexText = readWholeFile(vertexProgram);
    // A file object shared by both stages has to be rewound, because reading the vertex program
    // used it up.
    if (pixelProgram && pixelProgram == vertexProgram)
        pixelProgram->seek(0);
    char* pixelText = readWholeFile(pixelProgram);
    // The casts direct the call to the overload that takes program text.
    const s32 result =
        addAssemblyMaterial(static_cast<const char*>(vertexText), static_cast<const char*>(pixelText),
                            callback, baseMaterial, userData);
    delete[] vertexText;
    delete[] pixelText;
    return result;
}

IVideoDriver* createNullDriver(const core::CDimension2d& screenSize, s32 bitsPerPixel,
                               io::IVirtualFileSystem* fileSystem)
{
    auto* driver = new CNullVideoDriver(screenSize, bitsPerPixel, fileSystem);
    core::CStringW line(u"Using renderer: ");
    line.append(driver->getName());
    core::CLogger::instance()->log(line, core::LogInfo);
    // Registers a shader for each built-in type, so that looking one up finds an object and the
    // first program material gets type 29. The null name makes setMaterialShader take the built-in
    // one.
    for (s32 type = 0; type < BUILT_IN_MATERIAL_TYPE_COUNT; ++type)
    {
        auto* shader = new IMaterialShader();
        driver->setMaterialShader(type, shader, nullptr);
        // The table has taken its own reference, so giving up the creation reference leaves the
        // table as the owner.
        shader->release();
    }
    return driver;
}

IVideoDriver* createNullDriver(const SVideoParameters& parameters, io::IVirtualFileSystem* fileSystem)
{
    // Unpacks the screen size and colour depth from the parameters; the rest of the setup is
    // shared with the overload above.
    return createNullDriver(core::CDimension2d(parameters.Width, parameters.Height), parameters.ColorBits,
                            fileSystem);
}

} // namespace krv::video
