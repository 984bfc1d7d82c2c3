/*
 * Plays the brewing scene of the sample game through its buttons and compares flower counts, pot,
 * bottles, arrow and hints with the player's profile. Flowers move from the profile's counts into
 * a pot that holds one colour; brewing turns three of them into a bottle, while cancelling or
 * leaving gives them back. Every test prepares the profile and level first and then opens the
 * scene over the main menu. Two tests also restart the game, to read back what was really saved.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "engine/content/ProfileManager.h"
#include "engine/platform/Utf8.h"
#include "engine/scene/NodeState.h"
#include "engine/scene/SceneEvents.h"
#include "engine/scene/SceneNode.h"
#include "game/app/GameController.h"
#include "game/scenes/HerbScene.h"
#include "game/scenes/SceneNodes.h"
#include "tests/game/support/GameHarness.h"

using game::test::CGameHarness;

namespace
{

constexpr krv::s32 KEY_ESCAPE = 27;

// The brewing scene opened over the main menu of the sample game for "Ann", with the level index
// the controller holds.
void openHerbScene(CGameHarness& game, krv::s32 levelIndex, const std::function<void(krv::CProfile&)>& setup)
{
    // The order matters: the profile exists once the game has started for the player, and its
    // counts and the level index must be in place before the scene opens and shows them.
    ASSERT_TRUE(game.startAtMainMenu(u"Ann")) << game.activeSceneClass();
    setup(*game.playerProfile());
    game.controller()->setLevelIndex(levelIndex);
    ASSERT_TRUE(game.openOver("scenes/HerbScene.kscn"));
    ASSERT_EQ(game.activeSceneClass(), "GHerbScene");
}

// Expected texts come from the game's own text table, so the tests check which text is chosen and
// do not depend on its wording.
std::string lookup(const char* key)
{
    return krv::platform::toUtf8(game::GBaseScene::lookupText(krv::core::CString(key)).cStr());
}

// A successful press does not mean that a flower moved: the tests also press buttons whose flower
// the pot refuses, and those presses must succeed too.
void pressTimes(CGameHarness& game, const char* name, int times)
{
    for (int i = 0; i < times; ++i)
    {
        ASSERT_TRUE(game.press(name));
    }
}

} // namespace

TEST(HerbSceneTest, ABrewMakesOneBottleAndIsSavedWholeAtOnce)
{
    const struct
    {
        const char* colour;
        const char* bottles;
        const char* hint;
    } cases[] = {{"blue", "blue_b_bottle", "Cook_hint_mana"},
                 {"yellow", "yellow_b_bottle", "Cook_hint_income"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.colour);
        const std::string colour = c.colour;
        CGameHarness game;
        openHerbScene(game, 4,
                      [&](krv::CProfile& p)
                      {
                          p.setInt(krv::core::CString((colour + "_flower").c_str()), 5);
                          // Red flowers must be in stock, or the later red press would change
                          // nothing for lack of flowers and prove nothing about the pot.
                          p.setInt("red_flower", 2);
                          // Starting from 1 tells a count that is raised to 2 from one that is
                          // merely set to 1.
                          p.setInt("achiv5", 1);
                      });
        EXPECT_EQ(game.textAt(std::string("Scene/") + colour + "_button/count_text"), "5");
        // Remembered because a yellow brew is expected to leave the arrow in whatever state it had
        // on opening.
        const std::string arrowBefore = game.stateAt("Scene/arrow");
        pressTimes(game, (colour + "_button").c_str(), 3);
        // After three presses the soup state ends in 3 and the third indicator carries the colour.
        EXPECT_EQ(game.stateAt(std::string("Scene/") + colour + "_soup"), "work3");
        EXPECT_EQ(game.stateAt("Scene/ind/3"), colour);
        // A full blue pot points at the brew button; a yellow one leaves the arrow alone.
        EXPECT_EQ(game.stateAt("Scene/arrow"), colour == "blue" ? "button" : arrowBefore);
        // The pot is already full of another colour, so red keeps its 2 flowers.
        pressTimes(game, "red_button", 1);
        EXPECT_EQ(game.textAt("Scene/red_button/count_text"), "2");

        ASSERT_TRUE(game.press("ok_herb_button"));
        EXPECT_EQ(game.textAt(std::string("Scene/") + colour + "_bottle/count_text"), "1");
        EXPECT_EQ(game.stateAt(std::string("Scene/") + colour + "_bottle/anim"), "work");
        EXPECT_EQ(game.textAt("Scene/cook_hint"), lookup(c.hint));
        EXPECT_EQ(game.stateAt("Scene/arrow"), "exit");
        EXPECT_EQ(game.stateAt(std::string("Scene/") + colour + "_soup"), "default");
        // Of 5 flowers 3 went into the pot, and brewing spends them: the count stays at 2 instead
        // of going back to 5.
        EXPECT_EQ(game.textAt(std::string("Scene/") + colour + "_button/count_text"), "2");
        auto* scene = krv::scene::nodeCast<game::GHerbScene>(game.activeScene());
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->getPotTotal(), 0);

        // A crash while the scene is shown keeps the count, the bottle and the spent flowers.
        ASSERT_TRUE(game.restart(true));
        // Fetched after the restart, so the values below are those that were saved and not those
        // the scene held in memory.
        krv::CProfile* profile = game.playerProfile();
        ASSERT_NE(profile, nullptr);
        EXPECT_EQ(profile->getInt("achiv5"), 2);
        EXPECT_EQ(profile->getInt(c.bottles), 1);
        EXPECT_EQ(profile->getInt(krv::core::CString((colour + "_flower").c_str())), 2);
        EXPECT_EQ(profile->getInt("red_flower"), 2);
    }
}

// A damaged save whose brew count and bottles stand at the highest int keeps them there.
TEST(HerbSceneTest, ABrewAtTheHighestCountsKeepsThemThere)
{
    // One more than this overflows a signed integer, which is undefined in C++, so the counts have
    // to stop here instead of wrapping to a negative number.
    constexpr krv::s32 HIGHEST = std::numeric_limits<krv::s32>::max();
    CGameHarness game;
    openHerbScene(game, 4,
                  [](krv::CProfile& p)
                  {
                      p.setInt("red_flower", 3);
                      p.setInt("red_b_bottle", HIGHEST);
                      p.setInt("achiv5", HIGHEST);
                  });
    pressTimes(game, "red_button", 3);
    ASSERT_TRUE(game.press("ok_herb_button"));
    EXPECT_EQ(game.textAt("Scene/red_bottle/count_text"), std::to_string(HIGHEST));
    ASSERT_TRUE(game.restart(true));
    krv::CProfile* profile = game.playerProfile();
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->getInt("achiv5"), HIGHEST);
    EXPECT_EQ(profile->getInt("red_b_bottle"), HIGHEST);
    // The three flowers are spent even though neither count could rise.
    EXPECT_EQ(profile->getInt("red_flower"), 0);
}

TEST(HerbSceneTest, OneColourAtATimeAndCancelPutsTheFlowersBack)
{
    // The level index decides where the arrow points once the pot is emptied: at "flower" on level
    // 4, at "blue_flower" on level 7.
    const struct
    {
        krv::s32 levelIndex;
        const char* arrow;
    } cases[] = {{4, "flower"}, {7, "blue_flower"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.levelIndex);
        CGameHarness game;
        openHerbScene(game, c.levelIndex,
                      [](krv::CProfile& p)
                      {
                          p.setInt("red_flower", 3);
                          p.setInt("yellow_flower", 4);
                          p.setInt("blue_flower", 4);
                      });
        // Two red flowers leave 1 of 3 and claim the pot. The yellow and blue presses are then
        // refused, and so is the brew, since two flowers are one too few.
        pressTimes(game, "red_button", 2);
        pressTimes(game, "yellow_button", 1);
        pressTimes(game, "blue_button", 1);
        pressTimes(game, "ok_herb_button", 1);
        EXPECT_EQ(game.textAt("Scene/yellow_button/count_text"), "4");
        EXPECT_EQ(game.textAt("Scene/blue_button/count_text"), "4");
        EXPECT_EQ(game.textAt("Scene/red_button/count_text"), "1");
        EXPECT_EQ(game.stateAt("Scene/ind/2"), "red");
        // The setup leaves this count alone, so 0 shows that the refused brew was not counted.
        EXPECT_EQ(game.playerProfile()->getInt("achiv5"), 0);
        ASSERT_TRUE(game.press("cancel_herb_button"));
        EXPECT_EQ(game.stateAt("Scene/arrow"), c.arrow);
        // Cancelling adds the 2 flowers in the pot to the 1 left over.
        EXPECT_EQ(game.textAt("Scene/red_button/count_text"), "3");
        EXPECT_EQ(game.stateAt("Scene/red_soup"), "default");
        EXPECT_EQ(game.stateAt("Scene/ind/1"), "default");
        EXPECT_EQ(game.textAt("Scene/cook_hint"), lookup("Cook_hint_default"));
    }
}

TEST(HerbSceneTest, LeavingReturnsThePotAndTheTeachingLevelSetsTheBottleHint)
{
    for (const krv::s32 levelIndex : {4, 5})
    {
        SCOPED_TRACE(levelIndex);
        CGameHarness game;
        openHerbScene(game, levelIndex, [](krv::CProfile& p) { p.setInt("red_flower", 4); });
        // Two of the four flowers are in the pot when Escape is pressed, so the profile reads 4
        // again only if leaving puts them back.
        pressTimes(game, "red_button", 2);
        game.keyUp(KEY_ESCAPE);
        game.runFrames(2);
        EXPECT_EQ(game.activeSceneClass(), "GChoiceLevelScene");
        krv::CProfile* profile = game.playerProfile();
        EXPECT_EQ(profile->getInt("red_flower"), 4);
        // Both are checked because a missing key also reads as false: on level 5 the key must not
        // be written at all, on level 4 it must be there and true.
        EXPECT_EQ(profile->has("bottle_hint"), levelIndex == 4);
        EXPECT_EQ(profile->getBool("bottle_hint"), levelIndex == 4);
    }
}

TEST(HerbSceneTest, TheExitButtonWaitsForARedOrBlueBottleAndTheTooltipNamesTheBottle)
{
    // One bottle is enough to leave, but a yellow one does not count: with it alone the press
    // succeeds and the scene stays open.
    const struct
    {
        const char* bottles;
        bool leaves;
    } cases[] = {{"yellow_b_bottle", false}, {"red_b_bottle", true}, {"blue_b_bottle", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.bottles);
        CGameHarness game;
        openHerbScene(game, 4, [&](krv::CProfile& p) { p.setInt(c.bottles, 1); });
        ASSERT_TRUE(game.press("ExitButton"));
        game.runFrames(2);
        EXPECT_EQ(game.activeSceneClass(), c.leaves ? "GChoiceLevelScene" : "GHerbScene");
    }

    CGameHarness game;
    openHerbScene(game, 4, [](krv::CProfile&) {});
    krv::scene::CBaseNode* bottle = game.nodeAt("Scene/red_bottle");
    ASSERT_NE(bottle, nullptr);
    // The order matters, as both rounds share one game: the second must hide the bubble that the
    // first has shown.
    for (const bool entering : {true, false})
    {
        // The casts give both branches one type; pointers to two different event classes would not
        // combine in a conditional expression.
        krv::CEvent* event =
            entering ? static_cast<krv::CEvent*>(new krv::CEventSceneNotifyHoverSet(nullptr, bottle))
                     : static_cast<krv::CEvent*>(new krv::CEventSceneNotifyHoverKill(bottle, nullptr));
        bottle->postEvent(bottle, krv::EVENT_PHASE_SELF_THEN_PARENT, event);
        // The test gives up its own reference only after posting, since the event must live until
        // then.
        event->release();
        game.runFrames(1);
        krv::scene::CBaseNode* bubble = game.nodeAt("Scene/bubble");
        ASSERT_NE(bubble, nullptr);
        EXPECT_EQ(bubble->isVisible(), entering);
        if (entering)
        {
            EXPECT_EQ(game.textAt("Scene/bubble/name"), lookup("Cook_bottle_speed"));
            EXPECT_EQ(game.textAt("Scene/bubble/text"), lookup("Flask_fast_speed"));
            EXPECT_EQ(game.stateAt("Scene/bubble/name"), "top");
            EXPECT_FLOAT_EQ(bubble->getPosition().x, bottle->getPosition().x);
            EXPECT_FLOAT_EQ(bubble->getPosition().y, bottle->getPosition().y);
            // The bubble takes x and y from the bottle, but its depth is a fixed 100 and not the
            // bottle's.
            EXPECT_FLOAT_EQ(bubble->getPosition().z, 100.0f);
        }
    }
}
