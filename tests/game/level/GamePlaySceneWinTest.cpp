/*
 * Takes the sample data's first level to its win and checks what follows: the celebration, the
 * level's record, and the change to the results or, when those cannot load, to the map. The
 * opening test wins with real presses on the map's fields. The others go through wonFirstLevel,
 * which starts the level by hand, hands it the metal and runs one frame. The celebration tests
 * then either step updateWinSequence with chosen times or let the harness run frames. Values of
 * the level that are needed after the scene changes are read while it is still the active scene.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "engine/content/ProfileManager.h"
#include "engine/core/Matrix4.h"
#include "engine/core/String.h"
#include "engine/scene/SceneNode.h"
#include "game/app/GameController.h"
#include "game/level/GamePlayScene.h"
#include "game/level/GraphMov.h"
#include "game/level/LevelObjectives.h"
#include "game/objects/CastleNode.h"
#include "game/objects/ObjectNode.h"
#include "game/objects/ObjectResourceFieldNode.h"
#include "game/scenes/LevelResultsScene.h"
#include "tests/game/support/GameHarness.h"

using game::test::CGameHarness;

namespace
{

// The result is null both when the point holds no object and when its object is of another class,
// so callers assert on it before pressing.
game::GObjectResourceFieldNode* fieldAt(game::GGamePlayScene* level, krv::s32 point)
{
    return dynamic_cast<game::GObjectResourceFieldNode*>(level->getObjectAtPoint(point));
}

// Presses the field as the player does and runs the level until its harvest is in the stock.
bool harvest(CGameHarness& game, game::GObjectResourceFieldNode* field, const std::function<bool()>& inStock)
{
    // A press that does not land fails at once instead of waiting out the 30000 limit for a
    // harvest that was never ordered.
    if (!game.pressNode(field))
    {
        return false;
    }
    return game.runUntil(inStock, 30000);
}

// Builds the text the results screen should show, from whole seconds: the rest of a second is cut
// off, not rounded. 125999 ms gives 125 seconds and so "02:05".
std::string formattedTime(krv::u32 ms)
{
    const krv::u32 seconds = ms / 1000;
    // Large enough for the longest input: 4294967295 ms is 4294967 seconds, written as "71582:47",
    // eight characters and the terminator.
    char text[16];
    std::snprintf(text, sizeof(text), "%02u:%02u", static_cast<unsigned>(seconds / 60),
                  static_cast<unsigned>(seconds % 60));
    return text;
}

} // namespace

// The first level played to its end: from the briefing into the level, the pumpkins and the metal
// vein harvested by the worker, the objective filled, the celebration and the results with the
// level's record, saved in the player's profile.
TEST(GamePlaySceneWinTest, FirstLevelIsWonByHarvestingAndItsRecordReachesTheResults)
{
    CGameHarness game;
    game.useSampleData();
    ASSERT_TRUE(game.startSampleAs(u"Ann")) << game.log();
    game.controller()->setLevelIndex(0);
    ASSERT_TRUE(game.loadLevelTemplates(0));
    ASSERT_TRUE(game.showScene("scenes/StartLevelScene.kscn")) << game.log();
    ASSERT_TRUE(game.press("PlayButton"));
    ASSERT_TRUE(game.runUntilScene("GGamePlayScene", 5000)) << game.log();
    game::GGamePlayScene* level = game.playScene();
    ASSERT_NE(level, nullptr);
    ASSERT_FALSE(level->isLevelBroken()) << game.log();
    EXPECT_EQ(game.textOf("task_count"), "Objectives: 0/1");

    // The numbers are level points, not list positions: the pumpkins stand at point 2 and the
    // metal vein at point 1.
    game::GObjectResourceFieldNode* pumpkins = fieldAt(level, 2);
    game::GObjectResourceFieldNode* vein = fieldAt(level, 1);
    ASSERT_NE(pumpkins, nullptr);
    ASSERT_NE(vein, nullptr);
    EXPECT_EQ(vein->getFieldKind(), game::GObjectResourceFieldNode::KIND_METAL);

    // The first press starts the level as well.
    ASSERT_TRUE(harvest(game, pumpkins, [&] { return level->getFood() == 15u; }))
        << level->getFood() << " piles " << level->getPiles().size() << " collected "
        << level->getResourcesCollected();
    EXPECT_FALSE(level->isAwaitingFirstClick());
    ASSERT_TRUE(harvest(game, vein, [&] { return level->getMetal() == 5u; })) << game.log();
    // Food went from 10 to 15 with the pumpkins and is back at 10 after the first metal, so
    // working the vein uses up 5 food. The pumpkins have to come first for the stock to be 15
    // here.
    EXPECT_EQ(level->getFood(), 10u);
    // The objective's text is read only after another frame, so that the HUD has had a chance to
    // catch up with the stock. With 5 of the 10 metal in, 5 are left to dig.
    game.runFrames(1);
    EXPECT_EQ(game.textOf("text"), "Dig 5 metal");
    EXPECT_FALSE(level->isLevelWon());
    // The same vein is pressed a second time. The wait is for the win itself, not for a metal
    // count, so the time and medal below are read as soon as the level is won.
    ASSERT_TRUE(harvest(game, vein, [&] { return level->isLevelWon(); })) << game.log();
    // Both are copied now because the results scene takes the level's place further down; the
    // level pointer is not used after that change.
    const krv::u32 playedMs = level->getLevelTime();
    const krv::s32 medal = level->getMedal();
    EXPECT_EQ(medal, 1);

    // Four seconds of celebration, with the level frozen, then the results.
    ASSERT_TRUE(game.runUntilScene("GLevelResultsScene", 6000)) << game.log();
    auto* results = krv::scene::nodeCast<game::GLevelResultsScene>(game.activeScene());
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(game.textOf("TimeText"), formattedTime(playedMs));
    // The start stock (10 food, 10 wood), 5 food and 10 metal.
    EXPECT_EQ(game.textOf("ResourceText"), "35");
    krv::scene::CBaseNode* goldMedal = game.findNode("medal")->findChild(krv::core::CNameId("gold"), 1);
    ASSERT_NE(goldMedal, nullptr);
    EXPECT_TRUE(goldMedal->isVisible());
    // The profiles are loaded again before Ann is looked up, so the record is checked through
    // loadUserProfiles and not through the profile object the game was playing with.
    ASSERT_TRUE(game.profiles()->loadUserProfiles());
    krv::CProfile* saved = game.profiles()->findProfile(u"Ann");
    ASSERT_NE(saved, nullptr);
    ASSERT_TRUE(saved->has("Level1"));
    // Level index 0 is stored under "Level1", and the stored number is the medal.
    EXPECT_EQ(saved->getInt("Level1"), medal);
}

namespace
{

// Wins the first level of the data the harness uses at once: its objective is ten metal.
game::GGamePlayScene* wonFirstLevel(CGameHarness& game)
{
    // These checks are EXPECT because gtest's ASSERT macros return without a value and do not
    // compile in a function that returns a pointer. A failed start is reported here, and callers
    // stop on the null result.
    EXPECT_TRUE(game.start() && game.usePlayer(u"Ann")) << game.log();
    EXPECT_TRUE(game.enterLevel(0)) << game.log();
    game::GGamePlayScene* level = game.playScene();
    if (level == nullptr)
    {
        return nullptr;
    }
    // No field is pressed here, and it is the first press that would otherwise end this wait.
    level->setAwaitingFirstClick(false);
    level->addMetal(10);
    // The metal alone is not taken as the win; the check comes after a frame in which the level
    // can weigh its objective.
    game.runFrames(1);
    EXPECT_TRUE(level->isLevelWon());
    return level;
}

} // namespace

// The sequence is stepped by hand with no frames in between, so the elapsed time is exact: 19
// steps of 200 ms make 3800, and the twentieth reaches 4000. That 3800 is met exactly also shows
// that the frame run by wonFirstLevel adds nothing to it.
TEST(GamePlaySceneWinTest, CelebrationLastsFourSecondsAndFreezesTheLevel)
{
    CGameHarness game;
    game.useSampleData();
    game::GGamePlayScene* level = wonFirstLevel(game);
    ASSERT_NE(level, nullptr);
    const krv::u32 playedMs = level->getLevelTime();
    const krv::s32 medal = level->getMedal();
    // Frames of 200 ms, the longest the device delivers: the twentieth opens the results.
    for (int call = 1; call <= 19; ++call)
    {
        level->updateWinSequence(200);
    }
    EXPECT_TRUE(level->isWinStarted());
    EXPECT_EQ(level->getWinElapsed(), 3800);
    EXPECT_TRUE(game.findNode("salut")->isVisible());
    EXPECT_EQ(game.stateOf("s1"), "work");
    EXPECT_EQ(game.activeSceneClass(), "GGamePlayScene");
    // The level's clock and medal stand still while the fireworks play.
    EXPECT_EQ(level->getLevelTime(), playedMs);
    EXPECT_EQ(level->getMedal(), medal);
    level->updateWinSequence(200);
    ASSERT_TRUE(game.runUntilScene("GLevelResultsScene", 1000)) << game.log();
}

// The fireworks burst over the level, clear of the screen's edges and the HUD's top bar, and are
// gone again when the results open: no dots are left behind in a corner.
TEST(GamePlaySceneWinTest, FireworksBurstOverTheLevelAndLeaveNothingBehind)
{
    CGameHarness game;
    game.useSampleData();
    ASSERT_NE(wonFirstLevel(game), nullptr);
    krv::scene::CBaseNode* salut = game.findNode("salut");
    ASSERT_TRUE(salut != nullptr && salut->getChildCount() >= 3);
    // The largest scale seen so far for each of the three bursts, starting at zero so that a burst
    // that has not opened yet is not judged by its position.
    float largest[3] = {0.0f, 0.0f, 0.0f};
    for (int frame = 0; frame < 300 && game.activeSceneClass() == "GGamePlayScene"; ++frame)
    {
        game.runFrames(1);
        for (krv::u32 i = 0; i < 3; ++i)
        {
            krv::scene::CBaseNode* burst = salut->getChild(i);
            const float scale = burst->getScale().x;
            // The position is checked only when a burst grows past its own record, which keeps
            // shrinking and invisible bursts out of the edge checks.
            if (scale <= largest[i])
            {
                continue;
            }
            largest[i] = scale;
            // Elements 12 and 13 hold the translation, x and y. The absolute transformation is
            // needed because the burst's own position is relative to its parents.
            const krv::core::CMatrix4& m = burst->getAbsoluteTransformation();
            EXPECT_GT(m[13], 80.0f) << burst->getName().str().cStr() << " bursts at the top edge";
            EXPECT_GT(m[12], 0.0f);
        }
        // Stops at the first frame in which all three scales are zero. The bursts therefore have
        // to overlap and be open from the first frame on: a pause with nothing showing would end
        // the loop early and fail the size check below.
        if (salut->getChild(0)->getScale().x == 0.0f && salut->getChild(1)->getScale().x == 0.0f &&
            salut->getChild(2)->getScale().x == 0.0f)
        {
            break;
        }
    }
    for (krv::u32 i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_GE(largest[i], 2.0f);
        EXPECT_EQ(salut->getChild(i)->getScale().x, 0.0f);
    }
}

TEST(GamePlaySceneWinTest, RecordCarriesFlowersExperienceOnFirstWinAndTheFactor)
{
    CGameHarness game;
    game.useSampleData();
    game::GGamePlayScene* level = wonFirstLevel(game);
    ASSERT_NE(level, nullptr);
    // One list feeds three counters: 8 twice gives 2 red flowers, 51 once gives 1 blue and 52
    // three times gives 3 yellow. The different amounts reveal a mix-up of the colours.
    for (const krv::s32 flower : {8, 8, 51, 52, 52, 52})
    {
        level->addOwnedType(flower);
    }
    level->addExperience(40);
    // The factor travels beside the experience and is not applied to it: the record still says 40,
    // not 60.
    level->getGraph()->experienceFactor = 1.5f;
    game::SLevelRecord first = level->makeLevelRecord();
    EXPECT_TRUE(first.levelCompleted);
    EXPECT_EQ(first.levelIndex, 0);
    EXPECT_EQ(first.redFlowers, 2);
    EXPECT_EQ(first.yellowFlowers, 3);
    EXPECT_EQ(first.blueFlowers, 1);
    EXPECT_TRUE(first.hasExperience);
    EXPECT_EQ(first.experience, 40);
    EXPECT_FLOAT_EQ(first.levelFactor, 1.5f);
    EXPECT_EQ(first.artefactName.length(), 0u);
    EXPECT_EQ(first.resourceTotal, static_cast<krv::u32>(level->getResourcesCollected()));
    // A level completed before hands over no experience.
    game.playerProfile()->setInt("Level1", 2);
    EXPECT_FALSE(level->makeLevelRecord().hasExperience);
}

// Children are taken off the end until one is left, so the survivor is the first, "s1". A single
// short step is enough to log the warning, and the remaining firework still has to play.
TEST(GamePlaySceneWinTest, FewerFireworksAreWarnedAbout)
{
    CGameHarness game;
    game.useSampleData();
    game::GGamePlayScene* level = wonFirstLevel(game);
    ASSERT_NE(level, nullptr);
    krv::scene::CBaseNode* salut = game.findNode("salut");
    while (salut->getChildCount() > 1)
    {
        salut->removeChild(salut->getChild(salut->getChildCount() - 1));
    }
    level->updateWinSequence(30);
    EXPECT_TRUE(game.logContains("The HUD's \"salut\" has 1 of its 3 fireworks"));
    EXPECT_EQ(game.stateOf("s1"), "work");
}

TEST(GamePlaySceneWinTest, ResultsThatCannotBeShownLeadBackToTheMap)
{
    const struct
    {
        // The label goes to SCOPED_TRACE to name the failing case; the text stands in for the
        // results scene's file.
        const char* what;
        std::string text;
    } cases[] = {
        {"not a scene file", "<SceneNode"},
        {"another scene", CGameHarness::sceneText("GQuitScene")},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CGameHarness game;
        // The replacement is given before wonFirstLevel starts the game, and each case has a
        // harness of its own, so neither file reaches the other case.
        game.useSampleDataWith({{"assets/scenes/LevelResultsScene.kscn", c.text}});
        game::GGamePlayScene* level = wonFirstLevel(game);
        ASSERT_NE(level, nullptr);
        // 25 steps of 200 ms are 5000 ms, past the 4000 at which the results are due, so the
        // sequence is also stepped after the load has failed.
        for (int call = 0; call < 25; ++call)
        {
            level->updateWinSequence(200);
        }
        EXPECT_TRUE(game.logContains("does not load as level results; back to the map")) << game.log();
        game.runFrames(3);
        EXPECT_EQ(game.activeSceneClass(), "GIntroScene");
    }
}
