// The build panel and the level's hover circle under a player's pointer on level 2's build
// places: the circle is a picture on the ground that takes no click, it goes when the panel opens
// and does not come back over it, and the place the pointer left for the panel shows its hover
// again once the panel has closed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Matrix4.h"
#include "engine/scene/BaseNode.h"
#include "engine/ui/SpriteNode.h"
#include "game/level/GamePlayScene.h"
#include "game/objects/BuildingNode.h"
#include "tests/game/support/GameHarness.h"

namespace
{
using game::test::CGameHarness;

// Level 2's empty build places, in the level's order.
std::vector<game::GBuildingNode*> buildPlaces(const game::GGamePlayScene* level)
{
    std::vector<game::GBuildingNode*> places;
    for (krv::u32 i = 0; level != nullptr && i < level->getObjectCount(); ++i)
    {
        auto* building = dynamic_cast<game::GBuildingNode*>(level->getObject(i));
        if (building != nullptr && building->getBuildingKind() == game::GBuildingNode::KIND_BUILD_PLACE)
        {
            places.push_back(building);
        }
    }
    return places;
}

class BuildPanelClickTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        game.useSampleData();
        game.useScreenSize(1366, 768);
        ASSERT_TRUE(game.start() && game.usePlayer(u"Ann") && game.enterLevel(1)) << game.log();
        places = buildPlaces(game.playScene());
        ASSERT_EQ(places.size(), 2u);
        panel = game.nodeAt("Scene/Interface/build_panel");
        circle = game.nodeAt("Scene/Interface/hit_circle");
        ASSERT_TRUE(panel != nullptr && circle != nullptr);
    }

    // As a person clicks: the pointer comes onto the node, the game draws what the hover shows,
    // then the button goes down and up.
    void clickAfterHover(krv::scene::CBaseNode* node)
    {
        ASSERT_TRUE(game.pointToNode(node));
        game.runFrames(3);
        game.pointerDown();
        game.runFrames(2);
        game.pointerUp();
        game.runFor(500);
    }

    CGameHarness game;
    std::vector<game::GBuildingNode*> places;
    krv::scene::CBaseNode* panel = nullptr;
    krv::scene::CBaseNode* circle = nullptr;
};

// Each place opens the panel on a click where it is drawn, its hover circle showing under it; once
// the panel is open the circle is gone from over it, and a stock change while the pointer still
// stands on the place does not bring it back.
TEST_F(BuildPanelClickTest, APlaceTakesTheClickUnderItsHoverCircleAndTheCircleLeavesThePanel)
{
    for (game::GBuildingNode* place : places)
    {
        SCOPED_TRACE(place->getName().str().cStr());
        ASSERT_TRUE(game.pointToNode(place));
        game.runFrames(3);
        ASSERT_TRUE(circle->isVisible());
        // The circle lies centred on the place's ground point, not off to its lower right.
        game.renderFrame();
        const krv::core::CMatrix4& drawn = circle->getAbsoluteTransformation();
        EXPECT_NEAR(drawn[12] + circle->getBounds().x / 2.0f, place->getPosition().x, 2.0f);
        EXPECT_NEAR(drawn[13] + circle->getBounds().y / 2.0f, place->getPosition().y, 2.0f);
        clickAfterHover(place);
        ASSERT_TRUE(panel->isVisible());
        EXPECT_FALSE(circle->isVisible());
        game.playScene()->addFood(5);
        game.runFrames(2);
        EXPECT_FALSE(circle->isVisible());
        ASSERT_TRUE(game.press("back_building_button")) << game.pressFailure();
        game.runFor(300);
        ASSERT_FALSE(panel->isVisible());
        game.movePointer(700, 200);
        game.runFrames(3);
    }
}

// The pointer goes from a place straight onto the panel's buttons: the place's circle goes with
// it, Build takes the click, and after the panel closed the place shows its hover circle again
// when the pointer comes back to it.
TEST_F(BuildPanelClickTest, ThePlaceLeftForThePanelHoversAgainAfterItCloses)
{
    game::GBuildingNode* place = places.front();
    clickAfterHover(place);
    ASSERT_TRUE(panel->isVisible());
    clickAfterHover(game.findNode("farm_button"));
    EXPECT_FALSE(circle->isVisible());
    EXPECT_EQ(place->getPendingKind(), game::GBuildingNode::KIND_FARM);
    clickAfterHover(game.findNode("back_building_button"));
    ASSERT_FALSE(panel->isVisible());
    EXPECT_EQ(place->getPendingKind(), 0);
    EXPECT_FALSE(circle->isVisible());

    const std::size_t hovers = game.logCount("hover set - " + std::string(place->getName().str().cStr()));
    ASSERT_TRUE(game.pointToNode(place));
    game.runFrames(3);
    EXPECT_EQ(game.logCount("hover set - " + std::string(place->getName().str().cStr())), hovers + 1);
    EXPECT_TRUE(circle->isVisible());
}

// While the panel is open a click on the other place only closes it: the click does not go on to
// open the panel again for the place under the pointer.
TEST_F(BuildPanelClickTest, AClickThatClosesThePanelDoesNotReachThePlaceUnderIt)
{
    clickAfterHover(places[0]);
    ASSERT_TRUE(panel->isVisible());
    clickAfterHover(places[1]);
    EXPECT_FALSE(panel->isVisible());
    game.runFor(500);
    EXPECT_FALSE(panel->isVisible());
}
// Level 2's panel arrow leads the player: it points down at the farm, the one kind the castle's
// single worker can build, then, once a kind is chosen, up at Build; a deselect sends it back to
// the farm.
TEST_F(BuildPanelClickTest, ThePanelArrowPointsAtTheFarmAndThenAtBuild)
{
    clickAfterHover(places.front());
    ASSERT_TRUE(panel->isVisible());
    auto* arrow =
        krv::scene::nodeCast<krv::scene::CSpriteNode>(game.nodeAt("Scene/Interface/build_panel/arrow"));
    ASSERT_TRUE(arrow != nullptr && arrow->isVisible());
    struct SRect
    {
        float x1, y1, x2, y2;
    };
    auto drawnRect = [&](const char* name)
    {
        krv::scene::CBaseNode* node = game.findNode(name);
        game.renderFrame();
        const krv::core::CMatrix4& m = node->getAbsoluteTransformation();
        return SRect{m[12], m[13], m[12] + node->getBounds().x, m[13] + node->getBounds().y};
    };
    auto expectPointsDownAt = [&](const char* target)
    {
        SCOPED_TRACE(target);
        const SRect tip = drawnRect("arrow");
        const SRect button = drawnRect(target);
        EXPECT_TRUE(arrow->getFlipY());
        EXPECT_NEAR(tip.y2, button.y1, 8.0f);
        EXPECT_NEAR((tip.x1 + tip.x2) / 2.0f, (button.x1 + button.x2) / 2.0f, 4.0f);
    };
    expectPointsDownAt("farm_button");

    clickAfterHover(game.findNode("farm_button"));
    const SRect tip = drawnRect("arrow");
    const SRect build = drawnRect("ok_building_button");
    EXPECT_FALSE(arrow->getFlipY());
    EXPECT_NEAR(tip.y1, build.y2, 8.0f);
    EXPECT_NEAR((tip.x1 + tip.x2) / 2.0f, (build.x1 + build.x2) / 2.0f, 4.0f);

    clickAfterHover(game.findNode("break_building_button"));
    expectPointsDownAt("farm_button");
}
} // namespace
