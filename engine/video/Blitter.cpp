/*
 * Copies, converts, blends or fills a rectangle of pixels between software images. The entry point
 * looks up an executor by operation and colour formats, clips the rectangles against both images,
 * and hands the executor a job with start addresses, pitches and size. The executors do no bounds
 * checks of their own, so all clipping must be finished before one runs. Most of them give a rule
 * for one pixel to a shared row loop; the same-format copy and two of the 16-bit ones walk the
 * rows themselves.
 */
#include <algorithm>
#include <cstring>

#include "engine/video/ColorFormat.h"
#include "engine/video/SoftwareImage.h"

namespace krv::video
{

namespace
{

// One blit after clipping: start addresses and pitches of both sides, the size in pixels.
struct SBlitJob
{
    // An A8R8G8B8 value, read by the fills and the tinted copies; the other executors ignore it.
    u32 colour = 0;
    // Stays null when blit gets no source image, which the fills allow.
    const u8* source = nullptr;
    u32 sourcePitch = 0;
    u8* target = nullptr;
    u32 targetPitch = 0;
    s32 width = 0;
    s32 height = 0;
    u32 targetBytesPerPixel = 0;
};

using Executor = void (*)(const SBlitJob&);

// Runs a per-pixel rule over every row, SourceBytes and TargetBytes apart.
template <int SourceBytes, int TargetBytes, typename Rule>
void forEachPixel(const SBlitJob& job, Rule rule)
{
    // Fills have no source: SourceBytes 0 never moves the (null) source pointer.
    const u8* s = job.source;
    u8* t = job.target;
    for (s32 y = 0; y < job.height; ++y, t += job.targetPitch)
    {
        // Each row walks its own pointers, because a pitch may be larger than the bytes of the
        // pixels in a row; s and t stay at the row starts.
        const u8* sp = s;
        u8* tp = t;
        for (s32 x = 0; x < job.width; ++x, tp += TargetBytes)
        {
            rule(sp, tp);
            if constexpr (SourceBytes != 0)
                sp += SourceBytes;
        }
        if constexpr (SourceBytes != 0)
            s += job.sourcePitch;
    }
}

// Operation 4 on one A1R5G5B5 pixel: an opaque source pixel replaces the colour bits and keeps
// the target's alpha bit; a transparent one keeps the colour bits and clears the alpha bit.
inline u32 alphaCopy16(u32 target, u32 source)
{
    // With target 0x801F, the opaque source 0xFC00 gives 0xFC00, while the transparent source
    // 0x7C00 gives 0x001F.
    return (source & 0x8000u) ? ((source & 0x7FFFu) | (target & 0x8000u)) : (target & 0x7FFFu);
}

// Equal formats need no conversion, so this serves every format by bytes alone. It copies row by
// row because the two pitches may differ and padding must stay untouched.
void copySame(const SBlitJob& job)
{
    const std::size_t rowBytes = static_cast<std::size_t>(job.width) * job.targetBytesPerPixel;
    const u8* s = job.source;
    u8* t = job.target;
    for (s32 y = 0; y < job.height; ++y, s += job.sourcePitch, t += job.targetPitch)
        std::memcpy(t, s, rowBytes);
}

// The alpha bit is the top bit of the source alpha: 128 and above become opaque, 127 and below
// transparent.
void copyA8R8G8B8toA1R5G5B5(const SBlitJob& job)
{
    forEachPixel<4, 2>(job, [](const u8* s, u8* t) { storeU16(t, a8r8g8b8ToA1r5g5b5(loadU32(s))); });
}

// The source has no alpha, so the alpha bit is set for each pixel. The bytes 255, 128, 0 become
// 0xFE00.
void copyR8G8B8toA1R5G5B5(const SBlitJob& job)
{
    forEachPixel<3, 2>(
        job, [](const u8* s, u8* t)
        { storeU16(t, static_cast<u16>(0x8000 | ((s[0] >> 3) << 10) | ((s[1] >> 3) << 5) | (s[2] >> 3))); });
}

void copyR5G6B5toA1R5G5B5(const SBlitJob& job)
{
    forEachPixel<2, 2>(job, [](const u8* s, u8* t) { storeU16(t, r5g6b5ToA1r5g5b5(loadU16(s))); });
}

// Green has six bits in the target, so it loses only two bits where red and blue lose three.
void copyR8G8B8toR5G6B5(const SBlitJob& job)
{
    forEachPixel<3, 2>(
        job, [](const u8* s, u8* t)
        { storeU16(t, static_cast<u16>(((s[0] >> 3) << 11) | ((s[1] >> 2) << 5) | (s[2] >> 3))); });
}

void copyA8R8G8B8toA4R4G4B4(const SBlitJob& job)
{
    forEachPixel<4, 2>(job, [](const u8* s, u8* t) { storeU16(t, a8r8g8b8ToA4r4g4b4(loadU32(s))); });
}

void copyA1R5G5B5toA8R8G8B8(const SBlitJob& job)
{
    forEachPixel<2, 4>(job, [](const u8* s, u8* t) { storeU32(t, a1r5g5b5ToA8r8g8b8(loadU16(s))); });
}

// Each four-bit channel moves to the top of its byte with zeros below, so 0xFFFF becomes
// 0xF0F0F0F0: full alpha arrives as 240, not 255.
void copyA4R4G4B4toA8R8G8B8(const SBlitJob& job)
{
    forEachPixel<2, 4>(job, [](const u8* s, u8* t) { storeU32(t, a4r4g4b4ToA8r8g8b8(loadU16(s))); });
}

void copyR8G8B8toA8R8G8B8(const SBlitJob& job)
{
    forEachPixel<3, 4>(job, [](const u8* s, u8* t)
                       { storeU32(t, 0xFF000000u | (u32(s[0]) << 16) | (u32(s[1]) << 8) | u32(s[2])); });
}

void copyA1R5G5B5toR8G8B8(const SBlitJob& job)
{
    forEachPixel<2, 3>(job,
                       [](const u8* s, u8* t)
                       {
                           // Going through the 32-bit form fills the low bits, so 31 becomes 255
                           // and 16 becomes 132. The function of the same formats in
                           // ColorConverter.cpp does not fill them and gives 248 for 31.
                           const u32 c = a1r5g5b5ToA8r8g8b8(loadU16(s));
                           t[0] = static_cast<u8>(c >> 16);
                           t[1] = static_cast<u8>(c >> 8);
                           t[2] = static_cast<u8>(c);
                       });
}

void copyA8R8G8B8toR8G8B8(const SBlitJob& job)
{
    forEachPixel<4, 3>(job,
                       [](const u8* s, u8* t)
                       {
                           // Shifting the value, rather than copying its bytes, gives red, green,
                           // blue in that order on either byte order; the alpha is dropped.
                           const u32 c = loadU32(s);
                           t[0] = static_cast<u8>(c >> 16);
                           t[1] = static_cast<u8>(c >> 8);
                           t[2] = static_cast<u8>(c);
                       });
}

// Two A1R5G5B5 pixels per 32-bit word; an odd last pixel of a row alone.
void alphaCopyA1R5G5B5(const SBlitJob& job)
{
    const s32 pairs = job.width / 2;
    const u8* s = job.source;
    u8* t = job.target;
    for (s32 y = 0; y < job.height; ++y, s += job.sourcePitch, t += job.targetPitch)
    {
        for (s32 i = 0; i < pairs; ++i)
        {
            const u32 sw = loadU32(s + 4 * i), tw = loadU32(t + 4 * i);
            // Each half of the word is handled as a pixel of its own and goes back to the same
            // half, so the result does not depend on byte order.
            const u32 low = alphaCopy16(tw & 0xFFFFu, sw & 0xFFFFu);
            const u32 high = alphaCopy16(tw >> 16, sw >> 16);
            storeU32(t + 4 * i, low | (high << 16));
        }
        if (job.width & 1)
        {
            // For a width of 5 the two pairs cover pixels 0 to 3, and the last pixel starts at
            // byte 8.
            const s32 last = 2 * (job.width - 1);
            storeU16(t + last, static_cast<u16>(alphaCopy16(loadU16(t + last), loadU16(s + last))));
        }
    }
}

// Alpha 0 leaves the target as it is and 255 replaces the whole pixel, alpha included. Values
// between are blended, which leaves an alpha byte of 0 in the target.
void alphaCopyA8R8G8B8(const SBlitJob& job)
{
    forEachPixel<4, 4>(job,
                       [](const u8* s, u8* t)
                       {
                           const u32 source = loadU32(s);
                           const u32 a = source >> 24;
                           if (a == 0)
                               return;
                           if (a == 255)
                           {
                               storeU32(t, source);
                               return;
                           }
                           // Adding the top bit stretches 0..255 to the weight range 0..256. Alpha
                           // 128 gives weight 129, so a channel of 200 over 100 becomes 100 + (100
                           // * 129 >> 8) = 150.
                           storeU32(t, blendA8r8g8b8(loadU32(t), source, a + (a >> 7)));
                       });
}

// Multiplies each source pixel by the job's colour, then applies the alpha copy rule. The colour
// is narrowed once, before the loop, so both factors have five bits.
void alphaColorCopyA1R5G5B5(const SBlitJob& job)
{
    const u16 c = a8r8g8b8ToA1r5g5b5(job.colour);
    const u32 cr = (c >> 10) & 0x1F, cg = (c >> 5) & 0x1F, cb = c & 0x1F, ca = c & 0x8000u;
    forEachPixel<2, 2>(job,
                       [=](const u8* s, u8* t)
                       {
                           const u32 p = loadU16(s);
                           // The division is by 32, not 31, so full times full gives 31 * 31 >> 5
                           // = 30 and even a white tint darkens slightly.
                           const u32 r = (((p >> 10) & 0x1F) * cr) >> 5;
                           const u32 g = (((p >> 5) & 0x1F) * cg) >> 5;
                           const u32 b = ((p & 0x1F) * cb) >> 5;
                           // ca is either 0x8000 or 0, so the tinted pixel is opaque only when
                           // both the pixel and the colour are. Otherwise alphaCopy16 keeps the
                           // target's colour bits and clears its alpha bit.
                           const u32 tinted = (p & ca) | (r << 10) | (g << 5) | b;
                           storeU16(t, static_cast<u16>(alphaCopy16(loadU16(t), tinted)));
                       });
}

void alphaColorCopyA8R8G8B8(const SBlitJob& job)
{
    const u32 colour = job.colour;
    const u32 ca = colour >> 24;
    forEachPixel<4, 4>(job,
                       [=](const u8* s, u8* t)
                       {
                           const u32 source = loadU32(s);
                           // The product of both alphas scaled back to a byte; 255 with 255 gives
                           // 254. There is thus no full-replacement case here, and each pixel that
                           // is drawn ends with an alpha byte of 0.
                           const u32 g = ((source >> 24) * ca) >> 8;
                           // A product below 256 counts as fully transparent and leaves the target
                           // pixel untouched, its alpha included.
                           if (g == 0)
                               return;
                           const u32 r = (((source >> 16) & 0xFF) * ((colour >> 16) & 0xFF)) >> 8;
                           const u32 gr = (((source >> 8) & 0xFF) * ((colour >> 8) & 0xFF)) >> 8;
                           const u32 b = ((source & 0xFF) * (colour & 0xFF)) >> 8;
                           storeU32(t, blendA8r8g8b8(loadU32(t), (r << 16) | (gr << 8) | b, g + (g >> 7)));
                       });
}

// Two pixels per 32-bit word; an odd last pixel of a row alone.
void fillA1R5G5B5(const SBlitJob& job)
{
    const u16 c = a8r8g8b8ToA1r5g5b5(job.colour);
    // The same pixel in both halves, so one 32-bit store writes two pixels in either byte order.
    const u32 word = c | (u32(c) << 16);
    const s32 pairs = job.width / 2;
    u8* t = job.target;
    for (s32 y = 0; y < job.height; ++y, t += job.targetPitch)
    {
        for (s32 i = 0; i < pairs; ++i)
            storeU32(t + 4 * i, word);
        if (job.width & 1)
            storeU16(t + 2 * (job.width - 1), c);
    }
}

void fillA8R8G8B8(const SBlitJob& job)
{
    // Stored as it is, alpha included; nothing is blended even when the colour is translucent.
    const u32 c = job.colour;
    forEachPixel<0, 4>(job, [c](const u8*, u8* t) { storeU32(t, c); });
}

void fillBlendA1R5G5B5(const SBlitJob& job)
{
    const u32 a = job.colour >> 24;
    // Brings alpha to the 0..32 range of the five-bit blend: 255 gives 32, 128 gives 16, and
    // anything below 8 gives 0. Even weight 0 clears the target's alpha bit, since the blend
    // returns it as 0.
    const u32 weight = (a + (a >> 7)) >> 3;
    const u16 c = a8r8g8b8ToA1r5g5b5(job.colour);
    forEachPixel<0, 2>(job, [=](const u8*, u8* t) { storeU16(t, blendA1r5g5b5(loadU16(t), c, weight)); });
}

void fillBlendA8R8G8B8(const SBlitJob& job)
{
    const u32 a = job.colour >> 24;
    // Alpha 255 gives weight 256, which yields exactly the fill's colour channels. There is no
    // shortcut for alpha 0 or 255, so the target's alpha byte becomes 0 in each case.
    const u32 weight = a + (a >> 7);
    const u32 c = job.colour;
    forEachPixel<0, 4>(job, [=](const u8*, u8* t) { storeU32(t, blendA8r8g8b8(loadU32(t), c, weight)); });
}

// Both markers are negative so they match no colour format, and they avoid -1, which blit passes
// as the source format when there is no source.
constexpr s32 ANY = -2;
constexpr s32 SAME = -3;

struct SExecutorEntry
{
    s32 operation;
    s32 sourceFormat;
    s32 targetFormat;
    Executor executor;
};

// Searched in order; the first matching row wins.
const SExecutorEntry EXECUTORS[] = {
    {EBO_COPY, SAME, SAME, copySame},
    {EBO_COPY, ECF_A8R8G8B8, ECF_A1R5G5B5, copyA8R8G8B8toA1R5G5B5},
    {EBO_COPY, ECF_R8G8B8, ECF_A1R5G5B5, copyR8G8B8toA1R5G5B5},
    {EBO_COPY, ECF_R5G6B5, ECF_A1R5G5B5, copyR5G6B5toA1R5G5B5},
    {EBO_COPY, ECF_R8G8B8, ECF_R5G6B5, copyR8G8B8toR5G6B5},
    {EBO_COPY, ECF_A8R8G8B8, ECF_A4R4G4B4, copyA8R8G8B8toA4R4G4B4},
    {EBO_COPY, ECF_A1R5G5B5, ECF_A8R8G8B8, copyA1R5G5B5toA8R8G8B8},
    {EBO_COPY, ECF_A4R4G4B4, ECF_A8R8G8B8, copyA4R4G4B4toA8R8G8B8},
    {EBO_COPY, ECF_R8G8B8, ECF_A8R8G8B8, copyR8G8B8toA8R8G8B8},
    {EBO_COPY, ECF_A1R5G5B5, ECF_R8G8B8, copyA1R5G5B5toR8G8B8},
    {EBO_COPY, ECF_A8R8G8B8, ECF_R8G8B8, copyA8R8G8B8toR8G8B8},
    {EBO_COPY_ALPHA, ECF_A1R5G5B5, ECF_A1R5G5B5, alphaCopyA1R5G5B5},
    {EBO_COPY_ALPHA, ECF_A8R8G8B8, ECF_A8R8G8B8, alphaCopyA8R8G8B8},
    {EBO_COPY_ALPHA_COLOR, ECF_A1R5G5B5, ECF_A1R5G5B5, alphaColorCopyA1R5G5B5},
    {EBO_COPY_ALPHA_COLOR, ECF_A8R8G8B8, ECF_A8R8G8B8, alphaColorCopyA8R8G8B8},
    {EBO_FILL, ANY, ECF_A1R5G5B5, fillA1R5G5B5},
    {EBO_FILL, ANY, ECF_A8R8G8B8, fillA8R8G8B8},
    {EBO_FILL_BLEND, ANY, ECF_A1R5G5B5, fillBlendA1R5G5B5},
    {EBO_FILL_BLEND, ANY, ECF_A8R8G8B8, fillBlendA8R8G8B8},
};

// Gives null when no row fits, which blit reports as 0.
Executor findExecutor(s32 operation, s32 sourceFormat, s32 targetFormat)
{
    for (const SExecutorEntry& e : EXECUTORS)
    {
        if (e.operation != operation)
            continue;
        if (e.sourceFormat == SAME)
        {
            if (sourceFormat == targetFormat)
                return e.executor;
            // A later row may still convert: a copy from A8R8G8B8 to A1R5G5B5 fails the first row
            // and matches the second.
            continue;
        }
        if ((e.sourceFormat == ANY || e.sourceFormat == sourceFormat) &&
            (e.targetFormat == ANY || e.targetFormat == targetFormat))
            return e.executor;
    }
    return nullptr;
}

} // namespace

s32 blit(s32 operation, CSoftwareImage* target, const core::CRect<s32>* targetClip,
         const SPosition2d* targetPosition, CSoftwareImage* source, const core::CRect<s32>* sourceClip,
         u32 colour)
{
    if (!target || !target->getData())
        return 0;
    // Without a source the format is -1, which equals none of the five formats, so the copying
    // executors, which read a source, are not chosen.
    const s32 sourceFormat = source ? source->getColorFormat() : -1;
    const Executor executor = findExecutor(operation, sourceFormat, target->getColorFormat());
    if (!executor)
        return 0;

    // A fill without a source image takes its size from sourceClip, so callers pass the area to
    // fill there.
    core::CRect<s32> sourceRect;
    if (sourceClip)
        sourceRect = *sourceClip;
    else if (source)
        sourceRect = core::CRect<s32>(0, 0, source->getSize().width, source->getSize().height);

    // The clip never reaches beyond the target's own pixels.
    const core::CDimension2d& targetSize = target->getSize();
    core::CRect<s32> clip(0, 0, targetSize.width, targetSize.height);
    if (targetClip)
    {
        clip.x1 = std::max(clip.x1, targetClip->x1);
        clip.y1 = std::max(clip.y1, targetClip->y1);
        clip.x2 = std::min(clip.x2, targetClip->x2);
        clip.y2 = std::min(clip.y2, targetClip->y2);
    }

    // Placed rectangle in 64 bits, so far-out positions cannot overflow.
    const s64 px = targetPosition ? targetPosition->x : 0;
    const s64 py = targetPosition ? targetPosition->y : 0;
    s64 sx1 = sourceRect.x1, sy1 = sourceRect.y1, sx2 = sourceRect.x2, sy2 = sourceRect.y2;
    s64 placedX1 = px, placedY1 = py;
    if (source)
    {
        // A source rectangle reaching beyond the source image loses the part outside, and the
        // rest keeps its place.
        const s64 w = source->getSize().width, h = source->getSize().height;
        if (sx1 < 0)
        {
            // The placement moves right by the columns cut off: a rectangle starting at -5 and
            // placed at 10 now starts at 0 and is placed at 15.
            placedX1 -= sx1;
            sx1 = 0;
        }
        if (sy1 < 0)
        {
            placedY1 -= sy1;
            sy1 = 0;
        }
        sx2 = std::min(sx2, w);
        sy2 = std::min(sy2, h);
        if (!source->getData())
            return 0;
    }
    // Measured after the source was trimmed. A rectangle wholly outside the source comes out empty
    // or negative here and is caught by the size test below.
    const s64 placedX2 = placedX1 + (sx2 - sx1);
    const s64 placedY2 = placedY1 + (sy2 - sy1);

    const s64 x1 = std::max<s64>(placedX1, clip.x1), y1 = std::max<s64>(placedY1, clip.y1);
    const s64 x2 = std::min<s64>(placedX2, clip.x2), y2 = std::min<s64>(placedY2, clip.y2);
    if (x2 <= x1 || y2 <= y1)
        return 0;

    SBlitJob job;
    job.colour = colour;
    job.width = static_cast<s32>(x2 - x1);
    job.height = static_cast<s32>(y2 - y1);
    job.targetBytesPerPixel = target->getBytesPerPixel();
    job.targetPitch = target->getPitch();
    // The clip starts at 0 or above, so x1 and y1 are not negative here and the unsigned casts
    // keep their values.
    job.target = target->getData() + static_cast<std::size_t>(y1) * job.targetPitch +
                 static_cast<std::size_t>(x1) * job.targetBytesPerPixel;
    if (source)
    {
        // Skips as many source pixels as the clip cut from the left and top. Placed at -3 with a
        // source start of 0, drawing begins at target column 0 and source column 3.
        const s64 startX = sx1 + (x1 - placedX1), startY = sy1 + (y1 - placedY1);
        job.sourcePitch = source->getPitch();
        job.source = source->getData() + static_cast<std::size_t>(startY) * job.sourcePitch +
                     static_cast<std::size_t>(startX) * source->getBytesPerPixel();
    }
    else
    {
        job.sourcePitch = static_cast<u32>(job.width) * job.targetBytesPerPixel;
    }
    executor(job);
    return 1;
}

} // namespace krv::video
