#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/content/ProfileManager.h"
#include "engine/core/Matrix4.h"
#include "engine/platform/VirtualKeys.h"
#include "engine/scene/BaseNode.h"
#include "engine/ui/SpriteNode.h"
#include "engine/ui/TextNode.h"
#include "game/app/GameController.h"
#include "game/scenes/StartLevelScene.h"
#include "tests/game/support/GameHarness.h"

using game::test::CGameHarness;
using game::test::FixtureFiles;

namespace
{

// Starts the sample game with the player "Ann" current.
void startSample(CGameHarness& game)
{
    ASSERT_TRUE(game.startSampleAs(u"Ann")) << game.log();
}

// Opens the briefing of the level index, after the profile was prepared.
game::GStartLevelScene* openBriefing(CGameHarness& game, krv::s32 levelIndex,
                                     const std::function<void(krv::CProfile&)>& prepare = nullptr)
{
    game.controller()->setLevelIndex(levelIndex);
    if (prepare)
    {
        prepare(*game.playerProfile());
    }
    if (!game.showScene("scenes/StartLevelScene.kscn"))
    {
        return nullptr;
    }
    return krv::scene::nodeCast<game::GStartLevelScene>(game.activeScene());
}

// Assembled artefacts and the potion tutorial done, so that every choice is offered.
std::function<void(krv::CProfile&)> withArtefacts(std::vector<int> numbers, krv::s32 red = 0)
{
    return [numbers, red](krv::CProfile& profile)
    {
        for (int number = 1; number <= 14; ++number)
        {
            const bool assembled = std::find(numbers.begin(), numbers.end(), number) != numbers.end();
            profile.setBool(("artef" + std::to_string(number)).c_str(), assembled);
        }
        profile.setBool("bottle_hint", false);
        profile.setInt("achiv23", static_cast<krv::s32>(numbers.size()));
        profile.setInt("red_b_bottle", red);
    };
}

bool visible(CGameHarness& game, const std::string& name)
{
    const krv::scene::CBaseNode* node = game.findNode(name);
    return node != nullptr && node->isVisible();
}

// The names of the visible shelf entries, left to right.
std::string shelfShown(const game::GStartLevelScene* briefing)
{
    std::string names;
    for (krv::u32 i = 0; i < briefing->getShelfArtefacts().size(); ++i)
    {
        const krv::scene::CBaseNode* entry = briefing->getShelfArtefacts()[i];
        if (entry->isVisible())
        {
            names += std::string(entry->getName().str().cStr()) + " ";
        }
    }
    return names;
}

std::string window(const game::GStartLevelScene* briefing)
{
    return std::to_string(briefing->getFirstVisible()) + "-" + std::to_string(briefing->getLastVisible());
}

std::string chosenArtefacts(CGameHarness& game)
{
    std::string names;
    const auto& chosen = game.controller()->getSelectedArtefacts();
    for (krv::u32 i = 0; i < chosen.size(); ++i)
    {
        names += std::string(chosen[i].str().cStr()) + " ";
    }
    return names;
}

std::string potionSlots(CGameHarness& game)
{
    std::string names;
    for (krv::u32 box = 0; box < 3; ++box)
    {
        names += std::string(game.controller()->getSelectedPotion(box).str().cStr()) + " ";
    }
    return names;
}

std::string text(krv::CProfile* profile, const char* key)
{
    return profile->getText(key).cStr();
}

// Leaves the briefing the way every scene change does: the scene manager removes it.
void leaveBriefing(CGameHarness& game, const char* next = "scenes/MainMenuScene.kscn")
{
    ASSERT_TRUE(game.showScene(next));
}

// The count shown on the shelf bottle of that kind.
std::string shelfCount(CGameHarness& game, const char* kind)
{
    krv::scene::CBaseNode* shelf = game.findNode(kind);
    krv::scene::CBaseNode* count =
        shelf != nullptr ? shelf->findChild(krv::core::CNameId("text"), 1) : nullptr;
    const auto* textNode = krv::scene::nodeCast<krv::scene::CTextNode>(count);
    return textNode != nullptr ? std::string(krv::core::CString(textNode->getText()).cStr()) : std::string();
}

} // namespace

