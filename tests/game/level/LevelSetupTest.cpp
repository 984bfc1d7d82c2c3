/*
 * Checks what the tutorial's set-up does to a level, judged by the level's number. Most tests fill
 * a CTestLevel by hand, construct a GLevelTutorial over it and read the changes back from the HUD,
 * the graph and the stock. The tests of the castle's upgrade node and of the sample campaign enter
 * real levels through the harness instead. Level 4 also draws a random crossing, so its tests seed
 * the shared generator before the set-up runs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/ProfileManager.h"
#include "engine/core/EngineServices.h"
#include "engine/core/Random.h"
#include "game/level/GamePlayScene.h"
#include "game/level/GraphMov.h"
#include "game/level/LevelObjectives.h"
#include "game/level/LevelTutorial.h"
#include "game/objects/CastleNode.h"
#include "game/objects/LevelNodes.h"
#include "game/objects/ObjectNode.h"
#include "tests/game/level/LevelTestSupport.h"
#include "tests/game/support/GameHarness.h"

using namespace krv;
using game::GLevelTutorial;
using game::test::CProbeNode;
using game::test::CTestLevel;

namespace
{

// The HUD children that the set-up may hide, shown before it runs.
const char* const kHudNames[] = {
    "break_button",    "food_text",         "wood_text",         "gold_text",          "stone_text",
    "panel_top_right", "hero_human_button", "hero_golem_button", "hero_dragon_button", "hero_ghost_button"};

// Names come out in the order of kHudNames, so the expected lists must keep that order for the
// vectors to compare equal.
std::vector<std::string> hiddenHud(const CTestLevel& level)
{
    std::vector<std::string> hidden;
    for (const char* name : kHudNames)
    {
        if (!level.hudChild(name)->isVisible())
        {
            hidden.push_back(name);
        }
    }
    return hidden;
}

// Constructing the tutorial is enough to run the set-up. The object is released at once, and what
// the tests read afterwards lives on in the level, its graph and its HUD nodes.
void runSetup(CTestLevel& level)
{
    GLevelTutorial* tutorial = new GLevelTutorial(&level);
    tutorial->release();
}

// A level number and the state expected once its set-up has run.
struct SSetupCase
{
    s32 level;
    std::vector<std::string> hidden;
    s32 maxUpgradeLevel;
    bool castleUpgradeAllowed;
    bool skillsDisabled;
    s32 mana;
    // Rows that give only six values leave this false.
    bool skillButtonsHidden = false;
};

TEST(LevelSetupTest, HudAndSwitchesByLevel)
{
    // The whole of kHudNames: on these levels each child that the tests watch is hidden.
    const std::vector<std::string> level11Hud(std::begin(kHudNames), std::end(kHudNames));
    // The mana starts at 80 in each case. The test level stops adding at 100, so a result of 100
    // shows that at least 20 was added, while 1011 gets nothing although it hides the same HUD as
    // 11.
    const SSetupCase cases[] = {
        {1, {"break_button"}, 3, false, false, 80},
        {2, {}, 1, false, false, 80},
        {7, {}, 3, false, false, 80},
        {1001, {}, 3, false, false, 80},
        {11, level11Hud, 3, false, false, 100, true},
        {10011, level11Hud, 3, false, false, 100, true},
        {1011, level11Hud, 3, false, false, 80, true},
        {10033, {}, 1, true, false, 80},
        {10034, {}, 1, true, true, 80},
    };
    for (const SSetupCase& c : cases)
    {
        SCOPED_TRACE(c.level);
        CTestLevel level(c.level);
        level.stock.mana = 80;
        CProbeNode* arrow =
            static_cast<CProbeNode*>(level.hudChild("build_panel")->findChild(core::CNameId("arrow"), 1));
        // Hidden beforehand, so that finding it visible later proves the set-up showed it.
        arrow->setVisible(false);
        runSetup(level);
        EXPECT_EQ(hiddenHud(level), c.hidden);
        EXPECT_EQ(level.graph->maxUpgradeLevel, c.maxUpgradeLevel);
        EXPECT_EQ(level.graph->castleUpgradeAllowed, c.castleUpgradeAllowed);
        EXPECT_EQ(level.graph->skillsDisabled, c.skillsDisabled);
        EXPECT_EQ(level.stock.mana, c.mana);
        EXPECT_EQ(level.skillButtonsHidden, c.skillButtonsHidden);
        // Level 2 points at the build panel.
        EXPECT_EQ(arrow->isVisible(), c.level == 2);
    }
}

// The sample's third level, also played under the numbers of its alternative and heroic
// versions and, for the contrast, of level 4: the real castle after its set-up.
TEST(LevelSetupTest, CastleUpgradeHiddenOnLevelThree)
{
    // Number 3 is played from the sample campaign itself. The others load the same sample level,
    // index 2, under another number: 1003 is entered as index 1002. Only the number differs, so
    // any difference in the result comes from it.
    for (s32 number : {3, 1003, 10003, 4})
    {
        SCOPED_TRACE(number);
        game::test::CGameHarness harness;
        if (number == 3)
        {
            harness.useSampleData();
        }
        else
        {
            harness.useSampleLevelAs(2, number - 1);
        }
        ASSERT_TRUE(harness.start()) << harness.log();
        ASSERT_TRUE(harness.enterLevel(number - 1)) << harness.log();
        game::GGamePlayScene* level = harness.playScene();
        ASSERT_NE(level, nullptr);
        game::GCastleNode* castle = level->getCastle();
        ASSERT_NE(castle, nullptr);
        scene::CBaseNode* upgrade = castle->getUpgradeNode();
        ASSERT_NE(upgrade, nullptr);
        // Number 4 is the contrast: the same castle keeps its upgrade node visible and the limit
        // stays 3 instead of 1.
        EXPECT_EQ(upgrade->isVisible(), number == 4);
        EXPECT_EQ(level->getGraph()->maxUpgradeLevel, number == 4 ? 3 : 1);
    }
    // Without a castle there is nothing to hide.
    CTestLevel level(3);
    runSetup(level);
    EXPECT_EQ(level.graph->maxUpgradeLevel, 1);
}

TEST(LevelSetupTest, DragonButtonWhenTheDragonFormIsKnown)
{
    for (bool known : {false, true})
    {
        CTestLevel level(10013);
        // The test level only borrows the profile and its destructor leaves it alone, so the test
        // releases it itself at the end of the round.
        CProfile* profile = new CProfile(nullptr, core::CStringW(u"P"));
        profile->setBool("dragon_mode", known);
        level.profile = profile;
        // Starts hidden, so the button can become visible only through the set-up, which must do
        // so just for the profile that has dragon_mode set.
        level.hudChild("hero_dragon_button")->setVisible(false);
        runSetup(level);
        EXPECT_EQ(level.hudChild("hero_dragon_button")->isVisible(), known);
        profile->release();
    }
}

// The level's crossings of kind 43, each with a "false_road" child, among other objects.
std::vector<CProbeNode*> addCrossings(CTestLevel& level, s32 count)
{
    std::vector<CProbeNode*> roads;
    for (s32 i = 0; i < count; ++i)
    {
        // An object of another kind goes before each crossing, so a crossing's place among the
        // crossings differs from its index in the level: crossing 2 is object 5. A set-up that
        // counted all objects would pick the wrong one.
        level.addObject(12, 10 + i);
        roads.push_back(CTestLevel::addNode("false_road", level.addObject(43, i)));
    }
    return roads;
}

TEST(LevelSetupTest, LevelFourDrawsTheTrueRoad)
{
    core::CRandomGenerator* random = CEngineServices::instance().getRandomGenerator();
    for (u32 seed = 1; seed <= 6; ++seed)
    {
        SCOPED_TRACE(seed);
        // A second generator with the same seed foretells the draw without using up a number of
        // the shared one.
        core::CRandomGenerator expected;
        expected.seed(seed);
        // The draw is 0, 1 or 2, so with four crossings the last one is never the true road.
        const u32 drawn = expected.next() % 3;
        // Seeded just before the level is built: any further draw on the shared generator ahead of
        // the set-up would shift the result away from the expected one.
        random->seed(seed);

        CTestLevel level(4);
        const std::vector<CProbeNode*> roads = addCrossings(level, 4);
        runSetup(level);
        for (u32 i = 0; i < roads.size(); ++i)
        {
            // Compares two truths for each crossing: the drawn one must have been renamed to
            // true_road, and the others must not.
            EXPECT_EQ(roads[i]->getName().str() == "true_road", i == drawn) << i;
        }
        CProbeNode* panel = level.hudChild("build_panel");
        auto* arrow = static_cast<CProbeNode*>(panel->findChild(core::CNameId("arrow"), 1));
        auto* hint = static_cast<CProbeNode*>(panel->findChild(core::CNameId("text_hint"), 1));
        EXPECT_TRUE(arrow->isVisible());
        EXPECT_EQ(arrow->lastState(), "workers");
        EXPECT_EQ(hint->lastState(), "work");
    }
}

TEST(LevelSetupTest, LevelFourWithFewerCrossingsThanDrawn)
{
    // Find a seed that draws the third crossing, then give the level only two.
    u32 seed = 1;
    for (;; ++seed)
    {
        // A fresh generator for each seed keeps the search from touching the shared one. The loop
        // ends at the first seed whose first number leaves 2 when divided by 3.
        core::CRandomGenerator probe;
        probe.seed(seed);
        if (probe.next() % 3 == 2)
        {
            break;
        }
    }
    CEngineServices::instance().getRandomGenerator()->seed(seed);
    CTestLevel level(4);
    const std::vector<CProbeNode*> roads = addCrossings(level, 2);
    runSetup(level);
    for (CProbeNode* road : roads)
    {
        // Two crossings have the indexes 0 and 1, so the drawn 2 matches neither; the set-up must
        // cope with that and rename nothing.
        EXPECT_EQ(road->getName().str(), "false_road");
    }
}

// Every level of the sample campaign sets up whole under its number's rules: no warning while it
// loads, objectives shown, upgrades limited only on levels 2 and 3, one true road among level 4's
// fallen trees and none on its alternative level, whose trees clear their roads anyway.
TEST(LevelSetupTest, EverySampleLevelSetsUpByItsNumber)
{
    // What each level should show: the upgrade limit, whether the tutorial has any tasks, and how
    // many tree dams carry each kind of road child.
    const struct
    {
        s32 number;
        s32 maxUpgradeLevel;
        bool tutorial;
        s32 trueRoads;
        s32 arcadeRoads;
    } levels[] = {{1, 3, true, 0, 0}, {2, 1, false, 0, 0}, {3, 1, false, 0, 0},    {4, 3, true, 1, 0},
                  {5, 3, true, 0, 0}, {6, 3, true, 0, 0},  {1001, 3, false, 0, 0}, {1004, 3, false, 0, 2}};
    // One harness serves all the levels, entered one after another, so its log keeps growing.
    game::test::CGameHarness harness;
    harness.useSampleData();
    ASSERT_TRUE(harness.start()) << harness.log();
    for (const auto& l : levels)
    {
        SCOPED_TRACE(l.number);
        // The harness plays no sound pack: only the missing cues may be told of.
        auto warnings = [&] { return harness.logCount("WRN") - harness.logCount("no sound cue named"); };
        // Taken anew for each level, so warnings are compared with the count before this level and
        // not with zero.
        const std::size_t before = warnings();
        ASSERT_TRUE(harness.enterLevel(l.number - 1)) << harness.log();
        game::GGamePlayScene* level = harness.playScene();
        ASSERT_NE(level, nullptr);
        EXPECT_FALSE(level->isLevelBroken());
        EXPECT_EQ(warnings(), before) << harness.log();
        EXPECT_EQ(level->getLevelNumber(), l.number);
        EXPECT_GT(level->getGraph()->getObjectives()->getShownCount(), 0u);
        EXPECT_EQ(level->getGraph()->maxUpgradeLevel, l.maxUpgradeLevel);
        EXPECT_EQ(level->getTutorial()->getTaskCount() > 0, l.tutorial);
        s32 trueRoads = 0;
        s32 arcadeRoads = 0;
        // Each tree dam adds one for a direct child of the given name. On level 4 the sum must be
        // exactly one true road; on 1004 it must be two arcade roads and no true one.
        for (u32 i = 0; i < level->getObjectCount(); ++i)
        {
            game::GObjectNode* object = level->getObject(i);
            if (object->getObjectType() == game::Kind::BigTreeDam)
            {
                trueRoads += findDirectChild(object, "true_road") != nullptr ? 1 : 0;
                arcadeRoads += findDirectChild(object, "arcade_road") != nullptr ? 1 : 0;
            }
        }
        EXPECT_EQ(trueRoads, l.trueRoads);
        EXPECT_EQ(arcadeRoads, l.arcadeRoads);
    }
}

} // namespace
