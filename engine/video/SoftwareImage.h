#pragma once

#include "engine/content/ContentObject.h"
#include "engine/core/Color.h"
#include "engine/core/Dimension2d.h"
#include "engine/core/Rect.h"
#include "engine/core/Types.h"
#include "engine/video/ColorFormat.h"
#include "engine/video/Position2d.h"

namespace krv::video
{

// An image in memory: rows of pixels top to bottom in one of the colour formats, never padded.
// Loaders produce it, the content manager caches it ('imag'), drivers turn it into textures.
class CSoftwareImage : public content::IContentObject
{
public:
    // 'imag' with the first character in the lowest byte.
    static constexpr u32 CONTENT_TYPE = 0x67616D69u;

    // The largest pixel buffer an image may have. Sizes read from files are checked against it
    // before anything is allocated.
    static constexpr u64 MAX_DATA_SIZE = u64(1) << 27;

    // A new buffer of pitch * height bytes; its content is unspecified.
    CSoftwareImage(const content::SContentKey& key, EColorFormat format, const core::CDimension2d& size);
    // With useForeignMemory the image keeps the given pointer, otherwise it copies the pixels.
    // The buffer is freed (array delete) with the image when deleteMemory is set.
    CSoftwareImage(const content::SContentKey& key, EColorFormat format, const core::CDimension2d& size,
                   void* data, bool useForeignMemory = true, bool deleteMemory = true);
    // A converted copy of the whole source.
    CSoftwareImage(const content::SContentKey& key, EColorFormat format, CSoftwareImage* source);
    // A copy of the source's rectangle from position to position + size, in the source's format.
    CSoftwareImage(const content::SContentKey& key, CSoftwareImage* source, const SPosition2d& position,
                   const core::CDimension2d& size);
    ~CSoftwareImage() override;

    CSoftwareImage(const CSoftwareImage&) = delete;
    CSoftwareImage& operator=(const CSoftwareImage&) = delete;

    u32 getContentType() const override { return CONTENT_TYPE; }

    // True when an image of this format and size has a buffer within MAX_DATA_SIZE (sizes must
    // not be negative). A size that fails makes the constructors build an empty image.
    static bool isSizeAllowed(EColorFormat format, const core::CDimension2d& size);
    static u32 getBitsPerPixelOfFormat(s32 format) { return bitsPerPixelOfFormat(format); }

    const core::CDimension2d& getSize() const { return m_size; }
    EColorFormat getColorFormat() const { return m_format; }
    u32 getBitsPerPixel() const { return m_bitsPerPixel; }
    u32 getBytesPerPixel() const { return m_bytesPerPixel; }
    u32 getPitch() const { return m_pitch; }
    u8* getData() { return m_data; }
    const u8* getData() const { return m_data; }
    u32 getDataSize() const { return m_pitch * static_cast<u32>(m_size.height); }
    u32 getRedMask() const { return m_redMask; }
    u32 getGreenMask() const { return m_greenMask; }
    u32 getBlueMask() const { return m_blueMask; }
    u32 getAlphaMask() const { return m_alphaMask; }
    bool getContainerFlag() const { return m_containerFlag; }
    void setContainerFlag(bool flag) { m_containerFlag = flag; }

    // The colour at (x, y) as A8R8G8B8; 0 outside the image.
    core::CColor getPixel(s32 x, s32 y) const;
    // Stores the colour converted to the image's format; outside the image nothing happens.
    void setPixel(s32 x, s32 y, core::CColor colour);

    // Copies into a buffer at least as large as the image; pitch 0 means width * bytes per pixel
    // of the target format. Other formats go through the colour converter.
    void copyTo(void* target, s32 width, s32 height, EColorFormat format, u32 pitch = 0) const;
    // Copies into a buffer of any size, nearest-neighbour scaled.
    void copyToScaling(void* target, s32 width, s32 height, EColorFormat format, u32 pitch = 0) const;
    void copyToScaling(CSoftwareImage* target);

    void copyTo(CSoftwareImage* target, const SPosition2d& position);
    void copyTo(CSoftwareImage* target, const SPosition2d& position, const core::CRect<s32>& sourceRect,
                const core::CRect<s32>* clipRect = nullptr);
    // Copies with the source's alpha as weight; a colour other than opaque white also tints.
    void blendTo(CSoftwareImage* target, const SPosition2d& position, const core::CRect<s32>& sourceRect,
                 core::CColor colour, const core::CRect<s32>* clipRect = nullptr);
    void fillRectangle(const core::CRect<s32>& rect, core::CColor colour);
    void fill(core::CColor colour);
    void drawLine(const SPosition2d& from, const SPosition2d& to, core::CColor colour);
    void drawEllipse(const SPosition2d& centre, const core::CDimension2d& radii, core::CColor colour);
    void fillEllipse(const SPosition2d& centre, const core::CDimension2d& radii, core::CColor colour);
    void invert(bool keepAlpha);
    void downscaleBoxFilter(CSoftwareImage* target, s32 bias);

private:
    void initFormat(EColorFormat format, const core::CDimension2d& size);
    void plotBlended(s32 x, s32 y, u32 colour, u32 weight);

    u8* m_data = nullptr;
    core::CDimension2d m_size;
    u32 m_bitsPerPixel = 0;
    u32 m_bytesPerPixel = 0;
    u32 m_pitch = 0;
    EColorFormat m_format = ECF_A8R8G8B8;
    bool m_containerFlag = false;
    bool m_ownsData = true;
    u32 m_redMask = 0;
    u32 m_greenMask = 0;
    u32 m_blueMask = 0;
    u32 m_alphaMask = 0;
};

// The blitter's operations.
enum EBlitOperation : s32
{
    EBO_FILL = 1,             // fill with the colour
    EBO_FILL_BLEND = 2,       // blend the colour over the target by its alpha
    EBO_COPY = 3,             // copy, converting the format
    EBO_COPY_ALPHA = 4,       // copy with the source's alpha as weight
    EBO_COPY_ALPHA_COLOR = 5, // as 4, weight and source multiplied by the colour
};

// Runs one operation between images with clipping; 1 when something was drawn, else 0. The
// source rectangle (sourceClip, or the whole source) is placed at targetPosition (or (0, 0)) and
// cut to targetClip (or the whole target). Without a source, sourceClip alone gives the size.
s32 blit(s32 operation, CSoftwareImage* target, const core::CRect<s32>* targetClip,
         const SPosition2d* targetPosition, CSoftwareImage* source, const core::CRect<s32>* sourceClip,
         u32 colour);

} // namespace krv::video
