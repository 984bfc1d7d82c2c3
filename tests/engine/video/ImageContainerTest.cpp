/*
 * Checks the two container decoders, CKimgImageDecoder and CJpgaImageDecoder, on files built in
 * memory. A test sets up a footer or header words, lets buildKimg() or buildJpga() put the bytes
 * around raw, PNG or JPEG parts, and passes them to decode(), which returns an image or null.
 * Pixels are then compared as A8R8G8B8 values that follow from the part bytes. Bad versions,
 * codecs, sizes and offsets must mostly give null, while some lesser damage must still give an
 * image. The probes run directly on memory files.
 */
#include <gtest/gtest.h>

#include "engine/video/ImageLoaderKimg.h"
#include "tests/engine/video/ImageTestFiles.h"

using namespace krv;
using namespace krv::video;
using namespace krv::test;

namespace
{

// Returns null when the decoder refuses the bytes. Otherwise the caller owns one reference to the
// image, which the tests hand to an ImageRef. The decoder's output is swallowed unless log is
// given.
template <typename Decoder>
CSoftwareImage* decode(const Bytes& bytes, std::string* log = nullptr)
{
    io::IInputFile* file = memoryFile(bytes, u"image.kimg");
    // GoogleTest allows one stdout capture at a time, so this one must be closed before the next
    // decode() begins.
    testing::internal::CaptureStdout();
    CSoftwareImage* image = Decoder().loadImage(file, content::SContentKey());
    const std::string out = testing::internal::GetCapturedStdout();
    if (log)
        *log = out;
    file->release();
    return image;
}

// Solid-colour parts, large enough for the JPEG writer's buffer.
Bytes solidJpeg(u32 colour, s32 w = 64, s32 h = 32)
{
    ImageRef image(makeImage(ECF_R8G8B8, w, h, [=](s32, s32) { return colour; }));
    return encodeJpeg(image.get());
}
Bytes solidPng(EColorFormat format, u32 colour, s32 w = 64, s32 h = 32)
{
    ImageRef image(makeImage(format, w, h, [=](s32, s32) { return colour; }));
    return encodePng(image.get());
}

// Compares the four bytes one by one, so that an error in a high channel doesn't count as a huge
// difference. Against 0x602080C0 with tolerance 6, 0x60237DC5 passes (off by 3, 3 and 5) and
// 0x602088C0 fails (off by 8). The casts to int keep a negative difference from wrapping.
bool near(u32 a, u32 b, int tolerance)
{
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

} // namespace

TEST(KimgDecoder, JpegColourWithPngAlpha)
{
    SKimgFooter footer;
    // Codec 3 reads the JPEG part and 2 the PNG part; the raw parts in later tests use 1.
    footer.colourCodec = 3;
    footer.alphaCodec = 2;
    footer.format = ECF_A8R8G8B8;
    footer.flag = 7;
    // The alpha PNG is R8G8B8: its first byte in memory, red, becomes the alpha.
    ImageRef image(decode<CKimgImageDecoder>(
        buildKimg(solidJpeg(0xFF2080C0), solidPng(ECF_R8G8B8, 0xFF60A0E0), footer)));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getColorFormat(), ECF_A8R8G8B8);
    EXPECT_EQ(image->getSize(), core::CDimension2d(64, 32));
    // PNG is lossless, so the alpha must match exactly, while the colour went through JPEG and
    // gets a tolerance.
    EXPECT_EQ(image->getPixel(10, 10).getAlpha(), 0x60u);
    EXPECT_TRUE(near(image->getPixel(10, 10).color, 0x602080C0, 6))
        << std::hex << image->getPixel(10, 10).color;
    EXPECT_TRUE(image->getContainerFlag());
}

TEST(KimgDecoder, FormatDecidesAlphaAndConversion)
{
    const Bytes colour = solidPng(ECF_A8R8G8B8, 0xFFF80000);
    const Bytes alpha = solidPng(ECF_R8G8B8, 0xFF101010);
    struct Case
    {
        u16 format;
        u8 alphaCodec;
        EColorFormat expected;
        u32 pixel;
    };
    // Red 0xF8 fits five bits as 31. The R5G6B5 row reads it back as 0xF8, the A1R5G5B5 rows as
    // 0xFF. In the last row the alpha part is ignored, as R8G8B8 has no room for it, and the pixel
    // reads as opaque.
    const Case cases[] = {
        {ECF_R5G6B5, 2, ECF_R5G6B5, 0xFFF80000},     // no alpha for R5G6B5, converted from A8R8G8B8
        {ECF_A8R8G8B8, 0, ECF_A8R8G8B8, 0xFFF80000}, // alpha codec 0: the colour part alone
        {ECF_A1R5G5B5, 0, ECF_A1R5G5B5, 0xFFFF0000},
        {ECF_A1R5G5B5, 2, ECF_A1R5G5B5, 0x00FF0000}, // alpha 0x10 narrows to alpha bit 0
        {ECF_R8G8B8, 2, ECF_R8G8B8, 0xFFF80000},
    };
    for (const Case& c : cases)
    {
        SKimgFooter footer;
        footer.colourCodec = 2;
        footer.alphaCodec = c.alphaCodec;
        footer.format = c.format;
        ImageRef image(decode<CKimgImageDecoder>(buildKimg(colour, alpha, footer)));
        ASSERT_TRUE(image) << c.format;
        EXPECT_EQ(image->getColorFormat(), c.expected);
        EXPECT_EQ(image->getPixel(3, 3).color, c.pixel)
            << c.format << " " << std::hex << image->getPixel(3, 3).color;
        EXPECT_FALSE(image->getContainerFlag());
    }
}

