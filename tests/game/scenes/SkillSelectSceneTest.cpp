/*
 * Drives the skill selection through a game harness by pressing its buttons, then reads the result
 * from the node tree, the points text and the player's profile. One test runs a single player
 * through switching, Escape, the resume button and a restart, so its steps build on each other.
 * The other swaps in a hand-built scene with more skills than the game handles.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/content/ProfileManager.h"
#include "engine/platform/Utf8.h"
#include "engine/scene/NodeState.h"
#include "engine/scene/SceneNode.h"
#include "game/scenes/SceneNodes.h"
#include "game/scenes/SkillSelectScene.h"
#include "tests/game/support/GameHarness.h"

using game::test::CGameHarness;

namespace
{

constexpr krv::s32 KEY_ESCAPE = 27;

// The assertions end this helper, not the test that called it, so a failed opening shows up again
// in the caller's later checks.
void openSelection(CGameHarness& game)
{
    ASSERT_TRUE(game.openOver("scenes/SkillSelectScene.kscn"));
    ASSERT_EQ(game.activeSceneClass(), "GSkillSelectScene");
}

// A skill counts as on when its child "g1" is shown; the button itself says nothing about it.
bool isOn(CGameHarness& game, int skill)
{
    return game::nodes::isShown(game::nodes::find(
        game.activeScene(), ("Scene/skills/skill" + std::to_string(skill) + "/g1").c_str()));
}

std::string points(CGameHarness& game)
{
    return game.textAt("Scene/exp_text");
}

} // namespace

TEST(SkillSelectSceneTest, SkillsAreSwitchedWithinTheBudgetAndKeptForThePlayer)
{
    CGameHarness game;
    ASSERT_TRUE(game.startAtMainMenu(u"Ann")) << game.activeSceneClass();
    openSelection(game);
    for (int i = 1; i <= 8; ++i)
    {
        EXPECT_FALSE(isOn(game, i)) << i;
    }
    EXPECT_EQ(points(game), "100");
    ASSERT_TRUE(game.press("skill2"));
    EXPECT_TRUE(isOn(game, 2));
    EXPECT_EQ(points(game), "80");
    EXPECT_EQ(game.stateAt("Scene/skills/skill2/g1"), "open");
    ASSERT_TRUE(game.press("skill2"));
    EXPECT_FALSE(isOn(game, 2));
    EXPECT_EQ(points(game), "100");

    // Five skills spend the budget; a sixth is refused rather than going below 0.
    for (int i = 1; i <= 6; ++i)
    {
        // The sixth press must still reach its button; the refusal shows in the checks below. At
        // 20 points a skill, five use up 5 * 20 = 100.
        ASSERT_TRUE(game.press("skill" + std::to_string(i)));
    }
    EXPECT_EQ(points(game), "0");
    EXPECT_FALSE(isOn(game, 6));

    // Escape keeps nothing.
    game.keyUp(KEY_ESCAPE);
    game.runFrames(2);
    EXPECT_EQ(game.activeSceneClass(), "GChoiceLevelScene");
    // Skill 1 was on when Escape was pressed, so a true here would mean the choice had been
    // stored.
    EXPECT_FALSE(game.playerProfile()->getBool("human_skill1"));

    openSelection(game);
    EXPECT_FALSE(isOn(game, 1));
    ASSERT_TRUE(game.press("skill1"));
    ASSERT_TRUE(game.press("skill5"));
    ASSERT_TRUE(game.press("ResumeButton"));
    game.runFrames(2);
    EXPECT_EQ(game.activeSceneClass(), "GChoiceLevelScene");
    openSelection(game);
    EXPECT_TRUE(isOn(game, 1));
    EXPECT_TRUE(isOn(game, 5));
    EXPECT_FALSE(isOn(game, 2));
    // The text is expected at 100 with two kept skills on, not at 100 - 2 * 20 = 60.
    EXPECT_EQ(points(game), "100");

    // The choice lasts to the next run, and a new player does not take it over.
    ASSERT_TRUE(game.restart());
    // No player is picked after the restart, so Ann has to be current again by herself.
    ASSERT_NE(game.playerProfile(), nullptr);
    EXPECT_TRUE(game.playerProfile()->getBool("human_skill1"));
    // Skill 5 is stored as the first golem skill, and skill 8 as the fourth in the test below.
    EXPECT_TRUE(game.playerProfile()->getBool("golem_skill1"));
    ASSERT_TRUE(game.profiles()->addProfile(u"Bob"));
    ASSERT_TRUE(game.profiles()->setCurrentProfile(u"Bob"));
    EXPECT_FALSE(game.playerProfile()->getBool("human_skill1"));
    EXPECT_FALSE(game.profiles()->getPlayerProfileDefaults()->has("human_skill1"));
}

TEST(SkillSelectSceneTest, SkillsPastTheEighthAreLeftAlone)
{
    CGameHarness game;
    game::test::FixtureFiles files = CGameHarness::minimalFixture();
    std::string skills;
    for (int i = 1; i <= 10; ++i)
    {
        // Five buttons to a row: skill 9 lands at x = 300 + 3 * 150 = 750, y = 200 + 100 = 300.
        // "g1" starts hidden, so a skill is off until the scene shows it.
        skills += CGameHarness::clickableText(
            "ButtonNode", "skill" + std::to_string(i), 300 + (i - 1) % 5 * 150, 200 + (i - 1) / 5 * 100, "",
            CGameHarness::nodeText("BaseNode", "g1", "<bool Name=\"Visible\" Value=\"false\"/>"));
    }
    files["assets/scenes/SkillSelectScene.kscn"] = CGameHarness::sceneText(
        "GSkillSelectScene",
        CGameHarness::nodeText("ControlNode", "Scene", "",
                               CGameHarness::nodeText("TextNode", "exp_text") +
                                   CGameHarness::nodeText("ControlNode", "skills", "", skills) +
                                   CGameHarness::clickableText("ButtonNode", "ResumeButton", 600, 500)));
    game.useFixture(files);
    ASSERT_TRUE(game.start()) << game.log();
    ASSERT_TRUE(game.profiles()->addProfile(u"Ann"));
    ASSERT_TRUE(game.profiles()->setCurrentProfile(u"Ann"));
    game.runFrames(2);
    openSelection(game);
    ASSERT_TRUE(game.press("skill9"));
    ASSERT_TRUE(game.press("skill8"));
    EXPECT_FALSE(isOn(game, 9));
    EXPECT_TRUE(isOn(game, 8));
    // One skill was paid for, 100 - 20; the press on skill 9 cost nothing.
    EXPECT_EQ(points(game), "80");
    ASSERT_TRUE(game.press("ResumeButton"));
    // No frame runs after the press, so the choice must be in the profile by the time it returns.
    EXPECT_TRUE(game.playerProfile()->getBool("golem_skill4"));
    EXPECT_TRUE(game.logContains("The skill selection has 10 skills"));
}