TEST(StartLevelSceneTest, LevelLineTitleAndHeroicTextByVariant)
{
    const struct
    {
        krv::s32 levelIndex;
        const char* info;
        const char* title;
        const char* heroic;
    } cases[] = {
        {0, "Level 1", "The First Harvest", ""},
        {4, "Level 5", "The Witch's Garden", ""},
        {6, "Level 7", "%Level7_Title%", ""},
        {10006, "Level 7 (heroic)", "%Level7_Title%", "%Level10007_Heroic%"},
        {1006, "Level 7 (alternative)", "%Level1007_Title%", ""},
        {1003, "Level 4 (alternative)", "Fallen Trees", ""},
        // 10000 is an alternative level with the base 0; 1000 a plain level.
        {9999, "Level 0 (alternative)", "%Level10000_Title%", ""},
        {999, "Level 1000", "%Level1000_Title%", ""},
    };
    CGameHarness game;
    startSample(game);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.levelIndex);
        ASSERT_NE(openBriefing(game, c.levelIndex), nullptr) << game.log();
        EXPECT_EQ(game.textOf("InfoText"), c.info);
        EXPECT_EQ(game.textOf("art_text"), c.title);
        EXPECT_EQ(game.textOf("heroic_text"), c.heroic);
    }
}

TEST(StartLevelSceneTest, ShelfWindowScrollsOverTheAssembledArtefactsOnly)
{
    CGameHarness game;
    startSample(game);
    // Three assembled: the first three slots, no scrolling.
    game::GStartLevelScene* briefing = openBriefing(game, 0, withArtefacts({2, 5, 9}));
    ASSERT_NE(briefing, nullptr);
    EXPECT_EQ(shelfShown(briefing), "2 5 9 ");
    EXPECT_EQ(window(briefing), "1-3");
    EXPECT_FLOAT_EQ(game.findNode("5")->getPosition().x, game.findNode("2")->getPosition().x + 84.0f);
    ASSERT_TRUE(game.press("ArtefRightButton"));
    ASSERT_TRUE(game.press("ArtefLeftButton"));
    EXPECT_EQ(window(briefing), "1-3");

    // Six assembled: four shown, two steps right, then back left.
    briefing = openBriefing(game, 0, withArtefacts({1, 2, 3, 4, 5, 6}));
    ASSERT_NE(briefing, nullptr);
    EXPECT_EQ(shelfShown(briefing), "1 2 3 4 ");
    const char* right[] = {"2-5", "3-6", "3-6"};
    for (const char* expected : right)
    {
        ASSERT_TRUE(game.press("ArtefRightButton"));
        EXPECT_EQ(window(briefing), expected);
    }
    EXPECT_EQ(shelfShown(briefing), "3 4 5 6 ");
    // Bagging one of the window 3 to 6 leaves five entries and the window at 2 to 5.
    ASSERT_TRUE(game.press("4"));
    EXPECT_EQ(window(briefing), "2-5");
    EXPECT_EQ(shelfShown(briefing), "2 3 5 6 ");
    EXPECT_TRUE(visible(game, "4"));
    EXPECT_EQ(game.findNode("4")->getPosition().x, game.findNode("bag1")->getPosition().x);
    const char* left[] = {"1-4", "1-4"};
    for (const char* expected : left)
    {
        ASSERT_TRUE(game.press("ArtefLeftButton"));
        EXPECT_EQ(window(briefing), expected);
    }
}

TEST(StartLevelSceneTest, BagsFillInOrderAndFreeTheBagTheArtefactCameFrom)
{
    CGameHarness game;
    startSample(game);
    game::GStartLevelScene* briefing = openBriefing(game, 0, withArtefacts({1, 2, 3, 4, 5}));
    ASSERT_NE(briefing, nullptr);
    // A bag at a fractional place is freed all the same.
    game.findNode("bag1")->setPosition(krv::core::CVector3d(760.5f, 300.0f, 2.0f));
    for (const char* artefact : {"1", "2", "3", "4"})
    {
        ASSERT_TRUE(game.press(artefact));
    }
    // The fourth finds every bag taken and stays on the shelf.
    EXPECT_EQ(briefing->getBaggedArtefacts().size(), 3u);
    EXPECT_EQ(shelfShown(briefing), "4 5 ");
    // Taking the first out puts it at the front and the window back at the start.
    ASSERT_TRUE(game.press("1"));
    EXPECT_EQ(shelfShown(briefing), "1 4 5 ");
    EXPECT_EQ(briefing->getBagX()[0], -1);
    ASSERT_TRUE(game.press("5"));
    EXPECT_EQ(game.findNode("5")->getPosition().x, 760.5f);
    EXPECT_EQ(briefing->getBaggedArtefacts().size(), 3u);
}

