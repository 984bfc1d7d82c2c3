// The sample's sound pack holds every cue that the game's code and the sample's data play, so no
// step of the game is silent, and each cue sounds as its group asks: short effects, work sounds
// that loop while the work goes on, and music and ambience long enough to loop.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "engine/audio/Sound.h"
#include "engine/audio/SoundCue.h"
#include "engine/audio/SoundData.h"
#include "engine/audio/SoundDecoderRegistry.h"
#include "engine/audio/SoundManager.h"
#include "engine/core/EngineServices.h"
#include "engine/core/ReferenceHolder.h"
#include "engine/device/Device.h"
#include "engine/io/InputFile.h"
#include "engine/io/VirtualFileSystem.h"
#include "engine/platform/Utf8.h"
#include "tests/engine/audio/AudioTestSupport.h"
#include "tests/game/support/GameHarness.h"
#include "tests/game/support/SourceScan.h"

namespace
{

using game::test::collectMatches;
using game::test::readWholeFile;

// The literals of every statement that gives a cue variable or a table of cues its value.
void collectCueVariables(std::set<std::string>& names, const std::filesystem::path& sources)
{
    std::set<std::string> statements;
    collectMatches(statements, sources, {".cpp", ".h"},
                   std::regex("[A-Za-z]*[Cc]ues?(?:\\[[^\\]]*\\])?\\s*=\\s*([^;]*);"));
    const std::regex literal("\"([A-Za-z0-9_]+)\"");
    for (const std::string& statement : statements)
    {
        for (std::sregex_iterator it(statement.begin(), statement.end(), literal), end; it != end; ++it)
        {
            names.insert((*it)[1].str());
        }
    }
}

// The cues the game's code names: the literals handed to the sound calls, those given to cue
// variables and tables, and the literals named the way the game names its cue families (the
// level sets' sounds, music, ambience, transformations, hammering and the buildings' work).
std::set<std::string> codeCues(const std::filesystem::path& sources)
{
    std::set<std::string> names;
    collectMatches(
        names, sources, {".cpp", ".h"},
        std::regex("(?:playCue|playOwnedCue|stopCue|playOwnedSound)\\((?:nameId\\(|krv::core::CNameId\\()?"
                   "\"([A-Za-z0-9_]+)\""));
    collectCueVariables(names, sources);
    collectMatches(
        names, sources, {".cpp", ".h"},
        std::regex("\"([0-9]Set_[A-Za-z0-9_]+|Music_[A-Za-z0-9_]+|Ambient[0-9]+|Transform_[A-Za-z]+|"
                   "Hammer_[A-Za-z]+|[A-Za-z]+_Work)\""));
    return names;
}

// The cues the sample's data names: the objects' work sounds and the sound nodes' cues.
std::set<std::string> dataCues(const std::filesystem::path& assets)
{
    std::set<std::string> names;
    collectMatches(names, assets / "scenes", {".xml"},
                   std::regex("<string Name=\"sound\" Value=\"([^\"]+)\"/>"));
    collectMatches(names, assets / "scenes", {".kscn"},
                   std::regex("Name=\"SoundCueName\" Value=\"([^\"]+)\""));
    return names;
}

// The pack's cues heard through a recording driver, over the sample's files.
class SampleSoundPackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        game.useSampleData();
        ASSERT_TRUE(game.start()) << game.log();
        driver = new krv::test::CRecordingAudioDriver(game.device()->getFileSystem(), nullptr);
        ASSERT_TRUE(game.useSoundsFrom(driver)) << game.log();
        sounds = game.device()->getSoundManager();
    }

    void TearDown() override
    {
        if (driver != nullptr)
        {
            driver->release();
        }
    }

    const krv::sound::CSoundCue* cue(const std::string& name) const
    {
        return sounds->findCue(krv::core::CNameId(name.c_str()));
    }

    game::test::CGameHarness game;
    krv::test::CRecordingAudioDriver* driver = nullptr;
    krv::sound::CSoundManager* sounds = nullptr;
};

TEST_F(SampleSoundPackTest, HoldsEveryCueTheCodeAndTheDataPlay)
{
    const std::set<std::string> fromCode = codeCues(std::filesystem::path(KRV_SOURCE_DIR) / "game");
    const std::set<std::string> fromData = dataCues(std::filesystem::path(KRV_GAME_DATA_DIR) / "assets");
    // Each way the code names a cue is seen: a call, a cue variable, a table of cues.
    for (const char* name : {"Task_Ready", "Golem_Attack", "Hammer_Gold", "Human_Cast1", "Transform_Ghost",
                             "Mill_Work", "Music_Game3_fight", "Ambient3", "3Set_Oldman2", "1Set_Cow2"})
    {
        EXPECT_EQ(fromCode.count(name), 1u) << name;
    }
    EXPECT_EQ(fromData.count("Harv"), 1u);

    std::string missing;
    for (const auto* names : {&fromCode, &fromData})
    {
        for (const std::string& name : *names)
        {
            if (cue(name) == nullptr)
            {
                missing += (names == &fromData ? "data: " : "code: ") + name + "\n";
            }
        }
    }
    EXPECT_EQ(missing, "");
}

TEST_F(SampleSoundPackTest, EachCueHasASoundOfItsOwnAsLongAsItsGroupAsks)
{
    const std::filesystem::path assets = std::filesystem::path(KRV_GAME_DATA_DIR) / "assets";
    std::set<std::string> names;
    collectMatches(names, assets / "sounds", {".xml"}, std::regex("<SoundCue Name=\"([^\"]+)\""));
    ASSERT_GT(names.size(), 100u);

    krv::CSoundDecoderRegistry* decoders = krv::CEngineServices::instance().getSoundDecoderRegistry();
    krv::io::IVirtualFileSystem* files = game.device()->getFileSystem();
    ASSERT_NE(decoders, nullptr);
    std::map<std::string, std::string> cueOfContent;
    std::string faults;
    for (const std::string& name : names)
    {
        const krv::sound::CSoundCue* found = cue(name);
        if (found == nullptr || found->getVariantCount() != 1)
        {
            faults += name + ": not one sound\n";
            continue;
        }
        const krv::core::CStringW path = found->getVariant(0)->getContentKey().getName();
        const std::string content = readWholeFile(assets / krv::platform::toUtf8(path.cStr()));
        const auto [first, fresh] = cueOfContent.emplace(content, name);
        if (!fresh)
        {
            faults += name + ": sounds the same as " + first->second + "\n";
        }
        krv::CReferenceHolder<krv::io::IInputFile> file(files->openInputFile(path));
        krv::CReferenceHolder<krv::sound::ISoundData> data(
            file.get() != nullptr ? decoders->createDecoder(file.get(), krv::content::SContentKey())
                                  : nullptr);
        if (data.get() == nullptr || data->getSampleRate() <= 0)
        {
            faults += name + ": its sound does not decode\n";
            continue;
        }
        const double seconds = static_cast<double>(data->getLength()) / data->getSampleRate();
        // Group 1 is the music, 2 the ambience, 3 the work sounds, 0 the effects.
        const krv::s32 group = found->getGroup();
        const bool loops = group != 0;
        const bool lengthFits = group == 1 || group == 2 ? seconds >= 4.0 : seconds > 0.05 && seconds <= 2.0;
        if (found->isLooping() != loops || !lengthFits)
        {
            faults += name + ": group " + std::to_string(group) +
                      (found->isLooping() ? ", looping, " : ", once, ") + std::to_string(seconds) + " s\n";
        }
    }
    EXPECT_EQ(faults, "");
}

} // namespace
