// What the level's HUD tells a player, read off the drawn frame: every text shown stands out
// from what lies behind it, the tutorial's hint and the objectives say their words, and the
// hover bubble of a map object is readable.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/content/ProfileManager.h"
#include "engine/scene/BaseNode.h"
#include "engine/ui/ButtonNode.h"
#include "engine/ui/SpriteNode.h"
#include "engine/ui/TextNode.h"
#include "game/level/GamePlayScene.h"
#include "game/objects/CastleNode.h"
#include "game/objects/HeroNode.h"
#include "game/objects/ObjectNode.h"
#include "game/objects/ObjectSkillNode.h"
#include "game/objects/WorkerNode.h"
#include "tests/game/support/DrawnLook.h"
#include "tests/game/support/GameHarness.h"
#include "tests/game/support/TextLegibility.h"

namespace
{

using game::test::CGameHarness;
using game::test::CTextLegibility;

// The drawn nodes of the HUD, outside the node's own subtree, that the node's drawn rectangle
// overlaps: one path a line, empty when it stands clear of them all.
std::string hudNodesUnder(CGameHarness& game, krv::scene::CBaseNode* node)
{
    game.renderFrame();
    const krv::core::CRect<float> rect = game::test::screenRect(node);
    std::string under;
    for (const game::test::SDrawnNode& drawn : game::test::drawnNodes(game.nodeAt("Scene/Interface")))
    {
        bool own = false;
        for (const krv::scene::CBaseNode* up = drawn.node; up != nullptr && !own; up = up->getParent())
        {
            own = up == node;
        }
        if (!own && drawn.rect.x1 < rect.x2 && rect.x1 < drawn.rect.x2 && drawn.rect.y1 < rect.y2 &&
            rect.y1 < drawn.rect.y2)
        {
            under += drawn.path + "\n";
        }
    }
    return under;
}

// Level 1 drawn by a driver whose frames can be read back, with the tutorial on.
class LevelHudTextsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        game.useSampleData();
        game.useVideoDriver("d3d9");
        game.useScreenSize(1024, 768);
        // Only the frames read back are drawn.
        game.setRendering(false);
        ASSERT_TRUE(game.start());
        ASSERT_TRUE(game.usePlayer(u"Ann"));
        game.playerProfile()->setBool("TutorialActive", true);
    }

    // The text fits its box, and the box lies inside the panel's outline (a twelfth of its
    // height), as drawn.
    static void expectInsidePanel(krv::scene::CBaseNode* textNode, krv::scene::CBaseNode* panel)
    {
        EXPECT_EQ(CTextLegibility::overflowingTexts(textNode), "");
        const krv::core::CRect<float> text = game::test::screenRect(textNode);
        const krv::core::CRect<float> frame = game::test::screenRect(panel);
        const float border = (frame.y2 - frame.y1) / 12.0f;
        EXPECT_GE(text.y1, frame.y1 + border);
        EXPECT_LE(text.y2, frame.y2 - border)
            << "the text's box ends at " << text.y2 << ", the panel's inside at " << frame.y2 - border;
        EXPECT_GE(text.x1, frame.x1 + border);
        EXPECT_LE(text.x2, frame.x2 - border)
            << "the text's box ends at " << text.x2 << ", the panel's inside at " << frame.x2 - border;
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
    // What it gives each time, and how many times more.
    expectLegible("Scene/Interface/bubble/bottom", "+5 (6 left)");
    // The bubble stands above the vein, leaves it in view, and takes no pointer: a press there
    // reaches what lies under it.
    game.renderFrame();
    krv::scene::CBaseNode* bubble = game.nodeAt("Scene/Interface/bubble");
    const krv::f32 bubbleTop = bubble->getAbsoluteTransformation()[13];
    const krv::f32 bubbleBottom = bubbleTop + bubble->getBounds().y;
    const krv::f32 veinY = level->getObjectAtPoint(1)->getAbsoluteTransformation()[13];
    EXPECT_LE(bubbleBottom, veinY - 60.0f);
    EXPECT_EQ(CTextLegibility::overflowingTexts(bubble), "");
    EXPECT_GE(bubbleTop, 0.0f);
    const krv::core::CVector3d middle(bubble->getAbsoluteTransformation()[12] + bubble->getBounds().x / 2.0f,
                                      bubbleTop + bubble->getBounds().y / 2.0f, 0.0f);
    EXPECT_EQ(game.nodeAt("Scene/Interface")->getNodeAt(middle), nullptr);
    for (const char* decoration : {"tutorial_list/text", "panel_top_left", "task1", "panel_top_right"})
    {
        krv::scene::CBaseNode* node = game.nodeAt(std::string("Scene/Interface/") + decoration);
        ASSERT_NE(node, nullptr) << decoration;
        const krv::core::CVector3d inside(node->getAbsoluteTransformation()[12] + 8.0f,
                                          node->getAbsoluteTransformation()[13] + 8.0f, 0.0f);
        const krv::scene::CBaseNode* hit = game.nodeAt("Scene/Interface")->getNodeAt(inside);
        EXPECT_TRUE(hit == nullptr || hit->getName() == krv::core::CNameId("tutorial_list")) << decoration;
    }
    // The pointer leaving the vein takes its bubble away.
    ASSERT_TRUE(game.unhoverNode(level->getObjectAtPoint(1)));
    game.runFor(300);
    EXPECT_FALSE(game.isShownAt("Scene/Interface/bubble"));
    EXPECT_EQ(CTextLegibility::illegibleTexts(game, game.nodeAt("Scene/Interface")), "");
}