TEST(StartLevelSceneTest, LeavingCommitsTheChoiceAndTheNextBriefingRestoresIt)
{
    CGameHarness game;
    startSample(game);
    ASSERT_NE(openBriefing(game, 0, withArtefacts({2, 5, 7}, 3)), nullptr);
    // A into bag 1, B into bag 2, A out, C into bag 1: stored in bagging order, B then C.
    ASSERT_TRUE(game.press("5"));
    ASSERT_TRUE(game.press("2"));
    ASSERT_TRUE(game.press("5"));
    ASSERT_TRUE(game.press("7"));
    ASSERT_TRUE(game.press("red"));
    ASSERT_TRUE(game.press("red"));
    EXPECT_EQ(shelfCount(game, "red"), "1");
    leaveBriefing(game);

    krv::CProfile* profile = game.playerProfile();
    EXPECT_EQ(text(profile, "current_artef1"), "2");
    EXPECT_EQ(text(profile, "current_artef2"), "7");
    EXPECT_EQ(profile->getInt("current_artef3"), -1);
    EXPECT_EQ(text(profile, "current_potion1"), "red");
    EXPECT_EQ(text(profile, "current_potion2"), "red");
    EXPECT_EQ(text(profile, "current_potion3"), "---");
    EXPECT_EQ(profile->getInt("red_b_bottle"), 1);
    EXPECT_EQ(chosenArtefacts(game), "2 7 ");
    EXPECT_EQ(potionSlots(game), "red red --- ");
    // The same values are in the saved file.
    ASSERT_TRUE(game.profiles()->loadUserProfiles());
    krv::CProfile* saved = game.profiles()->findProfile(u"Ann");
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(text(saved, "current_artef2"), "7");
    EXPECT_EQ(saved->getInt("red_b_bottle"), 1);
    ASSERT_TRUE(game.profiles()->setCurrentProfile(u"Ann"));

    // The next briefing puts B into bag 1 and C into bag 2, and the bottles back into the boxes.
    game::GStartLevelScene* briefing = openBriefing(game, 0);
    ASSERT_NE(briefing, nullptr);
    ASSERT_EQ(briefing->getBaggedArtefacts().size(), 2u);
    EXPECT_EQ(briefing->getBaggedArtefacts()[0]->getName().str(), "2");
    EXPECT_EQ(game.findNode("2")->getPosition().x, game.findNode("bag1")->getPosition().x);
    EXPECT_EQ(game.findNode("7")->getPosition().x, game.findNode("bag2")->getPosition().x);
    EXPECT_TRUE(game.findNode("box_potion2")->isVisible());
    EXPECT_FALSE(game.findNode("box_potion3")->isVisible());
    EXPECT_EQ(potionSlots(game), "red red --- ");
    // The controller's artefacts wait for the hand-over.
    EXPECT_EQ(chosenArtefacts(game), "");
    // Taking a bottle out puts it back on the shelf.
    ASSERT_TRUE(game.press("box_potion1"));
    EXPECT_EQ(shelfCount(game, "red"), "2");
    leaveBriefing(game);
    EXPECT_EQ(text(game.playerProfile(), "current_potion1"), "---");
    EXPECT_EQ(game.playerProfile()->getInt("red_b_bottle"), 2);
}

// A damaged save with a boxed bottle on top of a stock at the highest int: taking it out leaves
// the stock at the highest.
TEST(StartLevelSceneTest, ABottleTakenOutOfItsBoxKeepsAStockAtTheHighest)
{
    constexpr krv::s32 HIGHEST = std::numeric_limits<krv::s32>::max();
    CGameHarness game;
    startSample(game);
    ASSERT_NE(openBriefing(game, 0,
                           [](krv::CProfile& profile)
                           {
                               withArtefacts({}, HIGHEST)(profile);
                               profile.setString("current_potion1", "red");
                           }),
              nullptr);
    ASSERT_TRUE(game.press("box_potion1"));
    EXPECT_EQ(shelfCount(game, "red"), std::to_string(HIGHEST));
    leaveBriefing(game);
    EXPECT_EQ(text(game.playerProfile(), "current_potion1"), "---");
    EXPECT_EQ(game.playerProfile()->getInt("red_b_bottle"), HIGHEST);
}

