/*
 * Keeps a picture in main memory and reads, converts, scales and draws on it. The constructors go
 * through initFormat, which sets size, pitch and masks together, and then obtain the pixels; when
 * an allocation yields nothing, the size goes back to 0 x 0, so loops bounded by the size stay off
 * the null buffer. Rows are packed without padding, and several methods rely on that by treating
 * the pixels as one run. Rectangle copies, blends and fills are passed to blit, lines go through
 * clipLine and plotBlended, and both ellipse methods share walkEllipse.
 */
#include "engine/video/SoftwareImage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/video/ColorConverter.h"

namespace krv::video
{

namespace
{

// Returns null both for zero bytes and when memory runs out, so callers handle the two alike. The
// bytes are not cleared.
u8* allocatePixels(u32 bytes)
{
    return bytes ? new (std::nothrow) u8[bytes] : nullptr;
}

} // namespace

bool CSoftwareImage::isSizeAllowed(EColorFormat format, const core::CDimension2d& size)
{
    // Negative sizes are refused first, since the unsigned casts below would turn them into huge
    // numbers.
    if (size.width < 0 || size.height < 0)
        return false;
    // Computed in 64 bits: 65536 x 65536 pixels of 4 bytes would wrap to 0 in 32 bits and pass the
    // test.
    const u64 bytes = u64(size.width) * u64(size.height) * (bitsPerPixelOfFormat(format) / 8);
    return bytes <= MAX_DATA_SIZE;
}

void CSoftwareImage::initFormat(EColorFormat format, const core::CDimension2d& size)
{
    m_format = format;
    // A size without a buffer within limits leaves an empty image, never a buffer that is
    // smaller than its size says.
    m_size = isSizeAllowed(format, size) ? size : core::CDimension2d(0, 0);
    m_bitsPerPixel = bitsPerPixelOfFormat(format);
    m_bytesPerPixel = m_bitsPerPixel / 8;
    // Uses the size that was accepted, not the one asked for, so a refused size has pitch 0. An
    // A1R5G5B5 image 10 pixels wide has a pitch of 20 bytes.
    m_pitch = m_bytesPerPixel * static_cast<u32>(m_size.width);
    // The masks give each channel's bits within a pixel value; an alpha mask of 0 marks a format
    // without alpha.
    switch (format)
    {
        case ECF_A1R5G5B5:
            m_redMask = 0x7C00;
            m_greenMask = 0x03E0;
            m_blueMask = 0x001F;
            m_alphaMask = 0x8000;
            break;
        case ECF_A4R4G4B4:
            m_redMask = 0x0F00;
            m_greenMask = 0x00F0;
            m_blueMask = 0x000F;
            m_alphaMask = 0xF000;
            break;
        case ECF_R5G6B5:
            m_redMask = 0xF800;
            m_greenMask = 0x07E0;
            m_blueMask = 0x001F;
            m_alphaMask = 0;
            break;
        case ECF_R8G8B8:
            m_redMask = 0xFF0000;
            m_greenMask = 0xFF00;
            m_blueMask = 0xFF;
            m_alphaMask = 0;
            break;
        case ECF_A8R8G8B8:
            m_redMask = 0xFF0000;
            m_greenMask = 0xFF00;
            m_blueMask = 0xFF;
            m_alphaMask = 0xFF000000u;
            break;
        default:
            // For other formats getPixel returns 0 and setPixel writes nothing.
            m_redMask = m_greenMask = m_blueMask = m_alphaMask = 0;
            break;
    }
}

CSoftwareImage::CSoftwareImage(const content::SContentKey& key, EColorFormat format,
                               const core::CDimension2d& size)
    : content::IContentObject(key)
{
    contentFlags = content::ECOF_SHARED;
    initFormat(format, size);
    m_data = allocatePixels(getDataSize());
    if (!m_data)
        initFormat(format, core::CDimension2d(0, 0));
}

CSoftwareImage::CSoftwareImage(const content::SContentKey& key, EColorFormat format,
                               const core::CDimension2d& size, void* data, bool useForeignMemory,
                               bool deleteMemory)
    : content::IContentObject(key)
{
    contentFlags = content::ECOF_SHARED;
    initFormat(format, size);
    // Matters for foreign memory alone; the other branch overrides it. Memory handed over for
    // deletion must come from new u8[], because the destructor uses delete[].
    m_ownsData = deleteMemory;
    if (useForeignMemory)
    {
        // The memory is used in place: it must hold packed rows for the whole size, and must
        // outlive the image when the image does not delete it.
        m_data = static_cast<u8*>(data);
    }
    else
    {
        m_ownsData = true;
        m_data = allocatePixels(getDataSize());
        // Reads getDataSize() bytes from data. With null data the new pixels stay uninitialised.
        if (m_data && data)
            std::memcpy(m_data, data, getDataSize());
        else if (!m_data)
            initFormat(format, core::CDimension2d(0, 0));
    }
}

CSoftwareImage::CSoftwareImage(const content::SContentKey& key, EColorFormat format, CSoftwareImage* source)
    : content::IContentObject(key)
{
    contentFlags = content::ECOF_SHARED;
    // A null source becomes an empty size, which gets no pixels, so the early return comes before
    // source is used.
    initFormat(format, source ? source->getSize() : core::CDimension2d(0, 0));
    m_data = allocatePixels(getDataSize());
    if (!m_data)
    {
        initFormat(format, core::CDimension2d(0, 0));
        return;
    }
    m_containerFlag = source->getContainerFlag();
    // Pairs the blitter has no executor for go through the colour converter; what neither can
    // convert stays cleared rather than stale memory.
    if (!blit(EBO_COPY, this, nullptr, nullptr, source, nullptr, 0))
    {
        std::memset(m_data, 0, getDataSize());
        // Converted row by row because the two images have different pitches when their pixel
        // sizes differ.
        if (source->getData())
            for (s32 y = 0; y < m_size.height; ++y)
                convertColorFormat(source->getData() + std::size_t(y) * source->getPitch(),
                                   source->getColorFormat(), m_size.width, m_data + std::size_t(y) * m_pitch,
                                   m_format);
    }
}

CSoftwareImage::CSoftwareImage(const content::SContentKey& key, CSoftwareImage* source,
                               const SPosition2d& position, const core::CDimension2d& size)
    : content::IContentObject(key)
{
    contentFlags = content::ECOF_SHARED;
    // A null source takes the same way out as a failed allocation: an empty size, no pixels and a
    // return before source is read.
    initFormat(source ? source->getColorFormat() : ECF_A8R8G8B8, source ? size : core::CDimension2d(0, 0));
    m_data = allocatePixels(getDataSize());
    if (!m_data)
    {
        initFormat(m_format, core::CDimension2d(0, 0));
        return;
    }
    m_containerFlag = source->getContainerFlag();
    // Parts of the rectangle outside the source stay cleared.
    const core::CDimension2d& ss = source->getSize();
    if (position.x < 0 || position.y < 0 || s64(position.x) + size.width > ss.width ||
        s64(position.y) + size.height > ss.height)
        std::memset(m_data, 0, getDataSize());
    const core::CRect<s32> rect(position.x, position.y, position.x + size.width, position.y + size.height);
    blit(EBO_COPY, this, nullptr, nullptr, source, &rect, 0);
}

CSoftwareImage::~CSoftwareImage()
{
    // Foreign memory that was not handed over stays with its owner.
    if (m_ownsData)
        delete[] m_data;
}

// Widens the stored pixel to A8R8G8B8. Positions outside the image, and an image without pixels,
// give 0, which is transparent black.
core::CColor CSoftwareImage::getPixel(s32 x, s32 y) const
{
    if (x < 0 || y < 0 || x >= m_size.width || y >= m_size.height || !m_data)
        return core::CColor(0u);
    const u8* p =
        m_data + static_cast<std::size_t>(y) * m_pitch + static_cast<std::size_t>(x) * m_bytesPerPixel;
    switch (m_format)
    {
        case ECF_A1R5G5B5:
            return core::CColor(a1r5g5b5ToA8r8g8b8(loadU16(p)));
        case ECF_A4R4G4B4:
            return core::CColor(a4r4g4b4ToA8r8g8b8(loadU16(p)));
        case ECF_R5G6B5:
            return core::CColor(r5g6b5ToA8r8g8b8(loadU16(p)));
        case ECF_R8G8B8:
            // Red is the first byte in memory, and the missing alpha counts as opaque: bytes 10,
            // 20, 30 in hexadecimal give 0xFF102030.
            return core::CColor(0xFF000000u | (u32(p[0]) << 16) | (u32(p[1]) << 8) | u32(p[2]));
        case ECF_A8R8G8B8:
            return core::CColor(loadU32(p));
        default:
            return core::CColor(0u);
    }
}

// Overwrites without blending, narrowing the colour to the image's format; R8G8B8 drops the alpha.
// Positions outside the image are ignored, so callers may draw across the border.
void CSoftwareImage::setPixel(s32 x, s32 y, core::CColor colour)
{
    if (x < 0 || y < 0 || x >= m_size.width || y >= m_size.height || !m_data)
        return;
    u8* p = m_data + static_cast<std::size_t>(y) * m_pitch + static_cast<std::size_t>(x) * m_bytesPerPixel;
    switch (m_format)
    {
        case ECF_A1R5G5B5:
            storeU16(p, a8r8g8b8ToA1r5g5b5(colour.color));
            break;
        case ECF_A4R4G4B4:
            storeU16(p, a8r8g8b8ToA4r4g4b4(colour.color));
            break;
        case ECF_R5G6B5:
            storeU16(p, a8r8g8b8ToR5g6b5(colour.color));
            break;
        case ECF_R8G8B8:
            p[0] = static_cast<u8>(colour.getRed());
            p[1] = static_cast<u8>(colour.getGreen());
            p[2] = static_cast<u8>(colour.getBlue());
            break;
        case ECF_A8R8G8B8:
            storeU32(p, colour.color);
            break;
        default:
            break;
    }
}

// Copies without scaling into raw memory of width x height pixels, which must be at least as large
// as the image. The target area beyond the image is not filled.
void CSoftwareImage::copyTo(void* target, s32 width, s32 height, EColorFormat format, u32 pitch) const
{
    if (!target || width <= 0 || height <= 0 || width < m_size.width || height < m_size.height || !m_data)
        return;
    const u32 targetBytes = bitsPerPixelOfFormat(format) / 8;
    // A pitch of 0 stands for packed target rows.
    if (pitch == 0)
        pitch = static_cast<u32>(width) * targetBytes;
    u8* t = static_cast<u8*>(target);
    if (format == m_format)
    {
        // With equal format and pitch the rows lie the same way in both buffers, so one copy moves
        // them together.
        if (pitch == m_pitch)
        {
            std::memcpy(t, m_data, getDataSize());
            return;
        }
        for (s32 y = 0; y < m_size.height; ++y)
            std::memcpy(t + static_cast<std::size_t>(y) * pitch,
                        m_data + static_cast<std::size_t>(y) * m_pitch, m_pitch);
        return;
    }
    for (s32 y = 0; y < m_size.height; ++y)
        convertColorFormat(m_data + static_cast<std::size_t>(y) * m_pitch, m_format, m_size.width,
                           t + static_cast<std::size_t>(y) * pitch, format);
}

// Picks the nearest source pixel at or before each position, without averaging. From 4 to 2
// columns the step is 2 and columns 0 and 2 are taken; from 2 to 4 it is 0.5 and gives 0, 0, 1, 1.
void CSoftwareImage::copyToScaling(void* target, s32 width, s32 height, EColorFormat format, u32 pitch) const
{
    if (!target || width <= 0 || height <= 0 || !m_data)
        return;
    const u32 targetBytes = bitsPerPixelOfFormat(format) / 8;
    if (pitch == 0)
        pitch = static_cast<u32>(width) * targetBytes;
    u8* t = static_cast<u8*>(target);
    if (format == m_format && width == m_size.width && height == m_size.height)
    {
        if (pitch == m_pitch)
        {
            std::memcpy(t, m_data, getDataSize());
            return;
        }
        const u32 rowBytes = static_cast<u32>(width) * m_bytesPerPixel;
        for (s32 y = 0; y < height; ++y)
        {
            u8* row = t + static_cast<std::size_t>(y) * pitch;
            // The smaller of the two lengths keeps a row from running into the next one when the
            // target pitch is shorter than a row.
            std::memcpy(row, m_data + static_cast<std::size_t>(y) * m_pitch, std::min(rowBytes, pitch));
            // Bytes between the end of the row and the next one are zeroed here, whereas the
            // unscaled copyTo leaves them as they were.
            if (pitch > rowBytes)
                std::memset(row + rowBytes, 0, pitch - rowBytes);
        }
        return;
    }
    // With no rows or columns the clamps below would give index -1.
    if (m_size.width <= 0 || m_size.height <= 0)
        return;
    const f32 stepX = static_cast<f32>(m_size.width) / static_cast<f32>(width);
    const f32 stepY = static_cast<f32>(m_size.height) / static_cast<f32>(height);
    f32 sy = 0.0f;
    for (s32 y = 0; y < height; ++y, sy += stepY)
    {
        // The position is a running float sum, so rounding may carry it up to the image height;
        // the clamp keeps it on the last row.
        const s32 row = std::min(static_cast<s32>(sy), m_size.height - 1);
        const u8* source = m_data + static_cast<std::size_t>(row) * m_pitch;
        u8* out = t + static_cast<std::size_t>(y) * pitch;
        f32 sx = 0.0f;
        for (s32 x = 0; x < width; ++x, sx += stepX)
        {
            const s32 column = std::min(static_cast<s32>(sx), m_size.width - 1);
            // Converts one pixel per call, so scaling and the change of format happen in the same
            // pass.
            convertColorFormat(source + static_cast<std::size_t>(column) * m_bytesPerPixel, m_format, 1,
                               out + static_cast<std::size_t>(x) * targetBytes, format);
        }
    }
}

void CSoftwareImage::copyToScaling(CSoftwareImage* target)
{
    if (!target)
        return;
    // Equal sizes need no resampling and go through blit. Otherwise the raw overload writes
    // straight into the target's pixels, and does nothing if it has none.
    if (target->getSize() == m_size)
    {
        const SPosition2d origin(0, 0);
        blit(EBO_COPY, target, nullptr, &origin, this, nullptr, 0);
        return;
    }
    copyToScaling(target->getData(), target->getSize().width, target->getSize().height,
                  target->getColorFormat(), target->getPitch());
}

void CSoftwareImage::copyTo(CSoftwareImage* target, const SPosition2d& position)
{
    blit(EBO_COPY, target, nullptr, &position, this, nullptr, 0);
}

void CSoftwareImage::copyTo(CSoftwareImage* target, const SPosition2d& position,
                            const core::CRect<s32>& sourceRect, const core::CRect<s32>* clipRect)
{
    blit(EBO_COPY, target, clipRect, &position, this, &sourceRect, 0);
}

void CSoftwareImage::blendTo(CSoftwareImage* target, const SPosition2d& position,
                             const core::CRect<s32>& sourceRect, core::CColor colour,
                             const core::CRect<s32>* clipRect)
{
    // Opaque white tints nothing, so it takes the plain alpha copy; other colours take the
    // operation that applies them.
    const s32 operation = colour.color == 0xFFFFFFFFu ? EBO_COPY_ALPHA : EBO_COPY_ALPHA_COLOR;
    blit(operation, target, clipRect, &position, this, &sourceRect, colour.color);
}

void CSoftwareImage::fillRectangle(const core::CRect<s32>& rect, core::CColor colour)
{
    const SPosition2d position(rect.x1, rect.y1);
    // An alpha of 255 overwrites the rectangle, anything lower blends with what is there.
    blit(colour.getAlpha() < 255 ? EBO_FILL_BLEND : EBO_FILL, this, nullptr, &position, nullptr, &rect,
         colour.color);
}

void CSoftwareImage::fill(core::CColor colour)
{
    if (!m_data)
        return;
    // A 16-bit pixel is doubled so that one 32-bit store writes two pixels: 0x7C00 becomes
    // 0x7C007C00.
    u32 word;
    switch (m_format)
    {
        case ECF_A1R5G5B5:
            word = a8r8g8b8ToA1r5g5b5(colour.color);
            word |= word << 16;
            break;
        case ECF_A4R4G4B4:
            word = a8r8g8b8ToA4r4g4b4(colour.color);
            word |= word << 16;
            break;
        case ECF_R5G6B5:
            word = a8r8g8b8ToR5g6b5(colour.color);
            word |= word << 16;
            break;
        case ECF_A8R8G8B8:
            word = colour.color;
            break;
        default:
            return; // R8G8B8 has no repeating word
    }
    // Whole words only: a trailing odd 16-bit pixel keeps its value.
    const u32 words = getDataSize() / 4;
    for (u32 i = 0; i < words; ++i)
        storeU32(m_data + 4 * static_cast<std::size_t>(i), word);
}

namespace
{

// One bit per border, so a point beyond a corner carries two of them and the codes of two points
// can be compared with a single AND.
enum : u32
{
    CLIP_BELOW = 1,
    CLIP_ABOVE = 2,
    CLIP_LEFT = 4,
    CLIP_RIGHT = 8,
};

// Returns 0 for a point inside, borders included. Rows count downward, so a negative y is above; a
// point left of and above the image gives 4 | 2 = 6.
u32 clipCode(s64 x, s64 y, s64 maxX, s64 maxY)
{
    u32 code = 0;
    if (x < 0)
        code = CLIP_LEFT;
    else if (x > maxX)
        code = CLIP_RIGHT;
    if (y < 0)
        code |= CLIP_ABOVE;
    else if (y > maxY)
        code |= CLIP_BELOW;
    return code;
}

// Cohen-Sutherland against (0, 0)..(maxX, maxY); false when the segment lies wholly outside.
bool clipLine(s64& x0, s64& y0, s64& x1, s64& y1, s64 maxX, s64 maxY)
{
    u32 c0 = clipCode(x0, y0, maxX, maxY);
    u32 c1 = clipCode(x1, y1, maxX, maxY);
    while (c0 | c1)
    {
        // A shared bit means both ends lie beyond the same border, so no part of the line can
        // cross the image.
        if (c0 & c1)
            return false;
        // Each pass moves one outside end onto one border; an end beyond a corner may need two
        // passes.
        const u32 code = c0 ? c0 : c1;
        s64 x, y;
        if (code & CLIP_BELOW)
        {
            // The divisor is not zero: this end is below the border and the other is not, or the
            // test above would have returned. From (0, 0) to (10, 20) with maxY 9, x becomes 10 *
            // 9 / 20 = 4.
            x = x0 + (x1 - x0) * (maxY - y0) / (y1 - y0);
            y = maxY;
        }
        else if (code & CLIP_ABOVE)
        {
            x = x0 + (x1 - x0) * (0 - y0) / (y1 - y0);
            y = 0;
        }
        else if (code & CLIP_RIGHT)
        {
            y = y0 + (y1 - y0) * (maxX - x0) / (x1 - x0);
            x = maxX;
        }
        else
        {
            y = y0 + (y1 - y0) * (0 - x0) / (x1 - x0);
            x = 0;
        }
        // The codes share no bit here and the chosen one is not 0, so equality with c0 tells which
        // end was moved.
        if (code == c0)
        {
            x0 = x;
            y0 = y;
            c0 = clipCode(x0, y0, maxX, maxY);
        }
        else
        {
            x1 = x;
            y1 = y;
            c1 = clipCode(x1, y1, maxX, maxY);
        }
    }
    return true;
}

} // namespace

// One pixel of a line: weight 256 stores the colour, any other weight blends toward it.
void CSoftwareImage::plotBlended(s32 x, s32 y, u32 colour, u32 weight)
{
    // Checks the position but not the pixels or the format: drawLine has already made sure of a
    // buffer and of one of the two formats handled here.
    if (x < 0 || y < 0 || x >= m_size.width || y >= m_size.height)
        return;
    u8* p = m_data + static_cast<std::size_t>(y) * m_pitch + static_cast<std::size_t>(x) * m_bytesPerPixel;
    if (m_format == ECF_A8R8G8B8)
    {
        // The new alpha undoes drawLine's widening of alpha to weight: alpha 200 arrives as weight
        // 201 and is stored as 200.
        if (weight == 256)
            storeU32(p, colour);
        else
            storeU32(p,
                     blendA8r8g8b8(loadU32(p), colour, weight) | ((weight - (weight > 127 ? 1 : 0)) << 24));
        return;
    }
    const u16 c = a8r8g8b8ToA1r5g5b5(colour);
    // Below full weight, the shift by 3 brings the weight to the scale of five-bit channels, so
    // 128 becomes 16, and any weight above 0 sets the alpha bit.
    if (weight == 256)
        storeU16(p, c);
    else
        storeU16(p, static_cast<u16>(blendA1r5g5b5(loadU16(p), c, weight >> 3) | (weight ? 0x8000 : 0)));
}

// Draws with whole-number error steps along the longer axis. The loops run once per step and leave
// out the end point, so a line from a point to itself draws nothing.
void CSoftwareImage::drawLine(const SPosition2d& from, const SPosition2d& to, core::CColor colour)
{
    if (!m_data || (m_format != ECF_A1R5G5B5 && m_format != ECF_A8R8G8B8) || m_size.width <= 0 ||
        m_size.height <= 0)
        return;
    s64 x0 = from.x, y0 = from.y, x1 = to.x, y1 = to.y;
    // Clipping first bounds the loops by the image size, however far away the given points are.
    if (!clipLine(x0, y0, x1, y1, m_size.width - 1, m_size.height - 1))
        return;
    const u32 a = colour.getAlpha();
    // Maps alpha 0 to 255 onto 0 to 256, so that opaque reaches the exact store in plotBlended:
    // 127 stays 127, 128 becomes 129 and 255 becomes 256.
    const u32 weight = a + (a >> 7);

    s64 dx = x1 - x0, dy = y1 - y0;
    const s64 stepX = dx < 0 ? -1 : 1, stepY = dy < 0 ? -1 : 1;
    dx = dx < 0 ? -dx : dx;
    dy = dy < 0 ? -dy : dy;
    s64 x = x0, y = y0;
    if (dx >= dy)
    {
        // The sign of d decides whether y moves too. From (0, 0) to (4, 2) it starts at 0 and the
        // pixels are (0, 0), (1, 0), (2, 1), (3, 1).
        s64 d = 2 * dy - dx;
        for (s64 i = 0; i < dx; ++i)
        {
            plotBlended(static_cast<s32>(x), static_cast<s32>(y), colour.color, weight);
            if (d > 0)
            {
                y += stepY;
                d -= 2 * dx;
            }
            d += 2 * dy;
            x += stepX;
        }
    }
    else
    {
        // The same walk with the axes exchanged: a steep line gets one pixel in each row, where
        // stepping along x would leave gaps.
        s64 d = 2 * dx - dy;
        for (s64 i = 0; i < dy; ++i)
        {
            plotBlended(static_cast<s32>(x), static_cast<s32>(y), colour.color, weight);
            if (d > 0)
            {
                x += stepX;
                d -= 2 * dy;
            }
            d += 2 * dx;
            y += stepY;
        }
    }
}

namespace
{

// Midpoint ellipse walk: calls plot(dx, dy) for each point of the first quadrant's outline.
template <typename Plot>
void walkEllipse(s64 rx, s64 ry, Plot plot)
{
    // Negative radii draw nothing; two radii of 0 plot the centre alone.
    if (rx < 0 || ry < 0)
        return;
    const s64 rx2 = rx * rx, ry2 = ry * ry;
    // Starts at the top of the outline. px and py track 2 * ry2 * x and 2 * rx2 * y, and while px
    // is smaller the outline is flat enough to take one step in x per point. Radii 2 and 2 give
    // (0, 2), (1, 2), then (2, 1), (2, 0) from the second loop.
    s64 x = 0, y = ry;
    s64 px = 0, py = 2 * rx2 * y;
    s64 p = ry2 - rx2 * ry + rx2 / 4;
    while (px < py)
    {
        plot(x, y);
        ++x;
        px += 2 * ry2;
        if (p < 0)
            p += ry2 + px;
        else
        {
            --y;
            py -= 2 * rx2;
            p += ry2 + px - py;
        }
    }
    // The second part steps in y, so the decision value is set up anew for the point half a column
    // right and one row on.
    p = ry2 * (2 * x + 1) * (2 * x + 1) / 4 + rx2 * (y - 1) * (y - 1) - rx2 * ry2;
    // Runs down to y = 0, which brings the outline to the horizontal axis where the mirrored
    // halves meet.
    while (y >= 0)
    {
        plot(x, y);
        --y;
        py -= 2 * rx2;
        if (p > 0)
            p += rx2 - py;
        else
        {
            ++x;
            px += 2 * ry2;
            p += rx2 - py + px;
        }
    }
}

} // namespace

void CSoftwareImage::drawEllipse(const SPosition2d& centre, const core::CDimension2d& radii,
                                 core::CColor colour)
{
    const s64 cx = centre.x, cy = centre.y;
    // Tests the position in 64 bits before narrowing, so a centre near the integer limits cannot
    // wrap back into the image.
    auto put = [&](s64 x, s64 y)
    {
        if (x >= 0 && y >= 0 && x < m_size.width && y < m_size.height)
            setPixel(static_cast<s32>(x), static_cast<s32>(y), colour);
    };
    // Each quadrant point is mirrored into the other three. Points on an axis are written twice,
    // which changes nothing because setPixel overwrites.
    walkEllipse(radii.width, radii.height,
                [&](s64 dx, s64 dy)
                {
                    put(cx + dx, cy + dy);
                    put(cx - dx, cy + dy);
                    put(cx + dx, cy - dy);
                    put(cx - dx, cy - dy);
                });
}

void CSoftwareImage::fillEllipse(const SPosition2d& centre, const core::CDimension2d& radii,
                                 core::CColor colour)
{
    // drawLine takes 32-bit positions, so sums beyond that range are held at its ends instead of
    // wrapping.
    auto clampToInt = [](s64 v) { return static_cast<s32>(std::clamp<s64>(v, -0x7FFFFFFF, 0x7FFFFFFF)); };
    // Offset (2, 1) around centre (10, 10) draws columns 8 and 12 from row 9 to row 11. Since
    // drawLine does the work, this has an effect in A1R5G5B5 and A8R8G8B8 images alone.
    walkEllipse(radii.width, radii.height,
                [&](s64 dx, s64 dy)
                {
                    // Each column from the upper to the lower outline point; lines leave out their end.
                    for (s64 x : {s64(centre.x) - dx, s64(centre.x) + dx})
                        drawLine(SPosition2d(clampToInt(x), clampToInt(s64(centre.y) - dy)),
                                 SPosition2d(clampToInt(x), clampToInt(s64(centre.y) + dy + 1)), colour);
                });
}

// Flips channel bits in place, so a second call with the same argument restores the picture.
// Packed rows allow one loop over the pixels without regard to the pitch.
void CSoftwareImage::invert(bool keepAlpha)
{
    if (!m_data || m_bytesPerPixel == 0)
        return;
    const u32 count = static_cast<u32>(m_size.width) * static_cast<u32>(m_size.height);
    if (m_format == ECF_R8G8B8)
    {
        // There is no alpha in this format, so keepAlpha makes no difference.
        for (u32 i = 0; i < count * 3; ++i)
            m_data[i] = static_cast<u8>(~m_data[i]);
        return;
    }
    if (m_bytesPerPixel == 2)
    {
        // With keepAlpha the mask covers the colour bits alone, 0x7FFF for A1R5G5B5; otherwise it
        // flips the whole pixel.
        const u16 mask = static_cast<u16>(keepAlpha ? (m_redMask | m_greenMask | m_blueMask) : 0xFFFFu);
        for (u32 i = 0; i < count; ++i)
            storeU16(m_data + 2 * static_cast<std::size_t>(i),
                     static_cast<u16>(loadU16(m_data + 2 * static_cast<std::size_t>(i)) ^ mask));
        return;
    }
    const u32 mask = keepAlpha ? 0x00FFFFFFu : 0xFFFFFFFFu;
    for (u32 i = 0; i < count; ++i)
        storeU32(m_data + 4 * static_cast<std::size_t>(i),
                 loadU32(m_data + 4 * static_cast<std::size_t>(i)) ^ mask);
}

// Shrinks the image into the target's own size by summing a block of source pixels for each target
// pixel. Reading and writing through getPixel and setPixel lets the two formats differ.
void CSoftwareImage::downscaleBoxFilter(CSoftwareImage* target, s32 bias)
{
    if (!target || !m_data || !target->getData())
        return;
    const s32 tw = target->getSize().width, th = target->getSize().height;
    const s32 sw = m_size.width, sh = m_size.height;
    if (tw <= 0 || th <= 0 || sw <= 0 || sh <= 0)
        return;
    // Rounded up so that no source column or row is skipped: from 5 to 2 columns the blocks are 3
    // wide and start at 0 and 2, overlapping by one.
    const s32 blockW = (sw + tw - 1) / tw, blockH = (sh + th - 1) / th;
    s32 shift = 0;
    // Finds the largest power of two not above the block's pixel count, so that a shift can stand
    // in for the division: 2 x 2 pixels give a shift of 2.
    for (s64 n = s64(blockW) * blockH; n > 1; n >>= 1)
        ++shift;
    const f64 stepX = f64(sw) / tw, stepY = f64(sh) / th;
    f64 fy = 0.0;
    for (s32 y = 0; y < th; ++y, fy += stepY)
    {
        f64 fx = 0.0;
        for (s32 x = 0; x < tw; ++x, fx += stepX)
        {
            const s32 x0 = static_cast<s32>(fx), y0 = static_cast<s32>(fy);
            s64 a = 0, r = 0, g = 0, b = 0;
            for (s32 j = 0; j < blockH; ++j)
                for (s32 i = 0; i < blockW; ++i)
                {
                    // Blocks at the right and lower edges repeat the last column and row.
                    const core::CColor c = getPixel(std::min(x0 + i, sw - 1), std::min(y0 + j, sh - 1));
                    a += c.getAlpha();
                    r += c.getRed();
                    g += c.getGreen();
                    b += c.getBlue();
                }
            // The bias is added to alpha as well as to the colours. A sum of 1000 with shift 2 and
            // bias 10 gives 260, which is held at 255.
            auto channel = [&](s64 sum)
            { return static_cast<u32>(std::clamp<s64>((sum >> shift) + bias, 0, 255)); };
            target->setPixel(x, y, core::CColor(channel(a), channel(r), channel(g), channel(b)));
        }
    }
}

} // namespace krv::video
