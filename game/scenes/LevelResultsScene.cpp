/*
 * Turns a level's results into profile changes as the screen is entered, then shows them. The
 * results must arrive through the setters or takeRecord before the navigation event, since one
 * handler does the whole set-up. Its steps depend on their order: unlocking comes before the medal
 * is stored, and the medal bonus is added before the experience is scaled and turned into player
 * levels. Two level indexes are in play: the one handed over keys the medal record, while the
 * controller's own decides the title, the campaign's end and where "ContinueButton" leads.
 */
#include "game/scenes/LevelResultsScene.h"

#include "engine/content/Dictionary.h"
#include "engine/content/ProfileManager.h"
#include "engine/core/EngineServices.h"
#include "engine/core/Logger.h"
#include "engine/core/NumberText.h"
#include "engine/properties/PropertyFactory.h"
#include "engine/scene/KeyFrameAnimator.h"
#include "engine/scene/NodeState.h"
#include "engine/ui/TextNode.h"
#include "game/app/GameController.h"
#include "game/app/IntRange.h"
#include "game/scenes/LevelNumber.h"

namespace game
{

namespace
{

// The plain level whose win ends the campaign, by level index.
constexpr krv::s32 LAST_LEVEL_INDEX = 40;
// Alternative and heroic levels (indexes from 1000) never unlock the next level.
constexpr krv::s32 UNLOCKING_INDEX_LIMIT = 50;

// Level numbers start at 1 and indexes at 0, so callers pass index + 1: index 4 is stored under
// "Level5".
krv::core::CString levelKey(krv::s32 levelNumber)
{
    return krv::core::CString("Level") + krv::core::CString(levelNumber);
}

// Falls back to index 0, the first level, when there is no controller. It is read separately from
// levelIndex, which the setters fill.
krv::s32 controllerLevelIndex()
{
    return g_gameController != nullptr ? g_gameController->getLevelIndex() : 0;
}

} // namespace

GLevelResultsScene::GLevelResultsScene(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
                                       krv::scene::CSceneManager* sceneManager)
    : GBaseScene(key, parent, sceneManager)
{
}

GLevelResultsScene::~GLevelResultsScene() = default;

krv::CEventHandlerTable& GLevelResultsScene::getEventTable()
{
    // The overrides run under the entries the base scene's table already has.
    static krv::CEventHandlerTable table(GBaseScene::getEventTable(), [](krv::CEventHandlerTable&) {});
    return table;
}

krv::scene::CBaseNode* GLevelResultsScene::clone(krv::scene::CBaseNode* parent,
                                                 krv::scene::CSceneManager* sceneManager)
{
    return cloneAs<GLevelResultsScene>(parent, sceneManager);
}

const krv::core::CStringW& GLevelResultsScene::getClassName() const
{
    static const krv::core::CStringW className(u"GLevelResultsScene");
    return className;
}

const krv::core::CStringW& GLevelResultsScene::getTypeName() const
{
    return getClassName();
}

void GLevelResultsScene::onLoaded()
{
    GBaseScene::onLoaded();
    contentRoot = findChild(nameId("Scene"), 1);
}

void GLevelResultsScene::copyFrom(const krv::scene::CBaseNode* source,
                                  krv::scene::CSceneManager* sceneManager)
{
    GBaseScene::copyFrom(source, sceneManager);
}

bool GLevelResultsScene::OnEventInputKeyUp(krv::CEventInputKeyUp*)
{
    return false;
}

// The base step is not called, so nothing it does per tick happens while the results are up.
bool GLevelResultsScene::execute(krv::u32)
{
    return true;
}

void GLevelResultsScene::setNewAchievements(krv::core::CArray<krv::s32> achievements)
{
    newAchievements = achievements;
    krv::core::logLine(krv::core::LogInfo, "!          %u", newAchievements.size());
}

void GLevelResultsScene::setItemCounts(krv::s32 red, krv::s32 yellow, krv::s32 blue)
{
    redFlowers = red;
    yellowFlowers = yellow;
    blueFlowers = blue;
}

void GLevelResultsScene::takeRecord(const SLevelRecord& record)
{
    setLevelCompleted(record.levelCompleted);
    setLevelTime(record.levelTime);
    setLevelIndex(record.levelIndex);
    setMedal(record.medal);
    setNewAchievements(record.newAchievements);
    setArtefactName(record.artefactName);
    setItemCounts(record.redFlowers, record.yellowFlowers, record.blueFlowers);
    if (record.hasExperience)
    {
        setExperience(record.experience);
    }
    setLevelFactor(record.levelFactor);
    setResourceTotal(record.resourceTotal);
}

// ---- Set-up ----

bool GLevelResultsScene::OnEventSceneNotifyNavigatePreview(krv::CEventSceneNotifyNavigatePreview* event)
{
    if (GBaseScene::OnEventSceneNotifyNavigatePreview(event))
    {
        return true;
    }
    // Only entering counts: if the event were acted on when it names another destination, leaving
    // the screen would record the experience a second time.
    if (event->to != this)
    {
        return false;
    }
    krv::CProfile* profile = currentProfile();
    if (profile != nullptr)
    {
        // Has to run before recordMedal: a missing medal entry is its sign of a first win, and
        // recordMedal writes that entry.
        unlockNextLevel(profile);
        if (controllerLevelIndex() + 1 == LAST_LEVEL_INDEX + 1)
        {
            profile->setBool("full_game", true);
        }
    }
    // Looked up afresh for the node() calls below. When it is null, child() returns null without
    // logging, so the one warning here stands for the lookups that follow.
    contentRoot = findChild(nameId("Scene"), 1);
    if (contentRoot == nullptr)
    {
        krv::core::logLine(krv::core::LogWarning, "The results scene has no node \"Scene\"");
    }
    bubble = node("bubble");
    if (levelWon)
    {
        showTitle();
    }
    // A negative or NaN time fails the comparison and shows as 0; cast to unsigned, a negative one
    // would become a huge play time.
    const krv::s32 playedMs = levelTime > 0.0f ? static_cast<krv::s32>(levelTime) : 0;
    setText(node("TimeText"), krv::core::formatMinutesSeconds(static_cast<krv::u32>(playedMs)));
    setText(node("ResourceText"), krv::core::CStringW(resourceTotal));
    showAchievements();
    showItems();
    recordMedal(profile);
    recordExperience(profile);
    if (profile != nullptr)
    {
        profile->saveInBackground();
    }
    return true;
}

void GLevelResultsScene::unlockNextLevel(krv::CProfile* profile)
{
    const krv::s32 levelNumber = levelIndex + 1;
    if (!SLevelNumber(static_cast<krv::u32>(levelNumber)).exists())
    {
        return;
    }
    // Never past the last level, whatever the save held.
    const krv::s32 current = campaignLevelOf(*profile, "Level results");
    // The level moves up only if it is not the last, the controller's index is below 50 and the
    // played level has no medal yet. With "CurrentLevel" 5 and no "Level5" entry, winning index 4
    // stores 6; a replay finds the entry and changes nothing. The step counts from the saved
    // level, not from the one just played.
    if (current != static_cast<krv::s32>(SLevelNumber::LEVEL_COUNT) &&
        controllerLevelIndex() < UNLOCKING_INDEX_LIMIT && !profile->has(levelKey(levelNumber)))
    {
        profile->setInt("CurrentLevel", current + 1);
    }
}

void GLevelResultsScene::showTitle()
{
    const SLevelNumber level(static_cast<krv::u32>(controllerLevelIndex() + 1));
    const char* key = level.variant == LEVEL_HEROIC        ? "Level_Complete_Heroic"
                      : level.variant == LEVEL_ALTERNATIVE ? "Level_Complete_Alternative"
                                                           : "Level_Complete";
    // Variant levels drop their thousands for display: number 1005 reads as 5, while a plain level
    // shows its number unchanged.
    const krv::u32 number = level.variant == LEVEL_NORMAL ? level.number : level.number % 1000;
    setText(node("LevelCompleteText"), formatText(key, krv::core::CStringW(number)));
}

// Lower codes are better: 1 is gold, 2 silver, 3 bronze. The medal is shown even without a
// profile; the record and the bonus follow only for an existing level whose stored medal is
// missing or worse.
void GLevelResultsScene::recordMedal(krv::CProfile* profile)
{
    krv::scene::CBaseNode* medals = node("medal");
    if (krv::scene::CBaseNode* gold = child(medals, "gold"))
    {
        gold->setVisible(false);
    }
    krv::core::logLine(krv::core::LogInfo, ">>>>MEDAL: %d", medal);
    const char* shown = medal == 1 ? "gold" : medal == 2 ? "silver" : medal == 3 ? "bronze" : nullptr;
    if (shown == nullptr)
    {
        krv::core::logLine(krv::core::LogWarning, "The results have no medal of code %d", medal);
        return;
    }
    if (krv::scene::CBaseNode* medalNode = child(medals, shown))
    {
        medalNode->setVisible(true);
    }
    const krv::s32 levelNumber = levelIndex + 1;
    if (profile == nullptr || !SLevelNumber(static_cast<krv::u32>(levelNumber)).exists())
    {
        return;
    }
    const krv::core::CString key = levelKey(levelNumber);
    const bool firstWin = !profile->has(key);
    // An equal or better medal on record ends the step, so a replay pays only for an improvement:
    // with 2 stored, a new 2 or 3 stops here and a 1 goes on.
    if (!firstWin && profile->getInt(key) <= medal)
    {
        return;
    }
    profile->setInt(key, medal);
    const bool firstLevels = levelIndex == 0 || levelIndex == 1;
    // Gold is worth 100 on any level. A first win on the first two levels also gives 100 for
    // silver or bronze; otherwise silver gives 50 and bronze 20. An improvement pays in full: on
    // index 5, bronze first and gold later add 20, then 100.
    if (medal == 1)
    {
        experienceGained += 100;
    }
    else if (firstWin && firstLevels)
    {
        experienceGained += 100;
    }
    else
    {
        experienceGained += medal == 2 ? 50 : 20;
    }
}

void GLevelResultsScene::recordExperience(krv::CProfile* profile)
{
    // The factor covers the medal bonus too, and the fraction is cut off: 25 points at 1.5 give
    // 37. The scaled amount replaces experienceGained, so getExperienceGained returns it as well.
    experienceGained = static_cast<krv::s32>(static_cast<krv::f32>(experienceGained) * experienceFactor);
    playerLevel = profile != nullptr ? profile->getInt("player_level") : 1;
    krv::s64 points = profile != nullptr ? profile->getInt("player_exp_points") : 0;
    playerExperience = profile != nullptr ? profile->getInt("player_experiance") : 0;
    // An edited or damaged save: below 0 there is no level to climb from, nor experience.
    if (playerLevel < 0)
    {
        krv::core::logLine(krv::core::LogWarning, "Level results: \"player_level\" %d counts as 0",
                           playerLevel);
        playerLevel = 0;
    }
    if (playerExperience < 0)
    {
        krv::core::logLine(krv::core::LogWarning, "Level results: \"player_experiance\" %d counts as 0",
                           playerExperience);
        playerExperience = 0;
    }

    krv::scene::CBaseNode* bar = node("exp_bg2");
    const krv::core::CVector3d barSize = bar != nullptr ? bar->getBounds() : krv::core::CVector3d();
    krv::core::CVector3d start;
    // In 64 bits: the level and the experience are at most the int range each, so the total and
    // the threshold fit, and since every level passed takes at least 100 more than the one before,
    // the loop below passes at most a few thousand levels.
    krv::s64 level = playerLevel;
    // Level n needs 100 * n + 100 points: 200 at level 1, 300 at level 2. With 150 saved and 300
    // gained at level 1 the total is 450; the loop takes off 200, raises the level to 2, adds 2
    // player points and leaves 250 of 300.
    krv::s64 needed = 100 * level + 100;
    krv::s64 total = static_cast<krv::s64>(playerExperience) + experienceGained;
    if (total < needed)
    {
        // Without a new level the bar grows from its old share of the same threshold. After a
        // level-up, start keeps its default value, because the old share belonged to a threshold
        // already passed.
        start = barSize;
        start.x = barSize.x * (static_cast<krv::f32>(playerExperience) / static_cast<krv::f32>(needed));
    }
    else
    {
        while (total >= needed)
        {
            total -= needed;
            needed += 100;
            ++level;
            points += 2;
        }
        playerLevel = clampToInt(level);
        if (profile != nullptr)
        {
            profile->setBool("wizard_mark", true);
            profile->setBool("skills_mark", true);
            profile->setInt("player_level", playerLevel);
            profile->setInt("player_exp_points", clampToInt(points));
        }
    }
    // By now total is below needed on either path, so the remainder is total itself: 250 of 300
    // ends the bar at five sixths of its width.
    const krv::s64 progress = needed != 0 ? total % needed : 0;
    krv::core::CVector3d end = barSize;
    end.x =
        needed != 0 ? barSize.x * (static_cast<krv::f32>(progress) / static_cast<krv::f32>(needed)) : 0.0f;
    if (bar != nullptr && setBarFrames(bar, start, end))
    {
        playNodeState(bar, "work");
    }

    krv::scene::CBaseNode* added = node("Exp_add");
    setText(added, krv::core::CStringW("+") + krv::core::CStringW(experienceGained));
    playNodeState(added, "work");
    krv::scene::CBaseNode* line = node("Exp");
    setText(line, krv::core::CStringW(krv::core::CString(clampToInt(progress)) + " / " +
                                      krv::core::CString(clampToInt(needed))));
    playNodeState(line, "work");

    krv::scene::CBaseNode* levelNode = node("Level");
    if (levelNode != nullptr && playerLevel == 0)
    {
        levelNode->setVisible(false);
    }
    // The number shown is one below the stored level: level 2 reads as 1. Level 0 would read as
    // -1, which is why its node has just been hidden.
    setText(child(levelNode, "text"), krv::core::CStringW(playerLevel - 1));
    if (profile == nullptr)
    {
        return;
    }
    // Only what is left after the climb is stored, and the next win adds to it. The key must keep
    // the spelling it was read with above.
    profile->setInt("player_experiance", clampToInt(total));
    if (profile->getBool("wizard_mark"))
    {
        for (const char* name : {"AttentionText", "mark"})
        {
            if (krv::scene::CBaseNode* news = node(name))
            {
                news->setVisible(true);
            }
        }
    }
}

bool GLevelResultsScene::setBarFrames(krv::scene::CBaseNode* bar, const krv::core::CVector3d& start,
                                      const krv::core::CVector3d& end)
{
    krv::scene::CNodeState* work = bar->findState(nameId("work"));
    krv::scene::CAnimator* animator = work != nullptr ? work->getAnimator(0) : nullptr;
    auto* keyFrames = animator != nullptr && animator->isKindOf(krv::scene::CKeyFrameAnimator::staticTypeId())
                          ? static_cast<krv::scene::CKeyFrameAnimator*>(animator)
                          : nullptr;
    krv::scene::KeyFrameList* frames = keyFrames != nullptr ? &keyFrames->getKeyFrames() : nullptr;
    // Every size is checked before either frame is written, so the bar gets both new ends or keeps
    // both old ones.
    if (frames == nullptr || frames->size() < 2 || (*frames)[0].values.size() < 1 ||
        (*frames)[1].values.size() < 1)
    {
        krv::core::logLine(
            krv::core::LogWarning,
            "The experience bar \"exp_bg2\" has no \"work\" state with a key-frame animator of two "
            "frames; the bar is not animated");
        return false;
    }
    (*frames)[0].values[0] = krv::makePropertyData(start);
    (*frames)[1].values[0] = krv::makePropertyData(end);
    return true;
}

// ---- Buttons ----

bool GLevelResultsScene::OnEventSceneNotifyPress(krv::CEventSceneNotifyPress* event)
{
    const krv::core::CNameId pressed = event->node != nullptr ? event->node->getName() : krv::core::CNameId();
    if (pressed == nameId("ContinueButton"))
    {
        showIntroScene(controllerLevelIndex() == LAST_LEVEL_INDEX ? 3 : 2, krv::core::CStringW());
    }
    else if (pressed == nameId("RestartButton"))
    {
        showIntroScene(4, krv::core::CStringW());
    }
    // Presses on other nodes count as handled too, and the base handler is not called.
    return true;
}

// ---- Nodes ----

krv::scene::CBaseNode* GLevelResultsScene::child(krv::scene::CBaseNode* parent, const char* name) const
{
    // Null passes through silently, so lookups can be chained, as with "Level" and its "text",
    // without a second warning.
    if (parent == nullptr)
    {
        return nullptr;
    }
    krv::scene::CBaseNode* found = parent->findChild(nameId(name), 1);
    if (found == nullptr)
    {
        krv::core::logLine(krv::core::LogWarning, "The results scene has no node \"%s\" under \"%s\"", name,
                           parent->getName().str().cStr());
    }
    return found;
}

krv::scene::CBaseNode* GLevelResultsScene::node(const char* name) const
{
    return child(contentRoot, name);
}

void GLevelResultsScene::setText(krv::scene::CBaseNode* target, const krv::core::CStringW& text) const
{
    if (auto* textNode = krv::scene::nodeCast<krv::scene::CTextNode>(target))
    {
        textNode->setText(text);
    }
}

} // namespace game