TEST(StartLevelSceneTest, NoChoiceLevelsShowNoChoiceAndGiveBoxedBottlesBack)
{
    CGameHarness game;
    startSample(game);
    for (const krv::s32 levelIndex : {10, 1010, 10010})
    {
        SCOPED_TRACE(levelIndex);
        ASSERT_NE(openBriefing(game, levelIndex,
                               [](krv::CProfile& profile)
                               {
                                   withArtefacts({1, 2}, 1)(profile);
                                   profile.setBool("artef_hint", true);
                                   profile.setString("current_potion1", "red");
                                   profile.setString("current_potion2", "---");
                                   profile.setString("current_artef1", "1");
                               }),
                  nullptr);
        for (const char* name : {"panel", "bag1", "box", "box_potion1", "red", "1", "2", "ArtefRightButton"})
        {
            EXPECT_FALSE(visible(game, name)) << name;
        }
        EXPECT_EQ(game.stateOf("art_image"), "mid");
        EXPECT_TRUE(visible(game, "PlayButton"));
        leaveBriefing(game);
        krv::CProfile* profile = game.playerProfile();
        EXPECT_EQ(text(profile, "current_potion1"), "---");
        // The bottle that was in the box is back in the stock.
        EXPECT_EQ(profile->getInt("red_b_bottle"), 2);
        // The artefact the player could not see stays out of the level, kept for the next
        // briefing.
        EXPECT_EQ(chosenArtefacts(game), "");
        EXPECT_EQ(text(profile, "current_artef1"), "1");
    }
}

TEST(StartLevelSceneTest, ABriefingThatNeverSetUpHandsOverNoArtefactsOfTheLastOne)
{
    FixtureFiles files = CGameHarness::minimalFixture();
    files["assets/scenes/StartLevelScene.kscn"] =
        CGameHarness::sceneText("GStartLevelScene", CGameHarness::nodeText("TextNode", "InfoText"));
    CGameHarness game;
    game.useFixture(files);
    ASSERT_TRUE(game.start()) << game.log();
    ASSERT_TRUE(game.usePlayer(u"Ann"));
    // The previous level's choice.
    game.controller()->getSelectedArtefacts().pushBack(krv::core::CNameId("4"));
    ASSERT_NE(openBriefing(game, 0), nullptr);
    EXPECT_TRUE(game.logContains("The briefing scene has no node \"Scene\""));
    leaveBriefing(game, "scenes/LogosScene.kscn");
    EXPECT_EQ(chosenArtefacts(game), "");
}

