/*
 * Tests the PNG and JPEG decoders and encoders directly, without the registry. Most tests paint a
 * small image, encode it to bytes and decode those again, comparing pixels exactly or within a
 * tolerance. Others cut, patch or hand-build the bytes and expect null or a warning. The decode
 * helper captures standard output during the call, because the codecs report their failures there
 * and several tests look for the message text. The remaining checks cover the probes, which look
 * at content, and the extension rules of decoders and encoders.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <zlib.h>

#include "engine/video/ImageLoaderJpeg.h"
#include "engine/video/ImageLoaderPng.h"
#include "engine/video/ImageWriterJpeg.h"
#include "engine/video/ImageWriterPng.h"
#include "tests/engine/video/ImageTestFiles.h"

using namespace krv;
using namespace krv::video;
using namespace krv::test;

namespace
{

// Decodes with the decoder and returns the image plus everything logged meanwhile.
template <typename Decoder>
CSoftwareImage* decode(const Bytes& bytes, std::string* log = nullptr, const char16_t* name = u"image.bin")
{
    // The name matters to tests that look for it in the message, such as "broken.png".
    io::IInputFile* file = memoryFile(bytes, name);
    testing::internal::CaptureStdout();
    CSoftwareImage* image = Decoder().loadImage(file, content::SContentKey());
    // The capture has to end on each path, null image or not, before another one can begin; the
    // log is handed out only if asked for.
    const std::string out = testing::internal::GetCapturedStdout();
    if (log)
        *log = out;
    file->release();
    return image;
}

u32 pattern(s32 x, s32 y)
{
    return 0xFF000000u | u32(x * 40) << 16 | u32(y * 50) << 8 | u32((x + y) * 9);
}

bool near(u32 a, u32 b, u32 tolerance)
{
    // Compares the four bytes one by one, alpha included. The casts to int keep a difference such
    // as 3 - 5 from wrapping round to a huge unsigned value.
    for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > int(tolerance))
            return false;
    return true;
}

void appendChunk(Bytes& b, const char* type, const Bytes& data)
{
    // PNG stores numbers high byte first. The length counts the data alone, without the type or
    // the checksum.
    for (int i = 3; i >= 0; --i)
        b.push_back(u8(data.size() >> (8 * i)));
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    b.insert(b.end(), body.begin(), body.end());
    // The checksum covers the type and the data but not the length, which is why both are gathered
    // in body first.
    const u32 crc = u32(crc32(0, body.data(), uInt(body.size())));
    for (int i = 3; i >= 0; --i)
        b.push_back(u8(crc >> (8 * i)));
}

} // namespace

TEST(PngCodec, RoundTripsEveryWritableFormat)
{
    struct Case
    {
        EColorFormat format;
        EColorFormat loaded;
    };
    // Formats with alpha come back as A8R8G8B8 and those without as R8G8B8, whatever their depth
    // was.
    for (const Case c : {Case{ECF_A8R8G8B8, ECF_A8R8G8B8}, Case{ECF_A1R5G5B5, ECF_A8R8G8B8},
                         Case{ECF_R8G8B8, ECF_R8G8B8}, Case{ECF_R5G6B5, ECF_R8G8B8}})
    {
        ImageRef source(makeImage(c.format, 5, 3,
                                  [](s32 x, s32 y) { return (x == 1 ? 0x30000000u : 0) | pattern(x, y); }));
        const Bytes png = encodePng(source.get());
        ASSERT_FALSE(png.empty()) << c.format;
        ImageRef loaded(decode<CPngImageDecoder>(png));
        ASSERT_TRUE(loaded) << c.format;
        EXPECT_EQ(loaded->getColorFormat(), c.loaded);
        EXPECT_EQ(loaded->getSize(), core::CDimension2d(5, 3));
        // A five-bit 31 widens to 248 by shifting and to 255 by repeating its top bits, so the two
        // rules differ by at most 7. Eight-bit channels need no widening and must match exactly.
        for (s32 y = 0; y < 3; ++y)
            for (s32 x = 0; x < 5; ++x)
            {
                // Widening rules differ between the writer's converter and getPixel by the low bits.
                const u32 tolerance = c.format == ECF_A8R8G8B8 || c.format == ECF_R8G8B8 ? 0 : 7;
                EXPECT_TRUE(near(loaded->getPixel(x, y).color, source->getPixel(x, y).color, tolerance))
                    << c.format << " " << x << "," << y << " " << std::hex << loaded->getPixel(x, y).color
                    << " " << source->getPixel(x, y).color;
            }
    }
}

TEST(PngCodec, WriterRefusesA4R4G4B4)
{
    ImageRef source(makeImage(ECF_A4R4G4B4, 3, 3, [](s32, s32) { return 0xFFFFFFFFu; }));
    CBufferOutputFile out(u"a.png");
    EXPECT_FALSE(CPngImageEncoder().writeImage(&out, source.get(), 0));
    // The refusal has to come before the first byte is written, so that no partial file is left.
    EXPECT_TRUE(out.bytes.empty());
    EXPECT_FALSE(CPngImageEncoder().writeImage(&out, nullptr, 0));
    EXPECT_FALSE(CPngImageEncoder().writeImage(nullptr, source.get(), 0));
}

TEST(PngCodec, ShortWriteFails)
{
    ImageRef source(makeImage(ECF_R8G8B8, 8, 8, pattern));
    CBufferOutputFile out(u"a.png");
    // The signature and the header chunk take 8 + 25 = 33 bytes, so a limit of 20 breaks off
    // inside the header.
    out.limit = 20;
    testing::internal::CaptureStdout();
    EXPECT_FALSE(CPngImageEncoder().writeImage(&out, source.get(), 0));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("ERR: PNG FATAL ERROR: Write Error"),
              std::string::npos);
}

TEST(PngCodec, BrokenFilesAreRefusedWithTheirMessage)
{
    ImageRef good(makeImage(ECF_R8G8B8, 16, 16, pattern));
    Bytes png = encodePng(good.get());
    struct Case
    {
        Bytes bytes;
        const char* message;
    };
    Bytes truncated(png.begin(), png.begin() + png.size() / 2);
    Bytes flipped = png;
    flipped[40] ^= 0xFF; // inside the image data: the checksum no longer matches
    // Seven bytes are one short of the PNG signature, so reading it fails. Twelve bytes are enough
    // to read but do not match it. The last case checks only the prefix, leaving the detail to
    // libpng.
    const Case cases[] = {
        {Bytes(png.begin(), png.begin() + 7), "ERR: Can't read png file: broken.png"},
        {Bytes(12, 'x'), "ERR: Not really a png: broken.png"},
        {truncated, "ERR: PNG FATAL ERROR: Read Error"},
        {flipped, "ERR: PNG FATAL ERROR: "},
    };
    for (const Case& c : cases)
    {
        std::string log;
        EXPECT_EQ(decode<CPngImageDecoder>(c.bytes, &log, u"broken.png"), nullptr) << c.message;
        EXPECT_NE(log.find(c.message), std::string::npos) << log;
    }
}

TEST(PngCodec, HugeSizesAreRefusedBeforeAllocation)
{
    // Built by hand, since an image of this size could not be painted and encoded here.
    // appendChunk supplies valid lengths and checksums, so the chunks themselves are well formed.
    Bytes png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // 100000 x 100000 RGBA: 40 GB of pixels.
    appendChunk(png, "IHDR", {0, 1, 0x86, 0xA0, 0, 1, 0x86, 0xA0, 8, 6, 0, 0, 0});
    appendChunk(png, "IDAT", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
    appendChunk(png, "IEND", {});
    std::string log;
    EXPECT_EQ(decode<CPngImageDecoder>(png, &log), nullptr);
    EXPECT_NE(log.find("ERR: "), std::string::npos);
}

TEST(PngCodec, GreyAndPaletteImagesAreExpanded)
{
    // 2-bit grey: samples 0, 1, 2, 3 become 0, 85, 170, 255 in red, green and blue.
    ImageRef grey(decode<CPngImageDecoder>(rawPng(4, 1, 2, PNG_COLOR_TYPE_GRAY, {{0x1B}})));
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->getColorFormat(), ECF_R8G8B8);
    // The byte 0x1B is 00 01 10 11 in binary, one sample per pair of bits from the high end.
    // Sample 1 becomes 1 * 85 = 0x55.
    EXPECT_EQ(grey->getPixel(0, 0).color, 0xFF000000u);
    EXPECT_EQ(grey->getPixel(1, 0).color, 0xFF555555u);
    EXPECT_EQ(grey->getPixel(3, 0).color, 0xFFFFFFFFu);

    const std::vector<png_color> palette = {{255, 0, 0}, {0, 0, 255}};
    // The transparency list has one entry, 0x40, for palette colour 0. Colour 1 has none and stays
    // opaque, and having any transparency at all makes the result A8R8G8B8.
    ImageRef indexed(
        decode<CPngImageDecoder>(rawPng(2, 1, 8, PNG_COLOR_TYPE_PALETTE, {{0, 1}}, palette, {0x40})));
    ASSERT_TRUE(indexed);
    EXPECT_EQ(indexed->getColorFormat(), ECF_A8R8G8B8);
    EXPECT_EQ(indexed->getPixel(0, 0).color, 0x40FF0000u);
    EXPECT_EQ(indexed->getPixel(1, 0).color, 0xFF0000FFu);

    // The row byte 0x40 is 01000000, so the three one-bit pixels are 0, 1, 0 and the middle one is
    // blue. With no transparency given the result is R8G8B8.
    ImageRef packed(decode<CPngImageDecoder>(rawPng(3, 1, 1, PNG_COLOR_TYPE_PALETTE, {{0x40}}, palette)));
    ASSERT_TRUE(packed);
    EXPECT_EQ(packed->getColorFormat(), ECF_R8G8B8);
    EXPECT_EQ(packed->getPixel(1, 0).color, 0xFF0000FFu);

    // The samples are 16 bits, high byte first: grey 0x1234 and alpha 0x8000. They are reduced to
    // 0x12 and 0x80, and the grey is copied into red, green and blue.
    ImageRef deep(
        decode<CPngImageDecoder>(rawPng(1, 1, 16, PNG_COLOR_TYPE_GRAY_ALPHA, {{0x12, 0x34, 0x80, 0x00}})));
    ASSERT_TRUE(deep);
    EXPECT_EQ(deep->getPixel(0, 0).color, 0x80121212u);
}

TEST(PngCodec, ProbesAndExtensions)
{
    ImageRef image(makeImage(ECF_R8G8B8, 2, 2, pattern));
    io::IInputFile* png = memoryFile(encodePng(image.get()));
    io::IInputFile* other = memoryFile(Bytes(8, 0));
    EXPECT_TRUE(CPngImageDecoder().isLoadableFile(png));
    EXPECT_FALSE(CPngImageDecoder().isLoadableFile(other));
    png->release();
    other->release();

    EXPECT_TRUE(CPngImageDecoder().isLoadableFileExtension(u"png"));
    // The decoder is given a bare extension and expects it in lower case already, while the
    // encoder below is given a whole file name and ignores case itself.
    EXPECT_FALSE(CPngImageDecoder().isLoadableFileExtension(u"PNG"));
    for (const char16_t* name : {u"a.png", u"dir/b.Png", u"C.PNG"})
        EXPECT_TRUE(CPngImageEncoder().isWriteableFileExtension(name)) << core::CString(name).cStr();
    // The ending must be the dot and the extension at the very end: a bare "png" has no dot, and
    // in "dir.png/file" it belongs to the directory.
    for (const char16_t* name : {u"a.png.bak", u"png", u"a.pn", u"dir.png/file", u"a.pngx"})
        EXPECT_FALSE(CPngImageEncoder().isWriteableFileExtension(name)) << core::CString(name).cStr();
}

TEST(JpegCodec, RoundTripsCloseToTheSource)
{
    for (EColorFormat format : {ECF_R8G8B8, ECF_A8R8G8B8, ECF_R5G6B5, ECF_A1R5G5B5})
    {
        // The colours meet at x = 16, a border between JPEG's 8 x 8 blocks, and the pixels read at
        // 3 and 28 lie well away from it. That keeps blurring at the edge out of the comparison.
        ImageRef source(
            makeImage(format, 32, 16, [](s32 x, s32) { return x < 16 ? 0xFFF00000u : 0xFF0000F0u; }));
        const Bytes jpeg = encodeJpeg(source.get(), 0);
        ASSERT_FALSE(jpeg.empty()) << format;
        ImageRef loaded(decode<CJpegImageDecoder>(jpeg));
        ASSERT_TRUE(loaded) << format;
        EXPECT_EQ(loaded->getColorFormat(), ECF_R8G8B8);
        EXPECT_EQ(loaded->getSize(), core::CDimension2d(32, 16));
        // JPEG is lossy and the smaller formats lose low bits as well, so each channel may be off
        // by up to 24.
        EXPECT_TRUE(near(loaded->getPixel(3, 8).color, 0xFFF00000u, 24))
            << std::hex << loaded->getPixel(3, 8).color;
        EXPECT_TRUE(near(loaded->getPixel(28, 8).color, 0xFF0000F0u, 24))
            << std::hex << loaded->getPixel(28, 8).color;
    }
}

TEST(JpegCodec, WriterFailsWhenTheStreamDoesNotFit)
{
    // A 2 x 2 image has 12 bytes of pixels; the headers alone are far larger.
    ImageRef tiny(makeImage(ECF_R8G8B8, 2, 2, pattern));
    CBufferOutputFile out(u"tiny.jpg");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(CJpegImageEncoder().writeImage(&out, tiny.get(), 90));
    testing::internal::GetCapturedStdout();
    // The failed stream must not reach the file, not even its headers.
    EXPECT_TRUE(out.bytes.empty());

    // Large enough for the headers to fit, so it is the pixel format that is refused here.
    ImageRef a4(makeImage(ECF_A4R4G4B4, 64, 64, pattern));
    EXPECT_FALSE(CJpegImageEncoder().writeImage(&out, a4.get(), 90));

    ImageRef fine(makeImage(ECF_R8G8B8, 64, 64, pattern));
    // Set only now, so that the two failures above cannot be put down to the limit.
    out.limit = 100;
    EXPECT_FALSE(CJpegImageEncoder().writeImage(&out, fine.get(), 90)); // short write
}

TEST(JpegCodec, TruncatedFileLoadsWithThePrematureEndMessage)
{
    ImageRef source(makeImage(ECF_R8G8B8, 64, 64, pattern));
    const Bytes jpeg = encodeJpeg(source.get());
    std::string log;
    // Two thirds of the file keep the headers, so the full size is known, but the pixel data stops
    // early.
    ImageRef loaded(decode<CJpegImageDecoder>(Bytes(jpeg.begin(), jpeg.begin() + jpeg.size() * 2 / 3), &log));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->getSize(), core::CDimension2d(64, 64));
    // libjpeg's warning goes through the one message output, with its prefix, and loading goes on.
    EXPECT_NE(log.find("ERR: JPEG FATAL ERROR: "), std::string::npos) << log;
    // The first letter is left out so that the match does not depend on its case.
    EXPECT_NE(log.find("remature end"), std::string::npos) << log;
}

TEST(JpegCodec, BrokenFilesGiveNullWithAFatalError)
{
    ImageRef source(makeImage(ECF_R8G8B8, 64, 64, pattern));
    const Bytes jpeg = encodeJpeg(source.get());
    // An empty file, bytes that are no JPEG, and a real one cut at 30 bytes, before any pixel
    // data. Unlike the longer cut above, these leave nothing to show and must give null.
    for (const Bytes& bytes : {Bytes(), Bytes(100, 0x55), Bytes(jpeg.begin(), jpeg.begin() + 30)})
    {
        std::string log;
        EXPECT_EQ(decode<CJpegImageDecoder>(bytes, &log), nullptr);
        EXPECT_NE(log.find("ERR: JPEG FATAL ERROR: "), std::string::npos) << log;
    }
}

TEST(JpegCodec, ProbesAndExtensions)
{
    ImageRef source(makeImage(ECF_R8G8B8, 64, 64, pattern));
    const Bytes jpeg = encodeJpeg(source.get());
    ASSERT_GT(jpeg.size(), 20u);
    // The patches below write at fixed offsets, which hold only if the JFIF segment comes straight
    // after the two-byte start marker.
    ASSERT_EQ(jpeg[3], 0xE0); // the encoder writes a JFIF segment first
    Bytes swapped = jpeg;
    // The tag follows the start marker, the segment marker and the segment length, two bytes each,
    // hence offset 6.
    std::memcpy(swapped.data() + 6, "FIFJ", 4);
    // As cameras write it: an Exif segment (APP1) where the JFIF one was.
    Bytes exif = jpeg;
    exif[3] = 0xE1;
    std::memcpy(exif.data() + 6, "Exif\0\0", 6);
    // No segment before the tables at all.
    Bytes bare(jpeg.begin(), jpeg.begin() + 2);
    // The length is stored high byte first and counts its own two bytes but not the marker. The
    // next segment therefore starts at 4 + length: with the usual 16 that is byte 20.
    const u32 app0Length = (u32(jpeg[4]) << 8) | jpeg[5];
    bare.insert(bare.end(), jpeg.begin() + 4 + app0Length, jpeg.end());
    struct SCase
    {
        const char* label;
        Bytes bytes;
        bool loadable;
    };
    const SCase cases[] = {
        {"JFIF", jpeg, true},
        {"swapped JFIF tag", swapped, true},
        {"Exif", exif, true},
        {"no segment", bare, true},
        {"start of image only", Bytes{0xFF, 0xD8}, false},
        {"PNG", Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 0}, false},
        {"empty", Bytes(), false},
    };
    for (const SCase& c : cases)
    {
        io::IInputFile* file = memoryFile(c.bytes);
        EXPECT_EQ(CJpegImageDecoder().isLoadableFile(file), c.loadable) << c.label;
        file->release();
        // What the probe accepts must also decode, to the source's full size, so a probe that is
        // too generous fails here.
        if (c.loadable)
        {
            ImageRef image(decode<CJpegImageDecoder>(c.bytes));
            ASSERT_NE(image.get(), nullptr) << c.label;
            EXPECT_EQ(image->getSize(), source->getSize()) << c.label;
        }
    }

    for (const char16_t* extension : {u"jpg", u"jpeg"})
        EXPECT_TRUE(CJpegImageDecoder().isLoadableFileExtension(extension));
    // Matching is on the whole extension: "jpe" is only a beginning of "jpeg", and an empty one
    // matches nothing.
    for (const char16_t* extension : {u"jpe", u"png", u""})
        EXPECT_FALSE(CJpegImageDecoder().isLoadableFileExtension(extension));
    for (const char16_t* name : {u"a.jpg", u"b.JPEG", u"c.JpG", u"d.jpeg"})
        EXPECT_TRUE(CJpegImageEncoder().isWriteableFileExtension(name));
    for (const char16_t* name : {u"a.png", u"jpg", u"a.jpgx", u"a.jpe"})
        EXPECT_FALSE(CJpegImageEncoder().isWriteableFileExtension(name));
}
