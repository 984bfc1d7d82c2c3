/*
 * Plays the hero book of the sample game through its buttons and checks what its pages show
 * against what the player's profile holds. A test usually fills the profile first, opens the book
 * over the running scene, presses controls by name and then reads node texts, states and
 * visibility by path. Where saving matters, the game is restarted and the profile is read again
 * from the file. Later tests run the book with nodes or the player missing, and measure the drawn
 * layout for overlaps, legibility and centring.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/content/ProfileManager.h"
#include "engine/core/Matrix4.h"
#include "engine/core/NameRegistry.h"
#include "engine/platform/Utf8.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/NodeState.h"
#include "engine/scene/SceneEvents.h"
#include "engine/scene/SceneNode.h"
#include "engine/ui/TextNode.h"
#include "game/app/GameController.h"
#include "game/scenes/AwardScene.h"
#include "game/scenes/SceneNodes.h"
#include "tests/game/support/DrawnLook.h"
#include "tests/game/support/GameHarness.h"
#include "tests/game/support/TextLegibility.h"

using game::test::CGameHarness;

namespace
{

constexpr krv::s32 KEY_ESCAPE = 27;

using ProfileSetup = std::function<void(krv::CProfile&)>;

// The sample game at its main menu with the player "Ann" current, prepared by `setup`.
void startAtMenu(CGameHarness& game, const ProfileSetup& setup)
{
    ASSERT_TRUE(game.startAtMainMenu(u"Ann")) << game.activeSceneClass();
    // A setup given as nullptr makes an empty std::function, and calling that would throw, so it
    // is tested first.
    if (setup)
    {
        setup(*game.playerProfile());
    }
}

// Opens the hero book over the active scene, as the level map does.
void openBook(CGameHarness& game)
{
    ASSERT_TRUE(game.openOver("scenes/AwardScene.kscn"));
    ASSERT_EQ(game.activeSceneClass(), "GAwardScene");
}

// The order matters: the profile is filled before the book opens, because the book takes its
// statistics, enabled buttons and marks from the profile when it is set up. A change made
// afterwards would not show by itself.
void startInBook(CGameHarness& game, const ProfileSetup& setup = nullptr)
{
    startAtMenu(game, setup);
    openBook(game);
}

// The book's artefact page on a wide screen: the arrows stand in the outer bands, which a 4:3
// window crops.
void openArtefactsWide(CGameHarness& game, game::GAwardScene*& book)
{
    // The size is chosen before the game starts. The book comes back through a reference because a
    // function that uses ASSERT must return void; callers wrap the call in ASSERT_NO_FATAL_FAILURE
    // so that they never go on with a null book.
    game.useScreenSize(1366, 768);
    startInBook(game);
    ASSERT_TRUE(game.press("ArtefactButton"));
    book = krv::scene::nodeCast<game::GAwardScene>(game.activeScene());
    ASSERT_NE(book, nullptr);
}

// Takes a path below "Scene/". Anything that does not come out as a control counts as not enabled,
// so only a true result also proves that the path leads to a control.
bool enabled(CGameHarness& game, const std::string& path)
{
    const auto* control =
        krv::scene::nodeCast<krv::scene::CControlNode>(game.nodeAt(std::string("Scene/") + path));
    return control != nullptr && control->isEnabled();
}

// Expected texts come from the same lookup the scenes use, so the tests check which key is shown
// and do not depend on its wording. The result is UTF-8, to compare with what the harness returns.
std::string lookup(const char* key)
{
    return krv::platform::toUtf8(game::GBaseScene::lookupText(krv::core::CString(key)).cStr());
}

// Like lookup, for a text with a number put into it: format("dragon_skill_fly", 5) is what the
// panel has to show for an effect of 5.
std::string format(const char* key, krv::s32 value)
{
    return krv::platform::toUtf8(
        game::GBaseScene::formatText(krv::core::CString(key), krv::core::CStringW(value)).cStr());
}

} // namespace

// ---- The book: statistics, tabs and marks ----

TEST(AwardSceneTest, StatisticsShowTheProfileAndThePotionTabOpensAtLevelSix)
{
    // Each row gives a profile and what the first page must show for it. The level shown is
    // player_level less one, so 4 reads "3", and the gold column reads gold levels over finished
    // levels, here 3 of 7. The rows with CurrentLevel 5 and 6 stand on either side of the step
    // that opens the potion tab.
    const struct
    {
        const char* what;
        ProfileSetup setup;
        const char* level;
        const char* gold;
        const char* spells;
        const char* brewed;
        const char* assembled;
        bool golem, dragon, ghost;
        bool herbTab;
    } cases[] = {
        {"a new player", nullptr, "0", "0 / 0", "0", "0", "0", false, false, false, false},
        {"at level 5", [](krv::CProfile& p) { p.setInt("CurrentLevel", 5); }, "0", "0 / 0", "0", "0", "0",
         false, false, false, false},
        {"a player of some standing",
         [](krv::CProfile& p)
         {
             p.setInt("CurrentLevel", 6);
             p.setInt("player_level", 4);
             p.setInt("levels_over", 7);
             p.setInt("levels_over_gold", 3);
             p.setInt("spells_made", 12);
             // The potion count on the page comes from achiv5, while the count of assembled
             // artefacts is read from artef_collected.
             p.setInt("achiv5", 2);
             p.setInt("artef_collected", 1);
             p.setBool("golem_mode", true);
             p.setBool("ghost_mode", true);
         },
         "3", "3 / 7", "12", "2", "1", true, false, true, true},
        // A damaged save's lowest level counts as 0, as the level results count it.
        {"a damaged level",
         [](krv::CProfile& p) { p.setInt("player_level", std::numeric_limits<krv::s32>::min()); }, "-1",
         "0 / 0", "0", "0", "0", false, false, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new game for each row, so that no value set by one row can reach the next.
        CGameHarness game;
        startInBook(game, c.setup);
        EXPECT_EQ(game.textAt("Scene/flag_1/Data/name_text"), "Ann");
        EXPECT_EQ(game.textAt("Scene/flag_1/Data/level_text"), c.level);
        EXPECT_EQ(game.textAt("Scene/flag_1/Data/levels_over_gold_text"), c.gold);
        EXPECT_EQ(game.textAt("Scene/flag_1/Data/spells_made_text"), c.spells);
        EXPECT_EQ(game.textAt("Scene/flag_1/Data/herbs_collected_text"), c.brewed);
        EXPECT_EQ(game.textAt("Scene/flag_1/Data/artef_collected_text"), c.assembled);
        EXPECT_EQ(game.isShownAt("Scene/flag_1/hg/golem"), c.golem);
        EXPECT_EQ(game.isShownAt("Scene/flag_1/hg/dragon"), c.dragon);
        EXPECT_EQ(game.isShownAt("Scene/flag_1/hg/ghost"), c.ghost);
        EXPECT_EQ(enabled(game, "HerbButton"), c.herbTab);
        for (const char* tab : {"ArtefactButton", "HerbButton", "SkillButton"})
        {
            // No row sets a mark in the profile, so the marks on the tabs must not have been given
            // a state.
            EXPECT_EQ(game.stateAt(std::string("Scene/") + std::string(tab) + "/mark"), "") << tab;
        }
    }
}

// Two marks are set and the third is not, which shows both sides: a set mark runs as "work" until
// its tab is pressed, then goes to "stop" and is cleared in the profile.
TEST(AwardSceneTest, TabsSwitchPagesAndAMarkIsClearedAndSavedOnce)
{
    CGameHarness game;
    startInBook(game,
                [](krv::CProfile& p)
                {
                    p.setBool("artef_mark", true);
                    p.setBool("skills_mark", true);
                    // The potion tab takes clicks from level 6 on.
                    p.setInt("CurrentLevel", 6);
                });
    EXPECT_EQ(game.stateAt("Scene/ArtefactButton/mark"), "work");
    EXPECT_EQ(game.stateAt("Scene/SkillButton/mark"), "work");
    EXPECT_EQ(game.stateAt("Scene/HerbButton/mark"), "");

    const struct
    {
        const char* tab;
        const char* page;
    } tabs[] = {{"ArtefactButton", "flag_2"},
                {"SkillButton", "flag_4"},
                {"StatButton", "flag_1"},
                {"HerbButton", "flag_3"}};
    for (const auto& t : tabs)
    {
        SCOPED_TRACE(t.tab);
        ASSERT_TRUE(game.press(t.tab));
        // All four pages are looked at after each press, so a page left open under the new one
        // fails as well as a page that did not open.
        for (const char* page : {"flag_1", "flag_2", "flag_3", "flag_4"})
        {
            EXPECT_EQ(game.isShownAt(std::string("Scene/") + page), std::string(page) == t.page) << page;
        }
    }
    EXPECT_EQ(game.stateAt("Scene/ArtefactButton/mark"), "stop");
    EXPECT_FALSE(game.playerProfile()->getBool("artef_mark"));
    EXPECT_FALSE(game.playerProfile()->getBool("skills_mark"));
    // The second press only switches the page: the mark's look is not restarted.
    game.nodeAt("Scene/ArtefactButton/mark")
        ->setState(krv::core::CNameId(krv::core::CString("work")), nullptr, krv::core::CNameId());
    // The mark was put back to "work" by hand. If the press cleared the mark a second time, the
    // state would read "stop" here.
    ASSERT_TRUE(game.press("ArtefactButton"));
    EXPECT_EQ(game.stateAt("Scene/ArtefactButton/mark"), "work");

    // A click on a part of the page that no button takes presses the book's layer, which the
    // book does not know: it changes nothing, and is logged.
    ASSERT_TRUE(game.press("StatButton"));
    ASSERT_TRUE(game.clickOn("label_name_text"));
    EXPECT_TRUE(game.isShownAt("Scene/flag_1"));
    EXPECT_TRUE(game.logContains("press:Scene"));

    // The cleared marks were saved at once.
    ASSERT_TRUE(game.restart(true));
    // The restart loads the profiles anew, so the profile is fetched again instead of being kept
    // from before.
    ASSERT_NE(game.playerProfile(), nullptr);
    EXPECT_FALSE(game.playerProfile()->getBool("artef_mark"));
    EXPECT_FALSE(game.playerProfile()->getBool("skills_mark"));
}

// ---- The skills page ----

TEST(AwardSceneTest, LearningASkillSpendsItsPriceAndSurvivesARestart)
{
    CGameHarness game;
    startInBook(game,
                [](krv::CProfile& p)
                {
                    p.setInt("CurrentLevel", 10);
                    p.setBool("dragon_mode", true);
                    p.setInt("player_level", 3);
                    p.setInt("player_exp_points", 3);
                });
    // The player has 3 points. The first step of a skill costs 1 and the second costs 2, so the
    // points go 3, 2, 0 through this test.
    ASSERT_TRUE(game.press("SkillButton"));
    // The first-skill hint runs while nothing is learned.
    EXPECT_TRUE(game.isShownAt("Scene/flag_4/arrow"));
    EXPECT_EQ(game.stateAt("Scene/flag_4/arrow"), "skill");
    EXPECT_TRUE(game.isShownAt("Scene/flag_4/tutorial"));
    // With nothing learned there is nothing to give back, so the reset is closed until the first
    // step is made.
    EXPECT_FALSE(enabled(game, "flag_4/ResetSkillsButton"));
    EXPECT_EQ(game.textAt("Scene/flag_4/levelWindow/number"), "2");

    ASSERT_TRUE(game.press("dragon_skill_fly"));
    // Choosing a skill moves the hint on: the arrow's state changes from "skill" to "button".
    EXPECT_EQ(game.stateAt("Scene/flag_4/arrow"), "button");
    EXPECT_TRUE(enabled(game, "flag_4/LearnButton"));
    EXPECT_EQ(game.textAt("Scene/flag_4/hg_bottom/skill_exp_price_text"), "1");
    // For a skill not yet learned the panel shows the effect its first step would give, here 5.
    EXPECT_EQ(game.textAt("Scene/flag_4/hg_bottom/skill_text"), format("dragon_skill_fly", 5));

    ASSERT_TRUE(game.press("LearnButton"));
    krv::CProfile* profile = game.playerProfile();
    EXPECT_EQ(profile->getInt("dragon_skill_fly"), 1);
    EXPECT_EQ(profile->getInt("player_exp_points"), 2);
    // This counts learned skills and not steps: it becomes 1 with the first step and is still 1
    // after the second.
    EXPECT_EQ(profile->getInt("things_collected"), 1);
    // The node "hg" lies on a skill as long as it is not learned; the reset brings it back.
    EXPECT_FALSE(game.isShownAt("Scene/flag_4/dragon_skill_fly/hg"));
    EXPECT_EQ(game.textAt("Scene/flag_4/exp_count_text"), "2");
    EXPECT_EQ(game.stateAt("Scene/flag_4/exp_count_text"), "work");
    EXPECT_TRUE(enabled(game, "flag_4/ResetSkillsButton"));
    EXPECT_FALSE(game.isShownAt("Scene/flag_4/arrow"));
    EXPECT_EQ(game.textAt("Scene/flag_4/tutorial/text"), lookup("TutorialSkill2"));
    // At level 1 the current effect is 5 and the line for the next level says 10. After the second
    // step that 10 becomes the current effect.
    EXPECT_EQ(game.textAt("Scene/flag_4/hg_bottom/skill_text"), format("dragon_skill_fly", 5));
    EXPECT_EQ(game.textAt("Scene/flag_4/hg_bottom/skill_up_text"), format("dragon_skill_fly_postfix", 10));
    // The state of the stars is named after the level reached.
    EXPECT_EQ(game.stateAt("Scene/flag_4/hg_bottom/stars"), "1");

    ASSERT_TRUE(game.press("LearnButton"));
    EXPECT_EQ(profile->getInt("dragon_skill_fly"), 2);
    EXPECT_EQ(profile->getInt("player_exp_points"), 0);
    EXPECT_EQ(game.textAt("Scene/flag_4/hg_bottom/skill_text"), format("dragon_skill_fly", 10));
    // Level 3 costs 3 points; with none left the step is refused.
    EXPECT_FALSE(enabled(game, "flag_4/LearnButton"));
    // press returns false when the button takes no click, so this checks the refusal itself; the
    // two lines after it check that nothing was spent or counted.
    EXPECT_FALSE(game.press("LearnButton"));
    EXPECT_EQ(profile->getInt("dragon_skill_fly"), 2);
    EXPECT_EQ(profile->getInt("things_collected"), 1);

    // Every step was saved as it was made, so even a crash keeps it.
    ASSERT_TRUE(game.restart(true));
    profile = game.playerProfile();
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->getName(), krv::core::CStringW(u"Ann"));
    EXPECT_EQ(profile->getInt("dragon_skill_fly"), 2);
    EXPECT_EQ(profile->getInt("player_exp_points"), 0);
    EXPECT_EQ(profile->getInt("things_collected"), 1);
}

TEST(AwardSceneTest, TheInformationPanelByLevel)
{
    // Level -1 stands for a skill not learned. The price of the next step is 1 for such a skill
    // and 3 at level 2, and level 3 is the top, with no next step. The number shown may also fall
    // as a skill grows: human_skill_grow goes from 20 to 10. That skill takes its text from
    // another key at level 2, which is why the key has a column of its own.
    const struct
    {
        const char* skill;
        krv::s32 level;
        krv::s32 points;
        const char* key;
        krv::s32 effect;
        krv::s32 next;
        const char* price; // empty: no price shown
        bool learn;
    } cases[] = {
        {"human_skill_speedUp", -1, 0, "human_skill_speedUp", 20, 30, "1", false},
        {"human_skill_grow", 2, 3, "human_skill_grow1", 20, 10, "3", true},
        {"human_skill_grow", 2, 2, "human_skill_grow1", 20, 10, "3", false},
        {"ghost_skill_timeStop", 3, 9, "ghost_skill_timeStop", 25, 30, "", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.skill) + " at " + std::to_string(c.level));
        CGameHarness game;
        startInBook(game,
                    [&](krv::CProfile& p)
                    {
                        p.setInt("CurrentLevel", 10);
                        p.setBool("ghost_mode", true);
                        p.setInt(c.skill, c.level);
                        p.setInt("player_exp_points", c.points);
                        // The number of learned skills is kept in step with the level, so that the
                        // profile describes a state the book could have saved.
                        p.setInt("things_collected", c.level == -1 ? 0 : 1);
                    });
        ASSERT_TRUE(game.press("SkillButton"));
        ASSERT_TRUE(game.press(c.skill));
        EXPECT_EQ(game.textAt("Scene/flag_4/hg_bottom/skill_name_text"),
                  lookup((std::string(c.skill) + "_name").c_str()));
        EXPECT_EQ(game.textAt("Scene/flag_4/hg_bottom/skill_text"), format(c.key, c.effect));
        // The text is compared in every row, also where the line is hidden, as at level -1 and
        // level 3. The visibility is checked separately further down.
        EXPECT_EQ(game.textAt("Scene/flag_4/hg_bottom/skill_up_text"),
                  format((std::string(c.key) + "_postfix").c_str(), c.next));
        // A price is expected only where a further step exists; at the top level the price line
        // has to be hidden.
        const bool priced = c.price[0] != '\0';
        EXPECT_EQ(game.isShownAt("Scene/flag_4/hg_bottom/skill_exp_price_text"), priced);
        if (priced)
        {
            EXPECT_EQ(game.textAt("Scene/flag_4/hg_bottom/skill_exp_price_text"), c.price);
        }
        EXPECT_EQ(game.isShownAt("Scene/flag_4/hg_bottom/skill_up_text"), c.level != -1 && c.level != 3);
        EXPECT_EQ(game.isShownAt("Scene/flag_4/hg_bottom/stars"), c.level != -1);
        // Learning is open when the points cover the price: 3 points for a price of 3 will do, 2
        // will not. At the top level even 9 points do not open it.
        EXPECT_EQ(enabled(game, "flag_4/LearnButton"), c.learn);
        EXPECT_FALSE(game.isShownAt("Scene/flag_4/hg_bottom/default_text"));
    }
}

// Only dragon_mode is gained and CurrentLevel is 1, so the dragon's card and skills are open while
// those of the golem and the ghost are closed.
TEST(AwardSceneTest, FormsAndTheirSkillsAreEnabledOnlyOnceGained)
{
    CGameHarness game;
    startInBook(game,
                [](krv::CProfile& p)
                {
                    p.setInt("CurrentLevel", 1);
                    p.setBool("dragon_mode", true);
                });
    // The human skills are in this list although the hero's own card is open: at CurrentLevel 1
    // they cannot be taken yet. Other tests raise CurrentLevel before they press
    // human_skill_speedUp.
    for (const char* name :
         {"golem_button", "golem_skill_fist", "golem_skill_talk", "golem_skill_move", "golem_skill_take",
          "golem_skill_powerUp", "ghost_button", "ghost_skill_timeStop", "human_skill_take",
          "human_skill_speedUp", "human_skill_worker"})
    {
        EXPECT_FALSE(enabled(game, std::string("flag_4/") + name)) << name;
    }
    for (const char* name : {"hero_button", "dragon_button", "dragon_skill_talk", "dragon_skill_fly"})
    {
        EXPECT_TRUE(enabled(game, std::string("flag_4/") + name)) << name;
    }
    ASSERT_TRUE(game.press("SkillButton"));
    ASSERT_TRUE(game.press("dragon_button"));
    // The picture in the hero window is chosen by a state that has the name of the pressed button.
    EXPECT_EQ(game.stateAt("Scene/flag_4/heroWindow/image"), "dragon_button");
    EXPECT_EQ(game.textAt("Scene/flag_4/name"), "Dragon");
    EXPECT_EQ(game.textAt("Scene/flag_4/hg_bottom/default_text"), lookup("dragon_button_text"));
    // A form uses the same panel as a skill: its name goes into the skill's name line, its
    // description into the default text, and the effect line is hidden.
    EXPECT_EQ(game.textAt("Scene/flag_4/hg_bottom/skill_name_text"), "Dragon");
    EXPECT_FALSE(game.isShownAt("Scene/flag_4/hg_bottom/skill_text"));

    // Hovering only brings up the bubble, so a skill can be read about without being chosen.
    ASSERT_TRUE(game.hover("dragon_skill_fire"));
    EXPECT_TRUE(game.isShownAt("Scene/bubble"));
    EXPECT_EQ(game.textAt("Scene/bubble/text"), lookup("dragon_skill_fire"));
    EXPECT_EQ(game.stateAt("Scene/bubble/text"), "up1");
    ASSERT_TRUE(game.unhover("dragon_skill_fire"));
    EXPECT_FALSE(game.isShownAt("Scene/bubble"));
}

TEST(AwardSceneTest, TheResetGivesEveryPointBackOnlyWhenConfirmed)
{
    // The same profile is answered both ways; the declined run proves that asking alone changes
    // nothing.
    for (const bool confirm : {true, false})
    {
        SCOPED_TRACE(confirm ? "confirmed" : "declined");
        CGameHarness game;
        startInBook(game,
                    [](krv::CProfile& p)
                    {
                        p.setInt("CurrentLevel", 10);
                        p.setBool("ghost_mode", true);
                        p.setInt("human_skill_speedUp", 3);
                        p.setInt("ghost_skill_timeStop", 1);
                        // The points start at 0, so whatever is there afterwards comes from the
                        // reset alone.
                        p.setInt("player_exp_points", 0);
                        p.setInt("things_collected", 2);
                    });
        ASSERT_TRUE(game.press("SkillButton"));
        EXPECT_FALSE(game.isShownAt("Scene/flag_4/human_skill_speedUp/hg"));
        ASSERT_TRUE(game.press("ResetSkillsButton"));
        ASSERT_EQ(game.activeSceneClass(), "GQuitScene");
        // The question is a scene of its own laid over the book. The frames after the press let
        // the book become active again before it is read.
        ASSERT_TRUE(game.press(confirm ? "SkillResetButton" : "NoButton"));
        game.runFrames(2);
        ASSERT_EQ(game.activeSceneClass(), "GAwardScene");
        krv::CProfile* profile = game.playerProfile();
        // Each step gives back what it cost: level 3 returns 1 + 2 + 3 = 6 and level 1 returns 1,
        // together 7.
        EXPECT_EQ(profile->getInt("player_exp_points"), confirm ? 7 : 0);
        EXPECT_EQ(profile->getInt("things_collected"), confirm ? 0 : 2);
        EXPECT_EQ(profile->getInt("human_skill_speedUp"), confirm ? -1 : 3);
        EXPECT_EQ(profile->getInt("ghost_skill_timeStop"), confirm ? -1 : 1);
        EXPECT_EQ(game.isShownAt("Scene/flag_4/human_skill_speedUp/hg"), confirm);
        EXPECT_EQ(game.isShownAt("Scene/flag_4/ghost_skill_timeStop/hg"), confirm);
        EXPECT_EQ(game.textAt("Scene/flag_4/exp_count_text"), confirm ? "7" : "0");
        // The answer must not stay behind in the controller, whichever it was, or it would outlast
        // the question it belongs to.
        EXPECT_FALSE(game.controller()->isSkillResetConfirmed());
        // The book was not set up again: the skills page is still the one shown.
        EXPECT_TRUE(game.isShownAt("Scene/flag_4"));
        // Setting the book up again would have led back to the statistics page.
        EXPECT_FALSE(game.isShownAt("Scene/flag_1"));
        // After the reset each levelled skill reads -1, also those that had never been learned.
        for (const char* skill : game::GAwardScene::levelledSkills)
        {
            if (confirm)
            {
                EXPECT_EQ(profile->getInt(skill), -1) << skill;
            }
        }
        if (confirm)
        {
            ASSERT_TRUE(game.restart(true));
            // The refund and the cleared levels have to be in the file together: with only one of
            // them saved, points would be lost or doubled.
            EXPECT_EQ(game.playerProfile()->getInt("player_exp_points"), 7);
            EXPECT_EQ(game.playerProfile()->getInt("human_skill_speedUp"), -1);
        }
    }
}

// ---- The potion page ----

TEST(AwardSceneTest, ThePotHoldsUpToThreeFlowersOfOneColour)
{
    CGameHarness game;
    startInBook(game,
                [](krv::CProfile& p)
                {
                    p.setInt("CurrentLevel", 6);
                    // Two red flowers are one short of a full pot, while there would be enough
                    // blue ones; this allows all three refusals below to be tried on one pot.
                    p.setInt("red_flower", 2);
                    p.setInt("blue_flower", 5);
                });
    ASSERT_TRUE(game.press("HerbButton"));
    EXPECT_EQ(game.textAt("Scene/flag_3/red_button/count_text"), "2");
    EXPECT_EQ(game.textAt("Scene/flag_3/blue_button/count_text"), "5");
    EXPECT_EQ(game.textAt("Scene/flag_3/red_l_bottle/count_text"), "0");
    ASSERT_TRUE(game.press("red_button"));
    ASSERT_TRUE(game.press("red_button"));
    // The number in the state is the number of flowers in the pot, and one indicator is lit for
    // each of them.
    EXPECT_EQ(game.stateAt("Scene/flag_3/red_soup"), "work2");
    EXPECT_EQ(game.stateAt("Scene/flag_3/ind/1"), "red");
    EXPECT_EQ(game.stateAt("Scene/flag_3/ind/2"), "red");
    EXPECT_EQ(game.stateAt("Scene/flag_3/red_button/anim"), "work");
    // The page counts the flowers still outside the pot: 2 - 2 = 0.
    EXPECT_EQ(game.textAt("Scene/flag_3/red_button/count_text"), "0");
    // No red left, another colour, and a pot of two: nothing happens.
    for (const char* refused : {"red_button", "blue_button", "ok_herb_button"})
    {
        // These buttons do take the click, so press is true. The refusal is the book's own and
        // shows only in the unchanged counts.
        ASSERT_TRUE(game.press(refused));
    }
    auto* book = krv::scene::nodeCast<game::GAwardScene>(game.activeScene());
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->getPotTotal(), 2);
    EXPECT_EQ(game.textAt("Scene/flag_3/blue_button/count_text"), "5");
    // The third indicator has not been given a state, as no third flower went in.
    EXPECT_EQ(game.stateAt("Scene/flag_3/ind/3"), "");
    EXPECT_EQ(game.playerProfile()->getInt("achiv5"), 0);

    // Cancelling puts the flowers back on the page's count and resets the soup, the indicators and
    // the hint. The profile holds 2 again, so nothing was spent.
    ASSERT_TRUE(game.press("cancel_herb_button"));
    EXPECT_EQ(book->getPotTotal(), 0);
    EXPECT_EQ(game.textAt("Scene/flag_3/red_button/count_text"), "2");
    EXPECT_EQ(game.stateAt("Scene/flag_3/red_soup"), "default");
    EXPECT_EQ(game.stateAt("Scene/flag_3/ind/1"), "default");
    EXPECT_EQ(game.textAt("Scene/flag_3/cook_hint"), lookup("Cook_hint_default"));
    EXPECT_EQ(game.playerProfile()->getInt("red_flower"), 2);
}

// Blue goes from 4 to 1, the blue bottles from 1 to 2 and achiv5 from 2 to 3. The single red
// flower is there to show that other colours are left alone.
TEST(AwardSceneTest, ABrewSavesTheBottleTheFlowersAndTheCountTogether)
{
    CGameHarness game;
    startInBook(game,
                [](krv::CProfile& p)
                {
                    p.setInt("CurrentLevel", 6);
                    p.setInt("blue_flower", 4);
                    p.setInt("red_flower", 1);
                    p.setInt("blue_b_bottle", 1);
                    p.setInt("achiv5", 2);
                });
    ASSERT_TRUE(game.press("HerbButton"));
    // Three flowers fill the pot; with fewer, the button that brews does nothing.
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(game.press("blue_button"));
    }
    ASSERT_TRUE(game.press("ok_herb_button"));
    // The page's blue_bottle shows the count stored as blue_b_bottle. The blue_l_bottle count is a
    // separate key.
    EXPECT_EQ(game.textAt("Scene/flag_3/blue_bottle/count_text"), "2");
    EXPECT_EQ(game.stateAt("Scene/flag_3/blue_bottle/anim"), "work");
    EXPECT_EQ(game.textAt("Scene/flag_3/cook_hint"), lookup("Cook_hint_mana"));
    // The statistics page is brought up to date by the brew although it is not the page shown.
    EXPECT_EQ(game.textAt("Scene/flag_1/Data/herbs_collected_text"), "3");
    EXPECT_EQ(game.textAt("Scene/flag_3/blue_button/count_text"), "1");
    // The pot is empty after the brew, so the soup goes back to its default look.
    EXPECT_EQ(game.stateAt("Scene/flag_3/blue_soup"), "default");

    // A crash right after the brew keeps all of it: the count, the bottle and the spent flowers.
    ASSERT_TRUE(game.restart(true));
    krv::CProfile* profile = game.playerProfile();
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->getInt("achiv5"), 3);
    EXPECT_EQ(profile->getInt("blue_b_bottle"), 2);
    EXPECT_EQ(profile->getInt("blue_flower"), 1);
    EXPECT_EQ(profile->getInt("red_flower"), 1);
}

// A damaged save whose counts stand at the highest int: brewing, assembling, learning and the
// reset add to them, and each stays at the highest instead of wrapping, on the page and in the file.
TEST(AwardSceneTest, CountsAtTheHighestStayThereWhenTheBookAddsToThem)
{
    // One more than this does not fit into the type, and a signed overflow is undefined in C++, so
    // a plain addition could end in anything, a negative count included.
    constexpr krv::s32 HIGHEST = std::numeric_limits<krv::s32>::max();
    const std::string highest = std::to_string(HIGHEST);
    CGameHarness game;
    startInBook(game,
                [](krv::CProfile& p)
                {
                    p.setInt("CurrentLevel", 10);
                    p.setBool("dragon_mode", true);
                    p.setBool("ghost_mode", true);
                    p.setInt("blue_flower", 3);
                    p.setInt("blue_b_bottle", HIGHEST);
                    p.setInt("achiv5", HIGHEST);
                    // An artefact needs its three parts before it can be assembled.
                    for (const char* part : {"artef1_1", "artef1_2", "artef1_3"})
                    {
                        p.setBool(part, true);
                    }
                    // Only achiv23 is set here and artef_collected is not. After the assembling
                    // both read the highest value, so the count kept in achiv23 is what
                    // artef_collected receives.
                    p.setInt("achiv23", HIGHEST);
                    p.setInt("human_skill_speedUp", 3);
                    p.setInt("ghost_skill_timeStop", HIGHEST);
                    p.setInt("player_exp_points", HIGHEST);
                    p.setInt("things_collected", HIGHEST);
                });

    ASSERT_TRUE(game.press("HerbButton"));
    // These flowers are not near the limit: 3 - 3 leaves 0, which is checked after the restart to
    // show that the brew did take place.
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(game.press("blue_button"));
    }
    ASSERT_TRUE(game.press("ok_herb_button"));
    EXPECT_EQ(game.textAt("Scene/flag_1/Data/herbs_collected_text"), highest);
    EXPECT_EQ(game.textAt("Scene/flag_3/blue_bottle/count_text"), highest);

    ASSERT_TRUE(game.press("ArtefactButton"));
    ASSERT_TRUE(game.press("artef1"));
    ASSERT_TRUE(game.press("CreateButton"));
    EXPECT_EQ(game.textAt("Scene/flag_1/Data/artef_collected_text"), highest);

    // A skill level past the top prices its next step and shows its effect at the highest.
    ASSERT_TRUE(game.press("SkillButton"));
    ASSERT_TRUE(game.press("ghost_skill_timeStop"));
    // The next step of a skill costs its level plus one, and here that sum is held at the highest
    // int.
    EXPECT_EQ(game.textAt("Scene/flag_4/hg_bottom/skill_exp_price_text"), highest);
    EXPECT_EQ(game.textAt("Scene/flag_4/hg_bottom/skill_text"), format("ghost_skill_timeStop", HIGHEST));
    EXPECT_EQ(game.textAt("Scene/flag_4/hg_bottom/skill_up_text"),
              format("ghost_skill_timeStop_postfix", HIGHEST));

    // Learning counts one more learned skill; the reset then gives back more points than are left
    // to hold.
    ASSERT_TRUE(game.press("dragon_skill_fly"));
    ASSERT_TRUE(game.press("LearnButton"));
    krv::CProfile* profile = game.playerProfile();
    EXPECT_EQ(profile->getInt("dragon_skill_fly"), 1);
    // The first step costs 1, so this count can still go down from the limit by the normal amount,
    // while things_collected cannot go up.
    EXPECT_EQ(profile->getInt("player_exp_points"), HIGHEST - 1);
    EXPECT_EQ(profile->getInt("things_collected"), HIGHEST);
    ASSERT_TRUE(game.press("ResetSkillsButton"));
    ASSERT_EQ(game.activeSceneClass(), "GQuitScene");
    ASSERT_TRUE(game.press("SkillResetButton"));
    game.runFrames(2);
    ASSERT_EQ(game.activeSceneClass(), "GAwardScene");
    // The step just learned gives 1 back and human_skill_speedUp gives 6, already more than the 1
    // point of room that is left, so the sum has to stop at the highest.
    EXPECT_EQ(game.textAt("Scene/flag_4/exp_count_text"), highest);

    ASSERT_TRUE(game.restart(true));
    profile = game.playerProfile();
    ASSERT_NE(profile, nullptr);
    // The file must hold the capped values as well; a count that wrapped only while being saved
    // would show up here.
    for (const char* key : {"achiv5", "blue_b_bottle", "achiv23", "artef_collected", "player_exp_points"})
    {
        EXPECT_EQ(profile->getInt(key), HIGHEST) << key;
    }
    EXPECT_EQ(profile->getInt("blue_flower"), 0);
    EXPECT_TRUE(profile->getBool("artef1"));
}

// Flowers in the pot still belong to the player. Both ways out are tried, over to the confirmation
// and out by Escape, and each must leave 3 yellow flowers in the profile.
TEST(AwardSceneTest, LeavingReturnsThePotToTheFlowersAndWritesEveryCount)
{
    CGameHarness game;
    startInBook(game,
                [](krv::CProfile& p)
                {
                    p.setInt("CurrentLevel", 6);
                    p.setInt("yellow_flower", 3);
                    // One learned skill is needed here, or the reset button would take no click.
                    p.setInt("things_collected", 1);
                    p.setInt("human_skill_worker", 1);
                });
    ASSERT_TRUE(game.press("HerbButton"));
    ASSERT_TRUE(game.press("yellow_button"));
    ASSERT_TRUE(game.press("yellow_button"));
    // Over to the skill-reset confirmation and back: the pot is emptied, and looks it.
    ASSERT_TRUE(game.press("SkillButton"));
    ASSERT_TRUE(game.press("ResetSkillsButton"));
    ASSERT_EQ(game.activeSceneClass(), "GQuitScene");
    // Read while the question is still open: the pot was emptied on leaving the book, not on
    // coming back.
    EXPECT_EQ(game.playerProfile()->getInt("yellow_flower"), 3);
    // The setup never gave this key a value, so its presence shows that leaving wrote the potion
    // counts.
    EXPECT_TRUE(game.playerProfile()->has("yellow_l_bottle"));
    ASSERT_TRUE(game.press("NoButton"));
    game.runFrames(2);
    ASSERT_EQ(game.activeSceneClass(), "GAwardScene");
    ASSERT_TRUE(game.press("HerbButton"));
    EXPECT_EQ(game.stateAt("Scene/flag_3/yellow_soup"), "default");
    EXPECT_EQ(game.stateAt("Scene/flag_3/ind/1"), "default");
    EXPECT_EQ(game.textAt("Scene/flag_3/yellow_button/count_text"), "3");

    // The pot is started once more, so that Escape too leaves with a flower in it.
    ASSERT_TRUE(game.press("yellow_button"));
    game.keyUp(KEY_ESCAPE);
    game.runFrames(2);
    EXPECT_EQ(game.activeSceneClass(), "GChoiceLevelScene");
    krv::CProfile* profile = game.playerProfile();
    EXPECT_EQ(profile->getInt("yellow_flower"), 3);
    for (const char* key : {"red_l_bottle", "yellow_l_bottle", "blue_l_bottle"})
    {
        // A key that was never written also reads as 0, so the value alone would prove nothing;
        // has tells a written 0 from a missing one.
        EXPECT_TRUE(profile->has(key)) << key;
        EXPECT_EQ(profile->getInt(key), 0) << key;
    }
}

// ---- The artefacts page ----

TEST(AwardSceneTest, ArtefactsShowTheirPartsAndACompleteOneIsAssembledOnce)
{
    CGameHarness game;
    startInBook(
        game,
        [](krv::CProfile& p)
        {
            // Three states side by side: artef1 has its three parts, artef2 lacks the second and
            // artef3 is already assembled.
            for (const char* part : {"artef1_1", "artef1_2", "artef1_3", "artef2_1", "artef2_3", "artef3"})
            {
                p.setBool(part, true);
            }
            p.setBool("artef_mark", true);
        });
    // The depth of child "0" follows the state of the artefact: 1 with parts missing, 2 when it
    // can be assembled, 3 when it is finished.
    EXPECT_FLOAT_EQ(game::nodes::depthOf(game.nodeAt("Scene/flag_2/hg_inside/artef1/0")), 2.0f);
    EXPECT_EQ(game.stateAt("Scene/flag_2/hg_inside/artef1/0"), "active");
    EXPECT_FLOAT_EQ(game::nodes::depthOf(game.nodeAt("Scene/flag_2/hg_inside/artef2/0")), 1.0f);
    EXPECT_TRUE(game.isShownAt("Scene/flag_2/hg_inside/artef2/1"));
    EXPECT_FALSE(game.isShownAt("Scene/flag_2/hg_inside/artef2/2"));
    EXPECT_TRUE(game.isShownAt("Scene/flag_2/hg_inside/artef2/3"));
    EXPECT_FLOAT_EQ(game::nodes::depthOf(game.nodeAt("Scene/flag_2/hg_inside/artef3/0")), 3.0f);
    EXPECT_EQ(game.stateAt("Scene/flag_2/hg_inside/artef3/0"), "finish");
    // No part of artef3 was set in the profile, so a finished artefact shows its parts by itself.
    EXPECT_TRUE(game.isShownAt("Scene/flag_2/hg_inside/artef3/2"));
    EXPECT_TRUE(game.isShownAt("Scene/flag_2/arrow"));
    EXPECT_EQ(game.stateAt("Scene/flag_2/arrow"), "artef");
    EXPECT_EQ(game.textAt("Scene/flag_2/hg_info/default_text"), lookup("ArtefDefaultInfoFirst"));

    ASSERT_TRUE(game.press("ArtefactButton"));
    // The slot that can be assembled comes last, because the press on CreateButton after the loop
    // acts on the slot chosen then.
    const struct
    {
        const char* slot;
        bool create;
        const char* picture;
    } selections[] = {{"artef2", false, "work"}, {"artef3", false, "default"}, {"artef1", true, "work"}};
    for (const auto& s : selections)
    {
        SCOPED_TRACE(s.slot);
        ASSERT_TRUE(game.press(s.slot));
        EXPECT_EQ(enabled(game, "flag_2/CreateButton"), s.create);
        EXPECT_EQ(game.stateAt("Scene/flag_2/hg_info/img"), s.picture);
        EXPECT_EQ(game.stateAt("Scene/flag_2/hg_info"), "open");
        // Adding 5 to the slot's name skips the letters "artef": "artef3" leaves "3", which makes
        // the key "ArtefName3".
        EXPECT_EQ(game.textAt("Scene/flag_2/hg_info/info_name"),
                  lookup((std::string("ArtefName") + (s.slot + 5)).c_str()));
        const int number = std::stoi(s.slot + 5);
        // All fourteen pictures lie in the panel, and only the one with the chosen number may
        // show, so a picture left from the previous choice fails here.
        for (int i = 1; i <= 14; ++i)
        {
            EXPECT_EQ(game.isShownAt("Scene/flag_2/hg_info/img/img" + std::to_string(i)), i == number) << i;
        }
    }
    ASSERT_TRUE(game.press("CreateButton"));
    // Once made, the button takes no second click.
    EXPECT_FALSE(game.press("CreateButton"));
    krv::CProfile* profile = game.playerProfile();
    EXPECT_TRUE(profile->getBool("artef1"));
    // Assembling raises both counts by one, and the artefact is counted once because the second
    // click was refused.
    EXPECT_EQ(profile->getInt("achiv23"), 1);
    EXPECT_EQ(profile->getInt("artef_collected"), 1);
    // artef_hint records that the first assembling is done, and the arrow that led to it is gone.
    EXPECT_TRUE(profile->getBool("artef_hint"));
    EXPECT_FALSE(game.isShownAt("Scene/flag_2/arrow"));
    EXPECT_FALSE(enabled(game, "flag_2/CreateButton"));
    EXPECT_EQ(game.stateAt("Scene/flag_2/hg_inside/artef1/0"), "finish");
    EXPECT_EQ(game.textAt("Scene/flag_1/Data/artef_collected_text"), "1");

    ASSERT_TRUE(game.restart(true));
    EXPECT_TRUE(game.playerProfile()->getBool("artef1"));
    EXPECT_EQ(game.playerProfile()->getInt("artef_collected"), 1);
}

// The fourteen slots stand in two rows of seven, of which five columns show at a time. That gives
// the pages 0 to 2, moved by one column per press.
TEST(AwardSceneTest, TheRowsScrollWithinTheirThreePagesAndHoverShowsTheName)
{
    CGameHarness game;
    game::GAwardScene* book = nullptr;
    ASSERT_NO_FATAL_FAILURE(openArtefactsWide(game, book));
    // The starting places are kept so that the end of the test can tell whether scrolling there
    // and back leaves the slots exactly where they were.
    std::vector<float> start;
    for (int i = 1; i <= 14; ++i)
    {
        start.push_back(game.nodeAt("Scene/flag_2/hg_inside/artef" + std::to_string(i))->getPosition().x);
    }
    // At either end the button that would go past it takes no click, and the page stays.
    const struct
    {
        const char* button;
        krv::s32 page;
        bool taken;
    } steps[] = {{"LeftButton", 0, false},  {"RightButton", 1, true}, {"RightButton", 2, true},
                 {"RightButton", 2, false}, {"LeftButton", 1, true},  {"LeftButton", 0, true},
                 {"LeftButton", 0, false}};
    for (const auto& s : steps)
    {
        // The result of press is part of what is checked: at an end it is false and the page
        // number in the row stays the same.
        EXPECT_EQ(game.press(s.button), s.taken) << s.button;
        ASSERT_EQ(book->getArtefactPage(), s.page) << s.button;
        const krv::s32 p = book->getArtefactPage();
        for (int k = 0; k < 7; ++k)
        {
            // Column k holds slot k + 1 above and slot k + 8 below. On page 1 the columns 1 to 5
            // show, which are the slots 2 to 6 and 9 to 13.
            const bool visible = k >= p && k < p + 5;
            EXPECT_EQ(game.isShownAt("Scene/flag_2/hg_inside/artef" + std::to_string(k + 1)), visible) << k;
            EXPECT_EQ(game.isShownAt("Scene/flag_2/hg_inside/artef" + std::to_string(k + 8)), visible) << k;
        }
        if (p == 2)
        {
            // On the last page the right button cannot be hit and shows its grey background, while
            // the left one is open again.
            EXPECT_FALSE(game.nodeAt("Scene/flag_2/RightButton")->getCanBeHit());
            EXPECT_TRUE(game.isShownAt("Scene/flag_2/RightButton/bg_grey"));
            EXPECT_TRUE(game.nodeAt("Scene/flag_2/LeftButton")->getCanBeHit());
        }
    }
    EXPECT_FALSE(game.nodeAt("Scene/flag_2/LeftButton")->getCanBeHit());
    EXPECT_TRUE(game.isShownAt("Scene/flag_2/LeftButton/bg_grey"));
    // The steps end on page 0, so each slot must have its first x again; a move that did not
    // cancel out would add up with every round.
    for (int i = 1; i <= 14; ++i)
    {
        EXPECT_FLOAT_EQ(game.nodeAt("Scene/flag_2/hg_inside/artef" + std::to_string(i))->getPosition().x,
                        start[i - 1]);
    }

    ASSERT_TRUE(game.hover("artef4"));
    EXPECT_TRUE(game.isShownAt("Scene/bubble"));
    EXPECT_EQ(game.textAt("Scene/bubble/name"), lookup("ArtefName4"));
    // Entering and leaving give the slot a state each, apart from the bubble.
    EXPECT_EQ(game.stateAt("Scene/flag_2/hg_inside/artef4"), "hover_set");
    ASSERT_TRUE(game.unhover("artef4"));
    EXPECT_FALSE(game.isShownAt("Scene/bubble"));
    EXPECT_EQ(game.stateAt("Scene/flag_2/hg_inside/artef4"), "hover_kill");
    // The selected slot shows no bubble.
    ASSERT_TRUE(game.press("artef4"));
    // The pointer is taken off first, so that the hover after it is a new entry onto the selected
    // slot.
    ASSERT_TRUE(game.unhover("artef4"));
    ASSERT_TRUE(game.hover("artef4"));
    EXPECT_FALSE(game.isShownAt("Scene/bubble"));
}

// On every page of artefacts the page-turn arrows stand clear of the cards shown, the fifth
// column's included, and of the information panel, so that a click on a card never turns the page.
TEST(AwardSceneTest, ThePageTurnArrowsStandClearOfTheArtefactCards)
{
    CGameHarness game;
    game::GAwardScene* book = nullptr;
    ASSERT_NO_FATAL_FAILURE(openArtefactsWide(game, book));
    for (krv::s32 page = 0; page < 3; ++page)
    {
        SCOPED_TRACE(page);
        if (page > 0)
        {
            ASSERT_TRUE(game.press("RightButton"));
        }
        ASSERT_EQ(book->getArtefactPage(), page);
        // A frame is drawn before measuring, so that the rectangles belong to the page just turned
        // to.
        game.renderFrame();
        int shown = 0;
        // Number 0 stands for the information panel and 1 to 14 for the cards, so one loop
        // measures them all.
        for (int i = 0; i <= 14; ++i)
        {
            const std::string card = i == 0 ? std::string("Scene/flag_2/hg_info/panel")
                                            : "Scene/flag_2/hg_inside/artef" + std::to_string(i);
            // Cards of other columns are hidden and may lie under an arrow; they take no part in
            // the check.
            if (!game.isShownAt(card))
            {
                continue;
            }
            ++shown;
            const krv::core::CRect<float> c = game::test::screenRect(game.nodeAt(card));
            for (const char* arrow : {"Scene/flag_2/LeftButton", "Scene/flag_2/RightButton"})
            {
                const krv::core::CRect<float> a = game::test::screenRect(game.nodeAt(arrow));
                // Two rectangles are apart when one ends before the other begins on at least one
                // axis. Edges that just touch count as apart.
                const bool apart = a.x2 <= c.x1 || c.x2 <= a.x1 || a.y2 <= c.y1 || c.y2 <= a.y1;
                EXPECT_TRUE(apart) << arrow << " (" << a.x1 << ", " << a.y1 << ")-(" << a.x2 << ", " << a.y2
                                   << ") covers " << card << " (" << c.x1 << ", " << c.y1 << ")-(" << c.x2
                                   << ", " << c.y2 << ")";
            }
        }
        // Five columns of two cards and the panel make 11. Without this count the test would pass
        // even if no card were shown and nothing had been compared.
        EXPECT_EQ(shown, 11);
    }
}

// ---- A broken scene file ----

TEST(AwardSceneTest, ABookWithoutItsNodesSkipsTheirStepsAndSaysSo)
{
    CGameHarness game;
    game::test::FixtureFiles files = CGameHarness::minimalFixture();
    // The book's own layer takes a click where it shows its label; the buttons stand in a grid.
    std::string controls = CGameHarness::nodeText(
        "TextNode", "SceneLabel",
        "<vector3d Name=\"Position\" Value=\"300;550;0\"/><vector3d Name=\"Bounds\" Value=\"100;40;0\"/>");
    krv::s32 slot = 0;
    // The buttons are laid out five to a row, 150 apart across and 100 down, so that none covers
    // another's click point. CreateButton, number 7, gets column 2 and row 1, which is x 600 and y
    // 250.
    for (const char* name : {"ExitButton", "HerbButton", "red_button", "ok_herb_button", "cancel_herb_button",
                             "RightButton", "LeftButton", "CreateButton", "artef1", "LearnButton",
                             "ResetSkillsButton", "dragon_skill_fly", "dragon_button", "SkillButton"})
    {
        controls +=
            CGameHarness::clickableText("ButtonNode", name, 300 + (slot % 5) * 150, 150 + (slot / 5) * 100);
        ++slot;
    }
    // The scene holds the label and the buttons directly below "Scene" and none of the flag_
    // pages, so the book looks for its page nodes in vain.
    files["assets/scenes/AwardScene.kscn"] =
        CGameHarness::sceneText("GAwardScene", CGameHarness::nodeText("SceneNode", "Scene", "", controls));
    game.useFixture(files);
    ASSERT_TRUE(game.start()) << game.log();
    // This fixture does not go through the main menu helper, so the player is added and made
    // current by hand before the book needs one.
    ASSERT_TRUE(game.profiles()->addProfile(u"Ann"));
    ASSERT_TRUE(game.profiles()->setCurrentProfile(u"Ann"));
    game.playerProfile()->setInt("red_flower", 3);
    game.playerProfile()->setInt("things_collected", 1);
    game.playerProfile()->setInt("player_exp_points", 5);
    game.runFrames(2);
    openBook(game);
    // The order makes each step reach its work: three red flowers fill the pot before the brew, a
    // skill is chosen before learning, and the page is turned right before it is turned left.
    for (const char* name : {"red_button", "red_button", "red_button", "ok_herb_button", "RightButton",
                             "artef1", "CreateButton", "LeftButton", "cancel_herb_button", "dragon_skill_fly",
                             "LearnButton", "dragon_button", "SkillButton"})
    {
        ASSERT_TRUE(game.press(name)) << name;
    }
    // A click on the layer's own label presses the layer.
    ASSERT_TRUE(game.clickOn("SceneLabel"));
    EXPECT_TRUE(game.logContains("press:Scene"));
    EXPECT_TRUE(game.logContains("The scene has no node \"flag_3/cook_hint\" below \"Scene\""));
    // The missing slots are reported with their number, not passed over in silence.
    EXPECT_TRUE(game.logContains("The hero book has 0 of the 14 artefact slots"));
    ASSERT_TRUE(game.press("ExitButton"));
    game.runFrames(2);
    EXPECT_NE(game.activeSceneClass(), "GAwardScene");
    // The three flowers became one bottle, 3 - 3 = 0 and 0 + 1 = 1: missing nodes stop only the
    // display, while the counts are still kept and written.
    EXPECT_EQ(game.playerProfile()->getInt("red_flower"), 0);
    EXPECT_EQ(game.playerProfile()->getInt("red_b_bottle"), 1);
}

TEST(AwardSceneTest, ABookWithoutACurrentPlayerShowsTheFileAndStillCloses)
{
    CGameHarness game;
    // The game starts without the helper that makes "Ann" current, which leaves it without a
    // player profile; the assertion below makes sure of that before the book opens.
    game.useSampleData();
    ASSERT_TRUE(game.start()) << game.log();
    game.runFrames(2);
    ASSERT_EQ(game.playerProfile(), nullptr);
    ASSERT_TRUE(game.openOver("scenes/AwardScene.kscn"));
    ASSERT_EQ(game.activeSceneClass(), "GAwardScene");
    EXPECT_TRUE(game.logContains("The hero book has no current player"));
    // The potion page stays closed: its button takes no click.
    EXPECT_FALSE(game.press("ok_herb_button"));
    // The way out has to work without a profile, where there are no counts to write back.
    ASSERT_TRUE(game.press("ExitButton"));
    game.runFrames(2);
    EXPECT_NE(game.activeSceneClass(), "GAwardScene");
}

// Both scenes are opened from the same running map, one after the other, so the second case also
// shows that the map still works after coming back.
TEST(AwardSceneTest, TheLevelMapOpensTheBookAndTheAchievementsAndTheyGoBackToIt)
{
    CGameHarness game;
    startAtMenu(game, [](krv::CProfile& p) { p.setInt("CurrentLevel", 5); });
    ASSERT_TRUE(game.showScene("scenes/MapScene.kscn"));
    game.runFrames(20);
    ASSERT_EQ(game.activeSceneClass(), "GMapScene");
    // One scene is closed by its button and the other by Escape, which covers both ways back to
    // the map.
    const struct
    {
        const char* button;
        const char* scene;
        bool byKey;
    } cases[] = {{"StatButton", "GAwardScene", false}, {"AchivButton", "GAchivmentsScene", true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.button);
        ASSERT_TRUE(game.press(c.button));
        // The frames give the change of scene time to finish before the active scene is read; the
        // return below waits in the same way.
        game.runFrames(20);
        ASSERT_EQ(game.activeSceneClass(), c.scene);
        if (c.byKey)
        {
            game.keyUp(KEY_ESCAPE);
        }
        else
        {
            ASSERT_TRUE(game.press("ExitButton"));
        }
        game.runFrames(20);
        EXPECT_EQ(game.activeSceneClass(), "GMapScene");
    }
}

// The skills page as drawn: every text fits its box and can be read, the next level's effect is
// said once, and the hint below stands clear of the lowest row of skills.
TEST(AwardSceneTest, TheSkillsPageFitsItsTextsAndKeepsTheHintClearOfTheSkills)
{
    CGameHarness game;
    game.useVideoDriver("d3d9");
    game.useScreenSize(1024, 768);
    game.setRendering(false);
    startInBook(game,
                [](krv::CProfile& p)
                {
                    p.setInt("CurrentLevel", 4);
                    p.setInt("player_level", 2);
                    // Two points are enough for the first step, which costs 1. The step is needed
                    // because the line about the next level and the second tutorial text appear
                    // only once a skill is learned.
                    p.setInt("player_exp_points", 2);
                });
    ASSERT_TRUE(game.press("SkillButton"));
    ASSERT_TRUE(game.press("human_skill_speedUp"));
    ASSERT_TRUE(game.press("LearnButton"));
    game.runFor(600);
    EXPECT_EQ(game.textAt("Scene/flag_4/tutorial/text"), lookup("TutorialSkill2"));
    EXPECT_EQ(game.textAt("Scene/flag_4/hg_bottom/upgrade_text"), "Next level:");
    EXPECT_EQ(game.textAt("Scene/flag_4/hg_bottom/skill_up_text"), "30 per cent faster.");
    krv::scene::CBaseNode* page = game.nodeAt("Scene/flag_4");
    ASSERT_NE(page, nullptr);
    // Both helpers return the texts they object to, so an empty string means that none was found,
    // and a failure prints the names.
    EXPECT_EQ(game::test::CTextLegibility::overflowingTexts(page), "");
    EXPECT_EQ(game::test::CTextLegibility::illegibleTexts(game, page), "");
    // The hero's level is named beside its number, which stands clear of the name.
    EXPECT_EQ(game.textAt("Scene/flag_4/levelWindow/label"), "Level");
    // player_level is 2, and the page shows one less.
    EXPECT_EQ(game.textAt("Scene/flag_4/levelWindow/number"), "1");
    krv::scene::CBaseNode* levelName = game.nodeAt("Scene/flag_4/levelWindow/label");
    krv::scene::CBaseNode* levelNumber = game.nodeAt("Scene/flag_4/levelWindow/number");
    ASSERT_NE(levelName, nullptr);
    ASSERT_NE(levelNumber, nullptr);
    // Both nodes have the same parent, so their positions can be compared directly: the right edge
    // of the name must not pass the left edge of the number.
    EXPECT_LE(levelName->getPosition().x + levelName->getBounds().x, levelNumber->getPosition().x);

    krv::scene::CBaseNode* hint = game.nodeAt("Scene/flag_4/tutorial");
    ASSERT_NE(hint, nullptr);
    for (krv::u32 i = 0; i < page->getChildCount(); ++i)
    {
        const krv::scene::CBaseNode* skill = page->getChild(i);
        const std::string name = skill->getName().str().cStr();
        // The skills are picked by name: "human_skill_speedUp" contains "_skill_", while the panel
        // and the buttons of the page do not. Hidden ones take no room.
        if (name.find("_skill_") != std::string::npos && skill->isVisible())
        {
            // y grows downwards, so the lower edge of a skill has to lie at or above the upper
            // edge of the hint.
            EXPECT_LE(skill->getPosition().y + skill->getBounds().y, hint->getPosition().y) << name;
        }
    }
}

// The four forms' captions stand centred on their cards, clear of the cards' rounded edges.
TEST(AwardSceneTest, TheFormCaptionsStandCentredOnTheirCards)
{
    CGameHarness game;
    // Drawing into memory is set up before the start, since the letters are measured later from
    // what was really drawn.
    game::test::drawIntoMemory(game);
    startInBook(game, [](krv::CProfile& p) { p.setInt("CurrentLevel", 4); });
    ASSERT_TRUE(game.press("SkillButton"));
    game.runFor(300);
    for (const char* form : {"hero_button", "golem_button", "dragon_button", "ghost_button"})
    {
        SCOPED_TRACE(form);
        krv::scene::CBaseNode* card = game.nodeAt(std::string("Scene/flag_4/") + form);
        krv::scene::CBaseNode* caption = game.nodeAt(std::string("Scene/flag_4/") + form + "/text");
        ASSERT_TRUE(card != nullptr && caption != nullptr);
        const krv::core::CRect<float> cardArea = game::test::screenRect(card);
        // The area of the drawn letters is used and not the caption's bounds, because a text can
        // sit off centre inside a box that is itself centred.
        const krv::core::CRect<krv::s32> letters = game::test::drawnArea(game, caption);
        // An empty area would mean that no letter was drawn, and the comparisons below would say
        // nothing.
        ASSERT_GT(letters.x2, letters.x1);
        // On a card 100 wide the letters must stay between 8 and 92, and their middle may be at
        // most 5 away from the middle of the card.
        const float margin = (cardArea.x2 - cardArea.x1) * 0.08f;
        EXPECT_GE(static_cast<float>(letters.x1), cardArea.x1 + margin);
        EXPECT_LE(static_cast<float>(letters.x2), cardArea.x2 - margin);
        EXPECT_NEAR((letters.x1 + letters.x2) / 2.0f, (cardArea.x1 + cardArea.x2) / 2.0f,
                    (cardArea.x2 - cardArea.x1) * 0.05f);
    }
}

// Once a skill is chosen the hint's arrow points at Learn from below, covering none of the page's
// texts (the price line above the button stays readable).
TEST(AwardSceneTest, TheLearnHintPointsAtLearnAndCoversNoText)
{
    CGameHarness game;
    game.useScreenSize(1366, 768);
    startInBook(game,
                [](krv::CProfile& p)
                {
                    p.setInt("CurrentLevel", 4);
                    p.setInt("player_level", 2);
                    p.setInt("player_exp_points", 2);
                });
    ASSERT_TRUE(game.press("SkillButton"));
    ASSERT_TRUE(game.press("human_skill_speedUp"));
    game.runFor(300);
    ASSERT_EQ(game.stateAt("Scene/flag_4/arrow"), "button");
    // The rectangles below are read from the absolute transformations, which the frame brings up
    // to date.
    game.renderFrame();
    struct SRect
    {
        float x1, y1, x2, y2;
    };
    // Elements 12 and 13 of the matrix hold the translation, which is the node's upper left corner
    // on the screen. The size is taken straight from the bounds, so the result holds for nodes
    // that are not scaled.
    auto rectOf = [](const krv::scene::CBaseNode* node)
    {
        const krv::core::CMatrix4& m = node->getAbsoluteTransformation();
        return SRect{m[12], m[13], m[12] + node->getBounds().x, m[13] + node->getBounds().y};
    };
    krv::scene::CBaseNode* arrow = game.nodeAt("Scene/flag_4/arrow");
    krv::scene::CBaseNode* learn = game.nodeAt("Scene/flag_4/LearnButton");
    ASSERT_TRUE(arrow != nullptr && learn != nullptr);
    const SRect pointer = rectOf(arrow);
    const SRect button = rectOf(learn);
    // The picture points up: its tip stands at the button's lower edge, within its width.
    EXPECT_NEAR(pointer.y1, button.y2, 4.0f);
    EXPECT_GT((pointer.x1 + pointer.x2) / 2.0f, button.x1);
    EXPECT_LT((pointer.x1 + pointer.x2) / 2.0f, button.x2);
    // The arrow stands below the button and must still end within the 768 lines of the screen.
    EXPECT_LE(pointer.y2, 768.0f);

    // Walks the page with a stack of its own instead of recursion. A hidden node is dropped before
    // its children are added, so a text below a hidden parent is left out even if it is itself
    // marked visible.
    std::vector<const krv::scene::CBaseNode*> pending{game.nodeAt("Scene/flag_4")};
    while (!pending.empty())
    {
        const krv::scene::CBaseNode* node = pending.back();
        pending.pop_back();
        if (node == nullptr || !node->isVisible())
        {
            continue;
        }
        for (krv::u32 i = 0; i < node->getChildCount(); ++i)
        {
            pending.push_back(node->getChild(i));
        }
        const auto* text = krv::scene::nodeCast<krv::scene::CTextNode>(node);
        // An empty text draws nothing, so the arrow may lie over its box.
        if (text == nullptr || text->getText().length() == 0)
        {
            continue;
        }
        const SRect area = rectOf(node);
        // The comparisons are strict: a text that only touches the arrow's edge does not count as
        // covered.
        const bool overlaps =
            area.x1 < pointer.x2 && pointer.x1 < area.x2 && area.y1 < pointer.y2 && pointer.y1 < area.y2;
        EXPECT_FALSE(overlaps) << node->getName().str().cStr();
    }
}

// A control the book cannot take now looks so: the potion tab before its hero level, learning
// without a chosen skill, assembling without the parts; once it can be used it looks as usual.
TEST(AwardSceneTest, DisabledControlsLookDisabled)
{
    CGameHarness game;
    startInBook(game,
                [](krv::CProfile& p)
                {
                    // Level 4 lies below the 6 that opens the potion tab but is high enough for a
                    // human skill to be chosen further down.
                    p.setInt("CurrentLevel", 4);
                    p.setInt("player_level", 2);
                    p.setInt("player_exp_points", 2);
                });
    EXPECT_FALSE(enabled(game, "HerbButton"));
    // Being disabled and looking disabled are checked apart: the first is the control's own flag,
    // the second the state of its child "look".
    EXPECT_EQ(game.stateAt("Scene/HerbButton/look"), "NormalDisable");
    ASSERT_TRUE(game.press("ArtefactButton"));
    // The profile holds no artefact parts, so there is nothing that could be assembled.
    EXPECT_FALSE(enabled(game, "flag_2/CreateButton"));
    EXPECT_EQ(game.stateAt("Scene/flag_2/CreateButton/look"), "NormalDisable");
    ASSERT_TRUE(game.press("SkillButton"));
    EXPECT_EQ(game.stateAt("Scene/flag_4/LearnButton/look"), "NormalDisable");
    ASSERT_TRUE(game.press("human_skill_speedUp"));
    // Choosing the skill is enough to open Learn, as the 2 points cover the price of 1, and the
    // look has to change back along with it.
    EXPECT_TRUE(enabled(game, "flag_4/LearnButton"));
    EXPECT_EQ(game.stateAt("Scene/flag_4/LearnButton/look"), "Normal");
}
