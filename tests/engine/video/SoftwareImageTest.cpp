/*
 * Pins down, pixel by pixel, how software images store, convert, clip, blend, scale and draw. A
 * typical test builds tiny images through a holder that clears them and releases them at the end,
 * runs one operation and compares exact values. Rounding is therefore part of what is checked: a
 * change of one step in a channel fails. getPixel shows a pixel widened to 32-bit ARGB, while
 * raw16 shows the bits really stored in a 16-bit image.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/video/SoftwareImage.h"

using namespace krv;
using namespace krv::video;
using krv::core::CColor;
using krv::core::CDimension2d;
using krv::core::CRect;

namespace
{

// Owns one reference to an image for the length of a test.
struct Image
{
    // The pixels are zeroed first and then filled through setPixel, so the fill colour is narrowed
    // to the format: 0x80FF0000 is stored as 0xFC00 in A1R5G5B5. A fill colour of 0 skips the
    // loops, which also matters for a refused size such as 100000 by 100000, where they would run
    // ten billion times.
    Image(EColorFormat format, s32 w, s32 h, u32 fillColour = 0)
        : image(new CSoftwareImage(content::SContentKey(), format, CDimension2d(w, h)))
    {
        // An image whose size was refused may have no pixels to clear.
        if (image->getData())
            std::memset(image->getData(), 0, image->getDataSize());
        if (fillColour)
            for (s32 y = 0; y < h; ++y)
                for (s32 x = 0; x < w; ++x)
                    image->setPixel(x, y, CColor(fillColour));
    }
    // Takes over the reference that comes with new, so the caller must not release the image too.
    explicit Image(CSoftwareImage* adopted) : image(adopted) {}
    ~Image() { image->release(); }
    CSoftwareImage* operator->() const { return image; }
    CSoftwareImage* get() const { return image; }
    // Meant for the 16-bit formats only, as it steps 2 bytes per pixel. It checks no bounds, so x
    // and y must lie inside the image.
    u16 raw16(s32 x, s32 y) const { return loadU16(image->getData() + y * image->getPitch() + 2 * x); }
    CSoftwareImage* image;
};

} // namespace

TEST(SoftwareImage, FormatsGiveTheirSizesAndMasks)
{
    struct Case
    {
        EColorFormat format;
        u32 bits, red, green, blue, alpha;
    };
    const Case cases[] = {
        {ECF_A1R5G5B5, 16, 0x7C00, 0x03E0, 0x001F, 0x8000},
        {ECF_A4R4G4B4, 16, 0x0F00, 0x00F0, 0x000F, 0xF000},
        {ECF_R5G6B5, 16, 0xF800, 0x07E0, 0x001F, 0},
        {ECF_R8G8B8, 24, 0xFF0000, 0xFF00, 0xFF, 0},
        {ECF_A8R8G8B8, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000},
    };
    for (const Case& c : cases)
    {
        Image img(c.format, 5, 3);
        EXPECT_EQ(img->getBitsPerPixel(), c.bits);
        EXPECT_EQ(img->getBytesPerPixel(), c.bits / 8);
        // Rows are packed without padding: 5 pixels of 24 bits take 15 bytes, not 16, and three
        // such rows take 45.
        EXPECT_EQ(img->getPitch(), 5 * c.bits / 8);
        EXPECT_EQ(img->getDataSize(), 15 * c.bits / 8);
        EXPECT_EQ(img->getRedMask(), c.red);
        EXPECT_EQ(img->getGreenMask(), c.green);
        EXPECT_EQ(img->getBlueMask(), c.blue);
        EXPECT_EQ(img->getAlphaMask(), c.alpha);
        EXPECT_EQ(img->getContentType(), 0x67616D69u);
        EXPECT_EQ(img->contentFlags, 1u);
    }
    // Format numbers such as 5 and -1 give 0 bits, so a caller can tell them from a real format.
    EXPECT_EQ(CSoftwareImage::getBitsPerPixelOfFormat(5), 0u);
    EXPECT_EQ(CSoftwareImage::getBitsPerPixelOfFormat(-1), 0u);
}

TEST(SoftwareImage, SizesBeyondTheLimitGiveAnEmptyImage)
{
    EXPECT_TRUE(CSoftwareImage::isSizeAllowed(ECF_A8R8G8B8, CDimension2d(4096, 4096)));
    // The byte count has to be worked out in more than 32 bits: 65536 * 65536 is 2^32, which would
    // wrap to 0 and look small enough.
    EXPECT_FALSE(CSoftwareImage::isSizeAllowed(ECF_A8R8G8B8, CDimension2d(65536, 65536)));
    EXPECT_FALSE(CSoftwareImage::isSizeAllowed(ECF_R8G8B8, CDimension2d(0x7FFFFFFF, 0x7FFFFFFF)));
    EXPECT_FALSE(CSoftwareImage::isSizeAllowed(ECF_R8G8B8, CDimension2d(-1, 4)));
    // A refused size doesn't fail the construction. The image reports 0 by 0, so even pixel (0, 0)
    // lies outside it and reads as 0.
    Image huge(ECF_A8R8G8B8, 100000, 100000);
    EXPECT_EQ(huge->getSize(), CDimension2d(0, 0));
    EXPECT_EQ(huge->getDataSize(), 0u);
    EXPECT_EQ(huge->getPixel(0, 0).color, 0u);
}

TEST(SoftwareImage, GetPixelWidensEachFormat)
{
    struct Case
    {
        EColorFormat format;
        std::vector<u8> pixel;
        u32 expected;
    };
    // Widening differs by format: 5 bits of A1R5G5B5 reach 255, while R5G6B5 only shifts, so 31
    // becomes 248 and 63 becomes 252, and 4 bits of 15 become 240. The bytes are in memory order:
    // R8G8B8 stores red first, A8R8G8B8 stores blue first.
    const Case cases[] = {
        {ECF_A1R5G5B5, {0xFF, 0xFF}, 0xFFFFFFFF},
        {ECF_R5G6B5, {0xFF, 0xFF}, 0xFFF8FCF8},
        {ECF_A4R4G4B4, {0xFF, 0xFF}, 0xF0F0F0F0},
        {ECF_R8G8B8, {0x12, 0x34, 0x56}, 0xFF123456},
        {ECF_A8R8G8B8, {0x78, 0x56, 0x34, 0x12}, 0x12345678},
    };
    for (const Case& c : cases)
    {
        Image img(c.format, 2, 2);
        // Writes pixel (1, 1) directly, one row and one pixel in; for R8G8B8 that is byte 6 + 3 =
        // 9. Going round setPixel keeps this a test of reading alone.
        std::memcpy(img->getData() + img->getPitch() + img->getBytesPerPixel(), c.pixel.data(),
                    c.pixel.size());
        EXPECT_EQ(img->getPixel(1, 1).color, c.expected) << c.format;
        // The untouched neighbour is all zero bits. Formats without alpha read it as opaque black,
        // the others as fully transparent.
        EXPECT_EQ(img->getPixel(0, 1).color,
                  c.format == ECF_R5G6B5 || c.format == ECF_R8G8B8 ? 0xFF000000u : 0u);
    }
}

TEST(SoftwareImage, PixelAccessOutsideTheImageIsIgnored)
{
    Image img(ECF_A8R8G8B8, 2, 2, 0xFF102030);
    // The first pair fixes the element type for the braced ones after it. The last x is the
    // smallest s32, written as a subtraction because 2147483648 doesn't fit in an int.
    for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {2, 0}, {0, 2}, {-2147483647 - 1, 1}})
    {
        EXPECT_EQ(img->getPixel(x, y).color, 0u) << x << "," << y;
        img->setPixel(x, y, CColor(0xFFFFFFFFu));
    }
    // Rows are packed, so an unchecked write to (2, 0) would land on (0, 1). Looking at all four
    // pixels catches such a spill.
    for (s32 i = 0; i < 4; ++i)
        EXPECT_EQ(img->getPixel(i % 2, i / 2).color, 0xFF102030u);
}

TEST(SoftwareImage, SetPixelNarrowsToTheFormat)
{
    Image a1(ECF_A1R5G5B5, 1, 1);
    // The single alpha bit is the top bit of the 8-bit alpha: 0x7F gives 0 and 0x80 gives 1.
    a1->setPixel(0, 0, CColor(0x7FFFFFFFu));
    EXPECT_EQ(a1.raw16(0, 0), 0x7FFF);
    a1->setPixel(0, 0, CColor(0x80FFFFFFu));
    EXPECT_EQ(a1.raw16(0, 0), 0xFFFF);

    Image rgb(ECF_R8G8B8, 1, 1);
    rgb->setPixel(0, 0, CColor(0x00112233u));
    EXPECT_EQ(std::vector<u8>(rgb->getData(), rgb->getData() + 3), (std::vector<u8>{0x11, 0x22, 0x33}));
}

TEST(SoftwareImage, FillWritesWholeWordsOnly)
{
    // Three 16-bit pixels are 6 bytes, which hold one whole 32-bit word. The fill covers pixels 0
    // and 1 and leaves the third as it was.
    Image odd(ECF_A1R5G5B5, 3, 1);
    odd->fill(CColor(0xFFFFFFFFu));
    EXPECT_EQ(odd.raw16(0, 0), 0xFFFF);
    EXPECT_EQ(odd.raw16(1, 0), 0xFFFF);
    EXPECT_EQ(odd.raw16(2, 0), 0x0000);

    Image argb(ECF_A8R8G8B8, 2, 2);
    argb->fill(CColor(0x11223344u));
    EXPECT_EQ(argb->getPixel(1, 1).color, 0x11223344u);

    // A 24-bit image isn't filled: the pixel stays black, and the opaque alpha comes from reading
    // a format without alpha.
    Image rgb(ECF_R8G8B8, 2, 1);
    rgb->fill(CColor(0xFFFFFFFFu));
    EXPECT_EQ(rgb->getPixel(0, 0).color, 0xFF000000u);
}

TEST(SoftwareImage, BlitPlacedPartlyLeftStartsFurtherRightInTheSource)
{
    Image source(ECF_A8R8G8B8, 4, 1);
    for (s32 x = 0; x < 4; ++x)
        source->setPixel(x, 0, CColor(0xFF000000u | u32(x + 1)));
    Image target(ECF_A8R8G8B8, 4, 1);
    // Target x 0 matches source x 0 - (-2) = 2, whose blue value is 3. Two source pixels remain,
    // so target pixels 2 and 3 keep their zeros. The result is 1 when something was drawn and 0
    // when nothing was.
    const SPosition2d position(-2, 0);
    EXPECT_EQ(blit(EBO_COPY, target.get(), nullptr, &position, source.get(), nullptr, 0), 1);
    EXPECT_EQ(target->getPixel(0, 0).color, 0xFF000003u);
    EXPECT_EQ(target->getPixel(1, 0).color, 0xFF000004u);
    EXPECT_EQ(target->getPixel(2, 0).color, 0u);
}

TEST(SoftwareImage, BlitClipsToBothImagesWhateverTheRectanglesSay)
{
    Image source(ECF_A8R8G8B8, 2, 2, 0xFF0000FF);
    Image target(ECF_A8R8G8B8, 3, 3);
    // A source rectangle beyond the source and a clip beyond the target: only real pixels move.
    const CRect<s32> sourceRect(-1, -1, 5, 5);
    const CRect<s32> clip(-10, -10, 100, 100);
    const SPosition2d position(1, 1);
    EXPECT_EQ(blit(EBO_COPY, target.get(), &clip, &position, source.get(), &sourceRect, 0), 1);
    // The source's pixel (0, 0) sits where the rectangle put it: (2, 2).
    EXPECT_EQ(target->getPixel(2, 2).color, 0xFF0000FFu);
    EXPECT_EQ(target->getPixel(1, 1).color, 0u);
    EXPECT_EQ(target->getPixel(1, 2).color, 0u);

    // A position near the top of the s32 range leaves no overlap with the target, and neither does
    // a clip of zero width. Both end in 0 without drawing.
    const SPosition2d far(2147483000, 0);
    EXPECT_EQ(blit(EBO_COPY, target.get(), nullptr, &far, source.get(), nullptr, 0), 0);
    const CRect<s32> empty(2, 2, 2, 3);
    EXPECT_EQ(blit(EBO_COPY, target.get(), &empty, nullptr, source.get(), nullptr, 0), 0);
}

TEST(SoftwareImage, BlitWithoutExecutorDrawsNothing)
{
    Image source(ECF_R5G6B5, 2, 2);
    Image target(ECF_A8R8G8B8, 2, 2, 0xFF123456);
    // Not every pair of formats has a blit: copying R5G6B5 to A8R8G8B8, filling R8G8B8 and
    // alpha-copying from R8G8B8 all return 0. A caller has to check the result, as the target
    // keeps its old pixels.
    EXPECT_EQ(blit(EBO_COPY, target.get(), nullptr, nullptr, source.get(), nullptr, 0), 0);
    EXPECT_EQ(target->getPixel(0, 0).color, 0xFF123456u);
    Image rgb(ECF_R8G8B8, 2, 2);
    const CRect<s32> rect(0, 0, 2, 2);
    EXPECT_EQ(blit(EBO_FILL, rgb.get(), nullptr, nullptr, nullptr, &rect, 0xFFFFFFFF), 0);
    EXPECT_EQ(blit(EBO_COPY_ALPHA, target.get(), nullptr, nullptr, rgb.get(), nullptr, 0), 0);
}

TEST(SoftwareImage, CopyConvertsBetweenFormats)
{
    struct Case
    {
        EColorFormat from, to;
        u32 colour, expected;
    };
    // The source colour is itself narrowed first. From A1R5G5B5, 0x80 is kept as 128 >> 3 = 16 and
    // widened to (16 << 3) | (16 >> 2) = 132, or 0x84. Alpha 0x80 becomes a set bit and reads as
    // 0xFF, while 0x7F becomes 0. Formats without alpha give opaque pixels.
    const Case cases[] = {
        {ECF_A8R8G8B8, ECF_A1R5G5B5, 0x80FF0000, 0xFFFF0000},
        {ECF_A8R8G8B8, ECF_A1R5G5B5, 0x7FFF0000, 0x00FF0000},
        {ECF_R8G8B8, ECF_A1R5G5B5, 0x00F80000, 0xFFFF0000},
        {ECF_R5G6B5, ECF_A1R5G5B5, 0xFF00FC00, 0xFF00FF00},
        {ECF_R8G8B8, ECF_R5G6B5, 0xFF102030, 0xFF102030},
        {ECF_A8R8G8B8, ECF_A4R4G4B4, 0x12345678, 0x10305070},
        {ECF_A1R5G5B5, ECF_A8R8G8B8, 0xFF808080, 0xFF848484},
        {ECF_A4R4G4B4, ECF_A8R8G8B8, 0x12345678, 0x10305070},
        {ECF_R8G8B8, ECF_A8R8G8B8, 0x00ABCDEF, 0xFFABCDEF},
        {ECF_A1R5G5B5, ECF_R8G8B8, 0xFFFFFFFF, 0xFFFFFFFF},
        {ECF_A8R8G8B8, ECF_R8G8B8, 0x00ABCDEF, 0xFFABCDEF},
        {ECF_R8G8B8, ECF_R8G8B8, 0x00ABCDEF, 0xFFABCDEF},
    };
    for (const Case& c : cases)
    {
        Image source(c.from, 3, 2, c.colour);
        Image copy(new CSoftwareImage(content::SContentKey(), c.to, source.get()));
        EXPECT_EQ(copy->getSize(), CDimension2d(3, 2));
        // The last pixel of the last row is read, so a wrong row length in the conversion would
        // show.
        EXPECT_EQ(copy->getPixel(2, 1).color, c.expected) << c.from << " to " << c.to;
    }
}

TEST(SoftwareImage, SubImageCopiesItsRectangleAndClearsWhatLiesOutside)
{
    Image source(ECF_A8R8G8B8, 3, 3);
    for (s32 y = 0; y < 3; ++y)
        for (s32 x = 0; x < 3; ++x)
            source->setPixel(x, y, CColor(u32(0xFF000000u | (y * 3 + x))));
    source->setContainerFlag(true);
    // The rectangle starts at (1, 1) and is one column wider than what is left of the source. Part
    // (0, 0) is source number 4 and part (1, 1) is number 8, while part (2, 0) would be source (3,
    // 1), which doesn't exist and is cleared.
    Image part(
        new CSoftwareImage(content::SContentKey(), source.get(), SPosition2d(1, 1), CDimension2d(3, 2)));
    EXPECT_TRUE(part->getContainerFlag());
    EXPECT_EQ(part->getPixel(0, 0).color, 0xFF000004u);
    EXPECT_EQ(part->getPixel(1, 1).color, 0xFF000008u);
    EXPECT_EQ(part->getPixel(2, 0).color, 0u);
}

TEST(SoftwareImage, AlphaCopyWeighsBySourceAlpha)
{
    Image source(ECF_A8R8G8B8, 3, 1);
    // The three alphas cover three outcomes: 0x80 blends, 0 leaves the target alone and 0xFF
    // replaces it. A blended pixel ends with alpha byte 0, so the 0xFF of the last result shows
    // that an opaque pixel is copied whole.
    source->setPixel(0, 0, CColor(0x80FF0000u));
    source->setPixel(1, 0, CColor(0x00FFFFFFu));
    source->setPixel(2, 0, CColor(0xFF00FF00u));
    Image target(ECF_A8R8G8B8, 3, 1, 0xFF0000FF);
    source->blendTo(target.get(), SPosition2d(0, 0), CRect<s32>(0, 0, 3, 1), CColor(0xFFFFFFFFu));
    // Weight 129: red 255 * 129 >> 8 = 128, blue 255 + (-255 * 129 >> 8) = 126, alpha byte 0.
    EXPECT_EQ(target->getPixel(0, 0).color, 0x0080007Eu);
    EXPECT_EQ(target->getPixel(1, 0).color, 0xFF0000FFu);
    EXPECT_EQ(target->getPixel(2, 0).color, 0xFF00FF00u);
}

TEST(SoftwareImage, AlphaCopyOfA1R5G5B5HandlesOddWidths)
{
    // Odd widths leave a last 16-bit pixel that doesn't fill a 32-bit word, and width 1 has
    // nothing but that pixel.
    for (s32 width : {1, 3})
    {
        Image source(ECF_A1R5G5B5, width, 1);
        Image target(ECF_A1R5G5B5, width, 1);
        for (s32 x = 0; x < width; ++x)
        {
            storeU16(source->getData() + 2 * x, x % 2 ? 0x001F : 0x801F); // opaque blue, transparent blue
            storeU16(target->getData() + 2 * x, 0xFC00);                  // opaque red
        }
        source->blendTo(target.get(), SPosition2d(0, 0), CRect<s32>(0, 0, width, 1), CColor(0xFFFFFFFFu));
        for (s32 x = 0; x < width; ++x)
            EXPECT_EQ(target.raw16(x, 0), x % 2 ? 0x7C00 : 0x801F) << width << " " << x;
    }
}

TEST(SoftwareImage, TintedAlphaCopyMultipliesByTheColour)
{
    Image source(ECF_A8R8G8B8, 2, 1, 0xFFFFFFFF);
    // The tint's alpha scales the source alpha too, so an alpha this small is rounded away and the
    // pixel isn't drawn.
    source->setPixel(1, 0, CColor(0x01FFFFFFu));
    Image target(ECF_A8R8G8B8, 2, 1, 0xFF000000);
    source->blendTo(target.get(), SPosition2d(0, 0), CRect<s32>(0, 0, 2, 1), CColor(0xFF808080u));
    // g = 255 * 255 >> 8 = 254, weight 255; channel 255 * 128 >> 8 = 127, blended: 127 * 255 >> 8 = 126.
    EXPECT_EQ(target->getPixel(0, 0).color, 0x007E7E7Eu);
    // g = 1 * 255 >> 8 = 0 keeps the target.
    EXPECT_EQ(target->getPixel(1, 0).color, 0xFF000000u);

    Image s16(ECF_A1R5G5B5, 1, 1);
    Image t16(ECF_A1R5G5B5, 1, 1);
    // In 16 bits the tint is narrowed as well: 0x80 becomes 128 >> 3 = 16, the factor in the sum
    // below.
    storeU16(s16->getData(), 0xFFFF);
    s16->blendTo(t16.get(), SPosition2d(0, 0), CRect<s32>(0, 0, 1, 1), CColor(0xFF808080u));
    // Each channel 31 * 16 >> 5 = 15; the target's alpha bit (0) stays.
    EXPECT_EQ(t16.raw16(0, 0), (15 << 10) | (15 << 5) | 15);
}

TEST(SoftwareImage, FillRectangleFillsOrBlendsByAlpha)
{
    Image a1(ECF_A1R5G5B5, 4, 2);
    // The right and lower edges are exclusive: x runs from 1 to 3 in row 0 alone.
    a1->fillRectangle(CRect<s32>(1, 0, 4, 1), CColor(0xFFFFFFFFu));
    EXPECT_EQ(a1.raw16(0, 0), 0);
    EXPECT_EQ(a1.raw16(1, 0), 0xFFFF);
    EXPECT_EQ(a1.raw16(3, 0), 0xFFFF);
    EXPECT_EQ(a1.raw16(1, 1), 0);

    Image argb(ECF_A8R8G8B8, 2, 2, 0xFF000000);
    // Clipping leaves only pixel (0, 0) of this rectangle. With weight 128 + 1 = 129, each channel
    // is 255 * 129 >> 8 = 128, and the blend sets the alpha byte to 0.
    argb->fillRectangle(CRect<s32>(-1, -1, 1, 1), CColor(0x80FFFFFFu));
    EXPECT_EQ(argb->getPixel(0, 0).color, 0x00808080u);
    EXPECT_EQ(argb->getPixel(1, 1).color, 0xFF000000u);

    Image a1blend(ECF_A1R5G5B5, 1, 1);
    // The target's alpha bit is set beforehand so that the result can show the blend clearing it.
    storeU16(a1blend->getData(), 0x8000);
    a1blend->fillRectangle(CRect<s32>(0, 0, 1, 1), CColor(0x80FFFFFFu));
    // Weight (128 + 1) >> 3 = 16: each channel 0 + (31 * 16 >> 5) = 15, alpha bit 0.
    EXPECT_EQ(a1blend.raw16(0, 0), (15 << 10) | (15 << 5) | 15);
}

TEST(SoftwareImage, CopyToScalingTakesNearestPixels)
{
    Image source(ECF_A8R8G8B8, 4, 4);
    for (s32 y = 0; y < 4; ++y)
        for (s32 x = 0; x < 4; ++x)
            source->setPixel(x, y, CColor(u32(0xFF000000u | (y << 4) | x)));
    // Halving steps two source pixels at a time: output (1, 1) takes source (2, 2), stored as
    // 0x22.
    u32 out[4] = {};
    source->copyToScaling(out, 2, 2, ECF_A8R8G8B8);
    EXPECT_EQ(out[0], 0xFF000000u);
    EXPECT_EQ(out[1], 0xFF000002u);
    EXPECT_EQ(out[2], 0xFF000020u);
    EXPECT_EQ(out[3], 0xFF000022u);

    // Same size with a wider pitch: rows copied, the rest of each row cleared.
    std::vector<u8> wide(2 * 20, 0xEE);
    Image small(ECF_A8R8G8B8, 4, 2, 0xFF010203);
    small->copyToScaling(wide.data(), 4, 2, ECF_A8R8G8B8, 20);
    EXPECT_EQ(loadU32(wide.data() + 12), 0xFF010203u);
    EXPECT_EQ(wide[16], 0);
    EXPECT_EQ(loadU32(wide.data() + 20), 0xFF010203u);

    // Upscaling into another image, converting the format.
    Image up(ECF_R8G8B8, 8, 8);
    // Doubling halves the coordinates and rounds down: (7, 7) takes source (3, 3) and (2, 5) takes
    // source (1, 2), stored as 0x21.
    source->copyToScaling(up.get());
    EXPECT_EQ(up->getPixel(7, 7).color, 0xFF000033u);
    EXPECT_EQ(up->getPixel(2, 5).color, 0xFF000021u);
}

TEST(SoftwareImage, CopyToBufferNeedsRoomAndHonoursPitch)
{
    Image source(ECF_A8R8G8B8, 2, 2, 0xFF112233);
    // Exactly enough for 2 by 2 pixels of 3 bytes. The last pixel starts at byte 6 + 3 = 9, where
    // the second copy is checked.
    std::vector<u8> target(3 * 2 * 2, 0);
    source->copyTo(target.data(), 1, 2, ECF_R8G8B8); // too small: nothing
    EXPECT_EQ(target, std::vector<u8>(12, 0));
    source->copyTo(target.data(), 2, 2, ECF_R8G8B8);
    EXPECT_EQ(std::vector<u8>(target.begin() + 9, target.end()), (std::vector<u8>{0x11, 0x22, 0x33}));

    std::vector<u8> padded(2 * 12, 0);
    // With no pitch given, the row length follows from the target width: 3 pixels of 4 bytes put
    // the second row at byte 12. The third pixel, at byte 8, gets no image data.
    source->copyTo(padded.data(), 3, 2, ECF_A8R8G8B8);
    EXPECT_EQ(loadU32(padded.data() + 12), 0xFF112233u);
    EXPECT_EQ(loadU32(padded.data() + 8), 0u);
}

TEST(SoftwareImage, DrawLineClipsAndLeavesOutTheLastPoint)
{
    Image img(ECF_A8R8G8B8, 4, 3);
    img->drawLine(SPosition2d(0, 0), SPosition2d(3, 0), CColor(0xFFFFFFFFu));
    EXPECT_EQ(img->getPixel(2, 0).color, 0xFFFFFFFFu);
    EXPECT_EQ(img->getPixel(3, 0).color, 0u);

    // Clipped to (0, 1)..(3, 1), whose last point is left out as well.
    img->drawLine(SPosition2d(-100, 1), SPosition2d(100, 1), CColor(0xFF00FF00u));
    for (s32 x = 0; x < 3; ++x)
        EXPECT_EQ(img->getPixel(x, 1).color, 0xFF00FF00u) << x;
    EXPECT_EQ(img->getPixel(3, 1).color, 0u);

    img->drawLine(SPosition2d(-5, -5), SPosition2d(-1, 10), CColor(0xFFFFFFFFu)); // wholly outside
    // Blending over zero gives red 0x80, but here the alpha byte ends as 0x80 and not as the 0
    // that the blits and rectangle fills leave.
    img->drawLine(SPosition2d(0, 2), SPosition2d(2, 2), CColor(0x80FF0000u));
    EXPECT_EQ(img->getPixel(0, 2).color, 0x80800000u);
    EXPECT_EQ(img->getPixel(0, 0).color, 0xFFFFFFFFu);

    Image rgb(ECF_R8G8B8, 2, 2);
    // Lines aren't drawn into 24-bit images; the pixel stays black.
    rgb->drawLine(SPosition2d(0, 0), SPosition2d(2, 2), CColor(0xFFFFFFFFu));
    EXPECT_EQ(rgb->getPixel(0, 0).color, 0xFF000000u);

    Image huge(ECF_A1R5G5B5, 3, 3);
    // The ends are 4294967294 apart on each axis, more than an s32 can hold, so clipping needs
    // wider arithmetic. The diagonal must still pass through the centre pixel.
    huge->drawLine(SPosition2d(-2147483647, -2147483647), SPosition2d(2147483647, 2147483647),
                   CColor(0xFFFFFFFFu));
    EXPECT_EQ(huge.raw16(1, 1), 0xFFFF);
}

TEST(SoftwareImage, InvertKeepsAlphaOnRequest)
{
    Image argb(ECF_A8R8G8B8, 1, 1, 0x80102030);
    // Each colour channel becomes 255 minus itself: 0x10 gives 0xEF. The second call, without the
    // request, restores the colours and turns alpha 0x80 into 0x7F.
    argb->invert(true);
    EXPECT_EQ(argb->getPixel(0, 0).color, 0x80EFDFCFu);
    argb->invert(false);
    EXPECT_EQ(argb->getPixel(0, 0).color, 0x7F102030u);
    Image a1(ECF_A1R5G5B5, 1, 1);
    a1->invert(true);
    EXPECT_EQ(a1.raw16(0, 0), 0x7FFF);
}

TEST(SoftwareImage, EllipsesStayInsideTheImage)
{
    Image img(ECF_A8R8G8B8, 9, 9);
    // The radii reach exactly 3 pixels right, to (7, 4), and 2 down, to (4, 6). The outline leaves
    // the centre empty until fillEllipse covers it.
    img->drawEllipse(SPosition2d(4, 4), CDimension2d(3, 2), CColor(0xFFFFFFFFu));
    EXPECT_EQ(img->getPixel(7, 4).color, 0xFFFFFFFFu);
    EXPECT_EQ(img->getPixel(4, 6).color, 0xFFFFFFFFu);
    EXPECT_EQ(img->getPixel(4, 4).color, 0u);
    img->fillEllipse(SPosition2d(4, 4), CDimension2d(3, 2), CColor(0xFF00FF00u));
    EXPECT_EQ(img->getPixel(4, 4).color, 0xFF00FF00u);
    EXPECT_EQ(img->getPixel(0, 0).color, 0u);
    // Neither call has an expectation on pixels: they run radii and a centre that reach far beyond
    // the 9 by 9 image, where every row has to be clipped.
    img->fillEllipse(SPosition2d(0, 0), CDimension2d(50, 50), CColor(0xFF0000FFu));
    img->drawEllipse(SPosition2d(-3, 2), CDimension2d(20, 1), CColor(0xFF0000FFu));
}

TEST(SoftwareImage, DownscaleBoxFilterAveragesBlocks)
{
    Image source(ECF_A8R8G8B8, 4, 2);
    for (s32 x = 0; x < 4; ++x)
        for (s32 y = 0; y < 2; ++y)
            source->setPixel(x, y, CColor(x < 2 ? 0xFF204060u : 0xFF000000u));
    Image target(ECF_A8R8G8B8, 2, 1);
    source->downscaleBoxFilter(target.get(), 0);
    EXPECT_EQ(target->getPixel(0, 0).color, 0xFF204060u);
    EXPECT_EQ(target->getPixel(1, 0).color, 0xFF000000u);
    // The second argument is added to the averages: 0 + 300 is cut to 255 rather than wrapping, so
    // black becomes white.
    source->downscaleBoxFilter(target.get(), 300);
    EXPECT_EQ(target->getPixel(1, 0).color, 0xFFFFFFFFu);
}

TEST(SoftwareImage, ForeignMemoryIsKeptOrCopied)
{
    u8* pixels = new u8[8]{1, 2, 3, 4, 5, 6, 7, 8};
    {
        // The inner scope releases the copying image first, and the array must survive that,
        // because the next image is built on the same memory.
        Image copy(new CSoftwareImage(content::SContentKey(), ECF_A8R8G8B8, CDimension2d(2, 1), pixels, false,
                                      false));
        EXPECT_NE(copy->getData(), pixels);
        // The second pixel is bytes 5 to 8 read with the lowest byte first.
        EXPECT_EQ(copy->getPixel(1, 0).color, 0x08070605u);
    }
    // This image works on the array itself instead of a copy, and the test doesn't delete the
    // array after handing it over.
    Image kept(
        new CSoftwareImage(content::SContentKey(), ECF_A8R8G8B8, CDimension2d(2, 1), pixels, true, true));
    EXPECT_EQ(kept->getData(), pixels);
}
