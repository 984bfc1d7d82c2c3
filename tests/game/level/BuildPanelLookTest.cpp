#include <gtest/gtest.h>

#include "engine/core/ReferenceHolder.h"
#include "engine/device/Device.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/ControlNode.h"
#include "engine/video/SoftwareImage.h"
#include "engine/video/VideoDriver.h"
#include "game/level/GamePlayScene.h"
#include "game/objects/BuildingNode.h"
#include "game/objects/LevelNodes.h"
#include "tests/game/support/DrawnLook.h"
#include "tests/game/support/GameHarness.h"
#include "tests/game/support/TextLegibility.h"

namespace
{
using game::test::CGameHarness;
using game::test::CTextLegibility;
using game::test::drawnPixels;

// The level's first build place; null when it has none.
game::GBuildingNode* firstBuildPlace(const game::GGamePlayScene* level)
{
    for (krv::u32 i = 0; level != nullptr && i < level->getObjectCount(); ++i)
    {
        auto* building = dynamic_cast<game::GBuildingNode*>(level->getObject(i));
        if (building != nullptr && building->getTemplateName() == krv::core::CString("build_place"))
        {
            return building;
        }
    }
    return nullptr;
}

// Level 2 started by "Ann" with its first build place's panel open: the place, or null when a
// step fails.
game::GBuildingNode* openLevelTwoBuildPanel(CGameHarness& game)
{
    if (!game.start() || !game.usePlayer(u"Ann") || !game.enterLevel(1))
    {
        return nullptr;
    }
    game::GBuildingNode* place = firstBuildPlace(game.playScene());
    if (place == nullptr || !game.pressNode(place))
    {
        return nullptr;
    }
    game.runFor(500);
    return place;
}

// Level 2's build panel as drawn: each kind's income and prices stand readable under its
// button, the kinds the castle cannot build now (too few workers) are covered by their mark, and
// the chosen kind is framed.
TEST(BuildPanelLookTest, PricesReadAndUnavailableAndChosenKindsShow)
{
    CGameHarness game;
    game.useSampleData();
    game.useVideoDriver("d3d9");
    game.useScreenSize(1024, 768);
    game.setRendering(false);
    game::GBuildingNode* place = openLevelTwoBuildPanel(game);
    ASSERT_NE(place, nullptr) << game.log();
    krv::scene::CBaseNode* panel = game.nodeAt("Scene/Interface/build_panel");
    ASSERT_TRUE(panel != nullptr && panel->isVisible());
    EXPECT_EQ(CTextLegibility::illegibleTexts(game, panel), "");
    EXPECT_EQ(CTextLegibility::overflowingTexts(panel), "");
    EXPECT_EQ(CTextLegibility::shownTexts(game.nodeAt("Scene/Interface/build_panel/mill_button")).size(), 3u);

    // One worker: only the farm can be built; the others carry their mark, drawn over them.
    for (const char* kind : {"mill_button", "mine_button", "lumber_button", "factory_button"})
    {
        krv::scene::CBaseNode* mark = game.nodeAt(std::string("Scene/Interface/build_panel/") + kind + "/n");
        ASSERT_NE(mark, nullptr) << kind;
        EXPECT_TRUE(mark->isVisible()) << kind;
        EXPECT_GT(drawnPixels(game, mark), 400) << kind;
    }
    EXPECT_FALSE(game.isShownAt("Scene/Interface/build_panel/farm_button/n"));

    krv::scene::CBaseNode* frame = game.nodeAt("Scene/Interface/build_panel/g");
    ASSERT_NE(frame, nullptr);
    EXPECT_FALSE(frame->isVisible());
    ASSERT_TRUE(game.press("farm_button"));
    game.runFor(300);
    ASSERT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->getPosition().x,
              game.nodeAt("Scene/Interface/build_panel/farm_button")->getPosition().x);
    EXPECT_GT(drawnPixels(game, frame), 150);
}
// A press on a kind the castle cannot build now is refused visibly: its mark pulses, and the
// kind is not chosen.
TEST(BuildPanelLookTest, APressOnAnUnavailableKindIsRefused)
{
    CGameHarness game;
    game.useSampleData();
    game.useScreenSize(1366, 768);
    game::GBuildingNode* place = openLevelTwoBuildPanel(game);
    ASSERT_NE(place, nullptr) << game.log();
    game::GGamePlayScene* level = game.playScene();
    krv::scene::CBaseNode* mill = game.nodeAt("Scene/Interface/build_panel/mill_button");
    ASSERT_NE(mill, nullptr);
    ASSERT_TRUE(game.isShownAt("Scene/Interface/build_panel/mill_button/n"));
    // The pointer at the mill button's drawn middle (the design screen is the window here).
    game.renderFrame();
    const krv::s32 x =
        static_cast<krv::s32>(mill->getAbsoluteTransformation()[12] + mill->getBounds().x / 2.0f);
    const krv::s32 y =
        static_cast<krv::s32>(mill->getAbsoluteTransformation()[13] + mill->getBounds().y / 2.0f);
    game.click(x, y);
    game.runFrames(1);
    EXPECT_EQ(game.stateAt("Scene/Interface/build_panel/mill_button/n"), "open");
    EXPECT_EQ(place->getPendingKind(), 0);
    // A press beside every kind refuses nothing.
    EXPECT_FALSE(level->refuseBuildKindAt(x, y + 200));
}
// Build and Break act on a chosen kind: until one is chosen they are disabled and drawn dimmed,
// the first time the panel opens as after every close, and a click on Build is refused; choosing
// a kind lights them up.
TEST(BuildPanelLookTest, BuildAndBreakAreDimmedAndRefusedUntilAKindIsChosen)
{
    CGameHarness game;
    game.useSampleData();
    game.useVideoDriver("d3d9");
    game.useScreenSize(1366, 768);
    game.setRendering(false);
    game::GBuildingNode* place = openLevelTwoBuildPanel(game);
    ASSERT_NE(place, nullptr) << game.log();
    krv::scene::CBaseNode* panel = game.nodeAt("Scene/Interface/build_panel");
    ASSERT_NE(panel, nullptr);
    const char* const names[] = {"ok_building_button", "break_building_button"};
    auto button = [&](const char* name)
    { return krv::scene::nodeCast<krv::scene::CControlNode>(game::findDirectChild(panel, name)); };
    auto brightness = [&](const char* name)
    {
        const krv::core::CColor seen(game::test::meanColour(game, button(name)));
        return seen.getRed() + seen.getGreen() + seen.getBlue();
    };
    krv::u32 dimmed[2] = {};
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_NE(button(names[i]), nullptr) << names[i];
        EXPECT_FALSE(button(names[i])->isEnabled()) << names[i];
        dimmed[i] = brightness(names[i]);
    }
    EXPECT_FALSE(game.press("ok_building_button"));
    game.runFor(300);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(place->getPendingKind(), 0);

    ASSERT_TRUE(game.press("farm_button")) << game.pressFailure();
    game.runFor(300);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_TRUE(button(names[i])->isEnabled()) << names[i];
        EXPECT_GT(brightness(names[i]), dimmed[i] + 60) << names[i];
    }

    // Closed and opened again: as the first time.
    ASSERT_TRUE(game.press("back_building_button")) << game.pressFailure();
    game.movePointer(700, 300);
    game.runFor(300);
    ASSERT_TRUE(game.pressNode(place)) << game.pressFailure();
    game.runFor(500);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_FALSE(button(names[i])->isEnabled()) << names[i];
        EXPECT_NEAR(static_cast<double>(brightness(names[i])), static_cast<double>(dimmed[i]), 6.0)
            << names[i];
    }
}
} // namespace
