/*
 * Opens the achievements screen in a running game and checks its stars, bubble, page turning and
 * way back, first on a small hand-written scene and then on the sample data. The profile is filled
 * before the screen opens, because the cards take their finished look from it on opening. Cards
 * stand on two pages, hg_inside and hg_inside2, and the tests turn to the second with RightButton
 * before they hover or measure its cards. The drawn checks render into memory and count pixels or
 * average colours. The last test goes further and plays levels to see whether the cards' texts
 * hold true.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "engine/content/ProfileManager.h"
#include "engine/core/ReferenceHolder.h"
#include "engine/device/Device.h"
#include "engine/io/VirtualFileSystem.h"
#include "engine/platform/Utf8.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/NodeState.h"
#include "engine/scene/SceneEvents.h"
#include "engine/scene/SceneNode.h"
#include "engine/video/SoftwareImage.h"
#include "engine/video/VideoDriver.h"
#include "game/level/AchivController.h"
#include "game/level/GamePlayScene.h"
#include "game/scenes/AchivmentsScene.h"
#include "game/scenes/SceneNodes.h"
#include "tests/game/support/DrawnLook.h"
#include "tests/game/support/GameHarness.h"
#include "tests/game/support/TextLegibility.h"

using game::test::CGameHarness;

namespace
{

constexpr krv::s32 KEY_ESCAPE = 27;

// A screen of one counting achievement "achiv8" and one-time achievements whose "level_num" z
// names their level, over a first scene, with the thresholds file when one is given.
game::test::FixtureFiles screenFiles(const char* thresholds)
{
    game::test::FixtureFiles files = CGameHarness::minimalFixture();
    // With a null argument the entry is left out altogether, so the game meets a file that does
    // not exist rather than an empty one.
    if (thresholds != nullptr)
    {
        files["assets/scenes/tutorial/achiv_param.xml"] = thresholds;
    }
    auto text = [](const char* name) { return CGameHarness::nodeText("TextNode", name); };
    // Writes a State element for each of the three known names that occurs in the argument, in the
    // fixed order of the list. "hover_set hover_kill" gives two elements; a name outside the list
    // would be ignored without a word.
    auto states = [](const char* names)
    {
        std::string xml = "<States>";
        for (const char* name : {"finish", "hover_set", "hover_kill"})
        {
            if (std::string(names).find(name) != std::string::npos)
            {
                xml += std::string("<State Name=\"") + name + "\"/>";
            }
        }
        return xml + "</States>";
    };
    // The picture has the state "finish" besides the two hover states, while the card around it
    // has the hover states alone. That is why the finished look is read from "img" and not from
    // the card.
    const std::string picture =
        "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"img\"/>"
        "</Properties>" +
        states("finish hover_set hover_kill") + "</SceneNode>";
    // The card's y of 400 is what the bubble's place is checked against later. The three texts
    // take the thresholds, and the three stars show which of them have been reached.
    auto counting = [&](const char* name)
    {
        return "<SceneNode Type=\"ControlNode\"><Properties><string Name=\"Name\" Value=\"" +
               std::string(name) + "\"/><vector3d Name=\"Position\" Value=\"300;400;1\"/></Properties>" +
               states("hover_set hover_kill") + picture + text("text_bronze") + text("text_silver") +
               text("text_gold") + CGameHarness::nodeText("BaseNode", "star_gold") +
               CGameHarness::nodeText("BaseNode", "star_silver") +
               CGameHarness::nodeText("BaseNode", "star_bronze") + "</SceneNode>";
    };
    // The level is passed as text and ends up as the z of "level_num": "700" gives the position
    // "0;0;700". The node serves as a carrier of that number.
    auto oneTime = [&](const char* name, const char* level)
    {
        return "<SceneNode Type=\"ControlNode\"><Properties><string Name=\"Name\" Value=\"" +
               std::string(name) + "\"/></Properties>" + states("hover_set hover_kill") + picture +
               CGameHarness::nodeText("BaseNode", "level_num",
                                      std::string("<vector3d Name=\"Position\" Value=\"0;0;") + level +
                                          "\"/>") +
               "</SceneNode>";
    };
    // The bubble starts hidden, so seeing it after a hover proves that the screen showed it. Its
    // three texts take the achievement's name, its description and the line on progress or level.
    const std::string bubble =
        "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"bubble\"/>"
        "<bool Name=\"Visible\" Value=\"false\"/></Properties>" +
        states("hover_set") + text("name") + text("text") + text("current") + "</SceneNode>";
    // The scene starts on the first page: the second one is hidden and LeftButton is disabled,
    // since there is no page to go back to. The one-time cards cover a plain level, 700, 12000, -1
    // and 0, one for each kind of level line.
    const std::string content =
        CGameHarness::nodeText("BaseNode", "hg_inside", "", counting("achiv8")) +
        CGameHarness::nodeText("BaseNode", "hg_inside2", "<bool Name=\"Visible\" Value=\"false\"/>",
                               oneTime("achiv1", "5") + oneTime("achiv2", "700") +
                                   oneTime("achiv3", "12000") + oneTime("achiv4", "-1") +
                                   oneTime("achiv6", "0")) +
        bubble + CGameHarness::clickableText("ButtonNode", "RightButton", 400, 600) +
        CGameHarness::clickableText("ButtonNode", "LeftButton", 550, 600,
                                    "<bool Name=\"Enabled\" Value=\"false\"/>") +
        CGameHarness::clickableText("ButtonNode", "ExitButton", 700, 600);
    files["assets/scenes/AchivmentsScene.kscn"] = CGameHarness::sceneText(
        "GAchivmentsScene", CGameHarness::nodeText("SceneNode", "Scene", "", content));
    return files;
}

// "achiv8" takes its bronze, silver and gold from the tree entry: 10, 20 and 30. The poison entry
// stands before it with other numbers, so a screen that read the wrong entry would show 1 and 3 in
// the checked texts.
const char* const THRESHOLDS = "<Achiv><poison 3df=\"1 2 3\"/><tree 3df=\"10 20 30\"/></Achiv>";

// The order matters: the fixture goes in before the start, and setup fills the profile once Ann is
// the current player but before the screen opens and reads it. A failed ASSERT in here leaves this
// helper alone, and the calling test carries on.
void openScreen(CGameHarness& game, const game::test::FixtureFiles& files,
                const std::function<void(krv::CProfile&)>& setup)
{
    game.useFixture(files);
    ASSERT_TRUE(game.start()) << game.log();
    ASSERT_TRUE(game.profiles()->addProfile(u"Ann"));
    ASSERT_TRUE(game.profiles()->setCurrentProfile(u"Ann"));
    setup(*game.playerProfile());
    game.runFrames(2);
    ASSERT_TRUE(game.openOver("scenes/AchivmentsScene.kscn"));
    ASSERT_EQ(game.activeSceneClass(), "GAchivmentsScene");
}

// Gives the expected text by way of the game's own lookup, so the tests hold whatever the wording
// is. With a parameter the text is formatted with it, without one it is taken as it stands. The
// result is UTF-8, to be compared with textAt().
std::string dictionary(const char* key, const char* parameter = nullptr)
{
    const krv::core::CStringW text =
        parameter == nullptr
            ? game::GBaseScene::lookupText(krv::core::CString(key))
            : game::GBaseScene::formatText(krv::core::CString(key),
                                           krv::core::CStringW(krv::core::CString(parameter)));
    return krv::platform::toUtf8(text.cStr());
}

} // namespace

TEST(AchivmentsSceneTest, StarsAndTheFinishedLookFollowTheThresholds)
{
    // Thresholds count as reached when the total equals them: 10 gives bronze and 30 gives gold.
    // 25 lies between silver at 20 and gold at 30, so it lights two stars, and the finished look
    // waits for gold.
    const struct
    {
        const char* thresholds;
        krv::s32 total;
        bool gold, silver, bronze, finished;
    } cases[] = {
        {THRESHOLDS, 0, false, false, false, false},
        {THRESHOLDS, 10, false, false, true, false},
        {THRESHOLDS, 25, false, true, true, false},
        {THRESHOLDS, 30, true, true, true, true},
        // Without the thresholds file nothing is reached, not everything.
        {nullptr, 0, false, false, false, false},
        {nullptr, 40, false, false, false, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.total) + (c.thresholds != nullptr ? " with thresholds" : " without"));
        // A new game for each case, because the fixture and the profile have to be in place before
        // the screen opens.
        CGameHarness game;
        openScreen(game, screenFiles(c.thresholds), [&](krv::CProfile& p) { p.setInt("achiv8", c.total); });
        // A missing file leaves the thresholds at 0. A bare comparison of total with threshold
        // would then light the stars even for a total of 0, so the screen must treat 0 as not
        // reachable.
        EXPECT_EQ(game.textAt("Scene/hg_inside/achiv8/text_bronze"), c.thresholds != nullptr ? "10" : "0");
        EXPECT_EQ(game.textAt("Scene/hg_inside/achiv8/text_gold"), c.thresholds != nullptr ? "30" : "0");
        EXPECT_EQ(game::nodes::isShown(game.nodeAt("Scene/hg_inside/achiv8/star_gold")), c.gold);
        EXPECT_EQ(game::nodes::isShown(game.nodeAt("Scene/hg_inside/achiv8/star_silver")), c.silver);
        EXPECT_EQ(game::nodes::isShown(game.nodeAt("Scene/hg_inside/achiv8/star_bronze")), c.bronze);
        EXPECT_EQ(game.stateAt("Scene/hg_inside/achiv8/img") == "finish", c.finished);
        // Comparing two truth values checks both directions: a finished picture lies at depth 3,
        // and an unfinished one must not lie there.
        EXPECT_EQ(game::nodes::depthOf(game.nodeAt("Scene/hg_inside/achiv8/img")) == 3.0f, c.finished);
        // The log must name the file when it is absent and stay silent about it when it is there.
        EXPECT_EQ(game.logContains("cannot open \"scenes/tutorial/achiv_param.xml\""),
                  c.thresholds == nullptr);
    }
}

TEST(AchivmentsSceneTest, TheBubbleNamesTheProgressOrTheLevel)
{
    CGameHarness game;
    openScreen(game, screenFiles(THRESHOLDS),
               [](krv::CProfile& p)
               {
                   // 12 is past bronze but short of gold, so the picture of "achiv8" is unfinished
                   // and free to follow the pointer with its hover looks.
                   p.setInt("achiv8", 12);
                   p.setBool("achiv2", true);
               });
    // Both cards belong to the page that is still hidden: their looks are settled when the screen
    // opens, not when the page is turned.
    EXPECT_EQ(game.stateAt("Scene/hg_inside2/achiv2/img"), "finish");
    EXPECT_EQ(game.stateAt("Scene/hg_inside2/achiv1/img"), "");

    ASSERT_TRUE(game.hover("achiv8"));
    EXPECT_TRUE(game::nodes::isShown(game.nodeAt("Scene/bubble")));
    EXPECT_EQ(game.textAt("Scene/bubble/name"), dictionary("achiv8_name"));
    EXPECT_EQ(game.textAt("Scene/bubble/current"), dictionary("Collected", "12"));
    // The card stands at y 400 and the bubble 75 above it: 400 - 75 = 325.
    EXPECT_FLOAT_EQ(game.nodeAt("Scene/bubble")->getPosition().y, 325.0f);
    // The hover reaches the card and its picture alike; leaving the card plays "hover_kill" on the
    // picture and hides the bubble.
    EXPECT_EQ(game.stateAt("Scene/hg_inside/achiv8"), "hover_set");
    EXPECT_EQ(game.stateAt("Scene/hg_inside/achiv8/img"), "hover_set");
    ASSERT_TRUE(game.unhover("achiv8"));
    EXPECT_FALSE(game::nodes::isShown(game.nodeAt("Scene/bubble")));
    EXPECT_EQ(game.stateAt("Scene/hg_inside/achiv8/img"), "hover_kill");

    // The page has to be turned first, since the cards hovered next stand on the second one.
    ASSERT_TRUE(game.press("RightButton"));
    EXPECT_FALSE(game::nodes::isShown(game.nodeAt("Scene/hg_inside")));
    EXPECT_TRUE(game::nodes::isShown(game.nodeAt("Scene/hg_inside2")));
    // The z of "level_num" picks both the wording and the number: 5 is plain level 5, 700 is
    // alternative level 7, 12000 is heroic level 12 and -1 is any level. A z of 0 leaves the line
    // blank, which must also clear what the card before it had written.
    const struct
    {
        const char* achievement;
        std::string current;
    } cases[] = {
        {"achiv1", dictionary("Level", "5")},
        {"achiv2", dictionary("Level_Alternative_achiev", "7")},
        {"achiv3", dictionary("Level_Heroic_achiev", "12")},
        {"achiv4", dictionary("Level_any")},
        {"achiv6", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.achievement);
        ASSERT_TRUE(game.hover(c.achievement));
        EXPECT_EQ(game.textAt("Scene/bubble/current"), c.current);
        ASSERT_TRUE(game.unhover(c.achievement));
    }
    // A finished picture keeps its look under the pointer.
    EXPECT_EQ(game.stateAt("Scene/hg_inside2/achiv2/img"), "finish");
    // A button is no achievement: no bubble.
    ASSERT_TRUE(game.hover("RightButton"));
    EXPECT_FALSE(game::nodes::isShown(game.nodeAt("Scene/bubble")));

    ASSERT_TRUE(game.press("LeftButton"));
    EXPECT_TRUE(game::nodes::isShown(game.nodeAt("Scene/hg_inside")));
    // isEnabled() belongs to CControlNode while nodeAt() gives a base node, hence the cast. Back
    // on the first page the buttons must have returned to their starting roles: right usable, left
    // disabled.
    const auto* right = krv::scene::nodeCast<krv::scene::CControlNode>(game.nodeAt("Scene/RightButton"));
    const auto* left = krv::scene::nodeCast<krv::scene::CControlNode>(game.nodeAt("Scene/LeftButton"));
    ASSERT_NE(right, nullptr);
    ASSERT_NE(left, nullptr);
    EXPECT_TRUE(right->isEnabled());
    EXPECT_FALSE(left->isEnabled());
}

TEST(AchivmentsSceneTest, EscapeAndTheExitButtonGoBackToTheMap)
{
    CGameHarness game;
    ASSERT_TRUE(game.startAtMainMenu(u"Ann")) << game.activeSceneClass();
    krv::scene::CSceneNode* map = game.openScene("scenes/MapScene.kscn");
    ASSERT_NE(map, nullptr);
    game.runFrames(20);
    // The pointer is kept to recognise this very scene later: going back has to bring up the same
    // map object, not a newly loaded one.
    ASSERT_EQ(game.activeScene(), map);
    // The second round opens the screen from the map that the first one returned to, so it also
    // shows that the map still takes presses after coming back.
    for (const bool byKey : {true, false})
    {
        SCOPED_TRACE(byKey ? "Escape" : "ExitButton");
        ASSERT_TRUE(game.press("AchivButton"));
        ASSERT_TRUE(game.runUntilScene("GAchivmentsScene", 1000)) << game.activeSceneClass();
        game.runFrames(20);
        // Escape acts on the release of the key, so a key-up by itself is enough to leave the
        // screen.
        if (byKey)
        {
            game.keyUp(KEY_ESCAPE);
        }
        else
        {
            ASSERT_TRUE(game.press("ExitButton"));
        }
        ASSERT_TRUE(game.runUntil([&] { return game.activeScene() == map; }, 2000))
            << game.activeSceneClass();
        game.runFrames(20);
    }
}

TEST(AchivmentsSceneTest, TheSampleScreenShowsTheSampleThresholds)
{
    CGameHarness game;
    ASSERT_TRUE(game.startAtMainMenu(u"Ann")) << game.activeSceneClass();
    // 60 lies between the sample's silver threshold and its gold one of 150, so the silver star
    // shows and the gold one does not.
    game.playerProfile()->setInt("achiv8", 60);
    game.playerProfile()->setBool("achiv1", true);
    ASSERT_TRUE(game.openOver("scenes/AchivmentsScene.kscn"));
    ASSERT_EQ(game.activeSceneClass(), "GAchivmentsScene");
    EXPECT_EQ(game.textAt("Scene/hg_inside/achiv8/text_bronze"), "20");
    EXPECT_EQ(game.textAt("Scene/hg_inside/achiv8/text_gold"), "150");
    EXPECT_FALSE(game::nodes::isShown(game.nodeAt("Scene/hg_inside/achiv8/star_gold")));
    EXPECT_TRUE(game::nodes::isShown(game.nodeAt("Scene/hg_inside/achiv8/star_silver")));
    EXPECT_EQ(game.stateAt("Scene/hg_inside2/achiv1/img"), "finish");
    // 15 and 14 cards make the 29 achievements whose titles are gone through by number in the next
    // test.
    EXPECT_EQ(game.nodeAt("Scene/hg_inside")->getChildCount(), 15u);
    EXPECT_EQ(game.nodeAt("Scene/hg_inside2")->getChildCount(), 14u);
}

// The sample's achievements screen as drawn: an earned card keeps its title over its finished
// picture, readable, and the titles say what the achievements are.
TEST(AchivmentsSceneTest, AnEarnedCardOfTheSampleShowsItsTitle)
{
    CGameHarness game;
    // Data, video driver and screen size are chosen before start(), which brings the game up with
    // them.
    game.useSampleData();
    game.useVideoDriver("d3d9");
    game.useScreenSize(1024, 768);
    ASSERT_TRUE(game.start());
    ASSERT_TRUE(game.usePlayer(u"Ann"));
    game.playerProfile()->setBool("achiv2", true);
    game.runFrames(2);
    ASSERT_TRUE(game.openOver("scenes/AchivmentsScene.kscn"));
    // "achiv2" stands on the second page. The time that runs afterwards lets the page change play
    // out before anything is measured.
    ASSERT_TRUE(game.press("RightButton"));
    game.runFor(500);
    ASSERT_TRUE(game.isShownAt("Scene/hg_inside2"));
    ASSERT_EQ(game.stateAt("Scene/hg_inside2/achiv2/img"), "finish");
    // "achiv1" is not earned and "achiv2" is, so the title is measured over the ordinary picture
    // as well as over the finished one.
    for (const char* card : {"achiv1", "achiv2"})
    {
        const std::string path = std::string("Scene/hg_inside2/") + card + "/label";
        const auto seen = game::test::CTextLegibility::measure(game, game.nodeAt(path));
        // The pixel count shows that a title was drawn at all; whether it can be read against its
        // background is left to the contrast.
        EXPECT_GT(seen.pixels, 40) << card << " shows no title";
        EXPECT_GE(seen.contrast, game::test::CTextLegibility::MIN_CONTRAST) << card;
    }
    EXPECT_EQ(dictionary("achiv2_name"), "Stone Friend");
    for (int n = 1; n <= 29; ++n)
    {
        // rfind() with position 0 can match at the very beginning alone, so npos means that the
        // title does not start with "Achievement". The word may still occur further on.
        EXPECT_EQ(dictionary(("achiv" + std::to_string(n) + "_name").c_str()).rfind("Achievement", 0),
                  std::string::npos)
            << n;
    }
}

namespace
{

// The sample's achievements screen opened over the main menu for the player Ann, her profile as
// earn leaves it, drawn into memory so that its frames can be read back.
bool openSampleScreenDrawn(CGameHarness& game, const std::function<void(krv::CProfile*)>& earn)
{
    // Both calls come before start(), so that the game comes up with the sample and with a picture
    // in memory that can be read back.
    game.useSampleData();
    game::test::drawIntoMemory(game);
    // Failures are returned instead of asserted. The callers wrap the call in ASSERT_TRUE, and in
    // that way the whole test stops, not just this helper.
    if (!game.start() || !game.usePlayer(u"Ann"))
    {
        return false;
    }
    // The profile has to be changed before openOver(), or the cards would open with the looks of
    // the old values.
    earn(game.playerProfile());
    game.runFrames(2);
    return game.openOver("scenes/AchivmentsScene.kscn");
}

} // namespace

// On the sample's screen an earned card is told from an unearned one at a glance: its picture
// takes the golden finished look, on both pages.
TEST(AchivmentsSceneTest, AnEarnedCardOfTheSampleLooksUnlikeAnUnearnedOne)
{
    CGameHarness game;
    ASSERT_TRUE(openSampleScreenDrawn(game,
                                      [](krv::CProfile* profile)
                                      {
                                          // 1000 is well past the sample's gold threshold of 150,
                                          // so "achiv8" is finished, while "achiv12" on the same
                                          // page has nothing to its credit.
                                          profile->setInt("achiv8", 1000);
                                          profile->setBool("achiv2", true);
                                      }));
    const struct
    {
        const char* page;
        const char* earned;
        const char* unearned;
    } cards[] = {
        {"hg_inside", "achiv8", "achiv12"},
        {"hg_inside2", "achiv2", "achiv1"},
    };
    for (const auto& c : cards)
    {
        SCOPED_TRACE(c.page);
        if (std::string(c.page) == "hg_inside2")
        {
            ASSERT_TRUE(game.press("RightButton"));
        }
        game.runFor(500);
        ASSERT_TRUE(game.isShownAt(std::string("Scene/") + c.page));
        const std::string earned = std::string("Scene/") + c.page + "/" + c.earned + "/img";
        const std::string unearned = std::string("Scene/") + c.page + "/" + c.unearned + "/img";
        // Checked first, so that a difference in colour can be put down to the finished look and
        // not to something else on the card.
        ASSERT_EQ(game.stateAt(earned), "finish");
        EXPECT_NE(game.nodeAt(earned)->getTintColor().color, game.nodeAt(unearned)->getTintColor().color);
        // As drawn: the gold takes most of the blue out of the card's picture.
        const krv::core::CColor seenEarned(game::test::meanColour(game, game.nodeAt(earned)));
        const krv::core::CColor seenUnearned(game::test::meanColour(game, game.nodeAt(unearned)));
        // With no blue in the ordinary picture there would be nothing for the gold to take away,
        // and the comparison below would mean nothing.
        ASSERT_GT(seenUnearned.getBlue(), 0u);
        // The earned picture must keep less than six tenths of the blue, worked out in whole
        // numbers: 60 against 120 passes with 600 < 720, while 80 against 120 fails with 800.
        EXPECT_LT(seenEarned.getBlue() * 10, seenUnearned.getBlue() * 6)
            << std::hex << seenEarned.color << " against " << seenUnearned.color;
    }
}

// Between the sample's cards only the screen's plain dark backdrop shows, on both pages: nothing
// pale (a stray picture, a word of the backdrop) peeks out between them.
TEST(AchivmentsSceneTest, OnlyTheBackdropShowsBetweenTheCardsOfTheSample)
{
    CGameHarness game;
    ASSERT_TRUE(openSampleScreenDrawn(game, [](krv::CProfile*) {}));
    for (const char* page : {"hg_inside", "hg_inside2"})
    {
        SCOPED_TRACE(page);
        if (std::string(page) == "hg_inside2")
        {
            ASSERT_TRUE(game.press("RightButton"));
        }
        game.runFor(500);
        krv::scene::CBaseNode* cards = game.nodeAt(std::string("Scene/") + page);
        ASSERT_TRUE(game.isShownAt(std::string("Scene/") + page));
        ASSERT_GE(cards->getChildCount(), 10u);
        // A frame is rendered just before the capture, so that the picture read back shows the
        // page that is open now.
        game.renderFrame();
        // The holder releases the captured frame at the end of each page's round.
        krv::CReferenceHolder<krv::video::CSoftwareImage> frame(
            game.device()->getVideoDriver()->captureScreen());
        ASSERT_TRUE(frame);
        // The gap right of each card that has a neighbour on its row.
        int gaps = 0;
        // Neighbours are looked for among cards that follow one another in the page's list.
        // Writing i + 1 < count instead of i < count - 1 keeps the unsigned count from wrapping
        // round when it is 0.
        for (krv::u32 i = 0; i + 1 < cards->getChildCount(); ++i)
        {
            const auto left = game::test::screenRect(cards->getChild(i));
            const auto right = game::test::screenRect(cards->getChild(i + 1));
            // Skips pairs that are not side by side: the next card has to begin right of this
            // one's end, with its top within one pixel of the same height. The last card of a row
            // and the first of the next row are such a pair.
            if (right.x1 <= left.x2 || std::abs(right.y1 - left.y1) > 1.0f)
            {
                continue;
            }
            ++gaps;
            int pale = 0;
            // Two pixels are left out on each side so that the cards' own edges are not counted.
            // With one card ending at x 200 and the next starting at 220, columns 202 to 217 are
            // looked at.
            for (auto y = static_cast<krv::s32>(left.y1) + 2; y < static_cast<krv::s32>(left.y2) - 2; ++y)
            {
                for (auto x = static_cast<krv::s32>(left.x2) + 2; x < static_cast<krv::s32>(right.x1) - 2;
                     ++x)
                {
                    const krv::core::CColor pixel = frame->getPixel(x, y);
                    // Pale means that the three channels together exceed 384, an average above
                    // 128. The comparison is worked out before the ?:, so a pixel adds 1 or 0 to
                    // the count and not its brightness.
                    pale += pixel.getRed() + pixel.getGreen() + pixel.getBlue() > 3 * 0x80 ? 1 : 0;
                }
            }
            EXPECT_EQ(pale, 0) << "right of " << cards->getChild(i)->getName().str().cStr();
        }
        // Without a least number of gaps the test would also pass if no two cards had been found
        // side by side.
        EXPECT_GE(gaps, 8);
    }
}

namespace
{

// How many of the arrow's own brown pixels (red well above blue, unlike the bluish backdrop) lie
// in the left and in the right half of the button as drawn.
std::pair<int, int> brownLeftAndRight(CGameHarness& game, const krv::scene::CBaseNode* button)
{
    game.renderFrame();
    krv::CReferenceHolder<krv::video::CSoftwareImage> frame(game.device()->getVideoDriver()->captureScreen());
    // The negative counts cannot be mistaken for a result: their sum of -2 fails the caller's
    // demand for more than 1000 brown pixels.
    if (!frame)
    {
        return {-1, -1};
    }
    const auto rect = game::test::screenRect(button);
    // The button is split at the middle of its drawn rectangle, so the halves fit wherever it
    // stands on the screen.
    const float middle = (rect.x1 + rect.x2) / 2.0f;
    std::pair<int, int> halves{0, 0};
    for (auto y = static_cast<krv::s32>(rect.y1); y < static_cast<krv::s32>(rect.y2); ++y)
    {
        for (auto x = static_cast<krv::s32>(rect.x1); x < static_cast<krv::s32>(rect.x2); ++x)
        {
            const krv::core::CColor pixel = frame->getPixel(x, y);
            // Red must exceed blue by more than 32. The margin is added to blue rather than blue
            // taken from red, which could wrap below zero for unsigned channels. A pixel is sorted
            // by its centre, x + 0.5, and one exactly on the middle goes to the right half.
            if (pixel.getRed() > pixel.getBlue() + 0x20)
            {
                (x + 0.5f < middle ? halves.first : halves.second) += 1;
            }
        }
    }
    return halves;
}

} // namespace

// The sample's page-turn buttons point the way they turn (the left one's tip on its left, the
// right one's on its right), and the one that cannot turn further on a page looks dimmed.
TEST(AchivmentsSceneTest, ThePageTurnButtonsOfTheSamplePointTheWayTheyTurn)
{
    CGameHarness game;
    ASSERT_TRUE(openSampleScreenDrawn(game, [](krv::CProfile*) {}));
    game.runFor(500);
    const struct
    {
        const char* page;
        const char* usable;
        const char* dimmed;
    } pages[] = {
        {"hg_inside", "RightButton", "LeftButton"},
        {"hg_inside2", "LeftButton", "RightButton"},
    };
    // On the first page RightButton is the usable one and on the second LeftButton, so over both
    // rounds each button is seen usable and dimmed.
    for (const auto& p : pages)
    {
        SCOPED_TRACE(p.page);
        if (std::string(p.page) == "hg_inside2")
        {
            ASSERT_TRUE(game.press("RightButton"));
            game.runFor(500);
        }
        ASSERT_TRUE(game.isShownAt(std::string("Scene/") + p.page));
        const std::string usable = std::string("Scene/") + p.usable;
        const std::string dimmed = std::string("Scene/") + p.dimmed;
        // The button's look hangs on its child "look". The states prove which one was asked for,
        // and the colours below prove that the difference reaches the screen.
        EXPECT_EQ(game.stateAt(usable + "/look"), "Normal");
        EXPECT_EQ(game.stateAt(dimmed + "/look"), "NormalDisable");
        const krv::core::CColor seenUsable(game::test::meanColour(game, game.nodeAt(usable)));
        const krv::core::CColor seenDimmed(game::test::meanColour(game, game.nodeAt(dimmed)));
        // The dimmed button must show less than eight tenths of the usable one's red: 100 against
        // 130 passes with 1000 < 1040, 110 fails with 1100.
        EXPECT_LT(seenDimmed.getRed() * 10, seenUsable.getRed() * 8)
            << std::hex << seenDimmed.color << " against " << seenUsable.color;
        // A triangle with its tip on one side has three quarters of its surface on the other.
        const auto [left, right] = brownLeftAndRight(game, game.nodeAt(usable));
        // Three quarters to one quarter is a ratio of 3 to 1. Asking for more than 2 to 1 leaves
        // room for edges and shading, and the total makes sure first that there is an arrow to
        // judge.
        ASSERT_GT(left + right, 1000);
        // The bulk lies opposite the tip: an arrow to the right has more brown in its left half,
        // an arrow to the left more in its right half.
        if (std::string(p.usable) == "RightButton")
        {
            EXPECT_GT(left, 2 * right);
        }
        else
        {
            EXPECT_GT(right, 2 * left);
        }
    }
}

// Every text of the sample's cards, titles and thresholds, fits its box and stands inside its
// card's picture, clear of the card's border, on both pages.
TEST(AchivmentsSceneTest, TheSampleCardsHoldTheirTexts)
{
    CGameHarness game;
    ASSERT_TRUE(openSampleScreenDrawn(game, [](krv::CProfile*) {}));
    for (const char* page : {"hg_inside", "hg_inside2"})
    {
        SCOPED_TRACE(page);
        if (std::string(page) == "hg_inside2")
        {
            ASSERT_TRUE(game.press("RightButton"));
        }
        game.runFor(500);
        krv::scene::CBaseNode* cards = game.nodeAt(std::string("Scene/") + page);
        ASSERT_TRUE(game.isShownAt(std::string("Scene/") + page));
        game.renderFrame();
        // Each text is held against its own box here. The loop below then holds the boxes against
        // the card's picture, so together they keep the words inside the card.
        EXPECT_EQ(game::test::CTextLegibility::overflowingTexts(cards), "");
        for (krv::u32 i = 0; i < cards->getChildCount(); ++i)
        {
            krv::scene::CBaseNode* card = cards->getChild(i);
            krv::scene::CBaseNode* picture = card->findChild(krv::core::CNameId("img"), 1);
            ASSERT_NE(picture, nullptr);
            const auto inside = game::test::screenRect(picture);
            // A picture that is not laid out, or has hardly any width, would make the border
            // checks pointless, so it ends the test here.
            ASSERT_GT(inside.x2, inside.x1 + 100.0f);
            for (krv::scene::CBaseNode* text : game::test::CTextLegibility::shownTexts(card))
            {
                const auto box = game::test::screenRect(text);
                // Three pixels are kept free at the left and right borders. A picture from x 100
                // to 300 allows boxes from 103 to 297.
                EXPECT_GE(box.x1, inside.x1 + 3.0f)
                    << text->getName().str().cStr() << " of " << card->getName().str().cStr();
                EXPECT_LE(box.x2, inside.x2 - 3.0f)
                    << text->getName().str().cStr() << " of " << card->getName().str().cStr();
            }
        }
    }
}

namespace
{

// The levels a text names ("level 2", "alternative level 4", "heroic level 6"), as level numbers.
std::vector<krv::s32> levelsNamedIn(const std::string& text)
{
    // Case is ignored because a level may open a sentence. The first group holds the kind with its
    // trailing space and is left out for a plain level. The expression is static, so it is built
    // once and not for each text.
    static const std::regex named("(alternative |heroic )?level ([0-9]+)", std::regex::icase);
    std::vector<krv::s32> levels;
    // The default-made iterator marks the end of the matches. Levels come out in the order in
    // which the text names them, repeats included.
    for (std::sregex_iterator m(text.begin(), text.end(), named), end; m != end; ++m)
    {
        const std::string kind = (*m)[1].str();
        const krv::s32 n = std::stoi((*m)[2].str());
        // The kind goes into the number: "level 2" gives 2, "alternative level 4" gives 1004 and
        // "heroic level 6" gives 10006. These are the numbers the scene files carry, so the result
        // can be used to look for a level. The first letter is tested in both cases because the
        // match ignores case.
        levels.push_back(kind.empty() ? n : (kind[0] == 'h' || kind[0] == 'H') ? 10000 + n : 1000 + n);
    }
    return levels;
}

} // namespace

// Every card of the sample's screen shows the campaign's achievement as its rule gives it: a
// one-time card's text and its bubble's level line name the same level, and where that level is one
// the sample holds (or the card is of any level), winning it as the text says earns the card.
TEST(AchivmentsSceneTest, EveryCardsTextAndLevelLineAgreeAndWhatTheSampleHoldsIsEarnedAsTheySay)
{
    // A one-time card to be played later, with the first level its text names, or 0 when it names
    // none.
    struct SCard
    {
        std::string name;
        krv::s32 level;
    };
    // Filled from the screen in the first game and used after that game has ended, hence outside
    // the block that holds it.
    std::vector<SCard> oneTime;
    {
        CGameHarness game;
        ASSERT_TRUE(game.startAtMainMenu(u"Ann")) << game.activeSceneClass();
        ASSERT_TRUE(game.openOver("scenes/AchivmentsScene.kscn"));
        // The file system belongs to the device of the running game, so it is fetched after the
        // start and used inside this block alone.
        krv::io::IVirtualFileSystem* files = krv::CDevice::getExistingInstance()->getFileSystem();
        for (const char* page : {"hg_inside", "hg_inside2"})
        {
            if (std::string(page) == "hg_inside2")
            {
                ASSERT_TRUE(game.press("RightButton"));
                game.runFor(500);
            }
            krv::scene::CBaseNode* cards = game.nodeAt(std::string("Scene/") + page);
            ASSERT_NE(cards, nullptr);
            for (krv::u32 i = 0; i < cards->getChildCount(); ++i)
            {
                const std::string card = cards->getChild(i)->getName().str().cStr();
                SCOPED_TRACE(card);
                ASSERT_TRUE(game.hover(card));
                // Both texts are copied while the pointer is on the card, since the bubble is
                // shared and the next card overwrites them.
                const std::string text = game.textAt("Scene/bubble/text");
                const std::string current = game.textAt("Scene/bubble/current");
                EXPECT_EQ(game::test::CTextLegibility::overflowingTexts(game.nodeAt("Scene/bubble")), "");
                ASSERT_TRUE(game.unhover(card));
                const std::vector<krv::s32> named = levelsNamedIn(text);
                // Starts as true, so a card that names no level counts as one the sample can play.
                // A card that names several needs a scene file for each of them: 1004 looks for
                // scenes/Scene1004.kscn.
                bool held = true;
                for (krv::s32 level : named)
                {
                    held = held && files->existFile(
                                       krv::core::CStringW(
                                           krv::core::CString("scenes/Scene").append(level).append(".kscn")),
                                       true);
                }
                if (std::string(page) == "hg_inside2")
                {
                    const std::vector<krv::s32> line = levelsNamedIn(current);
                    // The lists must agree in number, order and kind of level, so "level 4"
                    // against "alternative level 4" fails as 4 against 1004. Cards that name no
                    // level pass with two empty lists.
                    EXPECT_EQ(named, line) << text << " / " << current;
                    // The campaign's later levels are not in the sample, nor the artefacts that 25
                    // asks to take along; 26 asks for every other achievement.
                    if (held && card != "achiv25" && card != "achiv26")
                    {
                        oneTime.push_back({card, named.empty() ? 0 : named[0]});
                    }
                }
            }
        }
    }
    // Had no card qualified, the loop below would have nothing to check and the test would pass
    // without playing a level.
    ASSERT_FALSE(oneTime.empty());
    for (const SCard& card : oneTime)
    {
        SCOPED_TRACE(card.name);
        // Each card gets its own game, so a flag earned by one cannot be taken for the work of the
        // next. Levels are entered by an index that starts at 0: level 2 is entered as 1, level
        // 1004 as 1003.
        CGameHarness game;
        // A card of no level is earned on the first level.
        game::GGamePlayScene* level = game.enterSampleLevel(card.level > 0 ? card.level - 1 : 0, u"Ann");
        ASSERT_NE(level, nullptr) << game.log();
        game::GAchivController* achievements = level->getAchievementController();
        ASSERT_NE(achievements, nullptr);
        // The level played as the texts ask: with a gold medal, the true road, one change of form.
        achievements->medal = 1;
        achievements->roadOutcome = 1;
        achievements->formChanges = 1;
        achievements->evaluate();
        // The card's name is also the profile key, the same one that gives a one-time card its
        // finished look when the screen opens.
        EXPECT_TRUE(game.playerProfile()->getBool(krv::core::CString(card.name.c_str())));
    }
}
