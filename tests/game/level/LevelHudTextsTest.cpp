// What the level's HUD tells a player, read off the drawn frame: every text shown stands out
// from what lies behind it, the tutorial's hint and the objectives say their words, and the
// hover bubble of a map object is readable.
#include <gtest/gtest.h>

#include "engine/content/ProfileManager.h"
#include "engine/scene/BaseNode.h"
#include "game/level/GamePlayScene.h"
#include "game/objects/ObjectNode.h"
#include "tests/game/support/GameHarness.h"
#include "tests/game/support/TextLegibility.h"

namespace
{

using game::test::CGameHarness;
using game::test::CTextLegibility;

// Level 1 drawn by a driver whose frames can be read back, with the tutorial on.
class LevelHudTextsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        game.useSampleData();
        game.useVideoDriver("d3d9");
        game.useScreenSize(1024, 768);
        ASSERT_TRUE(game.start());
        ASSERT_TRUE(game.usePlayer(u"Ann"));
        game.playerProfile()->setBool("TutorialActive", true);
    }

    // The text node's words as drawn, with its contrast.
    void expectLegible(const std::string& path, const std::string& words)
    {
        krv::scene::CBaseNode* text = game.nodeAt(path);
        ASSERT_NE(text, nullptr) << path;
        EXPECT_EQ(game.textAt(path), words);
        const auto seen = CTextLegibility::measure(game, text);
        EXPECT_GT(seen.pixels, 40) << path << " is not drawn";
        EXPECT_GE(seen.contrast, CTextLegibility::MIN_CONTRAST) << path;
    }

    CGameHarness game;
};

TEST_F(LevelHudTextsTest, LevelOneShowsItsObjectiveHintAndTooltipLegibly)
{
    ASSERT_TRUE(game.enterLevel(0));
    game.runFor(1000);
    game::GGamePlayScene* level = game.playScene();
    ASSERT_NE(level, nullptr);
    // Before the first click: the title, the count, the objective's own words and the stock.
    expectLegible("Scene/Interface/task1/text", "Dig 10 metal");
    EXPECT_TRUE(game.isShownAt("Scene/Interface/task1/m"));
    EXPECT_EQ(CTextLegibility::illegibleTexts(game, game.nodeAt("Scene/Interface")), "");

    // The first field worked: the tutorial's hint says what to do next, in its panel.
    ASSERT_TRUE(game.pressNode(level->getObjectAtPoint(2)));
    game.runFor(3000);
    ASSERT_TRUE(game.isShownAt("Scene/Interface/tutorial_list"));
    expectLegible("Scene/Interface/tutorial_list/text", "Click the metal vein: a worker digs its metal");

    // The vein's bubble: its name, what it needs and what it gives.
    ASSERT_TRUE(game.hoverNode(level->getObjectAtPoint(1)));
    game.runFor(600);
    ASSERT_TRUE(game.isShownAt("Scene/Interface/bubble"));
    expectLegible("Scene/Interface/bubble/title", "Metal vein");
    expectLegible("Scene/Interface/bubble/text_price", "Needs");
    expectLegible("Scene/Interface/bubble/mid/mid1", "-5");
    EXPECT_EQ(CTextLegibility::illegibleTexts(game, game.nodeAt("Scene/Interface")), "");
}

} // namespace