// Level 2 starts with the castle showing what the stock starts with: its signs stand clear of
// the castle's picture, in front of the build places beside it, and can be read.
// The objectives' count stands inside its panel, clear of the panel's border, and its line fits
// its box; so does the level line above it, an alternative level's longer one too, instead of
// running out of the panel towards the hourglass.
TEST_F(LevelHudTextsTest, TheObjectivesCountStaysInsideItsPanel)
{
    const struct
    {
        krv::s32 index;
        const char* node;
        const char* text;
    } texts[] = {{0, "task_count", "Objectives: 0/1"},
                 {0, "level_text", "Level 1"},
                 {1000, "level_text", "Level 1 (alternative)"}};
    for (const auto& shown : texts)
    {
        SCOPED_TRACE(shown.text);
        ASSERT_TRUE(game.enterLevel(shown.index));
        game.runFor(300);
        game.renderFrame();
        const std::string path = std::string("Scene/Interface/") + shown.node;
        krv::scene::CBaseNode* text = game.nodeAt(path);
        krv::scene::CBaseNode* panel = game.nodeAt("Scene/Interface/panel_top_left");
        ASSERT_NE(text, nullptr);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(game.textAt(path), shown.text);
        expectInsidePanel(text, panel);
    }
}

TEST_F(LevelHudTextsTest, TheCastlesStockSignsStandClearOfTheCastle)
{
    ASSERT_TRUE(game.enterLevel(1));
    game.runFor(300);
    game::GCastleNode* castle = game.playScene()->getCastle();
    ASSERT_NE(castle, nullptr);
    krv::scene::CBaseNode* root = castle->getTemplateRoot();
    ASSERT_NE(root, nullptr);
    // The castle's picture spans 80 units either side of its place.
    game.renderFrame();
    const float castleRight = castle->getAbsoluteTransformation()[12] + 80.0f;
    int shown = 0;
    for (const char* name : {"income1", "income2", "income3"})
    {
        krv::scene::CBaseNode* sign = root->findChild(krv::core::CNameId(name), 1);
        if (sign == nullptr || !sign->isVisible())
        {
            continue;
        }
        ++shown;
        EXPECT_GE(sign->getAbsoluteTransformation()[12], castleRight) << name;
        krv::scene::CBaseNode* text = sign->findChild(krv::core::CNameId("price_text"), 1);
        ASSERT_NE(text, nullptr) << name;
        const auto seen = CTextLegibility::measure(game, text);
        EXPECT_GT(seen.pixels, 40) << name << " \"" << seen.text << "\" is not drawn";
        EXPECT_GE(seen.contrast, CTextLegibility::MIN_CONTRAST) << name << " \"" << seen.text << "\"";
    }
    EXPECT_EQ(shown, 3);
    // Every text of level 2 reads, its HUD's and its objects', the objective's own words among them.
    EXPECT_EQ(game.textAt("Scene/Interface/task1/text"), "Build a second farm");
    EXPECT_EQ(CTextLegibility::illegibleTexts(game, game.activeScene()), "");
    // The hero and the workers at home stand in front of the castle's picture, not behind it.
    float castleDepth = -1.0e9f;
    for (krv::u32 i = 0; i < root->getChildCount(); ++i)
    {
        const krv::scene::CBaseNode* part = root->getChild(i);
        if (part->isVisible() && krv::scene::nodeCast<const krv::scene::CSpriteNode>(part) != nullptr)
        {
            castleDepth = std::max(castleDepth, CGameHarness::depthOf(part));
        }
    }
    ASSERT_NE(castle->getHero(), nullptr);
    EXPECT_GT(CGameHarness::depthOf(castle->getHero()), castleDepth);
    for (krv::s32 i = 0; i < castle->getWorkerCount(); ++i)
    {
        EXPECT_GT(CGameHarness::depthOf(castle->getWorker(static_cast<krv::u32>(i))), castleDepth) << i;
    }
}

