/*
 * Feeds small sound packs, written as XML text, through the content manager and checks the cues
 * they turn into. The fixture supplies the file system, the audio driver, the sound manager and
 * the helpers that store, load and register a pack. The usual path is to store a pack with its
 * sound files, load it, inspect its cues and release it. The last two tests replace or take away
 * the audio driver through device events and check what loading gives afterwards.
 */
#include <gtest/gtest.h>

#include "engine/audio/SoundPackProcessor.h"
#include "engine/audio/SoundProcessor.h"
#include "tests/engine/audio/AudioTestSupport.h"

using namespace krv;
using krv::core::CStringW;
using krv::test::AudioTest;
using krv::test::CRecordingSound;

namespace
{

// Walks the cues in index order, so of two cues with one name the one with the lower index is
// returned. A name that no cue has gives null. The pointer is borrowed from the pack and is not
// released by the caller.
sound::CSoundCue* cueOf(sound::CSoundPack* pack, const char* name)
{
    for (u32 i = 0; i < pack->getCueCount(); ++i)
    {
        if (pack->getCue(i)->getName() == core::CNameId(core::CString(name)))
            return pack->getCue(i);
    }
    return nullptr;
}

// The static cast holds only while the fixture's recording driver makes the sounds, so this must
// not be used on variants from another driver. The order follows the variant index, and a cue
// without variants gives an empty list.
std::vector<std::string> variantNames(const sound::CSoundCue* cue)
{
    std::vector<std::string> names;
    for (u32 i = 0; i < cue->getVariantCount(); ++i)
        names.push_back(static_cast<CRecordingSound*>(cue->getVariant(i))->name);
    return names;
}

using SoundPackTest = AudioTest;

TEST_F(SoundPackTest, CuesReadTheirAttributesExactly)
{
    addPack(R"(<SoundPack>
  <SoundCue Name="Plain"><Sound Filename="a.wav"/></SoundCue>
  <SoundCue Name="Set" GroupID="2" Vol="0.5" Loop="true" TrackPlayStates="true"><Sound Filename="a.wav"/></SoundCue>
  <SoundCue Name="Capital" Loop="True" TrackPlayStates="TRUE"><Sound Filename="a.wav"/></SoundCue>
</SoundPack>)",
            {u"sounds/a.wav"});
    sound::CSoundPack* pack = loadPack();
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(pack->getContentType(), content::ECT_SOUND_PACK);
    EXPECT_EQ(pack->contentFlags, u32(content::ECOF_SHARED));
    ASSERT_EQ(pack->getCueCount(), 3u);

    // Plain shows the values a cue has without the attributes: -1 for no group, a volume of 1 and
    // both flags off.
    const struct
    {
        const char* name;
        s32 group;
        f32 volume;
        bool loop;
        bool track;
    } cases[] = {
        {"Plain", -1, 1.0f, false, false},
        {"Set", 2, 0.5f, true, true},
        // Only "true" itself counts.
        {"Capital", -1, 1.0f, false, false},
    };
    for (const auto& c : cases)
    {
        sound::CSoundCue* cue = cueOf(pack, c.name);
        ASSERT_NE(cue, nullptr) << c.name;
        EXPECT_EQ(cue->getGroup(), c.group) << c.name;
        EXPECT_FLOAT_EQ(cue->getVolume(), c.volume) << c.name;
        EXPECT_EQ(cue->isLooping(), c.loop) << c.name;
        EXPECT_EQ(cue->getTrackPlayStates(), c.track) << c.name;
        EXPECT_EQ(cue->getManager(), nullptr) << c.name;
        EXPECT_EQ(cue->getPlayState(), 0) << c.name;
    }
    pack->release();
}

TEST_F(SoundPackTest, VariantsResolveAgainstThePackFolderAndMissingFilesAreLeftOut)
{
    addPack(R"(<SoundPack>
  <SoundCue Name="Steps">
    <Sound Filename="step1.wav"/>
    <Comment/>
    <Sound Filename="missing.wav"/>
    <Sound Filename="music/step2.ogg"/>
  </SoundCue>
  <SoundCue Name="Empty"></SoundCue>
</SoundPack>)",
            {u"sounds/step1.wav", u"sounds/music/step2.ogg"});
    sound::CSoundPack* pack = loadPack();
    ASSERT_NE(pack, nullptr);
    // Three sounds are listed but missing.wav has no file, so two variants remain in document
    // order, and the Comment element between them adds nothing.
    EXPECT_EQ(variantNames(cueOf(pack, "Steps")), (std::vector<std::string>{"step1", "step2"}));
    EXPECT_EQ(cueOf(pack, "Empty")->getVariantCount(), 0u);
    // "sounds/" comes from the folder of the pack, and the subfolder in the Filename attribute is
    // kept behind it.
    EXPECT_EQ(fileSystem->opened.back(), u"sounds/music/step2.ogg");
    pack->release();

    // Shared: the second request is the cached pack.
    sound::CSoundPack* again = loadPack();
    sound::CSoundPack* third = loadPack();
    EXPECT_EQ(again, third);
    again->release();
    third->release();
}

