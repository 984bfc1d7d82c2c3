// Reads a player's profile document, enciphered with the game's key as the game writes its file,
// into the sample game started headless (the game's test harness: null drivers, a user folder of
// its own, fixed frames), and walks the screens that use the profile's values: the level map, a
// briefing, a level's first frames, the results of that level won, the hero book and the
// achievements. The values come in as the file holds them (out of range, negative, of another
// type, missing); the screens must take them without a fault, a hang or a huge allocation.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/content/ProfileManager.h"
#include "engine/io/MemoryFile.h"
#include "engine/io/VirtualFile.h"
#include "fuzz/FuzzSupport.h"
#include "game/app/GameController.h"
#include "game/app/LevelRecord.h"
#include "tests/game/support/GameHarness.h"

using namespace krv;
using game::test::CGameHarness;

namespace
{

// The sample's levels, which the briefing and the level of the walk are chosen from.
constexpr s32 SAMPLE_LEVELS = 3;
constexpr u32 FRAMES_PER_SCREEN = 8;

CGameHarness* s_game = nullptr;

CGameHarness& startedGame()
{
    if (s_game == nullptr)
    {
        // Damaged values are the normal case here; their warnings would only flood the output.
        fuzz::quietLogger(core::LogError);
        s_game = new CGameHarness();
        s_game->useSampleData();
        fuzz::check(s_game->start());
        // The harness takes its temporary folders away when it goes.
        std::atexit(
            []
            {
                delete s_game;
                s_game = nullptr;
            });
    }
    return *s_game;
}

// The profile document in place of the players the game has, read from a file enciphered as the
// game writes it; a current player afterwards (the file's active one, its first, or a new one).
CProfile* readPlayers(CGameHarness& game, const uint8_t* data, size_t size)
{
    CProfileManager* profiles = game.profiles();
    while (profiles->getProfileCount() > 0)
    {
        profiles->removeProfile(0u);
    }
    io::CMemoryFile* document = fuzz::inputFile(data, size, u"profile.xml");
    io::CVirtualFile* stored = new io::CVirtualFile(core::CStringW(u"profile.dat"), 4096);
    fuzz::check(profiles->writeEnciphered(document, stored));
    stored->seek(0);
    profiles->readUserProfiles(stored, core::CStringW(u"profile.dat"));
    stored->release();
    document->release();
    if (profiles->getCurrentProfile() == nullptr)
    {
        if (profiles->getProfileCount() > 0)
        {
            profiles->setCurrentProfile(0u);
        }
        else
        {
            game.usePlayer(u"Fuzz");
        }
    }
    return profiles->getCurrentProfile();
}

// The sample level the profile's progress points at: its "CurrentLevel" brought into the levels
// the sample has (the map itself reads the value as it stands).
s32 sampleLevelIndex(CProfile* profile)
{
    const s64 current = profile->getInt("CurrentLevel");
    return static_cast<s32>(std::clamp<s64>(current, 1, SAMPLE_LEVELS) - 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
    {
        return 0;
    }
    CGameHarness& game = startedGame();
    CProfile* profile = readPlayers(game, data, size);
    fuzz::check(profile != nullptr);

    fuzz::check(game.showScene("scenes/MapScene.kscn"));
    game.runFrames(FRAMES_PER_SCREEN);

    const s32 index = sampleLevelIndex(profile);
    game.controller()->setLevelIndex(index);
    fuzz::check(game.loadLevelTemplates(index));
    fuzz::check(game.showScene("scenes/StartLevelScene.kscn"));
    game.runFrames(FRAMES_PER_SCREEN);

    if (game.enterLevel(index))
    {
        game.runFrames(FRAMES_PER_SCREEN);
    }

    // The level won, as its record reaches the results: the profile's values meet the record's.
    game::SLevelRecord record;
    record.levelCompleted = true;
    record.levelIndex = index;
    record.medal = static_cast<s32>(size % 4);
    record.levelTime = static_cast<f32>(size * 100);
    record.hasExperience = (size & 1) != 0;
    record.experience = static_cast<s32>(size * 7);
    fuzz::check(game.showLevelResults(record));
    game.runFrames(FRAMES_PER_SCREEN);

    fuzz::check(game.showScene("scenes/AwardScene.kscn"));
    game.runFrames(FRAMES_PER_SCREEN);
    fuzz::check(game.showScene("scenes/AchivmentsScene.kscn"));
    game.runFrames(FRAMES_PER_SCREEN);
    return 0;
}
