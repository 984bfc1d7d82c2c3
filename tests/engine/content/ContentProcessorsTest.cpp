/*
 * Checks how the engine's content processors load, cache, save and follow the video driver, using
 * a content manager over an in-memory file system. The fixture stores one small PNG, registers the
 * processors with a driver that pads its textures, and gives them to the content manager. Tests
 * ask for content through getContent and release what they get, while objects looked up in the
 * cache are only borrowed. A driver change reaches the cached textures as an event sent to both
 * managers. Several tests compare reference counts, so one missing or extra release changes their
 * results.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/content/ContentManager.h"
#include "engine/content/ContentProcessorsManager.h"
#include "engine/core/Event.h"
#include "engine/device/EngineContentProcessors.h"
#include "engine/scene/NodeFactory.h"
#include "engine/video/AtlasTexture.h"
#include "engine/video/ImageProcessor.h"
#include "engine/video/NullVideoDriver.h"
#include "engine/video/SoftwareImage.h"
#include "engine/video/Texture.h"
#include "engine/video/TextureContent.h"
#include "tests/engine/video/ImageTestFiles.h"
#include "tests/support/MemoryFileSystem.h"

using namespace krv;
using namespace krv::content;
using krv::core::CStringW;

namespace
{

// A texture enlarged to the next powers of two, keeping its image like the null driver's.
class CPaddedTexture : public video::ITexture
{
public:
    CPaddedTexture(video::CSoftwareImage* image, s32 driverType) : m_image(image), m_driverType(driverType)
    {
        // The texture shares the caller's image instead of copying it, so it needs its own
        // reference; the caller may release the image straight afterwards.
        m_image->addReference();
        m_source = image->getSize();
        // Each side starts at 1 and doubles until it is no smaller than the source, so 100 by 50
        // becomes 128 by 64. A side that is already a power of two keeps its size.
        m_size = core::CDimension2d(1, 1);
        while (m_size.width < m_source.width)
            m_size.width *= 2;
        while (m_size.height < m_source.height)
            m_size.height *= 2;
    }
    ~CPaddedTexture() override { safeDrop(m_image); }
    // There is no pixel memory behind this texture, so lock gives nullptr and getPitch gives 0.
    // Code under test must not write through it.
    void* lock(bool) override { return nullptr; }
    void unlock() override {}
    // The source size and the padded size differ on purpose: atlas uv coordinates must be the
    // ratio of the two, here 100 / 128 and 50 / 64, both 0.78125.
    const core::CDimension2d& getSourceSize() const override { return m_source; }
    const core::CDimension2d& getSize() const override { return m_size; }
    s32 getDriverType() const override { return m_driverType; }
    video::EColorFormat getFormat() const override { return video::ECF_A8R8G8B8; }
    u32 getPitch() const override { return 0; }
    void rebuildMipMaps() override {}
    video::CSoftwareImage* getImage() const override { return m_image; }
    // Drops the same reference as the destructor, so the count stays balanced only if safeDrop
    // clears the pointer it is given.
    void releaseImage() override { safeDrop(m_image); }

private:
    video::CSoftwareImage* m_image;
    s32 m_driverType;
    core::CDimension2d m_source;
    core::CDimension2d m_size;
};

// A driver of the given type whose textures are padded to powers of two.
class CPaddingDriver : public video::CNullVideoDriver
{
public:
    explicit CPaddingDriver(s32 type)
        : video::CNullVideoDriver(core::CDimension2d(800, 600), 32, nullptr), m_type(type)
    {
    }
    video::ITexture* createNativeTexture(video::CSoftwareImage* image) override
    {
        // Counts calls, including one with a null image that yields no texture. Tests read it to
        // tell a cached texture from one that was made again.
        ++texturesMade;
        return image != nullptr ? new CPaddedTexture(image, m_type) : nullptr;
    }
    // Reports the type given to the constructor, and the textures carry the same type, so driver
    // and textures agree.
    s32 getDriverType() const override { return m_type; }
    s32 texturesMade = 0;

private:
    s32 m_type;
};

class ContentProcessorsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fileSystem = new test::CMemoryFileSystem();
        driver = new CPaddingDriver(video::EDT_OPENGL);
        factory = new scene::CNodeFactory();
        processors = new CContentProcessorsManager();
        registerEngineContentProcessors(*processors, driver, nullptr, fileSystem, factory);
        manager = new CContentManager(driver, fileSystem, processors);
        // Together with the reference from new, the fixture now owns two references to the
        // processors, which is why TearDown releases them twice.
        processors->addReference();
        // Pixels are opaque and hold their column in the low byte, so column 99 is 0xFF000063.
        video::CSoftwareImage* image =
            test::makeImage(video::ECF_A8R8G8B8, 100, 50, [](s32 x, s32) { return 0xFF000000u | u32(x); });
        const test::Bytes png = test::encodePng(image);
        image->release();
        // Building the string from a range keeps the zero bytes inside the PNG; a plain C string
        // would end at the first one.
        fileSystem->add(u"images/a.png", std::string(png.begin(), png.end()));
    }
    void TearDown() override
    {
        // The content manager goes first because it was built on the driver, the file system and
        // the processors, which are released after it.
        manager->release();
        processors->release();
        processors->release();
        factory->release();
        driver->release();
        fileSystem->release();
    }

    // The device's order: the processors manager (priority -1) first, then the content manager.
    void sendDriverEvent(CEvent* event)
    {
        // Takes over the caller's reference and releases it only after the last of the four calls.
        // onEvent addresses a manager itself, while propagateDown carries the event to what hangs
        // below it, so both are needed.
        processors->onEvent(event);
        processors->propagateDown(1, event);
        manager->onEvent(event);
        manager->propagateDown(1, event);
        event->release();
    }

    CTextureContent* cachedTexture(const char16_t* path)
    {
        // The result is borrowed: callers don't release it and may use it only while something
        // else keeps the object alive. It is nullptr when nothing is cached under the path or the
        // object has another class.
        return dynamic_cast<CTextureContent*>(
            manager->findCached(ECT_TEXTURE, SContentKey(manager, CStringW(path))));
    }

    test::CMemoryFileSystem* fileSystem = nullptr;
    CPaddingDriver* driver = nullptr;
    scene::CNodeFactory* factory = nullptr;
    CContentProcessorsManager* processors = nullptr;
    CContentManager* manager = nullptr;
};

TEST_F(ContentProcessorsTest, TheEngineProcessorsAreRegisteredInOrder)
{
    const struct
    {
        const char* code;
        bool built;
        s32 priority;
    } types[] = {{"itex", true, 1}, {"atex", true, 0}, {"atxc", true, 0}, {"imag", true, 0},
                 {"snod", true, 0}, {"font", true, 0}, {"prtc", true, 0}, {"pemt", true, 0},
                 {"isnd", true, 1}, {"sndp", true, 0}};
    for (const auto& type : types)
    {
        // Packs the four letters with the first in the lowest byte, so "itex" becomes 0x78657469.
        // The u8 casts keep a negative char from spreading its sign into the higher bytes.
        const u32 code = u32(u8(type.code[0])) | u32(u8(type.code[1])) << 8 | u32(u8(type.code[2])) << 16 |
                         u32(u8(type.code[3])) << 24;
        // Borrowed as well: the count of 1 expected below would fail if getProcessor added a
        // reference for its caller.
        IContentProcessor* processor = processors->getProcessor(code);
        EXPECT_EQ(processor != nullptr, type.built) << type.code;
        if (processor == nullptr)
            continue;
        EXPECT_EQ(processor->getContentType(), code);
        EXPECT_EQ(processor->getPriority(), type.priority) << type.code;
        // The manager holds the only reference.
        EXPECT_EQ(processor->getReferenceCount(), 1) << type.code;
        // The processors that keep a driver take device events.
        const bool device = code != ECT_IMAGE && code != ECT_SOUND_PACK && code != ECT_PARTICLE_COLLECTION &&
                            code != ECT_PARTICLE_EMITTER && code != ECT_ATLAS_COLLECTION && code != ECT_FONT;
        // The condition above rules out six of the ten types, so the other four must accept device
        // events.
        EXPECT_EQ(processor->acceptsCategory(EVENT_CATEGORY_DEVICE), device) << type.code;
    }
    // The loop only looks up known codes; the total also catches a processor registered under a
    // code missing from the table.
    EXPECT_EQ(processors->getProcessorCount(), 10u);
    EXPECT_TRUE(processors->acceptsCategory(EVENT_CATEGORY_DEVICE));

    // A second processor for a type is refused; the first stays.
    IContentProcessor* first = processors->getProcessor(ECT_IMAGE);
    CImageProcessor* second = new CImageProcessor();
    processors->registerProcessor(second);
    EXPECT_EQ(processors->getProcessor(ECT_IMAGE), first);
    // A refused processor stays with its caller, so the test has to release it itself.
    EXPECT_EQ(second->getReferenceCount(), 1);
    second->release();
}

TEST_F(ContentProcessorsTest, AnAtlasTextureCachesItsImageAndTextureUnderOneName)
{
    IContentObject* object = manager->getContent(ECT_ATLAS_TEXTURE, CStringW(u"images/a.png"), false);
    scene::SAtlasTexture* atlas = dynamic_cast<scene::SAtlasTexture*>(object);
    ASSERT_NE(atlas, nullptr);
    // 100 by 50 pixels in a 128 by 64 texture.
    EXPECT_EQ(atlas->uvRect, core::CRect<f32>(0.0f, 0.0f, 0.78125f, 0.78125f));
    // The prefix is the path without its extension, and -1 is the frame number for a name that
    // carries none.
    EXPECT_EQ(atlas->namePrefix, CStringW(u"images/a"));
    EXPECT_EQ(atlas->frameNumber, -1);

    const SContentKey key(manager, CStringW(u"images/a.png"));
    // One key finds three different objects, because the cache looks things up by type and key
    // together.
    for (u32 type : {ECT_IMAGE, ECT_TEXTURE, ECT_ATLAS_TEXTURE})
        EXPECT_NE(manager->findCached(type, key), nullptr) << type;
    CTextureContent* texture = cachedTexture(u"images/a.png");
    ASSERT_NE(texture, nullptr);
    // The atlas points to the cached texture content itself, not to a second copy.
    EXPECT_EQ(atlas->texture, texture);
    EXPECT_EQ(texture->sourceName, CStringW(u"images/a.png"));
    EXPECT_TRUE(texture->keepsImage);
    // Shared: the same objects come again.
    IContentObject* again = manager->getContent(ECT_ATLAS_TEXTURE, CStringW(u"images/a.png"), false);
    EXPECT_EQ(again, object);
    // A cache hit hands out a reference too, so both results are released although they are the
    // same object.
    again->release();
    object->release();
    // Two atlas requests made a single texture.
    EXPECT_EQ(driver->texturesMade, 1);
}

TEST_F(ContentProcessorsTest, TexturesFollowTheVideoDriver)
{
    // This reference is held across the driver changes below, so the pointer in texture stays
    // valid until it is released.
    IContentObject* object = manager->getContent(ECT_TEXTURE, CStringW(u"images/a.png"), false);
    ASSERT_NE(object, nullptr);
    CTextureContent* texture = cachedTexture(u"images/a.png");
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(texture->texture, nullptr);

    sendDriverEvent(new CEventSystemDeviceVideoDriverRelease());
    // Only the inner texture is dropped; the content object survives and waits for another driver.
    EXPECT_EQ(texture->texture, nullptr);
    // Without a driver nothing is made; a cached texture object without texture gives no atlas.
    EXPECT_EQ(manager->getContent(ECT_TEXTURE, CStringW(u"images/b.png"), false), nullptr);
    IContentObject* atlas = manager->getContent(ECT_ATLAS_TEXTURE, CStringW(u"images/a.png"), false);
    EXPECT_EQ(atlas, nullptr);
    // Does nothing when the expectation above holds, and avoids a leak if an atlas came back after
    // all.
    safeDrop(atlas);

    // The null driver makes no textures again.
    video::CNullVideoDriver* nullDriver = new video::CNullVideoDriver(core::CDimension2d(8, 8), 32, nullptr);
    sendDriverEvent(new CEventSystemDeviceVideoDriverCreate(nullDriver));
    EXPECT_EQ(texture->texture, nullptr);
    sendDriverEvent(new CEventSystemDeviceVideoDriverRelease());
    // The processors let go of the null driver; only this test holds it now.
    EXPECT_EQ(nullDriver->getReferenceCount(), 1);
    nullDriver->release();

    CPaddingDriver* newDriver = new CPaddingDriver(video::EDT_OPENGL);
    sendDriverEvent(new CEventSystemDeviceVideoDriverCreate(newDriver));
    // The content object obtained before the first driver was released has its texture again,
    // without a new getContent call.
    ASSERT_NE(texture->texture, nullptr);
    EXPECT_EQ(newDriver->texturesMade, 1);
    EXPECT_EQ(texture->texture->getSize(), core::CDimension2d(128, 64));
    object->release();
    // With the test's reference gone and the cache emptied, the release event must leave the test
    // as the sole owner of the new driver.
    manager->clearCache();
    sendDriverEvent(new CEventSystemDeviceVideoDriverRelease());
    EXPECT_EQ(newDriver->getReferenceCount(), 1);
    newDriver->release();
}

TEST_F(ContentProcessorsTest, ImagesLoadAndSaveThroughTheCodecs)
{
    fileSystem->add(u"broken.png", "not an image");
    ::testing::internal::CaptureStdout();
    // Runs while stdout is captured, since a failed load is reported both by nullptr and by a
    // warning in the log.
    EXPECT_EQ(manager->getContent(ECT_IMAGE, CStringW(u"broken.png"), false), nullptr);
    const std::string log = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(log.find("WRN: Can't load image: broken.png"), std::string::npos) << log;

    IContentObject* image = manager->getContent(ECT_IMAGE, CStringW(u"images/a.png"), false);
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(manager->saveContent(ECT_IMAGE, image, CStringW(u"copy.png"), nullptr));
    // The image is the same as in the successful save; only the extension differs, and one without
    // a codec makes the save fail.
    EXPECT_FALSE(manager->saveContent(ECT_IMAGE, image, CStringW(u"copy.unknown"), nullptr));
    // Textures and atlas textures are never written.
    EXPECT_FALSE(manager->saveContent(ECT_TEXTURE, image, CStringW(u"t.png"), nullptr));
    image->release();

    // Reads back what was just saved, so the file must be a decodable PNG. The size is compared,
    // the pixels are not.
    IContentObject* copy = manager->getContent(ECT_IMAGE, CStringW(u"copy.png"), false);
    video::CSoftwareImage* read = dynamic_cast<video::CSoftwareImage*>(copy);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->getSize(), core::CDimension2d(100, 50));
    copy->release();
}

TEST_F(ContentProcessorsTest, TheRegisteredProcessorsHoldWhatTheyWereMadeWith)
{
    // The fixture's own processors already hold these objects, so the test compares against
    // starting counts instead of fixed numbers.
    const s32 before = factory->getReferenceCount();
    const s32 driverBefore = driver->getReferenceCount();
    CContentProcessorsManager* other = new CContentProcessorsManager();
    registerEngineContentProcessors(*other, driver, nullptr, fileSystem, factory);
    // The scene-node processor.
    EXPECT_EQ(factory->getReferenceCount(), before + 1);
    // The 'itex', 'atex' and 'snod' processors.
    EXPECT_EQ(driver->getReferenceCount(), driverBefore + 3);

    // The manager has no handlers of its own; the processors follow the driver through
    // propagateDown.
    CEvent* release = new CEventSystemDeviceVideoDriverRelease();
    EXPECT_FALSE(other->onEvent(release));
    EXPECT_EQ(driver->getReferenceCount(), driverBefore + 3);
    // The processors drop the driver here, yet the result is false: handling the event doesn't
    // consume it.
    EXPECT_FALSE(other->propagateDown(1, release));
    release->release();
    EXPECT_EQ(driver->getReferenceCount(), driverBefore);
    CEvent* create = new CEventSystemDeviceVideoDriverCreate(driver);
    EXPECT_FALSE(other->propagateDown(1, create));
    // Released before the count is read, so that a reference held by the event itself could not
    // distort it.
    create->release();
    EXPECT_EQ(driver->getReferenceCount(), driverBefore + 3);

    other->release();
    EXPECT_EQ(factory->getReferenceCount(), before);
    EXPECT_EQ(driver->getReferenceCount(), driverBefore);

    CContentProcessorsManager* empty = new CContentProcessorsManager();
    // Registration must accept null for all four dependencies and still install the full set.
    registerEngineContentProcessors(*empty, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getProcessorCount(), 10u);
    empty->release();
}

} // namespace