TEST_F(SoundPackTest, ASelfClosingCueHasNoVariantsAndLeavesTheNextCueItsOwn)
{
    // A self-closing element has no end tag of its own. A reader that waited for one would still
    // be inside Silent when Click begins and would hand click.wav to the wrong cue.
    addPack(R"(<SoundPack>
  <SoundCue Name="Silent" GroupID="3"/>
  <SoundCue Name="Click"><Sound Filename="click.wav"/></SoundCue>
</SoundPack>
<SoundCue Name="After"><Sound Filename="click.wav"/></SoundCue>)",
            {u"sounds/click.wav"});
    sound::CSoundPack* pack = loadPack();
    ASSERT_NE(pack, nullptr);
    // The closing "SoundPack" ends the reading: the cue after it is not read.
    ASSERT_EQ(pack->getCueCount(), 2u);
    EXPECT_EQ(cueOf(pack, "Silent")->getGroup(), 3);
    EXPECT_EQ(cueOf(pack, "Silent")->getVariantCount(), 0u);
    EXPECT_EQ(variantNames(cueOf(pack, "Click")), std::vector<std::string>{"click"});
    pack->release();
}

TEST_F(SoundPackTest, TheStreamingTypeSetsTheThresholdWhileItsCueLoads)
{
    // 5000 differs from both values the types set, so a threshold left behind by a cue would show.
    driver->setStreamingThreshold(5000);
    addPack(R"(<SoundPack>
  <SoundCue Name="Stream" StreamingType="1"><Sound Filename="a.wav"/></SoundCue>
  <SoundCue Name="Static" StreamingType="2"><Sound Filename="b.wav"/></SoundCue>
  <SoundCue Name="Driver" StreamingType="7"><Sound Filename="c.wav"/></SoundCue>
  <SoundCue Name="Default"><Sound Filename="d.wav"/></SoundCue>
</SoundPack>)",
            {u"sounds/a.wav", u"sounds/b.wav", u"sounds/c.wav", u"sounds/d.wav"});
    sound::CSoundPack* pack = loadPack();
    ASSERT_NE(pack, nullptr);
    // Each entry is a sound's name and the threshold in force when it was made. Type 1 lowers it
    // to 0, type 2 raises it to the largest u32, and type 7 or no type leaves the driver's own
    // 5000. That c gets 5000 right after b shows that the value is put back between cues.
    EXPECT_EQ(driver->thresholds, (std::vector<std::string>{"a 0", "b 4294967295", "c 5000", "d 5000"}));
    EXPECT_EQ(driver->getStreamingThreshold(), 5000u);
    pack->release();
}

TEST_F(SoundPackTest, RegisteringKeepsTheFirstCueOfANameAndUnregisteringTakesThemOut)
{
    addPack(R"(<SoundPack>
  <SoundCue Name="Click" Vol="0.5"><Sound Filename="a.wav"/></SoundCue>
  <SoundCue Name="Click" Vol="0.25"><Sound Filename="a.wav"/></SoundCue>
  <SoundCue Name="Music" GroupID="1"><Sound Filename="a.wav"/></SoundCue>
</SoundPack>)",
            {u"sounds/a.wav"});
    sound::CSoundPack* pack = loadPack();
    ASSERT_NE(pack, nullptr);
    pack->registerCues(soundManager);
    EXPECT_EQ(soundManager->getCueCount(), 2u);
    sound::CSoundCue* click = soundManager->findCue(core::CNameId(core::CString("Click")));
    EXPECT_EQ(click, pack->getCue(0));
    EXPECT_EQ(click->getManager(), soundManager);
    EXPECT_EQ(pack->getCue(1)->getManager(), nullptr);
    // One reference belongs to the pack and one to the manager.
    EXPECT_EQ(click->getReferenceCount(), 2);

    pack->unregisterCues(soundManager);
    EXPECT_EQ(soundManager->getCueCount(), 0u);
    // Reading click after its removal is valid because the pack still holds a reference.
    EXPECT_EQ(click->getManager(), nullptr);
    EXPECT_EQ(click->getReferenceCount(), 1);

    // The cues outlive the pack in the manager.
    pack->registerCues(soundManager);
    pack->release();
    ASSERT_NE(play("Music"), nullptr);
}

