/*
 * Drives the level scene through pointer, click and key events of the test harness and checks
 * which node the scene remembers as hovered and which tooltip it shows. The fixture enters the
 * first sample level and keeps pointers to the vein, the tooltip bubble and the level. Most tests
 * hover a node, read the scene's state, and then leave the node or click. Some tests call the
 * scene's mouse handlers directly, while others send window clicks at screen coordinates.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/core/NameRegistry.h"
#include "engine/platform/VirtualKeys.h"
#include "engine/scene/SceneNode.h"
#include "game/level/GamePlayScene.h"
#include "game/objects/CastleNode.h"
#include "game/objects/ObjectNode.h"
#include "tests/game/support/GameHarness.h"

using game::test::CGameHarness;

namespace
{

krv::core::CNameId id(const char* text)
{
    return krv::core::CNameId(krv::core::CString(text));
}

// gtest builds a new fixture for each test, so changed food, a won level or an open panel does not
// carry over. The raw pointers belong to the running game and are usable only while the game
// member lives.
class GamePlaySceneHoverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps gtest from running the test body, so the tests use level,
        // vein and bubble without checking them again.
        level = game.enterSampleLevel(0, u"Ann");
        ASSERT_NE(level, nullptr) << game.log();
        vein = level->getObjectAtPoint(1);
        ASSERT_NE(vein, nullptr);
        bubble = level->getBubble();
        ASSERT_NE(bubble, nullptr);
    }

    krv::scene::CBaseNode* hud(const char* name) const
    {
        return level->getInterfaceNode()->findChild(id(name), 1);
    }

    krv::scene::CBaseNode* bubblePart(const char* name) const { return bubble->findChild(id(name), 0); }

    CGameHarness game;
    game::GGamePlayScene* level = nullptr;
    game::GObjectNode* vein = nullptr;
    krv::scene::CBaseNode* bubble = nullptr;
};

} // namespace

// The hovered node against what the scene remembers and shows.
TEST_F(GamePlaySceneHoverTest, HoveredNodeDecidesTheTooltip)
{
    const struct
    {
        const char* what;
        // Called once for the hover and again for the leave, so it has to return the same node
        // both times.
        std::function<krv::scene::CBaseNode*()> node;
        std::function<game::GObjectNode*()> remembered;
        int bubbleShown;
        // Leaving hides the tooltip whatever was hovered.
        int bubbleAfterLeave;
    } rows[] = {
        {"map object", [&] { return static_cast<krv::scene::CBaseNode*>(vein); }, [&] { return vein; }, 1, 0},
        {"castle", [&] { return static_cast<krv::scene::CBaseNode*>(level->getCastle()); },
         [&] { return static_cast<game::GObjectNode*>(level->getCastle()); }, 1, 0},
        {"HUD node", [&] { return hud("food_text"); },
         [] { return static_cast<game::GObjectNode*>(nullptr); }, 0, 0},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(game.hoverNode(row.node()));
        // The HUD row expects null here, which holds only because the castle row before it was
        // left first.
        EXPECT_EQ(level->getHoveredObject(), row.remembered());
        EXPECT_EQ(bubble->isVisible(), row.bubbleShown == 1);
        ASSERT_TRUE(game.unhoverNode(row.node()));
        EXPECT_EQ(level->getHoveredObject(), nullptr);
        EXPECT_EQ(bubble->isVisible(), row.bubbleAfterLeave == 1);
        // EXPECT does not stop the loop, so the bubble is hidden by hand to keep one failed row
        // from spoiling the next.
        level->hideBubble();
    }
}

TEST_F(GamePlaySceneHoverTest, FieldShowsWhatItNeedsAndYields)
{
    ASSERT_TRUE(game.hoverNode(vein));
    ASSERT_TRUE(bubble->isVisible());
    EXPECT_EQ(game.displayTextOf("title"), "Metal vein");
    EXPECT_EQ(game.textOf("mid1"), "-5");
    // The colour arguments run alpha, red, green, blue: a need that can be paid is opaque black,
    // and the unpaid one below is opaque red.
    EXPECT_EQ(bubblePart("mid1")->getTintColor().color, krv::core::CColor(255, 0, 0, 0).color);
    EXPECT_EQ(game.stateOf("mid"), "1");
    // Five metal a harvest, six units left in the vein.
    EXPECT_EQ(game.textOf("bottom"), "+5 (6 left)");
    EXPECT_FALSE(bubblePart("title_mid")->isVisible());

    // Short of food: the same need in red.
    ASSERT_TRUE(game.unhoverNode(vein));
    // One below the five food that the vein needs. The change falls between two hovers, so the
    // colour is read from a tooltip filled afterwards.
    level->setFood(4);
    ASSERT_TRUE(game.hoverNode(vein));
    EXPECT_EQ(bubblePart("mid1")->getTintColor().color, krv::core::CColor(255, 255, 0, 0).color);
}

// The castle's tooltip: what its walkers' work asks for, over its roof, with no income line.
TEST_F(GamePlaySceneHoverTest, TheCastleShowsItsNeedsAboveItself)
{
    game::GCastleNode* castle = level->getCastle();
    ASSERT_TRUE(game.hoverNode(castle));
    ASSERT_TRUE(bubble->isVisible());
    // The castle asks for nothing: its name stands alone.
    EXPECT_EQ(game.displayTextOf("title_mid"), "Castle");
    // Screen y grows downwards, so above means smaller: for a castle at y 400 the bubble has to be
    // at less than 350.
    EXPECT_LT(bubble->getPosition().y, castle->getPosition().y - 50.0f);
    ASSERT_TRUE(game.unhoverNode(castle));
    EXPECT_FALSE(bubble->isVisible());
}

TEST_F(GamePlaySceneHoverTest, DisablingObjectHoverClearsEveryFlagAndHidesTheTooltip)
{
    ASSERT_TRUE(game.hoverNode(vein));
    ASSERT_TRUE(bubble->isVisible());
    // Called while the vein is still hovered, so the tooltip has to go without any leave event.
    level->disableObjectHover();
    EXPECT_FALSE(bubble->isVisible());
    for (krv::u32 i = 0; i < level->getObjectCount(); ++i)
    {
        EXPECT_FALSE(level->getObject(i)->isHoverEnabled());
    }
}

// Leaving a field, a building (whole or broken) or a scripted object of the sample's levels
// hides its tooltip, and nothing shows it again until something is hovered.
TEST(GamePlaySceneHoverLeaveTest, LeavingAnyMapObjectHidesItsTooltip)
{
    // Rows of one level stand together because the loop enters a level only when the index
    // changes: these seven rows need two games.
    const struct
    {
        const char* what;
        krv::s32 levelIndex;
        krv::s32 point;
    } rows[] = {
        {"metal vein", 0, 1},     {"pumpkins", 0, 2}, {"build place", 1, 1}, {"lumber camp", 1, 4},
        {"broken factory", 1, 6}, {"cave", 1, 8},     {"box", 1, 9},
    };
    // Matches no level index, so the first row always creates a game.
    krv::s32 entered = -1;
    std::unique_ptr<CGameHarness> game;
    game::GGamePlayScene* level = nullptr;
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        if (row.levelIndex != entered)
        {
            // The assignment destroys the previous game and its scene, so level must be fetched
            // again before its next use.
            game = std::make_unique<CGameHarness>();
            level = game->enterSampleLevel(row.levelIndex, u"Ann");
            ASSERT_NE(level, nullptr) << game->log();
            entered = row.levelIndex;
        }
        game::GObjectNode* object = level->getObjectAtPoint(row.point);
        ASSERT_NE(object, nullptr);
        ASSERT_TRUE(game->hoverNode(object));
        EXPECT_TRUE(level->getBubble()->isVisible());
        ASSERT_TRUE(game->unhoverNode(object));
        EXPECT_FALSE(level->getBubble()->isVisible());
        // Runs a few frames so that a per-frame update that showed the tooltip again would be
        // caught.
        game->runFrames(3);
        EXPECT_FALSE(level->getBubble()->isVisible());
    }
}

TEST_F(GamePlaySceneHoverTest, OpenBuildPanelOnlyHidesTheTooltip)
{
    ASSERT_TRUE(game.hoverNode(vein));
    ASSERT_TRUE(bubble->isVisible());
    hud("build_panel")->setVisible(true);
    // The vein is not left first. With the panel open this hover hides the bubble but does not
    // replace the remembered object.
    ASSERT_TRUE(game.hoverNode(level->getCastle()));
    EXPECT_FALSE(bubble->isVisible());
    EXPECT_EQ(level->getHoveredObject(), vein);
}

TEST_F(GamePlaySceneHoverTest, RightClickCancelsTheHoveredObjectsJobWithRefund)
{
    const krv::u32 food = level->getFood();
    // Nothing hovered: nothing to cancel.
    level->OnEventInputMouseRightUp(nullptr);
    ASSERT_TRUE(game.pressNode(vein));
    ASSERT_TRUE(vein->isMenuOpen());
    // The order takes its five food at the press, which is the amount the cancel has to give back.
    ASSERT_EQ(level->getFood(), food - 5);
    // The handler gets a null event below, so the job to cancel can come only from the hovered
    // object.
    ASSERT_TRUE(game.hoverNode(vein));
    level->OnEventInputMouseRightUp(nullptr);
    EXPECT_EQ(level->getFood(), food);
    EXPECT_FALSE(vein->isMenuOpen());
    EXPECT_TRUE(bubble->isVisible());
}

TEST_F(GamePlaySceneHoverTest, RightAndDoubleClicksOverTheLevelReachItsOwnHandlers)
{
    // The window's clicks go through the device to the scene's event entry, whose table sends
    // events 31 and 33 to the play scene's own handlers.
    vein->updateAbsoluteTransformation();
    // Half the bounds is the middle in the vein's own coordinates, (40, 30) for bounds of 80 by
    // 60; the matrix then turns it into a window position.
    krv::core::CVector3d middle(vein->getBounds().x / 2.0f, vein->getBounds().y / 2.0f, 0.0f);
    vein->getAbsoluteTransformation().transformVect(middle);
    const krv::s32 x = static_cast<krv::s32>(middle.x);
    const krv::s32 y = static_cast<krv::s32>(middle.y);
    const krv::u32 food = level->getFood();
    ASSERT_TRUE(game.pressNode(vein));
    ASSERT_TRUE(vein->isMenuOpen());
    ASSERT_EQ(level->getFood(), food - 5);
    ASSERT_TRUE(game.hoverNode(vein));
    game.rightClick(x, y);
    game.runFrames(1);
    EXPECT_EQ(level->getFood(), food);
    EXPECT_FALSE(vein->isMenuOpen());

    // Compared as a difference, so lines logged earlier do not matter.
    const std::size_t before = game.logCount("l dbbl click");
    game.doubleClick(x, y);
    game.runFrames(1);
    EXPECT_EQ(game.logCount("l dbbl click"), before + 1);
}

TEST_F(GamePlaySceneHoverTest, RightClickAfterTheWinDoesNothing)
{
    ASSERT_TRUE(game.pressNode(vein));
    // Read after the press, so the order is already paid. Starting from 10 food this holds 5, and
    // a wrongly given refund would show as 10.
    const krv::u32 food = level->getFood();
    level->addMetal(10);
    game.runFrames(1);
    ASSERT_TRUE(level->isLevelWon());
    ASSERT_TRUE(game.hoverNode(vein));
    level->OnEventInputMouseRightUp(nullptr);
    EXPECT_EQ(level->getFood(), food);
}

TEST_F(GamePlaySceneHoverTest, LeftReleaseStartsTheLevelAndEndsBreakMode)
{
    ASSERT_TRUE(level->isAwaitingFirstClick());
    // As on a level with buildings.
    game.findNode("break_button")->setVisible(true);
    ASSERT_TRUE(game.press("break_button"));
    ASSERT_TRUE(level->isBreakMode());
    EXPECT_TRUE(level->OnEventInputMouseLeftUp(nullptr));
    EXPECT_FALSE(level->isBreakMode());
    EXPECT_FALSE(hud("start_level_text")->isVisible());
}

TEST_F(GamePlaySceneHoverTest, EscapeOpensThePauseMenuAlsoAfterTheWin)
{
    // No press comes before the win here, so the waiting state is ended by hand.
    level->setAwaitingFirstClick(false);
    level->addMetal(10);
    game.runFrames(1);
    ASSERT_TRUE(level->isLevelWon());
    game.keyUp(krv::platform::VK_CODE_ESCAPE);
    game.runFrames(5);
    EXPECT_EQ(game.activeSceneClass(), "GGameMenuScene");
}

TEST_F(GamePlaySceneHoverTest, PotionsAndArtefactSlotsShowTheirSkillTooltip)
{
    krv::scene::CBaseNode* skillBubble = hud("skill_bubble");
    ASSERT_NE(skillBubble, nullptr);
    const struct
    {
        const char* name;
        bool shown;
    } rows[] = {{"blue", true}, {"hero_artef12", true}, {"hero_artef16", false}, {"hero_artef0", false}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        auto* node = new krv::scene::CBaseNode(krv::content::SContentKey(), level->getSceneNode(),
                                               level->getSceneManager());
        // Drops the creator's reference; the parent given to the constructor keeps the node alive
        // for the calls below.
        node->release();
        // The nodes differ only in name, so the name alone decides whether the skill tooltip
        // shows.
        node->setName(id(row.name));
        ASSERT_TRUE(game.hoverNode(node));
        EXPECT_EQ(skillBubble->isVisible(), row.shown);
        ASSERT_TRUE(game.unhoverNode(node));
        EXPECT_FALSE(skillBubble->isVisible());
    }
}