TEST(KimgDecoder, VersionsAndBrokenFootersAreRefused)
{
    // One pixel stored lowest byte first: 1, 2, 3, 4 reads back as 0x04030201, with 4 as the
    // alpha.
    const Bytes raw = kimgRawPart(1, 1, {1, 2, 3, 4});
    struct Case
    {
        u16 version;
        u16 format;
        u8 colourCodec;
        bool loads;
    };
    // Each refused case changes one value of a footer that loads. Codec 0 is refused for the
    // colour part, although it is valid for alpha, where it means there is none.
    for (const Case c : {Case{0x100, 4, 1, true}, Case{0x102, 4, 1, true}, Case{0x103, 4, 1, false},
                         Case{0x102, 9, 1, false}, Case{0x102, 4, 0, false}, Case{0x102, 4, 5, false}})
    {
        SKimgFooter footer;
        footer.version = c.version;
        footer.format = c.format;
        footer.colourCodec = c.colourCodec;
        ImageRef image(decode<CKimgImageDecoder>(buildKimg(raw, {}, footer)));
        EXPECT_EQ(bool(image), c.loads)
            << std::hex << c.version << " " << c.format << " " << int(c.colourCodec);
        if (image)
        {
            EXPECT_EQ(image->getPixel(0, 0).color, 0x04030201u);
        }
    }
    // One byte short of the 24-byte footer.
    EXPECT_EQ(decode<CKimgImageDecoder>(Bytes(23, 0)), nullptr);
}

TEST(KimgDecoder, ShortRawPartKeepsItsBytesAndClearsTheRest)
{
    // A 2 x 2 A8R8G8B8 part with only 10 of its 16 pixel bytes.
    const Bytes pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    std::string log;
    ImageRef image(decode<CKimgImageDecoder>(buildKimg(kimgRawPart(2, 2, pixels), {}, SKimgFooter()), &log));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getPixel(0, 0).color, 0x04030201u);
    EXPECT_EQ(image->getPixel(1, 0).color, 0x08070605u);
    // The third pixel gets only bytes 9 and 10, so its upper two bytes must be zero; the fourth
    // gets none at all.
    EXPECT_EQ(image->getPixel(0, 1).color, 0x00000A09u);
    EXPECT_EQ(image->getPixel(1, 1).color, 0u);
    EXPECT_NE(log.find("WRN: rgb.kimg RAW data size mismatch!"), std::string::npos) << log;
}

TEST(KimgDecoder, SizesFromTheFileAreCheckedBeforeAllocation)
{
    // The products don't fit 32 bits: 0x40000000 x 4 wraps to 0 pixels, and 100000 x 100000 wraps
    // to 1410065408, which looks like a plausible count. A check done in 32 bits could let them
    // through.
    for (auto [w, h] : {std::pair<u32, u32>{0xFFFFFFFF, 0xFFFFFFFF}, {0x40000000, 4}, {100000, 100000}})
        EXPECT_EQ(decode<CKimgImageDecoder>(buildKimg(kimgRawPart(w, h, {1, 2, 3, 4}), {}, SKimgFooter())),
                  nullptr)
            << w << "x" << h;
}

TEST(KimgDecoder, ColourSizeBeyondTheFileStaysInsideIt)
{
    SKimgFooter footer;
    // The whole file is 36 bytes: 12 for the raw part and 24 for the footer. The size is also only
    // 15 below the largest s32, so adding an offset to it can overflow.
    footer.colourSize = 0x7FFFFFF0;
    // Asks for a raw alpha part that isn't there; the image still loads and keeps its own alpha,
    // 4.
    footer.alphaCodec = 1;
    ImageRef image(decode<CKimgImageDecoder>(buildKimg(kimgRawPart(1, 1, {1, 2, 3, 4}), {}, footer)));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getPixel(0, 0).color, 0x04030201u);
}

