/*
 * Runs the level results scene through CGameHarness and checks both what it shows and what it
 * writes to the player's profile. A test builds a record with win(), passes it to showResults(),
 * then reads nodes, profile entries and the log. The win is booked while the scene opens, so
 * profile entries that a case depends on must be set before showResults() and can be checked right
 * after it. Each table case builds its own harness, so no progress carries over from one case to
 * the next.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/content/ProfileManager.h"
#include "engine/platform/VirtualKeys.h"
#include "engine/properties/PropertyTypes.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/KeyFrameAnimator.h"
#include "engine/scene/NodeState.h"
#include "engine/ui/TextNode.h"
#include "game/app/GameController.h"
#include "game/app/LevelRecord.h"
#include "game/scenes/IntroScene.h"
#include "game/scenes/LevelResultsScene.h"
#include "tests/game/support/GameHarness.h"
#include "tests/game/support/TextLegibility.h"

using game::test::CGameHarness;
using game::test::FixtureFiles;

namespace
{

// The sample with the player "Ann", at the main menu.
void startSample(CGameHarness& game)
{
    // The ASSERT macros return without a value, so this helper has to be void. A failure marks the
    // test as failed and leaves only the helper.
    ASSERT_TRUE(game.startSampleAs(u"Ann")) << game.log();
    ASSERT_TRUE(game.showScene("scenes/MainMenuScene.kscn"));
}

// A win of the level index with the medal, as the play scene hands it over.
game::SLevelRecord win(krv::s32 levelIndex, krv::s32 medal, krv::s32 experience = -1)
{
    // The fixed time and resource total come back as texts: 125400.7 ms is 2 minutes and 5.4
    // seconds, shown as "02:05", and 345 is shown as it is.
    game::SLevelRecord record;
    record.levelIndex = levelIndex;
    record.medal = medal;
    record.levelTime = 125400.7f;
    record.resourceTotal = 345;
    // Zero counts as experience that was handed over; only a negative value, such as the default
    // -1, leaves the record without any.
    record.hasExperience = experience >= 0;
    record.experience = experience;
    return record;
}

game::GLevelResultsScene* showResults(CGameHarness& game, const game::SLevelRecord& record)
{
    // The controller gets the same level index as the record, so that both name one level when the
    // scene opens.
    game.controller()->setLevelIndex(record.levelIndex);
    if (!game.showLevelResults(record))
    {
        return nullptr;
    }
    // Callers assert that the result is not null before they read any node of the scene.
    return krv::scene::nodeCast<game::GLevelResultsScene>(game.activeScene());
}

bool visible(CGameHarness& game, const std::string& name)
{
    // A node that is missing counts as not visible, so a false result says nothing about whether
    // the node exists.
    const krv::scene::CBaseNode* node = game.findNode(name);
    return node != nullptr && node->isVisible();
}

// The x of key frame i of the experience bar's "work" animator.
float barFrameX(CGameHarness& game, krv::u32 frame)
{
    // Nothing is checked here. The scene needs "exp_bg2" with a "work" state whose first animator
    // is a key-frame animator, the frame must exist, and its first value must be a 3D vector,
    // because both casts are static.
    krv::scene::CNodeState* work = game.findNode("exp_bg2")->findState(krv::core::CNameId("work"));
    auto* animator = static_cast<krv::scene::CKeyFrameAnimator*>(work->getAnimator(0));
    const krv::IPropertyData* value = animator->getKeyFrames()[frame].values[0].get();
    return static_cast<const krv::CPropertyDataVector3d*>(value)->getValue().x;
}

// The bubble's text (another node "text" holds the player level).
std::string bubbleText(CGameHarness& game)
{
    krv::scene::CBaseNode* text = game.findNode("bubble")->findChild(krv::core::CNameId("text"), 1);
    const auto* textNode = krv::scene::nodeCast<krv::scene::CTextNode>(text);
    // The converted CString is a temporary, so its characters are copied into a std::string before
    // it ends. A node that is not a text node gives an empty text.
    return textNode != nullptr ? std::string(krv::core::CString(textNode->getText()).cStr()) : std::string();
}

} // namespace

// The 130 points are the 100 for a first gold medal plus the 30 handed over. The player stays at
// level 1, which needs 100 * 1 + 100 = 200 points, so the bar ends at 480 * 130 / 200 = 312.
TEST(LevelResultsSceneTest, FirstGoldWinOfLevelOneRecordsTheWinAndFillsTheBar)
{
    CGameHarness game;
    startSample(game);
    ASSERT_NE(showResults(game, win(0, 1, 30)), nullptr) << game.log();
    EXPECT_EQ(game.activeSceneClass(), "GLevelResultsScene");
    EXPECT_EQ(game.textOf("LevelCompleteText"), "Level 1 complete!");
    EXPECT_EQ(game.textOf("TimeText"), "02:05");
    EXPECT_EQ(game.textOf("ResourceText"), "345");
    EXPECT_TRUE(visible(game, "gold"));
    EXPECT_FALSE(visible(game, "silver"));
    EXPECT_EQ(game.textOf("Exp_add"), "+130");
    EXPECT_EQ(game.textOf("Exp"), "130 / 200");
    EXPECT_EQ(game.stateOf("Exp"), "work");
    // The level shown is one below the stored "player_level": 1 is shown as "0".
    EXPECT_EQ(game.textOf("text"), "0");
    EXPECT_EQ(game.stateOf("exp_bg2"), "work");
    EXPECT_FLOAT_EQ(barFrameX(game, 0), 0.0f);
    // Frame 0 holds the width before the win and frame 1 the width after it, so both ends are
    // known before the animation has run.
    EXPECT_FLOAT_EQ(barFrameX(game, 1), 480.0f * 130.0f / 200.0f);
    // The bar grows to the new experience.
    game.runFor(2000);
    EXPECT_FLOAT_EQ(game.findNode("exp_bg2")->getBounds().x, 480.0f * 130.0f / 200.0f);
    EXPECT_FALSE(visible(game, "AttentionText"));

    // Saved at once, before anything is pressed.
    ASSERT_TRUE(game.profiles()->loadUserProfiles());
    // The profiles have just been loaded again, so this looks at what was saved and not at values
    // that exist only in memory.
    krv::CProfile* saved = game.profiles()->findProfile(u"Ann");
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->getInt("CurrentLevel"), 2);
    EXPECT_EQ(saved->getInt("Level1"), 1);
    EXPECT_EQ(saved->getInt("player_experiance"), 130);
    EXPECT_EQ(saved->getInt("player_level"), 1);
    EXPECT_FALSE(saved->getBool("full_game"));
}

// Medals count down in worth: 1 is gold, 2 silver, 3 bronze. Gold pays 100, silver 50 and bronze
// 20, but a first win of level 1 or 2 pays 100 even for silver or bronze. A better medal on a
// replay pays its full bonus, so bronze to gold gives 100 and not 80. The same or a worse medal
// pays nothing and leaves the stored one in place.
TEST(LevelResultsSceneTest, MedalsUnlockingAndExperienceByRecord)
{
    const struct
    {
        const char* what;
        krv::s32 levelIndex;
        krv::s32 storedMedal; // 0: never won
        krv::s32 currentLevel;
        krv::s32 medal;
        krv::s32 experience; // -1: none handed over (a replay)
        // The factor applies to bonus and handed-over points together: (100 + 30) * 1.1 = 143.
        float factor;
        krv::s32 gained;
        krv::s32 storedAfter;
        // "CurrentLevel" counts from 1, so a first win of index 2 moves it from 3 to 4. It stays
        // at 41 after the last level, and wins of alternative or heroic levels leave it alone.
        krv::s32 currentLevelAfter;
        const char* title;
    } cases[] = {
        {"first silver on level 1", 0, 0, 1, 2, 0, 1.0f, 100, 2, 2, "Level 1 complete!"},
        {"first silver on level 3", 2, 0, 3, 2, 0, 1.0f, 50, 2, 4, "Level 3 complete!"},
        {"first bronze on level 2", 1, 0, 2, 3, 0, 1.0f, 100, 3, 3, "Level 2 complete!"},
        {"first bronze on level 3", 2, 0, 3, 3, 10, 1.0f, 30, 3, 4, "Level 3 complete!"},
        {"replay, same medal", 2, 2, 4, 2, -1, 1.0f, 0, 2, 4, "Level 3 complete!"},
        {"replay, worse medal", 2, 1, 4, 3, -1, 1.0f, 0, 1, 4, "Level 3 complete!"},
        {"bronze improved to gold", 2, 3, 4, 1, -1, 1.0f, 100, 1, 4, "Level 3 complete!"},
        {"replay, bronze after silver", 2, 2, 4, 3, -1, 1.0f, 0, 2, 4, "Level 3 complete!"},
        {"bronze improved to silver", 4, 3, 6, 2, -1, 1.0f, 50, 2, 6, "Level 5 complete!"},
        {"experience factor", 0, 0, 1, 1, 30, 1.1f, 143, 1, 2, "Level 1 complete!"},
        {"nothing left to unlock", 40, 0, 41, 1, 0, 1.0f, 100, 1, 41, "Level 41 complete!"},
        {"alternative level", 1004, 0, 5, 1, 0, 1.0f, 100, 1, 5, "Alternative level 5 complete!"},
        {"heroic level", 10004, 0, 5, 1, 0, 1.0f, 100, 1, 5, "Heroic level 5 complete!"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CGameHarness game;
        startSample(game);
        krv::CProfile* profile = game.playerProfile();
        // Profile keys count from 1 and keep the offset of the special levels: index 1004 is
        // stored under "Level1005", although its title calls it alternative level 5.
        const std::string key = "Level" + std::to_string(c.levelIndex + 1);
        // A level never won gets no entry at all, instead of an entry of 0.
        if (c.storedMedal != 0)
        {
            profile->setInt(key.c_str(), c.storedMedal);
        }
        profile->setInt("CurrentLevel", c.currentLevel);
        // Far from the next player level, so that the gain shows as it is.
        profile->setInt("player_level", 20);
        game::SLevelRecord record = win(c.levelIndex, c.medal, c.experience);
        record.levelFactor = c.factor;
        game::GLevelResultsScene* results = showResults(game, record);
        ASSERT_NE(results, nullptr);
        EXPECT_EQ(results->getExperienceGained(), c.gained);
        EXPECT_EQ(game.textOf("Exp_add"), "+" + std::to_string(c.gained));
        EXPECT_EQ(profile->getInt(key.c_str()), c.storedAfter);
        EXPECT_EQ(profile->getInt("CurrentLevel"), c.currentLevelAfter);
        // The player starts with no experience and level 20 needs 100 * 20 + 100 = 2100 points, so
        // the stored total equals the gain, which is 143 at the most.
        EXPECT_EQ(profile->getInt("player_experiance"), c.gained);
        EXPECT_EQ(game.textOf("LevelCompleteText"), c.title);
        // Index 40 is the last level; among these cases only its win sets "full_game".
        EXPECT_EQ(profile->getBool("full_game"), c.levelIndex == 40);
    }
}

// A level needs 100 * level + 100 points; what is left over counts towards the next level, and one
// win can pass several. From level 1, 50 + 1000 = 1050 points pay 200, 300 and 400, which leaves
// 150 of 500 at level 4. Each level gained adds 2 skill points, here 4 + 3 * 2 = 10.
TEST(LevelResultsSceneTest, LevelUpAtTheExperienceThresholds)
{
    const struct
    {
        krv::s32 experience; // "player_experiance" before
        krv::s32 level;      // "player_level" before
        krv::s32 gained;
        krv::s32 levelAfter;
        krv::s32 pointsAfter; // from 4 skill points before
        krv::s32 experienceAfter;
        const char* line;
        // One below the level after the win, so level 0 gives "-1"; the "Level" node is hidden in
        // that case.
        const char* levelText;
        bool levelledUp;
    } cases[] = {
        {0, 1, 199, 1, 4, 199, "199 / 200", "0", false},   {0, 1, 200, 2, 6, 0, "0 / 300", "1", true},
        {150, 1, 300, 2, 6, 250, "250 / 300", "1", true},  {0, 1, 900, 4, 10, 0, "0 / 500", "3", true},
        {50, 1, 1000, 4, 10, 150, "150 / 500", "3", true}, {0, 0, 99, 0, 4, 99, "99 / 100", "-1", false},
        {0, 0, 100, 1, 6, 0, "0 / 200", "0", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.experience) + " + " + std::to_string(c.gained) + " at level " +
                     std::to_string(c.level));
        CGameHarness game;
        startSample(game);
        krv::CProfile* profile = game.playerProfile();
        // A replay that brings no medal bonus: only the handed-over points count.
        profile->setInt("Level3", 1);
        profile->setInt("player_experiance", c.experience);
        profile->setInt("player_level", c.level);
        profile->setInt("player_exp_points", 4);
        ASSERT_NE(showResults(game, win(2, 1, c.gained)), nullptr);
        EXPECT_EQ(profile->getInt("player_level"), c.levelAfter);
        EXPECT_EQ(profile->getInt("player_exp_points"), c.pointsAfter);
        EXPECT_EQ(profile->getInt("player_experiance"), c.experienceAfter);
        EXPECT_EQ(game.textOf("Exp"), c.line);
        EXPECT_EQ(game.textOf("text"), c.levelText);
        // Both marks are stored in the profile, while "AttentionText" and "mark" are their
        // counterpart on the screen; all four go with a level-up.
        EXPECT_EQ(profile->getBool("wizard_mark"), c.levelledUp);
        EXPECT_EQ(profile->getBool("skills_mark"), c.levelledUp);
        EXPECT_EQ(visible(game, "AttentionText"), c.levelledUp);
        EXPECT_EQ(visible(game, "mark"), c.levelledUp);
        EXPECT_EQ(visible(game, "Level"), c.levelAfter != 0);
        // A level-up fills the bar from empty; otherwise it starts where the experience stood.
        const float start = c.levelledUp ? 0.0f : 480.0f * c.experience / (100.0f * c.level + 100.0f);
        // 480 is the width of the full bar, and the divisor is the need of the level before the
        // win.
        EXPECT_FLOAT_EQ(barFrameX(game, 0), start);
    }
}

// Out-of-range progress must neither stop the win from being recorded nor overflow. A
// "CurrentLevel" below 1 counts as 1 and becomes 2, while one past the last level keeps its stored
// value. A negative player level or experience counts as 0 before the 130 points are added.
TEST(LevelResultsSceneTest, ProgressOutOfItsRangeIsTakenAtItsNearestEnd)
{
    // Edited or damaged saves. A first gold win of level 1 with 30 points: 130 gained.
    constexpr krv::s32 lowest = -2147483647 - 1;
    // The lowest value is written as a subtraction because 2147483648 does not fit an int, and the
    // minus sign would be applied only after the literal.
    constexpr krv::s32 highest = 2147483647;
    const struct
    {
        const char* what;
        krv::s32 currentLevel;
        krv::s32 level;
        krv::s32 experience;
        krv::s32 points;
        krv::s32 currentLevelAfter;
        krv::s32 levelAfter;
        krv::s32 experienceAfter;
        krv::s32 pointsAfter;
        // Part of the log line expected for the value; an empty text means that the case checks no
        // message.
        const char* warning;
    } cases[] = {
        {"progress below the first level", -1, 1, 0, 0, 2, 1, 130, 0, "\"CurrentLevel\" -1 is no level"},
        {"progress at the bottom of the int range", lowest, 1, 0, 0, 2, 1, 130, 0,
         "\"CurrentLevel\" -2147483648 is no level"},
        {"progress past the last level", 42, 1, 0, 0, 42, 1, 130, 0, "\"CurrentLevel\" 42 is no level"},
        {"progress at the top of the int range", highest, 1, 0, 0, highest, 1, 130, 0,
         "\"CurrentLevel\" 2147483647 is no level"},
        // Level 0 needs 100: one level up, 30 left of the 200 the next needs.
        {"player level below 0", 1, -1, 0, 0, 2, 1, 30, 2, "\"player_level\" -1 counts as 0"},
        {"player level at the bottom of the int range", 1, lowest, 0, 0, 2, 1, 30, 2,
         "\"player_level\" -2147483648 counts as 0"},
        {"experience below 0", 1, 1, -500, 0, 2, 1, 130, 0, "\"player_experiance\" -500 counts as 0"},
        // Far from the next level: nothing rises, and the total stops at the end of the range.
        {"player level and experience at the top", 1, highest, highest, 0, 2, highest, highest, 0, ""},
        {"skill points at the top", 1, 1, 100, highest, 2, 2, 30, highest, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CGameHarness game;
        startSample(game);
        krv::CProfile* profile = game.playerProfile();
        profile->setInt("CurrentLevel", c.currentLevel);
        profile->setInt("player_level", c.level);
        profile->setInt("player_experiance", c.experience);
        profile->setInt("player_exp_points", c.points);
        // At the highest player level the need of 100 * level + 100 is itself beyond the int
        // range, so no level-up may come from a wrapped result. In the skill point case 100 + 130
        // = 230 passes the 200 needed and leaves 30, while the points stay at their limit.
        ASSERT_NE(showResults(game, win(0, 1, 30)), nullptr);
        EXPECT_EQ(profile->getInt("Level1"), 1);
        EXPECT_EQ(profile->getInt("CurrentLevel"), c.currentLevelAfter);
        EXPECT_EQ(profile->getInt("player_level"), c.levelAfter);
        EXPECT_EQ(profile->getInt("player_experiance"), c.experienceAfter);
        EXPECT_EQ(profile->getInt("player_exp_points"), c.pointsAfter);
        if (*c.warning != '\0')
        {
            // The message has to come exactly once for each opening of the scene.
            EXPECT_EQ(game.logCount(c.warning), 1u) << game.log();
        }
    }
}

// The row fills from the left, and a reward that was not won takes up no place. With a part, blue
// flowers and red flowers, the offsets from the anchor "hg2" are 51, 51 + 80 = 131 and 131 + 80 =
// 211.
TEST(LevelResultsSceneTest, RewardsRowShowsAchievementsPartAndFlowers)
{
    CGameHarness game;
    startSample(game);
    game::SLevelRecord record = win(2, 1);
    // Five achievements for three slots: the log gives the full count of 5, while the screen takes
    // the first three in the order they were added.
    for (const krv::s32 number : {4, 7, 9, 11, 12})
    {
        record.newAchievements.pushBack(number);
    }
    // Only the number between "artef" and the underscore goes into the text key, so this name
    // leads to "ArtefName12".
    record.artefactName = u"artef12_3";
    record.blueFlowers = 3;
    record.redFlowers = 1;
    game::GLevelResultsScene* results = showResults(game, record);
    ASSERT_NE(results, nullptr);
    EXPECT_TRUE(game.logContains("!          5"));
    // Only the first three achievements are shown and explained.
    EXPECT_EQ(game.stateOf("img"), "work");
    // The third slot holds achievement 9, the third number added; the 11 in its text is a level.
    ASSERT_TRUE(game.hover("achiv3"));
    EXPECT_EQ(game.textOf("title"), "Sharp Eyes");
    EXPECT_EQ(bubbleText(game), "Win level 11 without missing anything.");
    EXPECT_TRUE(visible(game, "bubble"));
    EXPECT_EQ(game.findNode("bubble")->getPosition().z, 100.0f);
    ASSERT_TRUE(game.unhover("achiv3"));
    EXPECT_FALSE(visible(game, "bubble"));

    // The part first, then blue and red 80 apart; yellow keeps its place and stays hidden.
    EXPECT_EQ(results->getArtefactKey(), "ArtefName12");
    const krv::core::CVector3d anchor = game.findNode("hg2")->getPosition();
    EXPECT_FLOAT_EQ(game.findNode("artef")->getPosition().x, anchor.x + 51.0f);
    EXPECT_FLOAT_EQ(game.findNode("artef")->getPosition().y, anchor.y + 51.0f);
    EXPECT_FLOAT_EQ(game.findNode("blue")->getPosition().x, anchor.x + 131.0f);
    EXPECT_FLOAT_EQ(game.findNode("red")->getPosition().x, anchor.x + 211.0f);
    EXPECT_TRUE(visible(game, "blue"));
    EXPECT_FALSE(visible(game, "yellow"));
    // Three blue flowers show their count, one red flower none.
    krv::scene::CBaseNode* blueCount = game.findNode("blue")->findChild(krv::core::CNameId("count"), 1);
    // Every flower has its own child named "count", so it is looked up below the flower and not in
    // the whole scene.
    krv::scene::CBaseNode* redCount = game.findNode("red")->findChild(krv::core::CNameId("count"), 1);
    EXPECT_TRUE(blueCount->isVisible());
    EXPECT_FALSE(redCount->isVisible());
    ASSERT_TRUE(game.hover("artef"));
    EXPECT_EQ(game.textOf("title"), "Artefact part");
    EXPECT_EQ(bubbleText(game), "Storm Cloak");
    ASSERT_TRUE(game.hover("medal"));
    EXPECT_EQ(game.textOf("title"), "Gold medal");
    // The medal bubble puts its title into the state "mid"; an empty achievement slot leaves it at
    // "top".
    EXPECT_EQ(game.stateOf("title"), "mid");
}

// The background's state follows the picture's width: 219 gives "3", 195 gives "2" and 96 gives
// "1". The numbers are added from widest to narrowest, so the slots must show the states in
// falling order.
TEST(LevelResultsSceneTest, AchievementSlotsTakeTheStateOfThePictureWidth)
{
    CGameHarness game;
    startSample(game);
    game::SLevelRecord record = win(2, 1);
    // The sample's pictures of achievements 29, 28 and 5 are 219, 195 and 96 wide.
    for (const krv::s32 number : {29, 28, 5})
    {
        record.newAchievements.pushBack(number);
    }
    ASSERT_NE(showResults(game, record), nullptr);
    const char* expected[] = {"3", "2", "1"};
    for (krv::u32 slot = 0; slot < 3; ++slot)
    {
        SCOPED_TRACE(slot);
        krv::scene::CBaseNode* node = game.findNode("achiv" + std::to_string(slot + 1));
        // The names "img" and "bg" repeat in each slot, so both are looked up below the slot's own
        // node.
        krv::scene::CBaseNode* image = node->findChild(krv::core::CNameId("img"), 1);
        krv::scene::CBaseNode* back = node->findChild(krv::core::CNameId("bg"), 1);
        ASSERT_NE(back->getCurrentState(), nullptr);
        EXPECT_EQ(std::string(back->getCurrentState()->getName().cStr()), expected[slot]);
        ASSERT_NE(image->getCurrentState(), nullptr);
        EXPECT_EQ(std::string(image->getCurrentState()->getName().cStr()), "work");
    }
}

// A part name that is empty, has no number or looks like a path counts as no part. The first
// flower then takes the first place at 51, which the part would otherwise fill.
TEST(LevelResultsSceneTest, RowWithoutPartOrAchievementsStartsWithTheFlowers)
{
    const struct
    {
        const char* partKey;
    } cases[] = {{""}, {"x"}, {"../strings/Dictionary"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.partKey);
        CGameHarness game;
        startSample(game);
        game::SLevelRecord record = win(2, 3);
        record.artefactName = krv::core::CStringW(c.partKey);
        record.redFlowers = 2;
        // The place of "artef" in the sample scene. Without a part the node must not be moved, and
        // only its x is compared.
        const krv::core::CVector3d artefactBefore(434.0f, 431.0f, 4.0f);
        game::GLevelResultsScene* results = showResults(game, record);
        ASSERT_NE(results, nullptr);
        const krv::core::CVector3d anchor = game.findNode("hg2")->getPosition();
        EXPECT_FLOAT_EQ(game.findNode("red")->getPosition().x, anchor.x + 51.0f);
        EXPECT_FLOAT_EQ(game.findNode("artef")->getPosition().x, artefactBefore.x);
        EXPECT_TRUE(results->getArtefactTitle().empty());
        // Achievement slots without an entry open no bubble.
        ASSERT_TRUE(game.hover("achiv1"));
        EXPECT_FALSE(visible(game, "bubble"));
        EXPECT_EQ(game.stateOf("title"), "top");
    }
}

// All buttons lead to the intro scene, and only its mode tells them apart: 2 for going on, 3 for
// going on after the last level (index 40) and 4 for a restart.
TEST(LevelResultsSceneTest, ButtonsGoOnByLevelAndKeysDoNothing)
{
    const struct
    {
        const char* button;
        krv::s32 levelIndex;
        krv::s32 mode;
    } cases[] = {
        {"ContinueButton", 2, 2},
        {"ContinueButton", 40, 3},
        {"RestartButton", 2, 4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.button) + " " + std::to_string(c.levelIndex));
        CGameHarness game;
        startSample(game);
        ASSERT_NE(showResults(game, win(c.levelIndex, 2)), nullptr);
        for (const krv::s32 key : {krv::platform::VK_CODE_ESCAPE, krv::platform::VK_CODE_RETURN})
        {
            // Two frames after each key give a scene change time to happen, so the class check
            // below would notice it.
            game.keyUp(key);
            game.runFrames(2);
        }
        ASSERT_EQ(game.activeSceneClass(), "GLevelResultsScene");
        ASSERT_TRUE(game.press(c.button));
        auto* intro = krv::scene::nodeCast<game::GIntroScene>(game.activeScene());
        ASSERT_NE(intro, nullptr) << game.activeSceneClass();
        EXPECT_EQ(intro->getMode(), c.mode);
    }
}

// This scene holds nothing but the bar and the "Exp" text, so the win has to be booked without the
// title, medal, reward and bubble nodes. The points are 100 + 150 = 250; level 2 takes 200 of
// them, which leaves "50 / 300".
TEST(LevelResultsSceneTest, MissingNodesAndABarWithoutKeyFramesStillRecordTheWin)
{
    const std::string bar[] = {
        // No state at all.
        "",
        // A "work" state whose key-frame animator has one frame.
        "<States><State Name=\"work\"><Animator Type=\"KeyFrame\"><Properties><vector3d Name=\"Bounds\" "
        "Value=\"0;0;0\"/></Properties><KeyFrame t=\"0\" Value0=\"0;0;0\"/></Animator></State></States>",
    };
    for (const std::string& states : bar)
    {
        SCOPED_TRACE(states);
        FixtureFiles files = CGameHarness::minimalFixture();
        // The bar is built as a clickable node so that it can be hovered and pressed at the end of
        // the test.
        files["assets/scenes/LevelResultsScene.kscn"] = CGameHarness::sceneText(
            "GLevelResultsScene", CGameHarness::nodeText("ControlNode", "Scene", "",
                                                         CGameHarness::clickableText("ControlNode", "exp_bg2",
                                                                                     500, 300, "", states) +
                                                             CGameHarness::nodeText("TextNode", "Exp")));
        CGameHarness game;
        game.useFixture(files);
        ASSERT_TRUE(game.start()) << game.log();
        ASSERT_TRUE(game.usePlayer(u"Ann"));
        ASSERT_NE(showResults(game, win(0, 1, 150)), nullptr) << game.log();
        // A "work" state with a single key frame gives the same message as no state at all,
        // because the bar needs one frame to start from and one to grow to.
        EXPECT_TRUE(game.logContains("The experience bar \"exp_bg2\" has no \"work\" state")) << game.log();
        EXPECT_EQ(game.textOf("Exp"), "50 / 300");
        krv::CProfile* profile = game.playerProfile();
        EXPECT_EQ(profile->getInt("Level1"), 1);
        EXPECT_EQ(profile->getInt("CurrentLevel"), 2);
        EXPECT_EQ(profile->getInt("player_level"), 2);
        // Pointing at the bar and pressing it must work although the scene has no bubble to open.
        ASSERT_TRUE(game.hover("exp_bg2"));
        ASSERT_TRUE(game.press("exp_bg2"));
    }
}

// The results as drawn: each figure has its label, and every text can be read on the panel.
TEST(LevelResultsSceneTest, TheResultsLabelTheirFiguresLegibly)
{
    CGameHarness game;
    // Driver and screen size are set before startSample(), which starts the game.
    game.useVideoDriver("d3d9");
    game.useScreenSize(1024, 768);
    startSample(game);
    ASSERT_NE(showResults(game, win(0, 1, 30)), nullptr) << game.log();
    // Longer than the 2000 ms after which the first test finds the bar at its full new width, so
    // the texts are judged on a settled screen.
    game.runFor(2500);
    EXPECT_EQ(game.displayTextOf("TimeLabel"), "Time:");
    EXPECT_EQ(game.displayTextOf("ResourceLabel"), "Resources gathered:");
    // An empty result means that no text was found illegible; otherwise the failure prints what
    // was found.
    EXPECT_EQ(game::test::CTextLegibility::illegibleTexts(game, game.activeScene()), "");
}