TEST(StartLevelSceneTest, PotionHintHidesPlayUntilABottleIsBoxed)
{
    CGameHarness game;
    startSample(game);
    game::GStartLevelScene* briefing = openBriefing(game, 0,
                                                    [](krv::CProfile& profile)
                                                    {
                                                        profile.setBool("bottle_hint", true);
                                                        profile.setInt("blue_b_bottle", 1);
                                                    });
    ASSERT_NE(briefing, nullptr);
    EXPECT_TRUE(briefing->isBottleHintActive());
    EXPECT_FALSE(visible(game, "PlayButton"));
    EXPECT_FALSE(visible(game, "panel"));
    EXPECT_TRUE(visible(game, "panel_single"));
    EXPECT_EQ(game.stateOf("arrow"), "bottle");
    EXPECT_TRUE(visible(game, "arrow"));

    ASSERT_TRUE(game.press("blue"));
    EXPECT_FALSE(briefing->isBottleHintActive());
    EXPECT_TRUE(visible(game, "PlayButton"));
    EXPECT_FALSE(visible(game, "blue"));
    EXPECT_EQ(shelfCount(game, "blue"), "0");
    EXPECT_EQ(game.stateOf("arrow"), "box");
    EXPECT_TRUE(game.findNode("box_potion1")->findChild(krv::core::CNameId("blue"), 1)->isVisible());

    // Taking it out shows it again and starts the hint once more.
    ASSERT_TRUE(game.press("box_potion1"));
    EXPECT_TRUE(visible(game, "blue"));
    EXPECT_EQ(shelfCount(game, "blue"), "1");
    EXPECT_TRUE(briefing->isBottleHintActive());
    EXPECT_FALSE(visible(game, "PlayButton"));

    // A briefing left with the bottle boxed, by quitting the game before its play button, keeps
    // the choice: the next one restores the bottle into its box and so does not hide the button.
    ASSERT_TRUE(game.press("blue"));
    leaveBriefing(game);
    ASSERT_TRUE(game.restart());
    ASSERT_TRUE(game.usePlayer(u"Ann"));
    briefing = openBriefing(game, 0);
    ASSERT_NE(briefing, nullptr);
    ASSERT_TRUE(game.playerProfile()->getBool("bottle_hint"));
    EXPECT_TRUE(game.findNode("box_potion1")->isVisible());
    EXPECT_FALSE(briefing->isBottleHintActive());
    EXPECT_TRUE(visible(game, "PlayButton"));
    EXPECT_EQ(game.stateOf("arrow"), "box");

    // Without "bottle_hint" no choice is offered at all.
    ASSERT_NE(openBriefing(game, 0, [](krv::CProfile& profile) { profile.remove("bottle_hint"); }), nullptr);
    EXPECT_FALSE(visible(game, "box_potion1"));
    EXPECT_FALSE(visible(game, "panel"));
    EXPECT_TRUE(visible(game, "PlayButton"));
}

// The hint arrow's picture points up; flipped, it stands above what the hint asks for and points
// down at it: the bottle on the shelf, then, once boxed, the play button, or the first artefact.
TEST(StartLevelSceneTest, TheHintArrowPointsDownAtWhatTheHintAsksFor)
{
    CGameHarness game;
    startSample(game);
    struct SRect
    {
        float x1, y1, x2, y2;
    };
    auto drawnRect = [&](krv::scene::CBaseNode* node)
    {
        game.renderFrame();
        const krv::core::CMatrix4& m = node->getAbsoluteTransformation();
        return SRect{m[12], m[13], m[12] + node->getBounds().x, m[13] + node->getBounds().y};
    };
    auto expectPointsDownAt = [&](krv::scene::CBaseNode* target)
    {
        ASSERT_NE(target, nullptr);
        SCOPED_TRACE(target->getName().str().cStr());
        auto* arrow = krv::scene::nodeCast<krv::scene::CSpriteNode>(game.findNode("arrow"));
        ASSERT_TRUE(arrow != nullptr && arrow->isVisible());
        // Anywhere on its bob.
        for (int frame = 0; frame < 4; ++frame)
        {
            const SRect tip = drawnRect(arrow);
            const SRect aim = drawnRect(target);
            EXPECT_TRUE(arrow->getFlipY());
            EXPECT_LT(tip.y2, (aim.y1 + aim.y2) / 2.0f);
            EXPECT_GE(tip.y2, aim.y1 - 40.0f);
            const float middle = (tip.x1 + tip.x2) / 2.0f;
            EXPECT_TRUE(middle > aim.x1 && middle < aim.x2) << middle << " over " << aim.x1 << "-" << aim.x2;
            game.runFor(200);
        }
    };
    ASSERT_NE(openBriefing(game, 0,
                           [](krv::CProfile& profile)
                           {
                               profile.setBool("bottle_hint", true);
                               profile.setInt("blue_b_bottle", 1);
                           }),
              nullptr);
    expectPointsDownAt(game.findNode("blue"));
    ASSERT_TRUE(game.press("blue"));
    ASSERT_EQ(game.stateOf("arrow"), "box");
    expectPointsDownAt(game.findNode("PlayButton"));

    ASSERT_NE(openBriefing(game, 0,
                           [](krv::CProfile& profile)
                           {
                               withArtefacts({3})(profile);
                               profile.setBool("artef_hint", true);
                           }),
              nullptr);
    ASSERT_EQ(game.stateOf("arrow"), "artef");
    expectPointsDownAt(game.findNode("3"));
}