TEST(KimgDecoder, AlphaOfAnotherSizeIsNotMerged)
{
    SKimgFooter footer;
    footer.alphaCodec = 1;
    const Bytes colour = kimgRawPart(2, 1, {1, 2, 3, 4, 5, 6, 7, 8});
    const Bytes alpha = kimgRawPart(1, 1, {0x55, 0, 0, 0});
    ImageRef image(decode<CKimgImageDecoder>(buildKimg(colour, alpha, footer)));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getPixel(1, 0).color, 0x08070605u);

    // With equal sizes, the first byte of each alpha pixel replaces the top byte of the colour
    // pixel: 0x04030201 with 0x55 becomes 0x55030201.
    ImageRef merged(decode<CKimgImageDecoder>(
        buildKimg(colour, kimgRawPart(2, 1, {0x55, 0, 0, 0, 0x66, 0, 0, 0}), footer)));
    ASSERT_TRUE(merged);
    EXPECT_EQ(merged->getPixel(0, 0).color, 0x55030201u);
    EXPECT_EQ(merged->getPixel(1, 0).color, 0x66070605u);
}

TEST(KimgDecoder, ProbeReadsTheTagAtTheEnd)
{
    io::IInputFile* kimg = memoryFile(buildKimg(kimgRawPart(1, 1, {0, 0, 0, 0}), {}, SKimgFooter()));
    // Long enough for a footer, and its last byte even matches the tag's K, so the probe must
    // compare the whole tag.
    io::IInputFile* other = memoryFile(Bytes(30, 'K'));
    io::IInputFile* tiny = memoryFile(Bytes(3, 'K'));
    EXPECT_TRUE(CKimgImageDecoder().isLoadableFile(kimg));
    EXPECT_FALSE(CKimgImageDecoder().isLoadableFile(other));
    EXPECT_FALSE(CKimgImageDecoder().isLoadableFile(tiny));
    kimg->release();
    other->release();
    tiny->release();
    EXPECT_TRUE(CKimgImageDecoder().isLoadableFileExtension(u"kimg"));
    EXPECT_FALSE(CKimgImageDecoder().isLoadableFileExtension(u"KIMG"));
}

TEST(JpgaDecoder, AlphaComesFromTheRedOfTheAlphaPart)
{
    // Only red is set in the alpha part, so taking green or blue would give an alpha near 0
    // instead of 0xC0.
    ImageRef image(decode<CJpgaImageDecoder>(buildJpga(solidJpeg(0xFF204080), solidJpeg(0xFFC00000))));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getColorFormat(), ECF_A8R8G8B8);
    EXPECT_TRUE(near(image->getPixel(5, 5).color, 0xC0204080, 8)) << std::hex << image->getPixel(5, 5).color;
}

TEST(JpgaDecoder, BrokenFilesAreRefused)
{
    const Bytes colour = solidJpeg(0xFF204080);
    const Bytes alpha = solidJpeg(0xFFFFFFFF);
    EXPECT_EQ(decode<CJpgaImageDecoder>(buildJpga(colour, alpha, 255)), nullptr);
    // Parts of different sizes: refused rather than read past the smaller one.
    EXPECT_EQ(decode<CJpgaImageDecoder>(buildJpga(colour, solidJpeg(0xFFFFFFFF, 64, 16))), nullptr);
    EXPECT_EQ(decode<CJpgaImageDecoder>(buildJpga(colour, solidJpeg(0xFFFFFFFF, 128, 32))), nullptr);
    // Offset 0xFFFFFF00 lies far past the end, and is -256 if read as signed. The next offset, 4,
    // points into the 12-byte header.
    EXPECT_EQ(decode<CJpgaImageDecoder>(buildJpga(colour, alpha, 256, 0xFFFFFF00)), nullptr);
    EXPECT_EQ(decode<CJpgaImageDecoder>(buildJpga(colour, alpha, 256, 4)), nullptr);
    // The alpha offset is then the end of the file, leaving no bytes to decode.
    EXPECT_EQ(decode<CJpgaImageDecoder>(buildJpga(colour, {})), nullptr);
    EXPECT_EQ(decode<CJpgaImageDecoder>(Bytes(8, 0)), nullptr);
}

TEST(JpgaDecoder, ProbeReadsTheTag)
{
    // A bare 12-byte header: the probe goes by the tag and accepts it without any picture data.
    io::IInputFile* jpga = memoryFile(buildJpga({}, {}));
    io::IInputFile* other = memoryFile(Bytes(12, 'A'));
    EXPECT_TRUE(CJpgaImageDecoder().isLoadableFile(jpga));
    EXPECT_FALSE(CJpgaImageDecoder().isLoadableFile(other));
    jpga->release();
    other->release();
    EXPECT_TRUE(CJpgaImageDecoder().isLoadableFileExtension(u"jpga"));
}