// Level 3 with Haste learnt: the skill's tooltip stands on screen with its words inside it, and
// the skill's marker, once the skill is over, leaves nothing behind at the screen's edge.
TEST_F(LevelHudTextsTest, TheSkillTooltipStaysOnScreenAndItsMarkerGoesWhenTheSkillEnds)
{
    game.useScreenSize(1366, 768);
    game.playerProfile()->setInt("human_skill_speedUp", 1);
    ASSERT_TRUE(game.enterLevel(2));
    game::GGamePlayScene* level = game.playScene();
    ASSERT_NE(level, nullptr);
    game::GObjectSkillNode* haste = nullptr;
    for (krv::u32 i = 0; i < level->getSkills().size(); ++i)
    {
        auto* skill = dynamic_cast<game::GObjectSkillNode*>(level->getSkills()[i]);
        if (skill != nullptr && skill->getSkillName() == krv::core::CString("human_skill_speedUp"))
        {
            haste = skill;
        }
    }
    ASSERT_NE(haste, nullptr);
    ASSERT_NE(haste->getButton(), nullptr);
    level->setMana(100);
    game.runFor(300);

    EXPECT_EQ(CTextLegibility::illegibleTexts(game, game.nodeAt("Scene/Interface")), "");
    ASSERT_TRUE(game.hoverNode(haste->getButton()));
    game.runFor(300);
    krv::scene::CBaseNode* bubble = game.nodeAt("Scene/Interface/skill_bubble");
    ASSERT_TRUE(bubble != nullptr && bubble->isVisible());
    const krv::core::CVector3d at = bubble->getPosition();
    EXPECT_GE(at.y, 0.0f);
    EXPECT_LE(at.y + bubble->getBounds().y, level->getViewBottom());
    EXPECT_GE(at.x, level->getViewLeft());
    EXPECT_LE(at.x + bubble->getBounds().x, level->getViewRight());
    EXPECT_EQ(CTextLegibility::overflowingTexts(bubble), "");
    EXPECT_EQ(CTextLegibility::illegibleTexts(game, bubble), "");
    ASSERT_TRUE(game.unhoverNode(haste->getButton()));

    ASSERT_TRUE(game.pressNode(haste->getButton()));
    ASSERT_NE(haste->getActiveTime(), 0);
    krv::scene::CBaseNode* marker = game.nodeAt("Scene/Interface/human_skill_speedUp_marker");
    ASSERT_NE(marker, nullptr);
    game.runFor(1000);
    EXPECT_TRUE(marker->isVisible());
    EXPECT_EQ(CTextLegibility::illegibleTexts(game, marker), "");
    ASSERT_TRUE(game.runUntil([&] { return haste->getActiveTime() == 0; }, 30000));
    game.runFor(1000);
    EXPECT_TRUE(!marker->isVisible() ||
                marker->getPosition().x + marker->getBounds().x <= level->getViewLeft())
        << "the closed marker stands at " << marker->getPosition().x << " with a width of "
        << marker->getBounds().x;
}

// Level 6 played past its gold and silver times: each hourglass marker slides down under the
// hourglass, and there covers nothing else of the HUD, the objectives least of all.
TEST_F(LevelHudTextsTest, TheHourglassMarkersDropClearOfTheObjectives)
{
    ASSERT_TRUE(game.enterLevel(5));
    game::GGamePlayScene* level = game.playScene();
    ASSERT_NE(level, nullptr);
    // A click on the ground at the left edge starts the level.
    game.click(10, 300);
    game.runFrames(2);
    ASSERT_FALSE(level->isAwaitingFirstClick());
    ASSERT_TRUE(game.isShownAt("Scene/Interface/task1/m"));
    ASSERT_TRUE(game.isShownAt("Scene/Interface/task2/m"));
    for (const char* name : {"timing_m1", "timing_m2"})
    {
        SCOPED_TRACE(name);
        krv::scene::CBaseNode* marker = game.nodeAt(std::string("Scene/Interface/") + name);
        ASSERT_NE(marker, nullptr);
        const krv::f32 startY = marker->getPosition().y;
        const krv::s32 medal = level->getMedal();
        ASSERT_TRUE(game.runUntil([&] { return level->getMedal() == medal + 1; }, 70000, 100));
        game.runFor(1000);
        EXPECT_NEAR(marker->getPosition().y, startY + 60.0f, 0.01f);
        EXPECT_EQ(hudNodesUnder(game, marker), "");
    }
}