TEST(StartLevelSceneTest, ArtefactHintEndsWhenAnArtefactIsBagged)
{
    CGameHarness game;
    startSample(game);
    game::GStartLevelScene* briefing = openBriefing(game, 0,
                                                    [](krv::CProfile& profile)
                                                    {
                                                        withArtefacts({3})(profile);
                                                        profile.setBool("artef_hint", true);
                                                    });
    ASSERT_NE(briefing, nullptr);
    EXPECT_TRUE(briefing->isArtefactHintActive());
    EXPECT_EQ(game.stateOf("arrow"), "artef");
    EXPECT_EQ(game.textOf("text_hint1"), "Put an artefact into a bag to take it into the level.");
    EXPECT_FALSE(visible(game, "PlayButton"));
    ASSERT_TRUE(game.press("3"));
    EXPECT_FALSE(briefing->isArtefactHintActive());
    EXPECT_FALSE(visible(game, "arrow"));
    EXPECT_TRUE(visible(game, "PlayButton"));
}

TEST(StartLevelSceneTest, TooltipNamesWhatThePointerRestsOn)
{
    CGameHarness game;
    startSample(game);
    ASSERT_NE(openBriefing(game, 0, withArtefacts({3, 4}, 2)), nullptr);
    const struct
    {
        const char* node;
        const char* title;
        const char* titleState;
    } cases[] = {
        {"3", "Stone Heart", ""},
        {"red", "Speed potion", "top"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.node);
        ASSERT_TRUE(game.hover(c.node));
        EXPECT_TRUE(visible(game, "bubble"));
        EXPECT_EQ(game.findNode("bubble")->getPosition().x, game.findNode(c.node)->getPosition().x);
        EXPECT_EQ(game.findNode("bubble")->getPosition().z, 100.0f);
        EXPECT_EQ(game.textOf("title"), c.title);
        EXPECT_EQ(game.stateOf("title"), c.titleState);
        ASSERT_TRUE(game.unhover(c.node));
        EXPECT_FALSE(visible(game, "bubble"));
    }
    ASSERT_TRUE(game.press("red"));
    ASSERT_TRUE(game.hover("box_potion1"));
    EXPECT_EQ(game.textOf("title"), "Take out");
    EXPECT_EQ(game.stateOf("title"), "mid");
}

TEST(StartLevelSceneTest, EscapeAndEnterAreTakenWithoutLeaving)
{
    CGameHarness game;
    startSample(game);
    ASSERT_NE(openBriefing(game, 0), nullptr);
    for (const krv::s32 key : {krv::platform::VK_CODE_ESCAPE, krv::platform::VK_CODE_RETURN})
    {
        game.keyUp(key);
        game.runFrames(3);
        EXPECT_EQ(game.activeSceneClass(), "GStartLevelScene");
    }
}

TEST(StartLevelSceneTest, PlayButtonKeepsTheTutorialWhenTheLevelCannotStart)
{
    const struct
    {
        krv::s32 levelIndex;
        const char* logged;
        const char* scene; // where the player is left
    } cases[] = {
        // No scene file for level 7 in the sample: back to the level map, by its loading screen.
        {6, "The level \"scenes/Scene7.kscn\" did not load; back to the level map", "GIntroScene"},
        // A level the campaign does not have.
        {41, "Level 42 does not exist", "GStartLevelScene"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.levelIndex);
        CGameHarness game;
        startSample(game);
        ASSERT_NE(openBriefing(game, c.levelIndex,
                               [](krv::CProfile& profile)
                               {
                                   profile.setBool("bottle_hint", true);
                                   profile.setBool("artef_hint", true);
                               }),
                  nullptr);
        game.findNode("PlayButton")->setVisible(true);
        ASSERT_TRUE(game.press("PlayButton"));
        EXPECT_EQ(game.activeSceneClass(), c.scene);
        EXPECT_TRUE(game.logContains(c.logged)) << game.log();
        EXPECT_TRUE(game.playerProfile()->getBool("bottle_hint"));
        EXPECT_TRUE(game.playerProfile()->getBool("artef_hint"));
        EXPECT_FALSE(game.playerProfile()->getBool("potion_hint"));
    }
}

