/*
 * Checks the audio driver that makes no sound: what it reports about itself, which events it
 * accepts, and how its two ways of creating a sound relate. A counting subclass overrides the file
 * form and the frame update, so a test can see whether a call through the path form or the event
 * table arrives there. Reference counts on the in-memory file system show that the driver holds it
 * only while it lives.
 */
#include <gtest/gtest.h>

#include "engine/audio/NullAudioDriver.h"
#include "engine/content/ContentKey.h"
#include "engine/core/Event.h"
#include "engine/device/DeviceParameters.h"
#include "tests/support/MemoryFileSystem.h"

using namespace krv;

namespace
{

// Counts what reaches the file form and the update, so that the interface's paths show.
class CCountingDriver : public sound::CNullAudioDriver
{
public:
    explicit CCountingDriver(io::IVirtualFileSystem* fileSystem)
        : sound::CNullAudioDriver(SAudioParameters(), fileSystem, nullptr)
    {
    }
    sound::ISound* createSound(io::IInputFile* file, const content::SContentKey& key) override
    {
        ++fileForms;
        lastFile = file;
        // The base still gives the result, so counting does not change what the caller receives.
        return sound::CNullAudioDriver::createSound(file, key);
    }
    using sound::CNullAudioDriver::createSound;
    // Overridden to show that the event table dispatches to the most derived method; false lets
    // the event go on to other handlers.
    bool onUpdate(CEventSystemFlowUpdate* event) override
    {
        updates.push_back(event->elapsedMs);
        return false;
    }
    int fileForms = 0;
    io::IInputFile* lastFile = nullptr;
    std::vector<s32> updates;
};

TEST(NullAudioDriver, MakesNoSoundsAndKeepsItsThreshold)
{
    // This driver must work without a file system or decoders: the path form below then gives null
    // as well.
    sound::CNullAudioDriver driver(SAudioParameters(), nullptr, nullptr);
    EXPECT_EQ(driver.getName(), core::CString("Null audio device"));
    EXPECT_FALSE(driver.isActive());
    driver.setActive(true);
    EXPECT_FALSE(driver.isActive());
    EXPECT_TRUE(driver.acceptsCategory(EVENT_CATEGORY_DEVICE));
    EXPECT_TRUE(driver.acceptsCategory(EVENT_CATEGORY_SYSTEM_FLOW));
    EXPECT_FALSE(driver.acceptsCategory(EVENT_CATEGORY_SOUND));

    EXPECT_EQ(driver.getStreamingThreshold(), 0x40000u);
    // Both ends of the unsigned range are stored as given, with no clamping.
    for (u32 threshold : {0u, 0xFFFFFFFFu, 1234u})
    {
        driver.setStreamingThreshold(threshold);
        EXPECT_EQ(driver.getStreamingThreshold(), threshold);
    }

    io::CMemoryFile file(nullptr, 0, core::CStringW(u"a.wav"), false);
    EXPECT_EQ(driver.createSound(&file, content::SContentKey()), nullptr);
    EXPECT_EQ(driver.createSound(core::CStringW(u"a.wav"), content::SContentKey()), nullptr);
}

TEST(NullAudioDriver, ThePathFormOpensTheFileForTheFileFormAndLetsItGo)
{
    test::CMemoryFileSystem* fileSystem = new test::CMemoryFileSystem();
    fileSystem->add(u"sounds/a.wav", "RIFF");
    CCountingDriver* driver = new CCountingDriver(fileSystem);
    // One reference is the test's own and one the driver's; releasing the driver brings the count
    // back to 1.
    EXPECT_EQ(fileSystem->getReferenceCount(), 2);

    // A path that does not open never reaches the file form.
    EXPECT_EQ(driver->createSound(core::CStringW(u"sounds/missing.wav"), content::SContentKey()), nullptr);
    EXPECT_EQ(driver->fileForms, 0);

    EXPECT_EQ(driver->createSound(core::CStringW(u"sounds/a.wav"), content::SContentKey()), nullptr);
    EXPECT_EQ(driver->fileForms, 1);
    // The failed attempt is recorded too, so the missing file is entry 0 and this one is entry 1.
    ASSERT_EQ(fileSystem->opened.size(), 2u);
    EXPECT_EQ(fileSystem->opened[1], u"sounds/a.wav");

    // The frame update reaches the driver's own onUpdate through the event table and goes on.
    CEventSystemFlowUpdate update(16);
    CEventSystemFlowRender render;
    EXPECT_FALSE(driver->onEvent(&update));
    EXPECT_FALSE(driver->onEvent(&render));
    // A single entry proves that the render event did not reach the update method.
    EXPECT_EQ(driver->updates, std::vector<s32>{16});

    driver->release();
    EXPECT_EQ(fileSystem->getReferenceCount(), 1);
    fileSystem->release();
}

} // namespace
