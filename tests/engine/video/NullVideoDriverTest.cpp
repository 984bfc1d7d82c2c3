/*
 * Exercises the null video driver, which accepts the calls of a real driver but has nothing to
 * draw to. The tests fall into two groups: some read a plain driver's state back through its
 * getters, others use a subclass that overrides the one virtual method the convenience forms
 * should end in and records what arrives. Texture tests work on a buffer with an explicit row
 * pitch, so addressing mistakes show up as wrong pixels. Log text is checked by holding a
 * CLogLines object across the call and searching what it took. Objects are reference counted, and
 * many expectations count references to pin down who owns what.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "RecordingDriver.h"
#include "engine/core/Timer.h"
#include "engine/io/MemoryFile.h"
#include "engine/io/VirtualFileSystem.h"
#include "engine/platform/Clock.h"
#include "engine/properties/PropertyCollection.h"
#include "engine/video/RenderBuffer.h"
#include "engine/video/SoftwareImage.h"
#include "engine/video/Texture.h"
#include "engine/video/VideoParameters.h"
#include "tests/support/TestFiles.h"

using namespace krv;
using namespace krv::video;
using krv::core::CColor;
using krv::core::CDimension2d;
using krv::core::CRect;
using krv::test::CLogLines;
using krv::test::CRecordingDriver;
using krv::test::SHeld;
using ::testing::HasSubstr;
using ::testing::Not;

namespace
{

// Callers own the returned reference and wrap it in SHeld. The downcast is unchecked, so it holds
// only while the factory creates a CNullVideoDriver or a class derived from it.
CNullVideoDriver* newNullDriver()
{
    return static_cast<CNullVideoDriver*>(createNullDriver(CDimension2d(640, 480), 32, nullptr));
}

// A texture over a buffer whose rows are longer than the texture is wide, as real drivers lock.
class CPaddedTexture : public ITexture
{
public:
    // The pitch is in bytes and must be at least the width times the pixel size. Anything beyond
    // that is padding at the end of each row.
    CPaddedTexture(EColorFormat format, s32 w, s32 h, u32 pitch)
        : size(w, h), format(format), pitch(pitch), pixels(std::size_t(pitch) * h, 0)
    {
    }
    // Failed attempts are counted too, so after a refused lock the lock count is one ahead of the
    // unlock count.
    void* lock(bool readOnly) override
    {
        lastLockReadOnly = readOnly;
        ++locks;
        return failLock ? nullptr : pixels.data();
    }
    void unlock() override { ++unlocks; }
    const CDimension2d& getSourceSize() const override { return size; }
    const CDimension2d& getSize() const override { return size; }
    s32 getDriverType() const override { return video::EDT_NULL; }
    EColorFormat getFormat() const override { return format; }
    u32 getPitch() const override { return pitch; }
    void rebuildMipMaps() override {}
    CSoftwareImage* getImage() const override { return nullptr; }
    void releaseImage() override {}

    // Offsets are the row times the pitch plus the pixel size times the column. There is no bounds
    // check: a column past the width lands in the row's padding, and past the pitch it lands in
    // the next row.
    u32 at32(s32 x, s32 y) const { return loadU32(pixels.data() + y * pitch + 4 * x); }
    void set32(s32 x, s32 y, u32 v) { storeU32(pixels.data() + y * pitch + 4 * x, v); }
    u16 at16(s32 x, s32 y) const { return loadU16(pixels.data() + y * pitch + 2 * x); }
    void set16(s32 x, s32 y, u16 v) { storeU16(pixels.data() + y * pitch + 2 * x, v); }

    CDimension2d size;
    EColorFormat format;
    u32 pitch;
    std::vector<u8> pixels;
    // Makes lock() return null while still counting the call.
    bool failLock = false;
    // Starts as true so that reading false later proves a writable lock really took place.
    bool lastLockReadOnly = true;
    int locks = 0;
    int unlocks = 0;
};

// The pixels are zeroed here so that no test depends on what a fresh image buffer holds. The
// caller owns the returned reference.
CSoftwareImage* newImage(EColorFormat format, s32 w, s32 h)
{
    auto* image = new CSoftwareImage(content::SContentKey(), format, CDimension2d(w, h));
    std::memset(image->getData(), 0, image->getDataSize());
    return image;
}

} // namespace

TEST(NullVideoDriver, CreationGivesTheDocumentedStartState)
{
    CLogLines log;
    SHeld<CNullVideoDriver> driver(newNullDriver());
    // The log object has to exist before the driver does, because this line is written during
    // creation.
    EXPECT_THAT(log.take(), HasSubstr("INF: Using renderer: Null Device"));

    EXPECT_EQ(driver->getDriverType(), video::EDT_NULL);
    EXPECT_EQ(driver->getScreenSize(), CDimension2d(640, 480));
    EXPECT_EQ(driver->getRenderTargetSize(), CDimension2d(640, 480));
    EXPECT_EQ(driver->getViewport(), CRect<s32>(0, 0, 640, 480));
    EXPECT_EQ(driver->getBitsPerPixel(), 32);
    // The back buffer format does not follow the requested depth: 32 bits were asked for above,
    // yet a 16-bit format is reported.
    EXPECT_EQ(driver->getBackBufferFormat(), ECF_R5G6B5);
    // This is the value reported before any rate has been measured; the frame accounting test
    // relies on it as well.
    EXPECT_EQ(driver->getFrameRate(), 60);
    // This is the largest 32-bit value, so no u32 primitive count can lie above it.
    EXPECT_EQ(driver->getMaxPrimitives(), 0xFFFFFFFFu);
    EXPECT_EQ(driver->getMaxLights(), 0u);
    EXPECT_TRUE(driver->getTextureFlag(ETF_CREATE_MIP_MAPS));
    // The flag getter is true if any asked bit is set, so one false result proves that all three
    // flags are clear.
    EXPECT_FALSE(driver->getTextureFlag(ETF_RELEASE_IMAGE | ETF_ALWAYS_16_BIT | ETF_ALWAYS_32_BIT));
    EXPECT_FALSE(driver->hasFeature(EDF_TEXTURE_NPOT));
    EXPECT_EQ(driver->getShaderProgramFactory(), nullptr);
    EXPECT_NE(driver->getQuadBatcher(), nullptr);
    EXPECT_EQ(driver->getVendorInfo(), "Not available on this driver.");
    EXPECT_EQ(driver->getAuxiliaryHandle(), nullptr);
    // The result is dereferenced without a check, so even a driver without native handles has to
    // return a structure, here with a null first entry.
    EXPECT_EQ(driver->getNativeHandles()->handles[0], nullptr);
    EXPECT_EQ(driver->getFog().linear, 1);
    EXPECT_EQ(driver->getFog().start, 50.0f);
    EXPECT_EQ(driver->getFog().end, 100.0f);
    EXPECT_EQ(driver->getFog().density, 0.01f);
    EXPECT_EQ(driver->getFog().color, 0x00FFFFFFu);
    EXPECT_EQ(driver->captureScreen(), nullptr);
    EXPECT_EQ(driver->addRenderTarget(CDimension2d(4, 4), ECF_A8R8G8B8), nullptr);
    EXPECT_FALSE(driver->begin2DMode());
    EXPECT_FALSE(driver->begin3DMode());
    EXPECT_FALSE(driver->setClipPlane(0, SPlane(), true));
    for (s32 state = 0; state < ETS_COUNT; ++state)
        EXPECT_TRUE(driver->getTransform(state).checkIdentity());
    EXPECT_TRUE(driver->getTransform(99).checkIdentity());

    // Every built-in type has a named do-nothing shader.
    ASSERT_EQ(driver->getMaterialShaderCount(), 29u);
    for (s32 type = 0; type < 29; ++type)
    {
        // A fatal assertion stops the test at the first missing shader instead of reporting the
        // same gap for the rest of the table.
        ASSERT_NE(driver->getMaterialShader(type), nullptr);
        EXPECT_STREQ(driver->getMaterialShaderName(type), MATERIAL_TYPE_NAMES[type]);
    }
    // Types have shader objects of their own rather than sharing a single one.
    EXPECT_NE(driver->getMaterialShader(0), driver->getMaterialShader(1));
    // With 29 entries the valid indices are 0 to 28, so 29 is the first one past the end. Both the
    // shader and the name lookup answer null there.
    EXPECT_EQ(driver->getMaterialShader(29), nullptr);
    EXPECT_EQ(driver->getMaterialShaderName(29), nullptr);
    EXPECT_EQ(driver->getMaterialShader(-1), nullptr);
}

TEST(NullVideoDriver, CreationFromVideoParametersAndMaterialProperties)
{
    SVideoParameters parameters;
    parameters.Width = 1024;
    parameters.Height = 768;
    parameters.ColorBits = 16;
    CLogLines log;
    // This form takes size and depth from the parameter structure instead of separate arguments,
    // and must leave the same 29 shaders in place.
    SHeld<IVideoDriver> driver(createNullDriver(parameters, nullptr));
    log.take();
    EXPECT_EQ(driver->getScreenSize(), CDimension2d(1024, 768));
    EXPECT_EQ(driver->getBitsPerPixel(), 16);
    EXPECT_EQ(driver->getMaterialShaderCount(), 29u);

    SHeld<CPropertyCollection> properties(driver->materialToProperties(SRenderMaterial()));
    ASSERT_NE(properties.get(), nullptr);
    // A count of one means the caller holds the sole reference to the new collection, which SHeld
    // then gives back.
    EXPECT_EQ(properties->getReferenceCount(), 1);
    EXPECT_EQ(properties->getCount(), 0u);
    SRenderMaterial material;
    // A non-default type is set first, so that a conversion which wrote anything from the empty
    // collection would be noticed.
    material.type = 5;
    driver->propertiesToMaterial(material, properties.get());
    EXPECT_EQ(material.type, 5);
}

TEST(NullVideoDriver, VertexSizes)
{
    // Each pair is a vertex type and its size in bytes. Types 0 to 4 have sizes of their own; 5
    // and -1 lie outside that range and fall back to 24, the size of type 0.
    const std::pair<s32, u32> cases[] = {{0, 24}, {1, 32}, {2, 36}, {3, 44}, {4, 60}, {5, 24}, {-1, 24}};
    for (const auto& [type, size] : cases)
        EXPECT_EQ(getVertexSize(type), size) << type;
}

TEST(NullVideoDriver, FrameAccountingAndFrameRate)
{
    SHeld<CNullVideoDriver> driver(newNullDriver());
    core::CTimer timer(&platform::getMonotonicMilliseconds);
    // The clock is stopped so that time moves by setTime() alone and the intervals below are
    // exact.
    timer.stop();
    driver->setTimer(&timer);

    // Frames of 100 primitives every 500 ms: the first recomputation comes at exactly 1500 ms
    // after the window start at time 0.
    for (u32 t : {500u, 1000u})
    {
        timer.setTime(t);
        driver->beginScene(true, true, CColor(0u), nullptr, nullptr);
        // The fourth argument is the primitive count. Null vertices and indices are fine here
        // because the null driver just adds up the counts: 60 and 40 make the 100 expected below.
        driver->drawPrimitives(nullptr, 0, nullptr, 60, 0, 0, 6);
        driver->drawPrimitives(nullptr, 0, nullptr, 40, 0, 0, 6);
        driver->endScene();
        // At 500 and 1000 ms the measuring window is still open, so the initial rate of 60 stays
        // in place, and the per-second figure stays 0.
        EXPECT_EQ(driver->getFrameRate(), 60);
        EXPECT_EQ(driver->getPrimitivesDrawn(0), 100u);
        EXPECT_EQ(driver->getPrimitivesDrawn(1), 0u);
    }
    timer.setTime(1500);
    driver->beginScene(false, false, CColor(0u), nullptr, nullptr);
    driver->drawPrimitives(nullptr, 0, nullptr, 7, 0, 0, 6);
    driver->endScene();
    // 3 frames and 207 primitives in 1500 ms.
    EXPECT_EQ(driver->getFrameRate(), 2);
    // Mode 0 is the count of the latest frame, mode 1 the rate per second and mode 2 the sum over
    // the frames: 100 + 100 + 7 = 207, and 207 * 1000 / 1500 = 138.
    EXPECT_EQ(driver->getPrimitivesDrawn(0), 7u);
    EXPECT_EQ(driver->getPrimitivesDrawn(1), 138u);
    EXPECT_EQ(driver->getPrimitivesDrawn(2), 207u);

    // beginScene starts the frame's count from 0.
    driver->beginScene(false, false, CColor(0u), nullptr, nullptr);
    timer.setTime(1600);
    // Only 100 ms have passed since the rate was last computed, so this frame opens a new window
    // and the rate stays at 2.
    driver->endScene();
    EXPECT_EQ(driver->getPrimitivesDrawn(0), 0u);
    EXPECT_EQ(driver->getFrameRate(), 2);
}

TEST(NullVideoDriver, LargePrimitiveRatesDoNotWrap)
{
    // The counter is used directly, without a driver or timer, since it takes the time as an
    // argument.
    CFrameRateCounter counter;
    // 12 million primitives a second would overflow a 32-bit product with 1000.
    for (u32 t = 100; t <= 1500; t += 100)
        counter.registerFrame(t, 1200000);
    // Fifteen frames in 1500 ms give 10 a second. Their 18,000,000 primitives times 1000 would be
    // 18,000,000,000, far above the 32-bit limit of about 4.29 billion.
    EXPECT_EQ(counter.getFrameRate(), 10u);
    // Single precision is accurate to a few units at this size.
    EXPECT_NEAR(static_cast<double>(counter.getPrimitivesPerSecond()), 12000000.0, 4.0);
}

TEST(NullVideoDriver, TextureFlags)
{
    SHeld<CNullVideoDriver> driver(newNullDriver());
    driver->setTextureFlag(ETF_ALWAYS_16_BIT, true);
    EXPECT_TRUE(driver->getTextureFlag(ETF_ALWAYS_16_BIT));
    driver->setTextureFlag(ETF_ALWAYS_32_BIT, true);
    EXPECT_TRUE(driver->getTextureFlag(ETF_ALWAYS_32_BIT));
    // The two depth flags exclude each other: turning on the 32-bit flag has cleared the 16-bit
    // one.
    EXPECT_FALSE(driver->getTextureFlag(ETF_ALWAYS_16_BIT));
    driver->setTextureFlag(ETF_CREATE_MIP_MAPS, false);
    EXPECT_FALSE(driver->getTextureFlag(ETF_CREATE_MIP_MAPS));
    // Changing an unrelated flag must leave the depth choice alone.
    EXPECT_TRUE(driver->getTextureFlag(ETF_ALWAYS_32_BIT));
    driver->setTextureFlag(ETF_ALWAYS_32_BIT, false);
    EXPECT_FALSE(driver->getTextureFlag(ETF_ALWAYS_32_BIT));
    // The flag test is true when any bit of the asked flags is set.
    driver->setTextureFlag(ETF_NO_ALPHA_CHANNEL, true);
    // Of the two flags asked for, just the alpha one was set; the release flag has been clear
    // since creation.
    EXPECT_TRUE(driver->getTextureFlag(ETF_NO_ALPHA_CHANNEL | ETF_RELEASE_IMAGE));
}

TEST(NullVideoDriver, ChooseTextureFormat)
{
    // The format is a plain integer so that values outside the known formats can be tried as well.
    struct SCase
    {
        u32 flags;
        s32 format;
        EColorFormat expected;
    };
    // The 32-bit flag beats the no-alpha flag, so A1R5G5B5 with both becomes A8R8G8B8 and keeps
    // its alpha. The 16-bit and no-alpha flags combine: A8R8G8B8 becomes R5G6B5, not A4R4G4B4.
    // R8G8B8 is left alone by the 32-bit flag. The unknown formats 5 and 17 give A8R8G8B8, even
    // when 16 bits were asked for.
    const SCase cases[] = {
        {0, ECF_A1R5G5B5, ECF_A1R5G5B5},
        {0, ECF_R8G8B8, ECF_R8G8B8},
        {0, ECF_A8R8G8B8, ECF_A8R8G8B8},
        {ETF_ALWAYS_16_BIT, ECF_A8R8G8B8, ECF_A4R4G4B4},
        {ETF_ALWAYS_16_BIT, ECF_R8G8B8, ECF_R5G6B5},
        {ETF_ALWAYS_16_BIT, ECF_A1R5G5B5, ECF_A1R5G5B5},
        {ETF_ALWAYS_32_BIT, ECF_R5G6B5, ECF_A8R8G8B8},
        {ETF_ALWAYS_32_BIT, ECF_A4R4G4B4, ECF_A8R8G8B8},
        {ETF_ALWAYS_32_BIT, ECF_R8G8B8, ECF_R8G8B8},
        {ETF_NO_ALPHA_CHANNEL, ECF_A1R5G5B5, ECF_R5G6B5},
        {ETF_NO_ALPHA_CHANNEL, ECF_A4R4G4B4, ECF_R5G6B5},
        {ETF_NO_ALPHA_CHANNEL, ECF_A8R8G8B8, ECF_R8G8B8},
        {ETF_NO_ALPHA_CHANNEL | ETF_ALWAYS_32_BIT, ECF_A1R5G5B5, ECF_A8R8G8B8},
        {ETF_NO_ALPHA_CHANNEL | ETF_ALWAYS_16_BIT, ECF_A8R8G8B8, ECF_R5G6B5},
        {0, 5, ECF_A8R8G8B8},
        {ETF_ALWAYS_16_BIT, 17, ECF_A8R8G8B8},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " format " << c.format);
        // A fresh driver for each row keeps flags from an earlier row out of the result.
        SHeld<CNullVideoDriver> driver(newNullDriver());
        // Only bits 1, 2 and 8 are passed on. A new table row that uses another flag needs its bit
        // added here, or the flag would silently stay unset.
        for (u32 flag : {1u, 2u, 8u})
            if (c.flags & flag)
                driver->setTextureFlag(flag, true);
        EXPECT_EQ(driver->chooseTextureFormat(c.format), c.expected);
    }
}

TEST(NullVideoDriver, TexturesHaveTheImageSizeAndKeepTheImage)
{
    SHeld<CNullVideoDriver> driver(newNullDriver());
    // Neither side is a power of two, so the size checks below also show that the texture is not
    // rounded up to 128 by 64.
    SHeld<CSoftwareImage> image(newImage(ECF_A8R8G8B8, 100, 60));
    image->setPixel(3, 2, CColor(0x80112233u));

    // A bare null would not say which overload is meant, so the cast picks the one taking an
    // image.
    EXPECT_EQ(driver->addTexture(static_cast<CSoftwareImage*>(nullptr)), nullptr);
    EXPECT_EQ(driver->createNativeTexture(nullptr), nullptr);
    SHeld<ITexture> texture(driver->addTexture(image.get()));
    ASSERT_NE(texture.get(), nullptr);
    EXPECT_EQ(texture->getSize(), CDimension2d(100, 60));
    EXPECT_EQ(texture->getSourceSize(), CDimension2d(100, 60));
    EXPECT_EQ(texture->getDriverType(), video::EDT_NULL);
    EXPECT_EQ(texture->getFormat(), ECF_A8R8G8B8);
    EXPECT_EQ(texture->getImage(), image.get());
    // One reference belongs to this test and the other to the texture, which keeps its source
    // image.
    EXPECT_EQ(image->getReferenceCount(), 2);
    EXPECT_FALSE(texture->hasMipLevels());
    EXPECT_FALSE(texture->isRenderTexture());

    // The texture's pixels are its own copy: keying them leaves the image alone.
    auto* pixels = static_cast<u8*>(texture->lock(true));
    ASSERT_NE(pixels, nullptr);
    // Rows are packed: 100 pixels of 4 bytes are 400 bytes, so pixel (3, 2) lies at 2 * 400 + 3 *
    // 4 = 812.
    EXPECT_EQ(texture->getPitch(), 400u);
    EXPECT_EQ(loadU32(pixels + 2 * 400 + 3 * 4), 0x80112233u);
    texture->unlock();
    // The key has alpha 0 and the pixel alpha 0x80, yet they match, because keying ignores the
    // alpha on both sides.
    driver->applyColorKey(texture.get(), CColor(0x00112233u));
    EXPECT_EQ(loadU32(static_cast<u8*>(texture->lock(true)) + 2 * 400 + 3 * 4), 0u);
    texture->unlock();
    EXPECT_EQ(image->getPixel(3, 2).color, 0x80112233u);

    // Dropping the image gives its reference back but must leave the texture usable, with its size
    // intact.
    texture->releaseImage();
    EXPECT_EQ(texture->getImage(), nullptr);
    EXPECT_EQ(image->getReferenceCount(), 1);
    EXPECT_EQ(texture->getSize(), CDimension2d(100, 60));

    // The texture format follows the texture flags; with the release flag the image is not kept.
    driver->setTextureFlag(ETF_ALWAYS_16_BIT, true);
    driver->setTextureFlag(ETF_RELEASE_IMAGE, true);
    SHeld<ITexture> small(driver->createNativeTexture(image.get()));
    EXPECT_EQ(small->getFormat(), ECF_A4R4G4B4);
    EXPECT_EQ(small->getImage(), nullptr);
    // A4R4G4B4 takes 2 bytes a pixel, so a row of 100 pixels is 200 bytes, half of the earlier
    // texture.
    EXPECT_EQ(small->getPitch(), 200u);
    EXPECT_EQ(image->getReferenceCount(), 1);
    EXPECT_NE(small->lock(false), nullptr);
    small->unlock();
}

TEST(NullVideoDriver, EmptyTexturesAndImages)
{
    SHeld<CNullVideoDriver> driver(newNullDriver());
    SHeld<ITexture> texture(driver->addTexture(CDimension2d(16, 8), ECF_A1R5G5B5));
    ASSERT_NE(texture.get(), nullptr);
    EXPECT_EQ(texture->getSize(), CDimension2d(16, 8));
    EXPECT_EQ(texture->getFormat(), ECF_A1R5G5B5);
    ASSERT_NE(texture->getImage(), nullptr);
    // The texture made this image itself and is its sole holder.
    EXPECT_EQ(texture->getImage()->getReferenceCount(), 1);

    u8 pixels[2 * 2 * 4] = {1, 2, 3, 4};
    // The last two arguments choose who owns the pixels. With both false the image copies them, so
    // the caller's array may change or go away.
    SHeld<CSoftwareImage> copied(driver->createImage(ECF_A8R8G8B8, CDimension2d(2, 2), pixels, false, false));
    EXPECT_NE(copied->getData(), pixels);
    EXPECT_EQ(copied->getData()[1], 2);
    // The image works directly on the caller's array without owning it. The array is declared
    // before the image and so outlives it.
    SHeld<CSoftwareImage> inPlace(driver->createImage(ECF_A8R8G8B8, CDimension2d(2, 2), pixels, true, false));
    EXPECT_EQ(inPlace->getData(), pixels);
    // Four R5G6B5 pixels need 8 bytes. The array is handed over below and must not be deleted
    // here.
    auto* owned = new u8[8]();
    SHeld<CSoftwareImage> adopted(driver->createImage(ECF_R5G6B5, CDimension2d(2, 2), owned, true, true));
    EXPECT_EQ(adopted->getData(), owned);
}

TEST(NullVideoDriver, ColorKeyFromAColour)
{
    SHeld<CNullVideoDriver> driver(newNullDriver());
    {
        // Two pixels take 8 of the 12 bytes in a row, leaving 4 bytes of padding.
        SHeld<CPaddedTexture> texture(new CPaddedTexture(ECF_A8R8G8B8, 2, 2, 12));
        texture->set32(0, 0, 0x00FF00FFu);
        texture->set32(1, 0, 0x12345678u);
        texture->set32(0, 1, 0x40FF00FFu);
        texture->set32(1, 1, 0x00000000u);
        driver->applyColorKey(texture.get(), CColor(0x00FF00FFu));
        // Alpha is forced on before comparing, in the pixels and in the key.
        EXPECT_EQ(texture->at32(0, 0), 0u);
        // A pixel that does not match still changes: its alpha becomes fully opaque, so 0x12345678
        // turns into 0xFF345678.
        EXPECT_EQ(texture->at32(1, 0), 0xFF345678u);
        EXPECT_EQ(texture->at32(0, 1), 0u);
        EXPECT_EQ(texture->at32(1, 1), 0xFF000000u);
        EXPECT_FALSE(texture->lastLockReadOnly);
        EXPECT_EQ(texture->unlocks, 1);
    }
    {
        SHeld<CPaddedTexture> texture(new CPaddedTexture(ECF_A1R5G5B5, 2, 1, 4));
        // Opaque green is 0x83E0 in this format; the mask clears the top bit, the one alpha bit,
        // leaving 0x03E0. The pixel can match only if that bit is turned on again before
        // comparing.
        texture->set16(0, 0, a8r8g8b8ToA1r5g5b5(0xFF00FF00u) & 0x7FFF);
        texture->set16(1, 0, 0x001F);
        driver->applyColorKey(texture.get(), CColor(0x0000FF00u));
        EXPECT_EQ(texture->at16(0, 0), 0u);
        // Turning on the alpha bit of 0x001F gives 0x801F.
        EXPECT_EQ(texture->at16(1, 0), 0x801Fu);
    }
    // A null texture must be ignored. There is nothing to check afterwards; returning normally is
    // the result.
    driver->applyColorKey(static_cast<ITexture*>(nullptr), CColor(0u));
}

TEST(NullVideoDriver, ColorKeyFromAPixelAddressesRowsByPitch)
{
    SHeld<CNullVideoDriver> driver(newNullDriver());
    // Three pixels wide, rows of five: the key pixel (1, 2) lies at 2 * pitch + 4, not at
    // (1 + 2 * 3) * 4.
    SHeld<CPaddedTexture> texture(new CPaddedTexture(ECF_A8R8G8B8, 3, 3, 20));
    // The loop runs over all five columns, padding included, so that every 4-byte slot holds a
    // different value and a wrong address reads a wrong colour.
    for (s32 y = 0; y < 3; ++y)
        for (s32 x = 0; x < 5; ++x)
            texture->set32(x, y, 0xFF000000u | u32(y * 5 + x));
    texture->set32(1, 2, 0xFFABCDEFu);
    // This has the key's colour with alpha 0, so it must be cleared along with the key pixel
    // itself.
    texture->set32(2, 0, 0x00ABCDEFu);
    driver->applyColorKey(texture.get(), SPosition2d(1, 2));
    EXPECT_EQ(texture->at32(1, 2), 0u);
    EXPECT_EQ(texture->at32(2, 0), 0u);
    EXPECT_EQ(texture->at32(0, 0), 0xFF000000u);
    // This pixel sits at byte 1 * 20 + 2 * 4 = 28, just where an address computed from the width
    // would have looked for the key. That it survives shows the pitch was used.
    EXPECT_EQ(texture->at32(2, 1), 0xFF000007u);

    SHeld<CPaddedTexture> narrow(new CPaddedTexture(ECF_A1R5G5B5, 2, 2, 8));
    // The key pixel has its alpha bit clear while the other one has it set; both must still be
    // treated as the same colour.
    narrow->set16(0, 1, 0x0123);
    narrow->set16(1, 0, 0x8123);
    driver->applyColorKey(narrow.get(), SPosition2d(0, 1));
    EXPECT_EQ(narrow->at16(0, 1), 0u);
    EXPECT_EQ(narrow->at16(1, 0), 0u);
    // An untouched zero pixel becomes opaque black, which in this format is the alpha bit alone.
    EXPECT_EQ(narrow->at16(0, 0), 0x8000u);
}

TEST(NullVideoDriver, ColorKeyFailuresChangeNothing)
{
    SHeld<CNullVideoDriver> driver(newNullDriver());
    struct SCase
    {
        EColorFormat format;
        bool failLock;
        SPosition2d pixel;
        // Text expected somewhere in the log; it also labels the case in failure output.
        const char* line;
    };
    const SCase cases[] = {
        {ECF_R5G6B5, false, SPosition2d(0, 0),
         "ERR: Error: Unsupported texture color format for making color key channel."},
        {ECF_A4R4G4B4, false, SPosition2d(0, 0),
         "ERR: Error: Unsupported texture color format for making color key channel."},
        {ECF_A8R8G8B8, true, SPosition2d(0, 0), "ERR: Could not lock texture for making color key channel."},
        {ECF_A8R8G8B8, false, SPosition2d(4, 0),
         "ERR: Could not make color key channel: the key pixel lies outside"},
        {ECF_A8R8G8B8, false, SPosition2d(0, 4),
         "ERR: Could not make color key channel: the key pixel lies outside"},
        {ECF_A1R5G5B5, false, SPosition2d(-1, 0),
         "ERR: Could not make color key channel: the key pixel lies outside"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.line);
        // A pitch of 16 bytes suits all the formats in the table: it is exact for four 32-bit
        // pixels and leaves 8 bytes of padding for 16-bit ones.
        SHeld<CPaddedTexture> texture(new CPaddedTexture(c.format, 4, 4, 16));
        texture->failLock = c.failLock;
        // The filler is neither zero nor opaque, so both clearing a pixel and forcing its alpha on
        // would show up in the comparison.
        std::fill(texture->pixels.begin(), texture->pixels.end(), u8(0x11));
        const std::vector<u8> before = texture->pixels;
        CLogLines log;
        driver->applyColorKey(texture.get(), c.pixel);
        EXPECT_THAT(log.take(), HasSubstr(c.line));
        EXPECT_EQ(texture->pixels, before);
        // A successful lock must be paired with an unlock even on an error path, while a failed
        // lock must not be followed by one.
        EXPECT_EQ(texture->locks, texture->unlocks + (c.failLock ? 1 : 0));
    }
    SHeld<CPaddedTexture> texture(new CPaddedTexture(ECF_R5G6B5, 4, 4, 8));
    CLogLines log;
    driver->applyColorKey(texture.get(), CColor(0u));
    EXPECT_THAT(log.take(), HasSubstr("Unsupported texture color format"));
    // In this form the format is checked before locking, so an unsupported texture is never
    // touched.
    EXPECT_EQ(texture->locks, 0);
}

TEST(NullVideoDriver, PolygonOutline)
{
    SHeld<CRecordingDriver> driver(new CRecordingDriver());
    // Two corners make no polygon. The call must return before it even switches to 2D mode.
    driver->drawPolygon2D(core::CVector2d(10.0f, 20.0f), 5.0f, CColor(0xFF00FF00u), 2);
    EXPECT_TRUE(driver->draws.empty());
    EXPECT_EQ(driver->twoDModes, 0);

    driver->drawPolygon2D(core::CVector2d(10.0f, 20.0f), 5.0f, CColor(0xFF00FF00u), 4);
    ASSERT_EQ(driver->draws.size(), 1u);
    // This reference is not used once another polygon is drawn, since growing the list may move
    // its elements.
    const CRecordingDriver::SDraw& draw = driver->draws[0];
    EXPECT_EQ(driver->twoDModes, 1);
    // Four corners need five vertices: the last repeats the first so that the strip of four lines
    // closes.
    EXPECT_EQ(draw.vertexCount, 5u);
    EXPECT_EQ(draw.primitiveCount, 4u);
    EXPECT_EQ(draw.primitiveType, EPT_LINE_STRIP);
    EXPECT_EQ(draw.vertexType, 0);
    EXPECT_EQ(draw.indexPointer, nullptr);
    ASSERT_EQ(draw.vertices.size(), 5u);
    // The outline starts at the centre plus the radius along y. Corner i lies at (10 + 5 sin a, 20
    // + 5 cos a) with a = i * 90 degrees, which gives (10, 25), (15, 20), (10, 15), (5, 20) and
    // back to the start.
    const f32 expected[5][2] = {{10, 25}, {15, 20}, {10, 15}, {5, 20}, {10, 25}};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_NEAR(draw.vertices[i].x, expected[i][0], 1e-4f) << i;
        EXPECT_NEAR(draw.vertices[i].y, expected[i][1], 1e-4f) << i;
        EXPECT_EQ(draw.vertices[i].z, 0.0f);
        EXPECT_EQ(draw.vertices[i].color, 0xFF00FF00u);
        EXPECT_EQ(draw.vertices[i].u, 0.0f);
    }
    // The array is cleared each call.
    driver->drawPolygon2D(core::CVector2d(0.0f, 0.0f), 1.0f, CColor(0u), 3);
    EXPECT_EQ(driver->draws[1].vertexCount, 4u);
    // The closing vertex is compared without a tolerance, since the outline must meet its own
    // start exactly.
    EXPECT_EQ(driver->draws[1].vertices[3].y, driver->draws[1].vertices[0].y);
}

TEST(NullVideoDriver, DrawingFormsEndInDrawPrimitives)
{
    SHeld<CRecordingDriver> driver(new CRecordingDriver());
    // The vertex contents play no part in this test; what counts is the type, which the overload
    // must turn into the right vertex type number.
    SNormalVertex normal[3] = {};
    SNormalVertex2TCoords twoUv[3] = {};
    STangentVertex tangent[3] = {};
    const u16 indices[3] = {0, 1, 2};
    driver->drawTriangles(tangent, 3, indices, 1);
    driver->drawTriangles(twoUv, 3, indices, 1);
    driver->drawTriangles(normal, 3, indices, 1);
    driver->drawTriangleFan(twoUv, 3, indices, 1);
    driver->drawTriangleFan(normal, 3, indices, 1);
    ASSERT_EQ(driver->draws.size(), 5u);
    // Pairs of vertex type and primitive type, in call order. The vertex struct decides the first
    // number, and the triangle list (6) or fan (5) form decides the second.
    const std::pair<s32, s32> expected[] = {{4, 6}, {3, 6}, {2, 6}, {3, 5}, {2, 5}};
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(driver->draws[i].vertexType, expected[i].first);
        EXPECT_EQ(driver->draws[i].primitiveType, expected[i].second);
        EXPECT_EQ(driver->draws[i].indexType, 0);
        // The index array is passed through by pointer and not copied.
        EXPECT_EQ(driver->draws[i].indexPointer, indices);
    }

    // A mesh draws its own vertices, indices, counts and types; null draws nothing.
    driver->draws.clear();
    driver->drawMesh(nullptr);
    EXPECT_TRUE(driver->draws.empty());
    SHeld<CRenderBuffer> mesh(new CRenderBuffer());
    SQuadVertex quad[4];
    const u16 quadIndices[6] = {0, 1, 2, 0, 2, 3};
    mesh->append(quad, 4, quadIndices, 6);
    // Six indices make two triangles. The draw takes its count from this field.
    mesh->primitiveCount = 2;
    driver->drawMesh(mesh.get());
    ASSERT_EQ(driver->draws.size(), 1u);
    // The draw must point into the mesh's own arrays, not into the local ones that were appended.
    EXPECT_EQ(driver->draws[0].vertexPointer, mesh->getVertices());
    EXPECT_EQ(driver->draws[0].indexPointer, mesh->getIndices());
    EXPECT_EQ(driver->draws[0].vertexCount, 4u);
    EXPECT_EQ(driver->draws[0].primitiveCount, 2u);
    EXPECT_EQ(driver->draws[0].primitiveType, EPT_TRIANGLES);
    EXPECT_EQ(driver->draws[0].vertexType, 0);
    EXPECT_EQ(driver->draws[0].indexType, 0);
}

namespace
{

// Remembers the positioned image draws the other image forms turn into.
class CImageRecorder : public CNullVideoDriver
{
public:
    CImageRecorder() : CNullVideoDriver(CDimension2d(800, 600), 16, nullptr) {}
    struct SImage
    {
        SPosition2d position;
        CRect<s32> source;
        // The pointer is kept as passed, so a test can check that the very same rectangle arrived.
        // It must not be read after the caller's rectangle is gone.
        const CRect<s32>* clip;
        u32 colour;
        bool alpha;
    };
    using CNullVideoDriver::drawImage2D;
    // Overriding one overload hides the others of that name, so the using declaration above is
    // what lets the tests still call the short forms on this class.
    void drawImage2D(ITexture*, const SPosition2d& position, const CRect<s32>& sourceRect,
                     const CRect<s32>* clipRect, CColor colour, bool useAlphaChannel) override
    {
        images.push_back({position, sourceRect, clipRect, colour.color, useAlphaChannel});
    }
    using CNullVideoDriver::drawRectangle2D;
    void drawRectangle2D(const CRect<s32>& area, CColor upperLeft, CColor upperRight, CColor lowerLeft,
                         CColor lowerRight, const CRect<s32>*) override
    {
        rectangles.push_back(area);
        // Holds the colours of the latest call alone, whereas the areas add up in a list.
        corners = {upperLeft.color, upperRight.color, lowerLeft.color, lowerRight.color};
    }
    std::vector<SImage> images;
    std::vector<CRect<s32>> rectangles;
    std::vector<u32> corners;
};

} // namespace

TEST(NullVideoDriver, ImageRowsAndDefaultsOfTheShortForms)
{
    SHeld<CImageRecorder> driver(new CImageRecorder());
    SHeld<CSoftwareImage> image(newImage(ECF_A8R8G8B8, 30, 20));
    SHeld<ITexture> texture(driver->createNativeTexture(image.get()));

    core::CArray<CRect<s32>> glyphs;
    glyphs.pushBack(CRect<s32>(0, 0, 5, 8));
    glyphs.pushBack(CRect<s32>(5, 0, 12, 8));
    core::CArray<s32> indices;
    // Indices 7 and -1 have no rectangle among the two glyphs; one lies past the end and the other
    // before the start.
    for (s32 i : {1, 0, 7, -1, 1})
        indices.pushBack(i);
    const CRect<s32> clip(0, 0, 100, 100);
    // The 2 is the gap between glyphs. Glyph 1 is 7 wide, so the second image starts at 10 + 7 + 2
    // = 19; glyph 0 is 5 wide, so the third starts at 19 + 5 + 2 = 26. Skipped indices do not move
    // the position.
    driver->drawImageRow2D(texture.get(), SPosition2d(10, 4), glyphs, indices, 2, &clip, CColor(0x80FFFFFFu),
                           true);
    // Indices without a rectangle are skipped.
    ASSERT_EQ(driver->images.size(), 3u);
    EXPECT_EQ(driver->images[0].position, SPosition2d(10, 4));
    EXPECT_EQ(driver->images[0].source, glyphs[1]);
    EXPECT_EQ(driver->images[1].position, SPosition2d(19, 4));
    EXPECT_EQ(driver->images[1].source, glyphs[0]);
    EXPECT_EQ(driver->images[2].position, SPosition2d(26, 4));
    // Compares addresses: the caller's clip rectangle is handed on to each image.
    EXPECT_EQ(driver->images[2].clip, &clip);
    EXPECT_EQ(driver->images[2].colour, 0x80FFFFFFu);
    EXPECT_TRUE(driver->images[2].alpha);

    driver->images.clear();
    driver->drawImage2D(nullptr, SPosition2d(1, 1));
    EXPECT_TRUE(driver->images.empty());
    driver->drawImage2D(texture.get(), SPosition2d(3, 4));
    ASSERT_EQ(driver->images.size(), 1u);
    // The short form fills in the rest: the whole texture as source, no clipping, opaque white and
    // no use of the alpha channel.
    EXPECT_EQ(driver->images[0].source, CRect<s32>(0, 0, 30, 20));
    EXPECT_EQ(driver->images[0].clip, nullptr);
    EXPECT_EQ(driver->images[0].colour, 0xFFFFFFFFu);
    EXPECT_FALSE(driver->images[0].alpha);

    driver->drawRectangle2D(CColor(0x11223344u), CRect<s32>(1, 2, 3, 4), nullptr);
    ASSERT_EQ(driver->rectangles.size(), 1u);
    EXPECT_EQ(driver->rectangles[0], CRect<s32>(1, 2, 3, 4));
    // A single colour is spread over all four corners.
    EXPECT_EQ(driver->corners, std::vector<u32>(4, 0x11223344u));
}

TEST(NullVideoDriver, ViewportFollowsAResizeOnlyWhenItCoveredTheScreen)
{
    SHeld<CNullVideoDriver> driver(newNullDriver());
    // The viewport still covers the whole 640 by 480 screen, so it grows with it.
    driver->onScreenResize(CDimension2d(1024, 768));
    EXPECT_EQ(driver->getScreenSize(), CDimension2d(1024, 768));
    EXPECT_EQ(driver->getViewport(), CRect<s32>(0, 0, 1024, 768));

    // The null driver stores no viewport of its own, so a smaller one comes from a subclass.
    struct SViewportDriver : CNullVideoDriver
    {
        SViewportDriver() : CNullVideoDriver(CDimension2d(800, 600), 16, nullptr) {}
        void setViewport(const CRect<s32>& area) override { m_viewport = area; }
    };
    SHeld<SViewportDriver> other(new SViewportDriver());
    // This viewport is 390 by 290 on an 800 by 600 screen, so a resize must leave it where it is.
    other->setViewport(CRect<s32>(10, 10, 400, 300));
    other->onScreenResize(CDimension2d(1024, 768));
    EXPECT_EQ(other->getViewport(), CRect<s32>(10, 10, 400, 300));
    EXPECT_EQ(other->getScreenSize(), CDimension2d(1024, 768));
    // An offset viewport of the screen's size counts as covering it.
    other->setViewport(CRect<s32>(5, 5, 1029, 773));
    other->onScreenResize(CDimension2d(640, 480));
    EXPECT_EQ(other->getViewport(), CRect<s32>(0, 0, 640, 480));
}

TEST(NullVideoDriver, LightsFogAndRenderTargets)
{
    SHeld<CNullVideoDriver> driver(newNullDriver());
    SLight light;
    light.kind = ELK_SPOT;
    light.outerCone = 30.0f;
    // Adding a light returns its index, counted from 0.
    EXPECT_EQ(driver->addLight(light), 0);
    light.kind = ELK_DIRECTIONAL;
    EXPECT_EQ(driver->addLight(light), 1);
    EXPECT_EQ(driver->getLightCount(), 2u);
    ASSERT_NE(driver->getLight(0), nullptr);
    EXPECT_EQ(driver->getLight(0)->kind, ELK_SPOT);
    EXPECT_EQ(driver->getLight(1)->kind, ELK_DIRECTIONAL);
    // Indices outside the list answer null, both past the end and below zero.
    EXPECT_EQ(driver->getLight(2), nullptr);
    EXPECT_EQ(driver->getLight(-1), nullptr);
    driver->clearLights();
    EXPECT_EQ(driver->getLightCount(), 0u);
    EXPECT_EQ(driver->getLight(0), nullptr);

    // The non-default values differ from the start state in every field, so a field left unset
    // would be noticed.
    driver->setFog(CColor(0xFF102030u), false, 1.0f, 2.0f, 0.5f, true, true);
    EXPECT_EQ(driver->getFog().color, 0xFF102030u);
    EXPECT_EQ(driver->getFog().linear, 0);
    EXPECT_EQ(driver->getFog().start, 1.0f);
    EXPECT_EQ(driver->getFog().end, 2.0f);
    EXPECT_EQ(driver->getFog().density, 0.5f);
    EXPECT_EQ(driver->getFog().pixelFog, 1);
    EXPECT_EQ(driver->getFog().rangeFog, 1);

    // Kind 0 goes to the texture form, which the null driver refuses; other kinds are refused.
    struct STargetDriver : CNullVideoDriver
    {
        STargetDriver() : CNullVideoDriver(CDimension2d(8, 8), 16, nullptr) {}
        using CNullVideoDriver::setRenderTarget;
        // Stands in for a driver that accepts texture targets, which makes it visible whether the
        // form taking a target kind forwards its call here.
        bool setRenderTarget(ITexture* texture, bool back, bool z, CColor colour) override
        {
            calls.push_back({texture, back, z, colour.color});
            return true;
        }
        struct SCall
        {
            ITexture* texture;
            bool back, z;
            u32 colour;
        };
        std::vector<SCall> calls;
    };
    SHeld<STargetDriver> targets(new STargetDriver());
    EXPECT_TRUE(targets->setRenderTarget(ERT_FRAME_BUFFER, true, false, CColor(0x01020304u)));
    ASSERT_EQ(targets->calls.size(), 1u);
    // The frame buffer is expressed as a null texture, with the clear flags and colour passed on
    // unchanged.
    EXPECT_EQ(targets->calls[0].texture, nullptr);
    EXPECT_TRUE(targets->calls[0].back);
    EXPECT_FALSE(targets->calls[0].z);
    EXPECT_EQ(targets->calls[0].colour, 0x01020304u);
    EXPECT_FALSE(targets->setRenderTarget(ERT_AUX_BUFFER_0, true, true, CColor(0u)));
    // The refused kind must not have reached the texture form, so the call list has not grown.
    EXPECT_EQ(targets->calls.size(), 1u);
    // The plain null driver forwards this kind too, but its own texture form answers false.
    EXPECT_FALSE(driver->setRenderTarget(ERT_FRAME_BUFFER, true, true, CColor(0u)));
}

TEST(NullVideoDriver, MaterialShaderTable)
{
    // A core without the null driver's shaders, as a real driver starts.
    SHeld<CRecordingDriver> driver(new CRecordingDriver());
    EXPECT_EQ(driver->getMaterialShaderCount(), 0u);
    // The test keeps the first reference itself and gives it back at the end.
    auto* shader = new IMaterialShader();
    EXPECT_EQ(driver->setMaterialShader(0, shader, nullptr), 0);
    EXPECT_EQ(driver->setMaterialShader(1, shader, nullptr), 1);
    // Index 9 is beyond the two entries present, so the table grows to ten and entries 2 to 8
    // become placeholders without a shader.
    EXPECT_EQ(driver->setMaterialShader(9, shader, nullptr), 9);
    ASSERT_EQ(driver->getMaterialShaderCount(), 10u);
    for (s32 i = 2; i <= 8; ++i)
    {
        EXPECT_STREQ(driver->getMaterialShaderName(i), "null");
        EXPECT_EQ(driver->getMaterialShader(i), nullptr);
    }
    EXPECT_STREQ(driver->getMaterialShaderName(9), "detail_map");
    EXPECT_STREQ(driver->getMaterialShaderName(1), "solid_2layer");
    // One reference is held by the test and one by each of the entries 0, 1 and 9.
    EXPECT_EQ(shader->getReferenceCount(), 4);

    // A null shader is refused and changes nothing.
    EXPECT_EQ(driver->setMaterialShader(12, nullptr, "x"), -1);
    EXPECT_EQ(driver->getMaterialShaderCount(), 10u);

    // Given names win; built-in entries cannot be renamed, added ones can.
    EXPECT_EQ(driver->setMaterialShader(5, shader, "custom"), 5);
    EXPECT_STREQ(driver->getMaterialShaderName(5), "custom");
    driver->setMaterialShaderName(5, "other");
    EXPECT_STREQ(driver->getMaterialShaderName(5), "custom");
    // Entry 30 lies past the built-in names, so without a given name it gets an empty one. The
    // table grows to 31, and the gap, including entry 29, is filled with placeholders.
    EXPECT_EQ(driver->setMaterialShader(30, shader, nullptr), 30);
    EXPECT_STREQ(driver->getMaterialShaderName(30), "");
    EXPECT_STREQ(driver->getMaterialShaderName(29), "null");
    driver->setMaterialShaderName(30, "renamed");
    EXPECT_STREQ(driver->getMaterialShaderName(30), "renamed");
    // Index 31 is one past the end. Naming it must neither fail nor grow the table.
    driver->setMaterialShaderName(31, "beyond");
    EXPECT_EQ(driver->getMaterialShaderCount(), 31u);

    // Replacing an entry drops the old shader; registering the same shader again keeps it alive.
    const s32 before = shader->getReferenceCount();
    EXPECT_EQ(driver->setMaterialShader(30, shader, nullptr), 30);
    EXPECT_EQ(shader->getReferenceCount(), before);
    auto* replacement = new IMaterialShader();
    // This form takes over the caller's reference, so the replacement ends with a count of 1, held
    // by the table, and the test must not release it.
    EXPECT_EQ(driver->addAndDropMaterialShader(30, replacement), 30);
    EXPECT_EQ(driver->getMaterialShader(30), replacement);
    EXPECT_EQ(replacement->getReferenceCount(), 1);
    EXPECT_EQ(shader->getReferenceCount(), before - 1);
    // Gives back the test's reference; the remaining ones belong to the table.
    shader->release();
}

TEST(NullVideoDriver, PrimitiveLimitCheck)
{
    SHeld<CRecordingDriver> driver(new CRecordingDriver());
    driver->maxPrimitives = 100;
    // The limit itself is still allowed; 101 is the first count refused.
    EXPECT_TRUE(driver->checkPrimitiveLimit(100));
    CLogLines log;
    EXPECT_FALSE(driver->checkPrimitiveLimit(101));
    // The spelling in the message is part of the expected text, so the two have to change
    // together.
    EXPECT_THAT(log.take(),
                HasSubstr("ERR: Could not draw triangles, too many primitives(101), maxium is 100."));
}

namespace
{

// A file system that knows a few files by name.
class CFakeFileSystem : public test::CStubFileSystem
{
public:
    // Paths must equal a stored name exactly. Each call returns a new file over the text, and null
    // for an unknown path is what the failure cases below depend on.
    io::IInputFile* openInputFile(const core::CStringW& path) override
    {
        for (const auto& [name, text] : files)
            if (core::CStringW(name.c_str()) == path)
                return test::memoryFileCopy(text.data(), text.size(), path);
        return nullptr;
    }

    std::map<std::u16string, std::string> files;
};

// Records the program texts that reach the text forms.
class CProgramDriver : public CNullVideoDriver
{
public:
    explicit CProgramDriver(io::IVirtualFileSystem* fileSystem)
        : CNullVideoDriver(CDimension2d(8, 8), 16, fileSystem)
    {
    }
    using CNullVideoDriver::addAssemblyMaterial;
    using CNullVideoDriver::addShadingLanguageMaterial;
    // The result is 40 plus the base material, and the assembly form below uses 50, so a returned
    // number tells both which form was reached and that the base material arrived.
    s32 addShadingLanguageMaterial(const char* vertexProgram, const char* vertexEntry, s32,
                                   const char* pixelProgram, const char*, s32, IShaderConstantCallback*,
                                   s32 baseMaterial, s32) override
    {
        // A std::string cannot be built from a null pointer, so a missing program is recorded as a
        // marker text.
        texts.push_back(vertexProgram ? vertexProgram : "<none>");
        texts.push_back(pixelProgram ? pixelProgram : "<none>");
        entry = vertexEntry ? vertexEntry : "";
        return 40 + baseMaterial;
    }
    s32 addAssemblyMaterial(const char* vertexProgram, const char* pixelProgram, IShaderConstantCallback*,
                            s32 baseMaterial, s32) override
    {
        texts.push_back(vertexProgram ? vertexProgram : "<none>");
        texts.push_back(pixelProgram ? pixelProgram : "<none>");
        return 50 + baseMaterial;
    }
    std::vector<std::string> texts;
    std::string entry;
};

} // namespace

TEST(NullVideoDriver, ShaderProgramFactoryTextFormsAreUnavailable)
{
    SHeld<CNullVideoDriver> driver(newNullDriver());
    CLogLines log;
    EXPECT_EQ(driver->addShadingLanguageMaterial("v", "main", 0, "p", "main", 0, nullptr, 0, 0), -1);
    EXPECT_EQ(driver->addAssemblyMaterial("v", "p", nullptr, 0, 0), -1);
    // Both messages are searched for, so the log is taken once and kept.
    const std::string lines = log.take();
    EXPECT_THAT(lines,
                HasSubstr("INF: High level shader materials not available (yet) in this driver, sorry"));
    EXPECT_THAT(lines, HasSubstr("INF: Shader materials not implemented yet in this driver, sorry."));
}

TEST(NullVideoDriver, ShaderProgramFactoryReadsFilesAndPaths)
{
    auto* fileSystem = new CFakeFileSystem();
    fileSystem->files[u"shaders/a.vert"] = "vertex text";
    fileSystem->files[u"shaders/a.frag"] = "pixel text";
    SHeld<CProgramDriver> driver(new CProgramDriver(fileSystem));
    // The driver holds a reference of its own next to the test's. After the release below the
    // driver alone keeps the file system alive.
    EXPECT_EQ(fileSystem->getReferenceCount(), 2);
    fileSystem->release();

    // The same file object for both programs is read twice, rewound in between.
    const char both[] = "shared program";
    // The terminating zero is left out, so the file holds just the 14 characters. The driver has
    // to end the text itself before passing it on as a C string.
    auto* data = new u8[sizeof both - 1];
    std::memcpy(data, both, sizeof both - 1);
    SHeld<io::CMemoryFile> file(new io::CMemoryFile(data, sizeof both - 1, core::CStringW(u"mem"), true));
    // The casts pick the overload taking files. Without rewinding, the second read would start at
    // the end of the file and give no text. The result is 40 + base material 2.
    EXPECT_EQ(driver->addShadingLanguageMaterial(static_cast<io::IInputFile*>(file.get()), "vs", 0,
                                                 static_cast<io::IInputFile*>(file.get()), "ps", 0, nullptr,
                                                 2, 0),
              42);
    EXPECT_EQ(driver->texts, (std::vector<std::string>{"shared program", "shared program"}));
    EXPECT_EQ(driver->entry, "vs");

    driver->texts.clear();
    // Paths go through the file system given at construction, and the texts end in the assembly
    // form: 50 + base material 1 = 51.
    EXPECT_EQ(driver->addAssemblyMaterial(u"shaders/a.vert", u"shaders/a.frag", nullptr, 1, 0), 51);
    EXPECT_EQ(driver->texts, (std::vector<std::string>{"vertex text", "pixel text"}));

    // A null path is passed on as no program.
    driver->texts.clear();
    // The cast selects the path overload, as a bare null could also mean a text or a file.
    EXPECT_EQ(driver->addShadingLanguageMaterial(
                  u"shaders/a.vert", "main", 0, static_cast<const wchar*>(nullptr), "main", 0, nullptr, 0, 0),
              40);
    EXPECT_EQ(driver->texts, (std::vector<std::string>{"vertex text", "<none>"}));

    // A path that does not open gives -1 after a warning, and nothing reaches the text form.
    driver->texts.clear();
    {
        CLogLines log;
        EXPECT_EQ(driver->addShadingLanguageMaterial(u"missing.vert", "main", 0, u"shaders/a.frag", "main", 0,
                                                     nullptr, 0, 0),
                  -1);
        EXPECT_THAT(log.take(), HasSubstr("WRN: Could not open vertex shader program file: missing.vert"));
    }
    {
        CLogLines log;
        // The vertex program opens here, but one missing program is enough to fail the whole call.
        EXPECT_EQ(driver->addAssemblyMaterial(u"shaders/a.vert", u"missing.frag", nullptr, 0, 0), -1);
        EXPECT_THAT(log.take(), HasSubstr("WRN: Could not open pixel shader program file: missing.frag"));
    }
    EXPECT_TRUE(driver->texts.empty());

    // Without a file system no path opens.
    SHeld<CProgramDriver> bare(new CProgramDriver(nullptr));
    CLogLines log;
    EXPECT_EQ(bare->addAssemblyMaterial(u"shaders/a.vert", static_cast<const wchar*>(nullptr), nullptr, 0, 0),
              -1);
    EXPECT_THAT(log.take(), HasSubstr("Could not open vertex shader program file: shaders/a.vert"));
}