TEST(StartLevelSceneTest, MissingNodesSkipTheirSteps)
{
    FixtureFiles files = CGameHarness::minimalFixture();
    // Only a few of the nodes; no bags, so the restore of a stored artefact ends the set-up.
    files["assets/scenes/StartLevelScene.kscn"] = CGameHarness::sceneText(
        "GStartLevelScene",
        CGameHarness::nodeText("BaseNode", "Scene", "",
                               CGameHarness::nodeText("TextNode", "InfoText") +
                                   CGameHarness::nodeText("ControlNode", "artef1") +
                                   CGameHarness::nodeText("ControlNode", "blue") +
                                   CGameHarness::nodeText("ControlNode", "box_potion1",
                                                          "<bool Name=\"Visible\" Value=\"false\"/>")));
    CGameHarness game;
    game.useFixture(files);
    ASSERT_TRUE(game.start()) << game.log();
    ASSERT_TRUE(game.usePlayer(u"Ann"));
    game::GStartLevelScene* briefing = openBriefing(game, 0,
                                                    [](krv::CProfile& profile)
                                                    {
                                                        withArtefacts({1}, 0)(profile);
                                                        profile.setInt("blue_b_bottle", 2);
                                                        profile.setString("current_artef1", "artef1");
                                                    });
    ASSERT_NE(briefing, nullptr);
    EXPECT_TRUE(game.logContains("The briefing scene has no node \"bag1\"")) << game.log();
    for (const char* name : {"artef1", "ArtefRightButton", "blue", "box_potion1", "PlayButton"})
    {
        game.press(name);
        game.hover(name);
    }
    EXPECT_EQ(game.activeSceneClass(), "GStartLevelScene");
    // The box cannot show a blue bottle, so the bottle stays on the shelf.
    leaveBriefing(game, "scenes/LogosScene.kscn");
    EXPECT_EQ(game.playerProfile()->getInt("blue_b_bottle"), 2);
    EXPECT_EQ(text(game.playerProfile(), "current_potion1"), "---");
}

TEST(StartLevelSceneTest, PlayButtonStartsTheLevelWithTheChoiceHandedOver)
{
    CGameHarness game;
    startSample(game);
    game::GStartLevelScene* briefing = openBriefing(game, 0,
                                                    [](krv::CProfile& profile)
                                                    {
                                                        withArtefacts({3})(profile);
                                                        profile.setBool("bottle_hint", true);
                                                        profile.setInt("blue_b_bottle", 2);
                                                    });
    ASSERT_NE(briefing, nullptr);
    ASSERT_TRUE(game.press("blue"));
    ASSERT_TRUE(game.press("3"));
    ASSERT_TRUE(game.press("PlayButton"));
    EXPECT_EQ(game.activeSceneClass(), "GGamePlayScene") << game.log();
    // The hand-over ran before the level's set-up could read it.
    EXPECT_EQ(potionSlots(game), "blue --- --- ");
    EXPECT_EQ(chosenArtefacts(game), "3 ");
    ASSERT_TRUE(game.profiles()->loadUserProfiles());
    krv::CProfile* saved = game.profiles()->findProfile(u"Ann");
    ASSERT_NE(saved, nullptr);
    EXPECT_FALSE(saved->getBool("bottle_hint"));
    EXPECT_TRUE(saved->getBool("potion_hint"));
    EXPECT_EQ(text(saved, "current_potion1"), "blue");
    EXPECT_EQ(text(saved, "current_artef1"), "3");
    EXPECT_EQ(saved->getInt("blue_b_bottle"), 1);
}

// The briefing says what wins the level: the objectives of the level's graph file, as their
// texts read before anything is done; a level without a graph file says nothing of it.
TEST(StartLevelSceneTest, TheBriefingSaysWhatWinsTheLevel)
{
    const struct
    {
        krv::s32 levelIndex;
        const char* goal;
    } cases[] = {
        {0, "To win: Dig 10 metal"},
        {1, "To win: Build a second farm"},
        {2, "To win: Repair the dam"},
        // Hidden objectives are not told before the level shows them.
        {4, "To win: Talk to the witch"},
        {6, ""},
    };
    CGameHarness game;
    startSample(game);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.levelIndex);
        ASSERT_NE(openBriefing(game, c.levelIndex), nullptr) << game.log();
        EXPECT_EQ(game.textOf("goal_text"), c.goal);
    }
}