// Level 6 with Haste learnt and cast: its countdown panel slides in under the title and stands
// clear of the objectives and of everything else of the HUD.
TEST_F(LevelHudTextsTest, TheHasteCountdownStandsClearOfTheObjectives)
{
    game.playerProfile()->setInt("human_skill_speedUp", 1);
    ASSERT_TRUE(game.enterLevel(5));
    game::GGamePlayScene* level = game.playScene();
    ASSERT_NE(level, nullptr);
    level->setMana(100);
    krv::scene::CBaseNode* button = game.nodeAt("Scene/Interface/human_skill_speedUp_button");
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(game.pressNode(button)) << game.pressFailure();
    game.runFor(1000);
    krv::scene::CBaseNode* marker = game.nodeAt("Scene/Interface/human_skill_speedUp_marker");
    ASSERT_NE(marker, nullptr);
    ASSERT_TRUE(marker->isVisible());
    ASSERT_TRUE(game.isShownAt("Scene/Interface/task1/m"));
    ASSERT_TRUE(game.isShownAt("Scene/Interface/task2/m"));
    EXPECT_EQ(hudNodesUnder(game, marker), "");
    EXPECT_EQ(CTextLegibility::illegibleTexts(game, marker), "");
}

} // namespace

// The tutorial's hint panel stands clear of every map object of the levels that show it, so that
// nothing a player has to click lies under it; on level 5, with the hint shown once the witch has
// spoken, each of her flowers takes the pointer's click.
TEST(LevelTutorialHintTest, TheHintLeavesTheLevelsObjectsInViewAndToThePointer)
{
    for (const krv::s32 index : {0, 3, 4, 5})
    {
        SCOPED_TRACE(index + 1);
        CGameHarness game;
        game.useSampleData();
        ASSERT_TRUE(game.start());
        ASSERT_TRUE(game.usePlayer(u"Ann"));
        game.playerProfile()->setBool("TutorialActive", true);
        ASSERT_TRUE(game.enterLevel(index));
        game.runFor(1000);
        game::GGamePlayScene* level = game.playScene();
        ASSERT_NE(level, nullptr);
        game.renderFrame();
        const auto panel = game::test::screenRect(game.nodeAt("Scene/Interface/tutorial_list"));
        ASSERT_GT(panel.x2, panel.x1 + 100.0f);
        for (krv::u32 i = 0; i < level->getObjectCount(); ++i)
        {
            for (const game::test::SDrawnNode& drawn : game::test::drawnNodes(level->getObject(i)))
            {
                const bool apart = drawn.rect.x2 <= panel.x1 || drawn.rect.x1 >= panel.x2 ||
                                   drawn.rect.y2 <= panel.y1 || drawn.rect.y1 >= panel.y2;
                EXPECT_TRUE(apart) << drawn.path << " lies under the hint";
            }
        }
        if (index != 4)
        {
            continue;
        }
        // Her hint shows once she has told what she wants.
        ASSERT_TRUE(game.pressNode(level->getObjectAtPoint(2))) << game.pressFailure();
        ASSERT_TRUE(game.runUntilScene("GDialogScene", 5000));
        game.runFor(1000);
        ASSERT_TRUE(game.press("SkipButton")) << game.pressFailure();
        ASSERT_TRUE(game.runUntilScene("GGamePlayScene", 5000));
        game.runFor(1000);
        ASSERT_TRUE(game.isShownAt("Scene/Interface/tutorial_list"));
        int flowers = 0;
        for (krv::u32 i = 0; i < level->getObjectCount(); ++i)
        {
            game::GObjectNode* object = level->getObject(i);
            if (std::string(object->getTemplateName().cStr()).find("_flower") == std::string::npos)
            {
                continue;
            }
            ++flowers;
            EXPECT_TRUE(game.pressNode(object)) << game.pressFailure();
            game.runFrames(3);
        }
        EXPECT_EQ(flowers, 8);
    }
}
