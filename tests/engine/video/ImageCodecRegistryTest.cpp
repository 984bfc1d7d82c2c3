/*
 * Checks how the codec registry picks a decoder or encoder and what it hands to it. Real PNG, JPEG
 * and KIMG bytes go through load, which wraps them in a named memory file, to show the choice by
 * extension and the fallback to probing. Fake decoders share one log of file positions, which
 * shows the order of attempts and the rewinding between them. The writing test compares the
 * registry's output with that of the JPEG encoder called directly, and a fake encoder records the
 * quality it receives. The last test looks at the registries held by the engine services.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/EngineServices.h"
#include "engine/video/ImageCodecRegistry.h"
#include "engine/video/ImageLoaderJpeg.h"
#include "engine/video/ImageLoaderKimg.h"
#include "engine/video/ImageLoaderPng.h"
#include "tests/engine/video/ImageTestFiles.h"

using namespace krv;
using namespace krv::test;
using krv::core::CStringW;

namespace
{

// Within the 4 x 3 sample each product stays inside its byte: the corner (3, 2) gives red 120,
// green 100 and blue 45.
u32 pattern(s32 x, s32 y)
{
    return 0xFF000000u | u32(x * 40) << 16 | u32(y * 50) << 8 | u32((x + y) * 9);
}

Bytes samplePng()
{
    ImageRef image(makeImage(video::ECF_A8R8G8B8, 4, 3, pattern));
    return encodePng(image.get());
}

// Smooth enough for the JPEG encoder's output to stay below the raw image's size.
u32 gradient(s32 x, s32 y)
{
    // Neighbouring pixels differ by 4 in red or green, and at 31 the value is 124, so nothing
    // carries into the next channel.
    return 0xFF000000u | u32(x * 4) << 16 | u32(y * 4) << 8 | 0x80u;
}

Bytes sampleJpeg()
{
    ImageRef image(makeImage(video::ECF_R8G8B8, 32, 32, gradient));
    return encodeJpeg(image.get());
}

// Loads through the registry, keeping the decoders' failure messages off the test output.
video::CSoftwareImage* load(const CImageCodecRegistry& registry, const Bytes& bytes, const char16_t* name)
{
    // The file is released here once the decoders are done; the image goes to the caller, who
    // wraps it in an ImageRef or expects null.
    io::IInputFile* file = memoryFile(bytes, name);
    testing::internal::CaptureStdout();
    video::CSoftwareImage* image = registry.loadImage(file, nullptr, content::SContentKey(), nullptr);
    testing::internal::GetCapturedStdout();
    file->release();
    return image;
}

// Records what the registry asks of it and where the file stood at each step.
class CFakeImageDecoder : public video::IImageDecoder
{
public:
    CFakeImageDecoder(const char16_t* extension, bool probes, bool loads, std::vector<std::string>* log)
        : extension(extension), probes(probes), loads(loads), log(log)
    {
    }
    // The comparison is exact, so a file named "a.FAKE" reaches this decoder by extension only if
    // the registry lower-cases it first.
    bool isLoadableFileExtension(const CStringW& ext) const override { return ext == extension; }
    bool isLoadableFile(io::IInputFile* file) const override
    {
        // The position is logged before the seek. The seek then leaves the file off its start, so
        // the next entry reads 0 only if the registry rewinds.
        log->push_back("probe@" + std::to_string(file->getPos()));
        file->seek(1);
        return probes;
    }
    video::CSoftwareImage* loadImage(io::IInputFile* file, const content::SContentKey&) const override
    {
        log->push_back("load@" + std::to_string(file->getPos()));
        // A different offset from the probe's, left behind whether or not the load succeeds.
        file->seek(2);
        return loads ? makeImage(video::ECF_A8R8G8B8, 1, 1, pattern) : nullptr;
    }

    CStringW extension;
    bool probes;
    bool loads;
    std::vector<std::string>* log;
};

// An encoder that records the quality it was handed.
class CFakeImageEncoder : public video::IImageEncoder
{
public:
    bool isWriteableFileExtension(const CStringW& fileName) const override
    {
        return fileName == CStringW(u"out.fake");
    }
    bool writeImage(io::IOutputFile*, video::CSoftwareImage*, u32 q) const override
    {
        quality = q;
        return true;
    }
    // Mutable because writeImage is const. It starts at 0 so that a recorded 100 can only come
    // from a call.
    mutable u32 quality = 0;
};

} // namespace

TEST(ImageCodecRegistry, RegistersTheEnginesCodecsInTrialOrder)
{
    const CImageCodecRegistry registry;
    const auto& decoders = registry.getDecoders();
    // The count is asserted first because the lines below index the list.
    ASSERT_EQ(decoders.size(), 4u);
    EXPECT_NE(dynamic_cast<video::CJpegImageDecoder*>(decoders[0]), nullptr);
    EXPECT_NE(dynamic_cast<video::CJpgaImageDecoder*>(decoders[1]), nullptr);
    EXPECT_NE(dynamic_cast<video::CPngImageDecoder*>(decoders[2]), nullptr);
    EXPECT_NE(dynamic_cast<video::CKimgImageDecoder*>(decoders[3]), nullptr);
    const auto& encoders = registry.getEncoders();
    ASSERT_EQ(encoders.size(), 2u);
    EXPECT_NE(dynamic_cast<video::CJpegImageEncoder*>(encoders[0]), nullptr);
    EXPECT_NE(dynamic_cast<video::CPngImageEncoder*>(encoders[1]), nullptr);
}

TEST(ImageCodecRegistry, LoadsByExtensionThenByContent)
{
    const CImageCodecRegistry registry;
    const Bytes png = samplePng();
    const Bytes jpeg = sampleJpeg();
    // The raw part is 2 x 1 pixels of four bytes, hence the 8 bytes of data.
    const Bytes kimg = buildKimg(kimgRawPart(2, 1, Bytes(8, 0x7F)), {}, SKimgFooter{});
    struct Case
    {
        const Bytes* bytes;
        const char16_t* name;
        video::EColorFormat format;
        s32 width;
    };
    // A PNG named .JPG: the JPEG loader takes the lower-cased extension and fails, then the
    // probes reach the PNG loader. Names without an extension go by probing alone.
    for (const Case& c :
         {Case{&png, u"a.png", video::ECF_A8R8G8B8, 4}, Case{&png, u"dir/A.JPG", video::ECF_A8R8G8B8, 4},
          Case{&png, u"noext", video::ECF_A8R8G8B8, 4}, Case{&jpeg, u"photo", video::ECF_R8G8B8, 32},
          Case{&jpeg, u"x.Png", video::ECF_R8G8B8, 32}, Case{&kimg, u"a.KIMG", video::ECF_A8R8G8B8, 2},
          Case{&png, u"folder.png/file", video::ECF_A8R8G8B8, 4}})
    {
        // The format and width tell which sample was decoded: 4 for the PNG, 32 for the JPEG, 2
        // for the KIMG.
        ImageRef image(load(registry, *c.bytes, c.name));
        ASSERT_TRUE(image) << core::CString(CStringW(c.name)).cStr();
        EXPECT_EQ(image->getColorFormat(), c.format) << core::CString(CStringW(c.name)).cStr();
        EXPECT_EQ(image->getSize().width, c.width);
    }

    // The extension names the PNG decoder, but the bytes are no image, so neither that attempt nor
    // the probes may yield one.
    EXPECT_EQ(load(registry, Bytes{'n', 'o', 'p', 'e'}, u"a.png"), nullptr);
    EXPECT_EQ(load(registry, Bytes{}, u"empty"), nullptr);
    EXPECT_EQ(registry.loadImage(nullptr, nullptr, content::SContentKey(), nullptr), nullptr);
}

TEST(ImageCodecRegistry, EveryAttemptStartsAtTheFileStart)
{
    // Declared before the registry, so it outlives the decoders that hold its address.
    std::vector<std::string> log;
    CImageCodecRegistry registry;
    // Added ahead of the working decoder, so each search must get past a failure to succeed.
    auto* failing = new CFakeImageDecoder(u"fake", true, false, &log);
    auto* working = new CFakeImageDecoder(u"fake", true, true, &log);
    registry.addDecoder(failing);
    registry.addDecoder(nullptr);
    registry.addDecoder(working);
    // One reference is the test's from new, the other the registry's. After the releases below the
    // registry alone keeps the decoders alive.
    EXPECT_EQ(failing->getReferenceCount(), 2);
    failing->release();
    working->release();

    // By extension: the failing one does not end the search.
    ImageRef byName(load(registry, Bytes(16, 0), u"a.FAKE"));
    EXPECT_TRUE(byName);
    // Both match by extension, so neither is probed. The second load starts at 0 although the
    // first left the file at 2.
    EXPECT_EQ(log, (std::vector<std::string>{"load@0", "load@0"}));

    // By content, after the built-in decoders have refused: a failing probe winner is passed by.
    log.clear();
    ImageRef byContent(load(registry, Bytes(16, 0), u"a.other"));
    EXPECT_TRUE(byContent);
    // The load after each probe starts at 0 again, although the probe moved the file to 1.
    EXPECT_EQ(log, (std::vector<std::string>{"probe@0", "load@0", "probe@0", "load@0"}));
}

TEST(ImageCodecRegistry, WritesWithTheFirstEncoderThatTakesTheName)
{
    CImageCodecRegistry registry;
    ImageRef image(makeImage(video::ECF_R8G8B8, 32, 32, gradient));

    // No quality given means 100: the bytes are those of the JPEG encoder at 100.
    CBufferOutputFile atDefault(u"shot.jpg");
    ASSERT_TRUE(registry.writeImage(image.get(), &atDefault, nullptr));
    CBufferOutputFile at100(u"x.jpg");
    video::CJpegImageEncoder().writeImage(&at100, image.get(), 100);
    CBufferOutputFile at75(u"x.jpg");
    video::CJpegImageEncoder().writeImage(&at75, image.get(), 75);
    EXPECT_EQ(atDefault.bytes, at100.bytes);
    // Without this difference the equality above would hold even if the quality were ignored.
    EXPECT_NE(atDefault.bytes, at75.bytes);
    const u32 quality = 75;
    CBufferOutputFile atGiven(u"shot.jpeg");
    ASSERT_TRUE(registry.writeImage(image.get(), &atGiven, &quality));
    EXPECT_EQ(atGiven.bytes, at75.bytes);

    CBufferOutputFile png(u"shot.png");
    EXPECT_TRUE(registry.writeImage(image.get(), &png, nullptr));
    ImageRef reloaded(load(registry, png.bytes, u"shot.png"));
    ASSERT_TRUE(reloaded);
    // PNG is lossless, so the pixel must come back exactly: gradient(3, 2) is 0xFF0C0880.
    EXPECT_EQ(reloaded->getPixel(3, 2).color, gradient(3, 2));

    CBufferOutputFile unknown(u"shot.bmp");
    EXPECT_FALSE(registry.writeImage(image.get(), &unknown, nullptr));
    // A name that no encoder takes must leave the output empty, not half written.
    EXPECT_TRUE(unknown.bytes.empty());
    EXPECT_FALSE(registry.writeImage(image.get(), nullptr, nullptr));

    auto* fake = new CFakeImageEncoder();
    registry.addEncoder(fake);
    // The registry's own reference keeps the encoder alive, which is why quality can still be read
    // below.
    fake->release();
    CBufferOutputFile toFake(u"out.fake");
    EXPECT_TRUE(registry.writeImage(image.get(), &toFake, nullptr));
    EXPECT_EQ(fake->quality, 100u);
}

TEST(EngineServices, HoldsTheCodecRegistries)
{
    CEngineServices& services = CEngineServices::instance();
    ASSERT_NE(services.getImageCodecRegistry(), nullptr);
    ASSERT_NE(services.getSoundDecoderRegistry(), nullptr);
    // Repeated calls must hand out the same registry, since decoders added to one would be missing
    // from another.
    EXPECT_EQ(services.getImageCodecRegistry(), CEngineServices::instance().getImageCodecRegistry());
    EXPECT_EQ(services.getImageCodecRegistry()->getDecoders().size(), 4u);
}
