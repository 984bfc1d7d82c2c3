/*
 * Runs the play scene inside a CGameHarness game and checks the level set-up, the clock with its
 * hourglass and medals, the stock, the resource piles, the pause menu and damaged level files.
 * Tests take their files either from the sample data or from the small file set of levelFixture,
 * which a case can alter before useFixture and start. Time moves in two ways: updateTimers gives
 * exact milliseconds and counts even before the first click, while harness frames also play states
 * and tasks but leave the level clock at 0 until setAwaitingFirstClick(false).
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/ProfileManager.h"
#include "engine/core/ReferenceHolder.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"
#include "engine/ui/SpriteNode.h"
#include "game/app/GameController.h"
#include "game/app/SceneLoading.h"
#include "game/level/GamePlayScene.h"
#include "game/level/GraphMov.h"
#include "game/level/LevelTutorial.h"
#include "game/objects/BirdNode.h"
#include "game/objects/CastleNode.h"
#include "game/objects/ObjectResourceNode.h"
#include "tests/game/support/GameHarness.h"

using game::test::CGameHarness;

namespace
{

// The sample's first level, entered straight after the start.
void enterFirstLevel(CGameHarness& game)
{
    // The data has to be chosen before start. A failed ASSERT leaves only this helper and not the
    // test that called it, so callers go on and check the pointer they fetch next.
    game.useSampleData();
    ASSERT_TRUE(game.start()) << game.log();
    // The index counts from 0 while level numbers count from 1, so index 0 enters level number 1.
    ASSERT_TRUE(game.enterLevel(0)) << game.log();
}

} // namespace

// Every HUD button takes its picture and label from a template of its size and stands above the
// level's pictures, so it shows and a shown one is hit in its middle.
TEST(GamePlaySceneTest, HudButtonsShowTheirTemplateAndAreHitAtTheirMiddle)
{
    CGameHarness game;
    enterFirstLevel(game);
    krv::scene::CBaseNode* ground = game.findNode("background");
    ASSERT_NE(ground, nullptr);
    for (const char* name :
         {"hero_human_button", "hero_golem_button", "hero_dragon_button", "hero_ghost_button",
          "ok_building_button", "break_building_button", "back_building_button", "mill_button", "farm_button",
          "mine_button", "lumber_button", "factory_button", "menu_button", "break_button",
          "human_skill_speedUp_button", "golem_skill_powerUp_button"})
    {
        SCOPED_TRACE(name);
        auto* button = krv::scene::nodeCast<krv::scene::CControlNode>(game.findNode(name));
        ASSERT_NE(button, nullptr);
        krv::scene::CControlNode* root = button->getTemplateRoot();
        ASSERT_NE(root, nullptr);
        auto* image =
            krv::scene::nodeCast<krv::scene::CSpriteNode>(root->findChild(krv::core::CNameId("Image"), 1));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->getBounds().x, button->getBounds().x);
        EXPECT_EQ(image->getBounds().y, button->getBounds().y);
        EXPECT_NE(image->getAtlasTexture(), nullptr);
        EXPECT_NE(root->findChild(krv::core::CNameId("Text"), 1), nullptr);
        // Half the bounds is the middle in the button's own space. transformVect rewrites the
        // vector in place, so that isHit below gets the point in absolute coordinates.
        krv::core::CVector3d middle(button->getBounds().x / 2.0f, button->getBounds().y / 2.0f, 0.0f);
        button->getAbsoluteTransformation().transformVect(middle);
        // Drawn by depth over the level's own pictures, the ground first of all.
        EXPECT_GT(CGameHarness::depthOf(button), CGameHarness::depthOf(ground));
        // The first level's tutorial hides some of them for a while.
        EXPECT_EQ(button->isHit(middle), button->isVisible());
    }
}

TEST(GamePlaySceneTest, FirstLevelOfTheSampleSetsUpGraphHudStockAndBird)
{
    CGameHarness game;
    enterFirstLevel(game);
    game::GGamePlayScene* level = game.playScene();
    ASSERT_NE(level, nullptr);
    EXPECT_FALSE(level->isLevelBroken()) << game.log();
    EXPECT_EQ(level->getLevelNumber(), 1);
    ASSERT_NE(level->getGraph(), nullptr);
    EXPECT_EQ(level->getGraph()->getPointCount(), 3u);
    // The countdown starts from the bronze time of 180 s, but the running phase is only the gold
    // one, 60 s long.
    EXPECT_FLOAT_EQ(level->getTimeLeft(), 180000.0f);
    EXPECT_FLOAT_EQ(level->getPhaseLength(), 60000.0f);
    // The HUD hangs under the level's "Scene" node and shows the title and the start stock.
    ASSERT_NE(level->getInterfaceNode(), nullptr);
    EXPECT_EQ(level->getInterfaceNode()->getParent(), level->getSceneNode());
    EXPECT_EQ(game.displayTextOf("level_text"), "Level 1");
    EXPECT_EQ(game.textOf("food_text"), "10");
    EXPECT_EQ(game.textOf("wood_text"), "10");
    EXPECT_EQ(game.textOf("gold_text"), "0");
    EXPECT_EQ(level->getFood(), 10u);
    // The start stock counts as collected: 10 food and 10 wood make 20.
    EXPECT_EQ(level->getResourcesCollected(), 20);
    EXPECT_TRUE(game.findNode("start_level_text")->isVisible());
    // The objective count and the info-text rows of the tooltip move right of where the file has
    // them (200, 150 and 174).
    EXPECT_FLOAT_EQ(game.findNode("task_count")->getPosition().x, 210.0f);
    // Both tooltip rows move by 13 (150 + 13 = 163 and 174 + 13 = 187), whereas the objective
    // count above moves by 10.
    EXPECT_FLOAT_EQ(game.findNode("text_mid_left")->getPosition().x, 163.0f);
    EXPECT_FLOAT_EQ(game.findNode("bottom")->getPosition().x, 187.0f);
    EXPECT_EQ(level->getBubble(), game.findNode("bubble"));
    EXPECT_EQ(level->getHourglassBar(), game.findNode("timing_gold"));
    // The castle on point 0, set up with this scene.
    ASSERT_NE(level->getCastle(), nullptr) << game.log();
    // The castle's name is the number of its graph point written as text.
    EXPECT_EQ(level->getCastle()->getName().str(), krv::core::CString("0"));
    EXPECT_EQ(level->getCastle()->getPlayScene(), level);
    EXPECT_NE(level->getCastle()->getHero(), nullptr);
    EXPECT_GE(level->getCastle()->getWorkerCount(), 1);
    // Never won: the level's tutorial was read.
    ASSERT_NE(level->getTutorial(), nullptr);
    EXPECT_EQ(level->getTutorial()->getTaskCount(), 1u);
    // Level 1 has the eagle, shown.
    ASSERT_NE(level->getBird(), nullptr);
    EXPECT_EQ(level->getBird()->getParent(), level->getSceneNode());
    EXPECT_TRUE(level->getBird()->isVisible());
    EXPECT_NE(level->getBird()->getTemplateRoot()->findChild(krv::core::CNameId("image"), 1), nullptr);
    EXPECT_TRUE(game.logContains("------ GAME PLAY SCENE POST"));
}

namespace
{

// A level whose clock runs: the first click has come.
game::GGamePlayScene* startedFirstLevel(CGameHarness& game)
{
    enterFirstLevel(game);
    game::GGamePlayScene* level = game.playScene();
    // The ASSERT macros only work in functions that return void, so a missing scene is passed on
    // as null for the calling test to assert on.
    if (level != nullptr)
    {
        level->setAwaitingFirstClick(false);
    }
    return level;
}

krv::f32 barWidth(const game::GGamePlayScene* level)
{
    // A missing bar gives -1, which no real width can equal, so the width checks fail instead of
    // reading through null.
    return level->getHourglassBar() != nullptr ? level->getHourglassBar()->getBounds().x : -1.0f;
}

} // namespace

TEST(GamePlaySceneTest, HourglassRunsThroughGoldSilverAndBronzeAndTheMedalFollows)
{
    CGameHarness game;
    game::GGamePlayScene* level = startedFirstLevel(game);
    ASSERT_NE(level, nullptr);
    krv::scene::CBaseNode* gold = game.findNode("timing_gold");
    krv::scene::CBaseNode* silver = game.findNode("timing_silver");
    krv::scene::CBaseNode* bronze = game.findNode("timing_bronze");
    krv::scene::CBaseNode* marker1 = game.findNode("timing_m1");
    // Taken before any time passes, because the slide at the end is measured from where the marker
    // first stood.
    const krv::core::CVector3d markerStart = marker1->getPosition();

    // Level file: gold 60 s, silver 120 s, bronze 180 s. Frames of 1000 ms from level time 0.
    const struct
    {
        // The frame that ends a phase already takes its 1000 ms from the next one. So silver shows
        // 59/60 of the full width of 230 at level time 60000, and not the whole of it. Bronze
        // likewise has 59 s left at 120000 and is empty 59 frames later, at 179000, after which it
        // stays at 0.
        krv::u32 levelTime;
        krv::s32 medal;
        krv::scene::CBaseNode* bar;
        krv::f32 width;
    } checkpoints[] = {
        {1000, 1, gold, 230.0f * 59.0f / 60.0f},
        {30000, 1, gold, 115.0f},
        {59000, 1, gold, 230.0f / 60.0f},
        {60000, 2, silver, 230.0f * 59.0f / 60.0f},
        {120000, 3, bronze, 230.0f * 59.0f / 60.0f},
        {179000, 3, bronze, 0.0f},
        {185000, 3, bronze, 0.0f},
    };
    // Kept outside the loop: one level runs on from checkpoint to checkpoint, so the level times
    // in the table must rise.
    krv::u32 time = 0;
    for (const auto& checkpoint : checkpoints)
    {
        SCOPED_TRACE(checkpoint.levelTime);
        while (time < checkpoint.levelTime)
        {
            level->updateTimers(1000);
            time += 1000;
        }
        EXPECT_EQ(level->getLevelTime(), checkpoint.levelTime);
        EXPECT_EQ(level->getMedal(), checkpoint.medal);
        EXPECT_EQ(level->getHourglassBar(), checkpoint.bar);
        EXPECT_NEAR(barWidth(level), checkpoint.width, 0.01f);
    }
    EXPECT_FALSE(gold->isVisible());
    EXPECT_FALSE(silver->isVisible());
    // The first marker slides 60 down from where it stood when the gold time ran out.
    EXPECT_EQ(game.stateOf("timing_m1"), "work");
    // The calls above only put the marker in its "work" state. The slide is an animation of that
    // state and needs real frames to play.
    game.runFrames(20);
    EXPECT_NEAR(marker1->getPosition().y, markerStart.y + 60.0f, 0.01f);
    // Level time 185000 is past the 180000 the level lasts, so nothing may be left on the
    // countdown.
    EXPECT_LE(level->getTimeLeft(), 0.0f);
}

TEST(GamePlaySceneTest, TimeoutCueWithFiveSecondsLeftAndTheBarNeverNarrowerThanZero)
{
    CGameHarness game;
    game::GGamePlayScene* level = startedFirstLevel(game);
    ASSERT_NE(level, nullptr);
    // Leaves 180000 - 174999 = 5001 ms, one more than the cue needs. The next single millisecond
    // brings it to exactly 5000 and plays the cue.
    level->updateTimers(174999);
    EXPECT_FALSE(level->isTimeoutCuePlayed());
    level->updateTimers(1);
    EXPECT_TRUE(level->isTimeoutCuePlayed());
    // The phase overshoots by far in one frame: the bar stops at 0.
    level->updateTimers(7000);
    EXPECT_GE(barWidth(level), 0.0f);
    // At 182000 ms the bronze time has run out too, and the medal still does not go beyond 3.
    EXPECT_EQ(level->getMedal(), 3);
}

TEST(GamePlaySceneTest, ManaRegeneratesOnlyWithTheArtefactAndBelowTheCap)
{
    const struct
    {
        const char* name;
        bool regenerates;
        krv::u32 startMana;
        bool timeStopped;
        krv::u32 frameMs;
        krv::u32 frames;
        krv::u32 mana;
        // Milliseconds gathered towards the next mana. Seven frames of 1000 give a mana at 3000
        // and at 6000 and leave 1000 on the clock. One frame of 3500 gives a single mana and sets
        // the clock to 0, not to the 500 left over.
        krv::f32 clock;
    } cases[] = {
        {"off: never by the clock", false, 0, false, 1000, 10, 0, 0.0f},
        {"one mana every 3000 ms", true, 0, false, 1000, 7, 2, 1000.0f},
        {"the excess of a long frame is dropped", true, 0, false, 3500, 1, 1, 0.0f},
        {"at the cap the clock stands", true, 100, false, 1000, 5, 100, 0.0f},
        {"time stop does not stop mana", true, 0, true, 1000, 3, 1, 0.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new game for each case, so no mana, clock or stopped time is carried over from the one
        // before.
        CGameHarness game;
        game::GGamePlayScene* level = startedFirstLevel(game);
        ASSERT_NE(level, nullptr);
        // This flag on the graph is what switches the regeneration on; the scene itself is not
        // told.
        level->getGraph()->artefact11Active = c.regenerates;
        level->setMana(c.startMana);
        level->setTimeStopped(c.timeStopped);
        for (krv::u32 i = 0; i < c.frames; ++i)
        {
            level->updateTimers(c.frameMs);
        }
        EXPECT_EQ(level->getMana(), c.mana);
        EXPECT_FLOAT_EQ(level->getManaClock(), c.clock);
        if (c.timeStopped)
        {
            // The level clock, the countdown and the hourglass stand still meanwhile.
            EXPECT_EQ(level->getLevelTime(), 0u);
            EXPECT_FLOAT_EQ(level->getTimeLeft(), 180000.0f);
            EXPECT_FLOAT_EQ(level->getPhaseLeft(), 60000.0f);
        }
    }
}

TEST(GamePlaySceneTest, LevelStandsStillUntilTheFirstClickThenItsTaskRunsIt)
{
    CGameHarness game;
    enterFirstLevel(game);
    game::GGamePlayScene* level = game.playScene();
    ASSERT_NE(level, nullptr);
    // These are full harness frames, so the scene is active and only the awaited click holds its
    // clock at 0.
    game.runFor(1000);
    EXPECT_EQ(level->getLevelTime(), 0u);
    level->setAwaitingFirstClick(false);
    game.runFor(1000);
    // A range and not an exact value, because the harness frames need not add up to precisely 1000
    // ms of level time.
    EXPECT_GE(level->getLevelTime(), 900u);
    EXPECT_LE(level->getLevelTime(), 1100u);
}

TEST(GamePlaySceneTest, StockOperationsShowTheNewAmountAndNeverWrap)
{
    using Level = game::GGamePlayScene;
    // Each case starts from the sample level's start stock: 10 food, 10 wood, nothing else.
    const struct
    {
        const char* name;
        // The lambdas capture nothing, so they convert to plain function pointers and the table
        // can hold them. The amount beside them is a pointer to the getter that reads the same
        // kind back.
        void (*operation)(Level&);
        const char* text;
        krv::u32 (Level::*amount)() const;
        krv::u32 expected;
        // The collected total as if the case ran alone from the start value of 20. Adding 5 food
        // gives 25, while spending and mana leave it at 20.
        krv::s32 collected;
    } cases[] = {
        {"add food", [](Level& l) { l.addFood(5); }, "food_text", &Level::getFood, 15, 25},
        {"add wood", [](Level& l) { l.addWood(7); }, "wood_text", &Level::getWood, 17, 27},
        {"add gold", [](Level& l) { l.addGold(3); }, "gold_text", &Level::getGold, 3, 23},
        {"add stone", [](Level& l) { l.addStone(4); }, "stone_text", &Level::getStone, 4, 24},
        {"add metal", [](Level& l) { l.addMetal(2); }, "metal_text", &Level::getMetal, 2, 22},
        {"spend food", [](Level& l) { l.spendFood(4); }, "food_text", &Level::getFood, 6, 20},
        {"overdraft stops at 0", [](Level& l) { l.spendWood(25); }, "wood_text", &Level::getWood, 0, 20},
        {"overdraft of nothing", [](Level& l) { l.spendGold(1); }, "gold_text", &Level::getGold, 0, 20},
        {"mana capped at 100", [](Level& l) { l.addMana(95), l.addMana(10); }, "mana_text", &Level::getMana,
         100, 20},
        {"mana 100 at 40", [](Level& l) { l.addMana(40), l.addMana(100); }, "mana_text", &Level::getMana, 100,
         20},
        {"mana spent below 0", [](Level& l) { l.addMana(5), l.spendMana(10); }, "mana_text", &Level::getMana,
         0, 20},
        {"negative mana adds nothing", [](Level& l) { l.addMana(-5); }, "mana_text", &Level::getMana, 0, 20},
    };
    CGameHarness game;
    enterFirstLevel(game);
    Level* level = game.playScene();
    ASSERT_NE(level, nullptr);
    const game::SResources start = level->getResources();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Back to the start stock through the setters (which show nothing).
        level->setFood(static_cast<krv::u32>(start.food));
        level->setWood(static_cast<krv::u32>(start.wood));
        level->setGold(0);
        level->setStone(0);
        level->setMetal(0);
        level->setMana(0);
        // The collected total is not reset between cases, so only its growth is compared. After
        // "add food" it stands at 25, "add wood" brings it to 32, and the difference of 7 matches
        // 27 - 20.
        const krv::s32 collectedBefore = level->getResourcesCollected();
        // Since the setters leave the HUD alone, a changed amount can only reach the text through
        // this operation.
        c.operation(*level);
        EXPECT_EQ((level->*c.amount)(), c.expected);
        EXPECT_EQ(game.textOf(c.text), std::to_string(c.expected));
        EXPECT_EQ(level->getResourcesCollected() - collectedBefore, c.collected - 20);
    }
}

TEST(GamePlaySceneTest, SpendingPaysExactlyWhatItTestsOrNothing)
{
    CGameHarness game;
    enterFirstLevel(game);
    game::GGamePlayScene* level = game.playScene();
    ASSERT_NE(level, nullptr);
    level->addMetal(1);
    game::SResources need;
    need.food = 4;
    // Exactly the whole wood stock, so the later successful payment also tests that a need equal
    // to the stock is affordable.
    need.wood = 10;
    need.metal = 2;
    // One unit of metal short: nothing is spent.
    EXPECT_FALSE(level->canAfford(need));
    // Food and wood would suffice on their own. A refusal must come before the first deduction, or
    // the player would pay part of a price and get nothing.
    EXPECT_FALSE(level->spend(need));
    EXPECT_EQ(level->getFood(), 10u);
    EXPECT_EQ(level->getWood(), 10u);
    EXPECT_EQ(level->getMetal(), 1u);
    // Metal counts too (a need that leaves it out would let it wrap).
    need.metal = 1;
    // Every kind is now covered: 10 - 4 leaves 6 food, 10 - 10 leaves no wood and 1 - 1 leaves no
    // metal.
    EXPECT_TRUE(level->spend(need));
    EXPECT_EQ(level->getFood(), 6u);
    EXPECT_EQ(level->getWood(), 0u);
    EXPECT_EQ(level->getMetal(), 0u);
    // Metal is also kept as entries of type 83 in the owned list, so paying metal through spend
    // must remove the entry as well as lower the amount.
    EXPECT_EQ(level->countOwnedTypes(83), 0);
    // A negative need reads as a very large one, as the stock compares unsigned.
    game::SResources negative;
    // Converted to unsigned 32 bits, -1 becomes 4294967295, far above the 10 or fewer units in
    // stock, so the need is refused and does not add food.
    negative.food = -1;
    EXPECT_FALSE(level->spend(negative));
    EXPECT_EQ(level->getFood(), 6u);
}

TEST(GamePlaySceneTest, OwnedTypesCountAndRemoveNewestFirst)
{
    CGameHarness game;
    enterFirstLevel(game);
    game::GGamePlayScene* level = game.playScene();
    ASSERT_NE(level, nullptr);
    // Each unit of metal puts one entry of type 83 in the list, which then reads 83, 83, 83, 7
    // once the 7 is added.
    level->addMetal(3);
    level->addOwnedType(7);
    EXPECT_EQ(level->countOwnedTypes(83), 3);
    // Removal goes from the end and passes over other types, so the last two 83s go and the list
    // becomes 83, 7.
    level->spendMetal(2);
    EXPECT_EQ(level->countOwnedTypes(83), 1);
    // The oldest metal entry stays, ahead of the 7.
    ASSERT_EQ(level->getOwnedTypes().size(), 2u);
    EXPECT_EQ(level->getOwnedTypes()[0], 83);
    EXPECT_EQ(level->getOwnedTypes()[1], 7);
    // Spending nothing must not take an entry away.
    level->spendMetal(0);
    EXPECT_EQ(level->countOwnedTypes(83), 1);

    const struct
    {
        // A count of 0 does not pass for every kind: 5 is accepted though the list holds none, but
        // 100 is refused. With a real count the list decides, so 7 passes once and fails for two.
        krv::s32 kind;
        krv::s32 count;
        bool has;
    } queries[] = {{100, 0, false}, {100, 1, false}, {7, 0, true}, {5, 0, true},
                   {7, 1, true},    {7, 2, false},   {83, 1, true}};
    for (const auto& q : queries)
    {
        SCOPED_TRACE(std::to_string(q.kind) + " x" + std::to_string(q.count));
        EXPECT_EQ(level->hasOwnedTypes(q.kind, q.count), q.has);
    }
    // Asking for more than there are removes what is there: one entry of 7 goes, and the other
    // four find nothing.
    level->removeOwnedTypes(7, 5);
    EXPECT_EQ(level->countOwnedTypes(7), 0);
}

TEST(GamePlaySceneTest, LeavingPausesTheSoundsAndComingBackResumesWithoutANewSetUp)
{
    CGameHarness game;
    enterFirstLevel(game);
    game::GGamePlayScene* level = game.playScene();
    ASSERT_NE(level, nullptr);
    game::GGameController* controller = game.controller();
    // The music was paused by something else: the level leaves it so.
    controller->setSoundGroupPaused(1, game::SOUND_PAUSE_GAME, true);
    ASSERT_NE(level->navigateTo(krv::core::CString("scenes/GameMenuScene.kscn"), 1,
                                krv::scene::CSceneNode::stateNavFrom(), krv::scene::CSceneNode::stateNavTo()),
              nullptr);
    game.runFrames(20);
    ASSERT_EQ(game.activeSceneClass(), "GGameMenuScene");
    // Group 1 is left out here, because this test paused it beforehand and its state would prove
    // nothing about leaving.
    for (krv::s32 group : {2, 3})
    {
        EXPECT_NE(controller->getSoundPauseReasons(group) & game::SOUND_PAUSE_GAME, 0u) << group;
    }
    // A player who chose the system cursor meanwhile.
    ASSERT_TRUE(game.profiles()->addProfile(u"Ann"));
    ASSERT_TRUE(game.profiles()->setCurrentProfile(u"Ann"));
    // The setting is written while the menu is open, after a profile has become current. The level
    // must therefore read it again on return and cannot rely on what it read at set-up.
    game.playerProfile()->setBool("WindowsCursor", true);

    ASSERT_TRUE(game.press("ResumeButton"));
    game.runFrames(20);
    // The same object comes back, so the level was kept behind the menu and not loaded anew.
    ASSERT_EQ(game.playScene(), level);
    for (krv::s32 group : {0, 2, 3})
    {
        EXPECT_EQ(controller->getSoundPauseReasons(group) & game::SOUND_PAUSE_GAME, 0u) << group;
    }
    // Still paused: coming back lifts only the pauses that leaving had set.
    EXPECT_NE(controller->getSoundPauseReasons(1) & game::SOUND_PAUSE_GAME, 0u);
    EXPECT_FALSE(level->usesGameCursors());
    // The start stock was granted once.
    EXPECT_EQ(level->getFood(), 10u);
    EXPECT_EQ(level->getResourcesCollected(), 20);
}

namespace
{

// The smallest level the set-up accepts: a "Scene" scene node, an empty HUD, an empty object
// configuration and a graph file without points.
game::test::FixtureFiles levelFixture()
{
    game::test::FixtureFiles files = CGameHarness::minimalFixture();
    // The file names carry the level number, so this scene and the graph below serve
    // enterLevel(0), which is level 1.
    files["assets/scenes/Scene1.kscn"] =
        CGameHarness::sceneText("GGamePlayScene", CGameHarness::nodeText("SceneNode", "Scene"));
    files["assets/scenes/Interface.kscn"] = CGameHarness::sceneText("BaseNode");
    files["assets/scenes/GameConfiguration.xml"] = "<Level/>";
    // With no properties in the graph the medal times keep their defaults, which later tests rely
    // on: 60000 ms are then enough to move from gold to silver.
    files["assets/scenes/graph/Level1Graph.xml"] = "<LevelPaths/>";
    return files;
}

} // namespace

TEST(GamePlaySceneTest, LevelWithoutARequiredFileOrNodeIsLoggedAndNotRun)
{
    const struct
    {
        const char* name;
        const char* file;
        // Null removes the file altogether. An empty text keeps the scene file but gives it no
        // "Scene" child, and other text is the node type that "Scene" gets in place of the proper
        // one.
        const char* replacement;
    } cases[] = {
        {"no graph file", "assets/scenes/graph/Level1Graph.xml", nullptr},
        {"no object configuration", "assets/scenes/GameConfiguration.xml", nullptr},
        {"no HUD", "assets/scenes/Interface.kscn", nullptr},
        {"\"Scene\" is no scene node", "assets/scenes/Scene1.kscn", "BaseNode"},
        {"no \"Scene\" at all", "assets/scenes/Scene1.kscn", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        game::test::FixtureFiles files = levelFixture();
        if (c.replacement == nullptr)
        {
            files.erase(c.file);
        }
        else
        {
            const std::string child =
                *c.replacement != 0 ? CGameHarness::nodeText(c.replacement, "Scene") : std::string();
            files[c.file] = CGameHarness::sceneText("GGamePlayScene", child);
        }
        CGameHarness game;
        game.useFixture(files);
        ASSERT_TRUE(game.start()) << game.log();
        // The result is not asserted, since the level is meant to fail. What counts is that a play
        // scene exists and reports itself as broken.
        game.enterLevel(0);
        game::GGamePlayScene* level = game.playScene();
        ASSERT_NE(level, nullptr);
        EXPECT_TRUE(level->isLevelBroken());
        EXPECT_TRUE(game.logContains("The level cannot run")) << game.log();
        // Without this the clock would stand still anyway while waiting for the click, and the
        // last check would prove nothing about a broken level.
        level->setAwaitingFirstClick(false);
        game.runFor(300);
        EXPECT_EQ(level->getLevelTime(), 0u);
    }
}

TEST(GamePlaySceneTest, HudWithoutItsNodesIsWarnedAboutAndTheLevelStillRuns)
{
    CGameHarness game;
    game.useFixture(levelFixture());
    ASSERT_TRUE(game.start()) << game.log();
    ASSERT_TRUE(game.enterLevel(0)) << game.log();
    game::GGamePlayScene* level = game.playScene();
    ASSERT_NE(level, nullptr);
    EXPECT_FALSE(level->isLevelBroken());
    for (const char* warning : {"no HUD node \"task_count\"", "no HUD text \"mana_text\"",
                                "no HUD sprite \"timing_gold\"", "no castle"})
    {
        EXPECT_TRUE(game.logContains(warning)) << warning;
    }
    level->setAwaitingFirstClick(false);
    level->getGraph()->artefact11Active = true;
    for (krv::u32 i = 0; i < 100; ++i)
    {
        // Calling execute directly gives exact steps: 100 times 3000 ms make the 300000 expected
        // below, well past the bronze time. Each step is also long enough for one mana, with no
        // text node to show it.
        level->execute(3000);
    }
    EXPECT_EQ(level->getLevelTime(), 300000u);
    // Without the hourglass the medal times still count.
    EXPECT_EQ(level->getMedal(), 3);
    EXPECT_GT(level->getMana(), 0u);
}

TEST(GamePlaySceneTest, PilesAreLaidInTheirPatternAroundTheDrop)
{
    struct SPile
    {
        // Here x and y are offsets from the drop, but z is the pile's own absolute depth.
        krv::f32 x, y, z;
    };
    const struct
    {
        krv::s32 count;
        // A drop of n piles uses the last n places of the pattern of six. One pile lies at the
        // centre with depth 550, and two add the place before it, -25/-25 with depth 540, ahead of
        // it in the list. Counts outside 1 to 6 lay nothing.
        std::vector<SPile> piles;
    } cases[] = {
        {0, {}},
        {7, {}},
        {-1, {}},
        {1, {{0, 0, 550}}},
        {2, {{-25, -25, 540}, {0, 0, 550}}},
        {6, {{50, 0, 505}, {-25, 25, 510}, {25, 25, 520}, {25, -25, 530}, {-25, -25, 540}, {0, 0, 550}}},
    };
    CGameHarness game;
    enterFirstLevel(game);
    game::GGamePlayScene* level = game.playScene();
    ASSERT_NE(level, nullptr);
    // The piles of earlier cases stay on the map, so each case looks only at the entries from this
    // index on.
    krv::u32 before = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.count);
        game::GResourceDrop drop;
        // Neither the drop's depth nor its state name matter.
        drop.position = krv::core::CVector3d(400.0f, 300.0f, 77.0f);
        drop.stateName = "other";
        drop.kind = game::Resource::Wood;
        drop.amount = 3;
        drop.count = c.count;
        level->spawnResourcePiles(drop);
        ASSERT_EQ(level->getPiles().size(), before + c.piles.size());
        for (std::size_t i = 0; i < c.piles.size(); ++i)
        {
            const game::GObjectResourceNode* pile = level->getPiles()[before + static_cast<krv::u32>(i)];
            EXPECT_EQ(pile->getParent(), level->getSceneNode());
            EXPECT_EQ(pile->getResourceKind(), game::Resource::Wood);
            EXPECT_EQ(pile->getAmount(), 3);
            EXPECT_FLOAT_EQ(pile->getPosition().x, 400.0f + c.piles[i].x) << i;
            EXPECT_FLOAT_EQ(pile->getPosition().y, 300.0f + c.piles[i].y) << i;
            EXPECT_FLOAT_EQ(pile->getPosition().z, c.piles[i].z) << i;
        }
        before = level->getPiles().size();
    }
}

TEST(GamePlaySceneTest, CollectedPilesLeaveTheMapAndTheOthersKeepTheirOrder)
{
    CGameHarness game;
    game::GGamePlayScene* level = startedFirstLevel(game);
    ASSERT_NE(level, nullptr);
    game::GResourceDrop drop;
    drop.position = krv::core::CVector3d(400.0f, 300.0f, 0.0f);
    drop.kind = game::Resource::Food;
    drop.amount = 4;
    drop.count = 3;
    level->spawnResourcePiles(drop);
    ASSERT_EQ(level->getPiles().size(), 3u);
    // Remembered as pointers, because the indexes shift when the middle pile leaves the list.
    game::GObjectResourceNode* first = level->getPiles()[0];
    game::GObjectResourceNode* last = level->getPiles()[2];
    // Hovering is enough to collect a pile, and its 4 food are added at once: 10 + 4 = 14. The
    // pile itself stays listed until its hit state has played.
    level->getPiles()[1]->onHover(true);
    EXPECT_EQ(level->getFood(), 14u);
    // The hit state hides the picture; the next frames take the pile away.
    game.runFor(600);
    ASSERT_EQ(level->getPiles().size(), 2u);
    EXPECT_EQ(level->getPiles()[0], first);
    EXPECT_EQ(level->getPiles()[1], last);
    // Left alone, the others collect themselves after 5000 ms.
    game.runFor(5500);
    EXPECT_EQ(level->getPiles().size(), 0u);
    // The two remaining piles bring 4 each: 14 + 8 = 22. The hovered pile must not pay a second
    // time.
    EXPECT_EQ(level->getFood(), 22u);
    // The piles have to leave the scene tree as well as the level's list.
    EXPECT_EQ(level->getSceneNode()->findChild(krv::core::CNameId("resource"), 1), nullptr);
}

TEST(GamePlaySceneTest, LosingTheWindowFocusOpensThePauseMenu)
{
    CGameHarness game;
    game::GGamePlayScene* level = startedFirstLevel(game);
    ASSERT_NE(level, nullptr);
    game.setWindowFocus(false);
    // The menu opens through a scene change, which needs some frames to take effect after the
    // focus is lost.
    game.runFrames(5);
    EXPECT_EQ(game.activeSceneClass(), "GGameMenuScene");
    // Read once the menu is active, as the level clock may still move in the frames before that.
    const krv::u32 stopped = level->getLevelTime();
    game.runFor(1000);
    EXPECT_EQ(level->getLevelTime(), stopped);
}

TEST(GamePlaySceneTest, LevelWonBeforeGetsNoTutorial)
{
    CGameHarness game;
    game.useSampleData();
    ASSERT_TRUE(game.start()) << game.log();
    ASSERT_TRUE(game.profiles()->addProfile(u"Ann"));
    ASSERT_TRUE(game.profiles()->setCurrentProfile(u"Ann"));
    // Has to be stored before the level is entered, because the tutorial is read during set-up.
    game.playerProfile()->setInt("Level1", 1);
    ASSERT_TRUE(game.enterLevel(0)) << game.log();
    // The tutorial object exists even for a won level and merely has no tasks, so code using it
    // need not expect null here.
    ASSERT_NE(game.playScene()->getTutorial(), nullptr);
    EXPECT_EQ(game.playScene()->getTutorial()->getTaskCount(), 0u);
}

namespace
{

// A map object of the class id the set-up lists ("objects" children of other classes are not).
class CListedObject : public game::GObjectNode
{
public:
    CListedObject(krv::s32 classId, krv::scene::CBaseNode* parent)
        : GObjectNode(krv::content::SContentKey(), parent, nullptr), listedId(classId)
    {
    }
    // Answers to the given id on top of the base class's own, so one class can play every kind of
    // map object the test needs.
    bool isKindOf(krv::s32 classId) const override
    {
        return classId == listedId || GObjectNode::isKindOf(classId);
    }

private:
    krv::s32 listedId;
};

} // namespace

TEST(GamePlaySceneTest, OnlyFieldsBuildingsBirdsAndScriptedObjectsAreListedInTheirOrder)
{
    CGameHarness game;
    game.useSampleData();
    ASSERT_TRUE(game.start()) << game.log();
    // The level as the controller loads it, with objects of each kind put among the sample's.
    game.controller()->setLevelIndex(0);
    krv::CReferenceHolder<game::GGamePlayScene> scene(game::loadSceneFile<game::GGamePlayScene>(
        game.controller()->getContentManager(), u"scenes/Scene1.kscn"));
    ASSERT_TRUE(scene);
    krv::scene::CBaseNode* objects =
        scene->findChild(krv::core::CNameId("Scene"), 1)->findChild(krv::core::CNameId("objects"), 1);
    ASSERT_NE(objects, nullptr);
    std::vector<game::GObjectNode*> listed;
    // The sample's own map objects come first.
    for (krv::u32 i = 0; i < objects->getChildCount(); ++i)
    {
        krv::scene::CBaseNode* own = objects->getChild(i);
        if (own->isKindOf(1168) || own->isKindOf(1162) || own->isKindOf(1166))
        {
            // Collected in child order, as the level is expected to list its objects in the order
            // they have under "objects".
            listed.push_back(dynamic_cast<game::GObjectNode*>(own));
        }
    }
    // 1167 and 1170 are mixed in between the listed ids to show that they are left out without
    // disturbing the order of the rest.
    for (krv::s32 classId : {1168, 1167, 1162, 1170, 1166})
    {
        CListedObject* object = new CListedObject(classId, objects);
        // The parent keeps its own reference to the new child, so the creator's one is given up
        // and the pointer stays usable for the comparison below.
        object->release();
        if (classId == 1168 || classId == 1162 || classId == 1166)
        {
            listed.push_back(object);
        }
    }
    // The bird has a class id of its own and is listed by it.
    game::GBirdNode* bird = new game::GBirdNode(krv::content::SContentKey(), objects, nullptr);
    bird->release();
    listed.push_back(bird);
    ASSERT_TRUE(
        game.controller()->getSceneManager()->setScene(scene.get(), krv::scene::CSceneNode::stateNavTo()));
    game.runFrames(2);
    game::GGamePlayScene* level = game.playScene();
    ASSERT_EQ(level, scene.get());
    ASSERT_EQ(level->getObjectCount(), listed.size());
    for (krv::u32 i = 0; i < listed.size(); ++i)
    {
        EXPECT_EQ(level->getObject(i), listed[i]) << i;
        EXPECT_EQ(level->getObject(i)->getPlayScene(), level) << i;
    }
    // An index equal to the count is the first one out of range and must give null.
    EXPECT_EQ(level->getObject(static_cast<krv::u32>(listed.size())), nullptr);
    // The castle stays the scene's own child, not one of "objects".
    EXPECT_EQ(level->getCastle()->getParent(), level->getSceneNode());
}

TEST(GamePlaySceneTest, TitleAndBirdFollowTheLevelNumberWithinItsSet)
{
    const struct
    {
        // The set is told by the thousands: 1001 is level 1 of the alternative set and 10005 is
        // level 5 of the heroic one. The bird follows the number within the set, so 1016 counts as
        // 16 and gets the parrot. The cases show the eagle up to 14, the parrot from 15 to 27 and
        // the dino from 28.
        krv::s32 number;
        const char* title;
        const char* bird;
        // A hidden bird is still created with its template. Level 14 has the eagle but does not
        // show it, so the two are checked apart.
        bool birdShown;
    } cases[] = {
        {1, "Level 1", "bird_eagle", true},
        {7, "Level 7", "bird_eagle", true},
        {1001, "Level 1 (alternative)", "bird_eagle", true},
        {10005, "Level 5 (heroic)", "bird_eagle", true},
        {14, "Level 14", "bird_eagle", false},
        {15, "Level 15", "bird_parrot", true},
        {1016, "Level 16 (alternative)", "bird_parrot", false},
        {27, "Level 27", "bird_parrot", true},
        {28, "Level 28", "bird_dino", true},
        {10040, "Level 40 (heroic)", "bird_dino", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.number);
        const std::string n = std::to_string(c.number);
        game::test::FixtureFiles files = levelFixture();
        // Removed so that a level looking for its files under the wrong number finds nothing. For
        // number 1 the same names are written again just below.
        files.erase("assets/scenes/Scene1.kscn");
        files.erase("assets/scenes/graph/Level1Graph.xml");
        files["assets/scenes/Scene" + n + ".kscn"] =
            CGameHarness::sceneText("GGamePlayScene", CGameHarness::nodeText("SceneNode", "Scene"));
        files["assets/scenes/graph/Level" + n + "Graph.xml"] = "<LevelPaths/>";
        files["assets/scenes/Interface.kscn"] =
            CGameHarness::sceneText("BaseNode", CGameHarness::nodeText("TextNode", "level_text"));
        // The title is put together from these texts: #p takes the number within the set, and the
        // set's suffix follows. So 10005 reads "Level 5 (heroic)".
        files["assets/strings/Dictionary.xml"] =
            "<Dictionary><s n=\"Level\">Level #p</s><s n=\"Level_Alternative\"> (alternative)</s>"
            "<s n=\"Level_Heroic\"> (heroic)</s></Dictionary>";
        std::string birds;
        for (const char* bird : {"bird_eagle", "bird_parrot", "bird_dino"})
        {
            birds +=
                CGameHarness::nodeText("BaseNode", bird, "", CGameHarness::nodeText("SpriteNode", "image"));
        }
        const std::string templates = "<?xml version=\"1.0\"?>\n<SceneNode Type=\"TemplateCollectionNode\">"
                                      "<Properties><string Name=\"Name\" Value=\"T\"/></Properties>" +
                                      birds + "</SceneNode>\n";
        files["assets/scenes/TemplateCollection1.kscn"] = templates;
        files["assets/scenes/TemplateCollection.kscn"] = templates;
        CGameHarness game;
        game.useFixture(files);
        ASSERT_TRUE(game.start()) << game.log();
        ASSERT_TRUE(game.enterLevel(c.number - 1)) << game.log();
        game::GGamePlayScene* level = game.playScene();
        EXPECT_EQ(game.displayTextOf("level_text"), c.title);
        ASSERT_NE(level->getBird(), nullptr);
        EXPECT_EQ(level->getBird()->getTemplateName(), krv::core::CString(c.bird));
        EXPECT_EQ(level->getBird()->isVisible(), c.birdShown);
    }
}

TEST(GamePlaySceneTest, MarkerWithTooFewKeyFramesIsWarnedAboutAndStillPlays)
{
    game::test::FixtureFiles files = levelFixture();
    // Only one key frame, so there is no second one for the slide to end on.
    const std::string oneFrame = "<States><State Name=\"work\"><Animator Type=\"KeyFrame\"><Properties>"
                                 "<vector3d Name=\"Position\" Value=\"0;0;0\"/></Properties>"
                                 "<KeyFrame t=\"0\" Value0=\"5;5;0\"/></Animator></State></States>";
    files["assets/scenes/Interface.kscn"] = CGameHarness::sceneText(
        "BaseNode", CGameHarness::nodeText("SpriteNode", "timing_gold") +
                        CGameHarness::nodeText("SpriteNode", "timing_silver") +
                        CGameHarness::nodeText("BaseNode", "timing_m1", "", oneFrame));
    CGameHarness game;
    game.useFixture(files);
    ASSERT_TRUE(game.start()) << game.log();
    ASSERT_TRUE(game.enterLevel(0)) << game.log();
    game::GGamePlayScene* level = game.playScene();
    // One frame as long as the whole gold phase, so the level changes to silver and starts the
    // first marker in the same call.
    level->updateTimers(60000);
    EXPECT_EQ(level->getMedal(), 2);
    EXPECT_EQ(level->getHourglassBar(), game.findNode("timing_silver"));
    EXPECT_TRUE(game.logContains("Hourglass marker \"timing_m1\" has no \"work\" key frames")) << game.log();
    // The missing key frame costs only a warning; the marker still enters its state.
    EXPECT_EQ(game.stateOf("timing_m1"), "work");
}

TEST(GamePlaySceneTest, NoGoldTimeGivesSilverFromTheFirstTimedFrame)
{
    game::test::FixtureFiles files = levelFixture();
    files["assets/scenes/graph/Level1Graph.xml"] =
        "<LevelPaths><Properties><int Name=\"gold_timing\" Value=\"0\"/></Properties></LevelPaths>";
    files["assets/scenes/Interface.kscn"] =
        CGameHarness::sceneText("BaseNode", CGameHarness::nodeText("SpriteNode", "timing_gold") +
                                                CGameHarness::nodeText("SpriteNode", "timing_silver"));
    CGameHarness game;
    game.useFixture(files);
    ASSERT_TRUE(game.start()) << game.log();
    ASSERT_TRUE(game.enterLevel(0)) << game.log();
    game::GGamePlayScene* level = game.playScene();
    // The medal is gold until a frame is timed, even though no gold time is given.
    EXPECT_EQ(level->getMedal(), 1);
    // Any frame will do, as 30 ms are already past a gold time of 0.
    level->updateTimers(30);
    EXPECT_EQ(level->getMedal(), 2);
    EXPECT_FALSE(game.findNode("timing_gold")->isVisible());
    // The silver phase runs from 0 to the default 120 s.
    EXPECT_FLOAT_EQ(level->getPhaseLength(), 120000.0f);
}
