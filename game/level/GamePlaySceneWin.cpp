// The end of a won level: four seconds of fireworks, the castle's victory and the level-end cue,
// then the level results with the record of the level just played.
#include "engine/audio/SoundManager.h"
#include "engine/content/ProfileManager.h"
#include "engine/core/Logger.h"
#include "engine/device/Device.h"
#include "engine/scene/SceneManager.h"
#include "game/app/GameController.h"
#include "game/level/AchivController.h"
#include "game/level/GamePlayScene.h"
#include "game/level/GraphMov.h"
#include "game/objects/CastleNode.h"
#include "game/objects/LevelNodes.h"

namespace game
{

namespace
{

// Compared with the summed time of the calls, the first one included: at 16 ms a call, the 250th
// call reaches 4000 and ends the celebration.
constexpr krv::s32 CELEBRATION_MS = 4000;
constexpr krv::u32 FIREWORK_COUNT = 3;

} // namespace

// Meant to be called again and again after the win. winStarted lets the opening effects run once,
// winElapsed gathers the time, and winFinished makes every call after the end return at once.
void GGamePlayScene::updateWinSequence(krv::u32 elapsedMs)
{
    if (winFinished)
    {
        return;
    }
    if (!winStarted)
    {
        winStarted = true;
        // Everything but the music stops.
        krv::CDevice* device = krv::CDevice::getExistingInstance();
        // Without a device or a sound manager, the stopping is skipped and the rest of the
        // celebration still runs.
        if (krv::sound::CSoundManager* sounds = device != nullptr ? device->getSoundManager() : nullptr)
        {
            for (const krv::s32 group : {0, 2, 3})
            {
                sounds->stopGroup(group);
            }
        }
        // Played after the groups are stopped, so that the stop cannot cut the cue off.
        playCue(nameId("Level_End"));
        krv::scene::CBaseNode* salut = hudChild("salut");
        setNodeVisible(salut, true);
        // A missing "salut" counts as 0 fireworks, so it is logged like an incomplete one and the
        // loop below does not touch the null node.
        const krv::u32 bursts = salut != nullptr ? salut->getChildCount() : 0;
        if (bursts < FIREWORK_COUNT)
        {
            krv::core::logLine(krv::core::LogWarning, "The HUD's \"salut\" has %u of its %u fireworks",
                               static_cast<unsigned>(bursts), static_cast<unsigned>(FIREWORK_COUNT));
        }
        // Bounded by both numbers: fewer children than expected are all played, and extra children
        // stay as they are.
        for (krv::u32 i = 0; i < bursts && i < FIREWORK_COUNT; ++i)
        {
            playNodeState(salut->getChild(i), "work");
        }
        if (castle != nullptr)
        {
            castle->playVictory();
        }
    }
    winElapsed += static_cast<krv::s32>(elapsedMs);
    if (winElapsed < CELEBRATION_MS)
    {
        return;
    }
    // Set before the results are opened, so a later call cannot open them a second time, whether
    // or not the opening succeeds.
    winFinished = true;
    IGameNavigation* navigation = g_gameController != nullptr ? g_gameController->getNavigation() : nullptr;
    // The record is handed over as a callback and not built here. The callback captures this
    // scene, so it must run while the scene still exists.
    if (navigation == nullptr || !navigation->openLevelResults(*this, [this] { return makeLevelRecord(); }))
    {
        // The win cannot be shown or recorded; the player goes back to the level map instead of
        // staying in a frozen level.
        krv::core::logLine(
            krv::core::LogError,
            "\"scenes/LevelResultsScene.kscn\" does not load as level results; back to the map");
        detach();
        showIntroScene(2, krv::core::CStringW());
    }
}

// Not a plain read: it writes the medal into the achievements and evaluates them.
SLevelRecord GGamePlayScene::makeLevelRecord()
{
    SLevelRecord record;
    record.levelCompleted = true;
    record.levelTime = static_cast<krv::f32>(levelTime);
    record.levelIndex = g_gameController != nullptr ? g_gameController->getLevelIndex() : 0;
    record.medal = medal;
    if (achievements != nullptr)
    {
        // The medal goes in before evaluate() runs, and artefactPart is read after it; keep this
        // order.
        achievements->medal = medal;
        record.newAchievements = achievements->evaluate();
        record.artefactName = krv::core::CStringW(achievements->artefactPart);
    }
    record.redFlowers = countOwnedTypes(code(Item::RedFlower));
    record.yellowFlowers = countOwnedTypes(code(Item::YellowFlower));
    record.blueFlowers = countOwnedTypes(code(Item::BlueFlower));
    // Experience counts only the first time the level is completed.
    krv::CProfile* profile = getCurrentProfile();
    // Level indexes start at 0 and the profile keys at 1, so index 0 looks up "Level1".
    const krv::core::CString levelKey =
        krv::core::CString("Level") + krv::core::CString(record.levelIndex + 1);
    // Without a profile the level counts as not yet completed. The record must be made before this
    // level's key is stored in the profile, or a first win would bring no experience.
    if (profile == nullptr || !profile->has(levelKey))
    {
        record.hasExperience = true;
        record.experience = experience;
    }
    record.levelFactor = graph != nullptr ? graph->experienceFactor : 1.0f;
    // A total of 0 or less gives 0, because casting a negative number would report a huge amount.
    record.resourceTotal = resourcesCollected > 0 ? static_cast<krv::u32>(resourcesCollected) : 0;
    return record;
}

} // namespace game