TEST_F(SoundPackTest, ThePackProcessorReadsNothingItCannotAndWritesNothing)
{
    // Without a file system the processor cannot reach the files a pack names, so it answers null
    // rather than a pack with empty cues.
    content::CSoundPackProcessor noFileSystem(nullptr);
    io::CMemoryFile file(nullptr, 0, CStringW(u"p.xml"), false);
    EXPECT_EQ(noFileSystem.load(contentManager, &file, content::SContentKey()), nullptr);

    // A file that is no pack gives an empty pack; saving is refused.
    fileSystem->add(u"sounds/SoundPack.xml", "not xml at all <<<");
    sound::CSoundPack* pack = loadPack();
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(pack->getCueCount(), 0u);
    EXPECT_FALSE(contentManager->saveContent(content::ECT_SOUND_PACK, pack, CStringW(u"out.xml"), nullptr));
    pack->release();
}

TEST_F(SoundPackTest, WithTheNullDriverEveryCueReadsWithoutVariants)
{
    sound::CNullAudioDriver* null = new sound::CNullAudioDriver(SAudioParameters(), fileSystem, nullptr);
    // The release event goes first so that the old driver is let go before the new one is taken
    // up.
    CEvent* release = new CEventSystemDeviceAudioDriverRelease();
    CEvent* create = new CEventSystemDeviceAudioDriverCreate(null);
    for (CEvent* event : {release, create})
    {
        // The processors and the sound manager hold the driver separately, so each event has to go
        // to both; otherwise sounds would be made by one driver and played through another.
        processors->propagateDown(0, event);
        soundManager->onEvent(event);
        event->release();
    }
    EXPECT_EQ(soundManager->getAudioDriver(), null);
    // The fixture's reference to the old driver is the one left, so neither receiver kept it.
    EXPECT_EQ(driver->getReferenceCount(), 1);

    registerPack(
        R"(<SoundPack><SoundCue Name="Click" StreamingType="1"><Sound Filename="a.wav"/></SoundCue></SoundPack>)",
        {u"sounds/a.wav"});
    EXPECT_EQ(soundManager->findCue(core::CNameId(core::CString("Click")))->getVariantCount(), 0u);
    EXPECT_EQ(play("Click"), nullptr);
    EXPECT_EQ(null->getStreamingThreshold(), 0x40000u);
    null->release();
}

TEST_F(SoundPackTest, TheSoundProcessorFollowsTheDriverEvents)
{
    fileSystem->add(u"sounds/click.wav", "RIFF");
    auto* processor = dynamic_cast<content::CSoundProcessor*>(processors->getProcessor(content::ECT_SOUND));
    ASSERT_NE(processor, nullptr);
    EXPECT_EQ(processor->getPriority(), 1);
    EXPECT_TRUE(processor->acceptsCategory(EVENT_CATEGORY_DEVICE));
    EXPECT_EQ(processors->getProcessorCount(), 2u);
    ASSERT_NE(processors->getProcessor(content::ECT_SOUND_PACK), nullptr);

    content::IContentObject* first =
        contentManager->getContent(content::ECT_SOUND, CStringW(u"sounds/click.wav"), false);
    content::IContentObject* second =
        contentManager->getContent(content::ECT_SOUND, CStringW(u"sounds/click.wav"), false);
    ASSERT_NE(dynamic_cast<sound::ISound*>(first), nullptr);
    // Uncached sounds: each request makes a new one.
    EXPECT_NE(first, second);
    EXPECT_EQ(first->getContentKey().getName(), CStringW(u"sounds/click.wav"));
    first->release();
    second->release();

    // A cached sound, were there one, goes with the driver.
    content::CContentCacheMap cached;
    // The map stores a bare pointer and is handed the only reference, so the processor has to
    // release the sound as well as empty the map.
    cached.insert(
        1u, new CRecordingSound(content::SContentKey(contentManager, CStringW(u"x.wav")), "x", nullptr));
    CEvent* release = new CEventSystemDeviceAudioDriverRelease();
    processor->onContentEvent(release, cached);
    EXPECT_TRUE(cached.empty());

    processors->propagateDown(0, release);
    release->release();
    EXPECT_EQ(processor->getAudioDriver(), nullptr);
    // The file is still there; the null comes from the missing driver.
    EXPECT_EQ(contentManager->getContent(content::ECT_SOUND, CStringW(u"sounds/click.wav"), false), nullptr);
    EXPECT_FALSE(processor->save(contentManager, nullptr, nullptr, nullptr));
}

} // namespace
