/*
 * Checks what a level shows and decides about prices: the build panel's buttons, the affordability
 * check and the title, skill and price tooltips; the last test covers which graph points blocking
 * buildings close. Most tests use the fixture's second sample level, set the stock through the
 * harness, call one method of the level and read texts, tints and visibility back from its nodes.
 * Nodes and stock live on from one table row to the next, so rows that depend on the stock set it
 * again before the call. The two tests outside the fixture start a game of their own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/ContentKey.h"
#include "engine/core/Color.h"
#include "engine/core/EngineServices.h"
#include "engine/platform/Utf8.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/NodeFactory.h"
#include "engine/ui/TextNode.h"
#include "game/app/GameConfiguration.h"
#include "game/level/GamePlayScene.h"
#include "game/level/GraphMov.h"
#include "game/objects/BuildingNode.h"
#include "game/objects/LevelNodes.h"
#include "game/objects/LevelPoint.h"
#include "tests/game/support/GameHarness.h"

using game::GGamePlayScene;
using game::SObjectDescriptor;
using game::test::CGameHarness;

namespace
{

// The first argument is alpha. A price text is red when the stock falls short of it and black
// otherwise.
const krv::core::CColor RED(255, 255, 0, 0);
const krv::core::CColor BLACK(255, 0, 0, 0);

// The sample's second level, with its build panel.
class GamePlaySceneBuildingsTest : public ::testing::Test
{
protected:
    // Level indices count from 0, so 1 is the second level. A fatal failure here makes gtest skip
    // the test body, which is why the tests use level unchecked.
    void SetUp() override
    {
        game.useSampleData();
        ASSERT_TRUE(game.start()) << game.log();
        ASSERT_TRUE(game.enterLevel(1)) << game.log();
        level = game.playScene();
        ASSERT_NE(level, nullptr);
    }

    krv::scene::CBaseNode* panelButton(const char* name) const
    {
        return game::findDirectChild(game::findDirectChild(level->getInterfaceNode(), "build_panel"), name);
    }

    static krv::core::CColor tintOf(krv::scene::CBaseNode* button, const char* part)
    {
        krv::scene::CBaseNode* node = game::findDirectChild(button, part);
        return node != nullptr ? node->getTintColor() : krv::core::CColor();
    }

    // Only a control can be enabled, so a node of another type counts as disabled.
    static bool enabled(krv::scene::CBaseNode* button)
    {
        auto* control = krv::scene::nodeCast<krv::scene::CControlNode>(button);
        return control != nullptr && control->isEnabled();
    }

    CGameHarness game;
    GGamePlayScene* level = nullptr;
};

// Prices of the sample: mill 10 wood, 5 stone, two workers; farm 10 wood, one worker; lumber camp
// 10 food, 5 stone, two workers. The level's castle has one worker.
TEST_F(GamePlaySceneBuildingsTest, BuildButtonsAreJudgedByPriceAndWorkers)
{
    const struct
    {
        const char* name;
        // Wood is the only stock that varies. The farm costs 10, so 9 and 10 test both sides of
        // the limit.
        krv::u32 wood;
        bool opening;
        const char* button;
        krv::core::CColor first;
        krv::core::CColor second;
        bool enabled;
    } cases[] = {
        {"farm short of wood", 9, false, "farm_button", RED, BLACK, false},
        {"farm paid", 10, false, "farm_button", BLACK, BLACK, true},
        {"mill short of stone and a worker", 10, false, "mill_button", BLACK, RED, false},
        {"opening judges only the food price", 0, true, "lumber_button", BLACK, BLACK, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        krv::scene::CBaseNode* button = panelButton(c.button);
        ASSERT_NE(button, nullptr);
        // The tint stays on the node between rows. Starting from black means that a red second
        // price was set by this row's update and is not left over from an earlier one.
        game::findDirectChild(button, "price_count2")->setTintColor(BLACK);
        game.setStock(0, c.wood, 0, 0);
        level->updateBuildPanel(c.opening);
        EXPECT_EQ(tintOf(button, "price_count1"), c.first);
        EXPECT_EQ(tintOf(button, "price_count2"), c.second);
        EXPECT_EQ(enabled(button), c.enabled);
        // The mark "n" is the opposite of the enabled state: it covers a button exactly when the
        // button cannot be used.
        EXPECT_EQ(game::findDirectChild(button, "n")->isVisible(), !c.enabled);
    }
}

TEST_F(GamePlaySceneBuildingsTest, AffordabilityCheckTable)
{
    const struct
    {
        const char* name;
        // The needs are measured against a stock of 5 food and 2 metal: an equal amount passes, a
        // single unit more fails.
        krv::s32 needFood;
        krv::s32 needMetal;
        krv::s32 needMana;
        // A descriptor that starts a dialogue passes whatever it needs, here 99 of three resources
        // against a stock of 5, 0 and 2.
        bool startDialog;
        bool result;
        const char* animated;
    } cases[] = {
        {"needs equal to the stock", 5, 2, 0, false, true, nullptr},
        {"one food more", 6, 2, 0, false, false, "food"},
        {"one metal more", 5, 3, 0, false, false, "metal"},
        {"mana short, no counter", 5, 2, 1, false, false, nullptr},
        {"a dialogue start passes anything", 99, 99, 99, true, true, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        game.setStock(5, 0, 0, 0, 2);
        // Mana is not among the stock that setStock fills, so it is set by itself; with 0 a need
        // of 1 is already too much.
        level->setMana(0);
        SObjectDescriptor need;
        need.need_food = c.needFood;
        need.need_metal = c.needMetal;
        need.need_mana = c.needMana;
        need.start_dialog = c.startDialog;
        EXPECT_EQ(level->checkCanAfford(need), c.result);
        // Nothing is spent.
        EXPECT_EQ(level->getFood(), 5u);
        EXPECT_EQ(level->getMetal(), 2u);
    }
}

TEST_F(GamePlaySceneBuildingsTest, AnItemTheHeroMustBringCountsJobsAlreadyQueued)
{
    // With an empty stock and no resource need set, the item alone decides the results below.
    game.setStock(0, 0, 0, 0);
    SObjectDescriptor need;
    need.need_object_type = 42;
    need.need_object_count = 2;
    need.bonus_hero = 0;
    EXPECT_FALSE(level->checkCanAfford(need));
    // Adding the same type again raises its count, so two calls meet the need of 2.
    level->addOwnedType(42);
    level->addOwnedType(42);
    EXPECT_TRUE(level->checkCanAfford(need));
    EXPECT_TRUE(game.logContains("current_count = 2"));
    // Without a hero form the item plays no part.
    need.need_object_count = 3;
    EXPECT_FALSE(level->checkCanAfford(need));
    // The need of 3 is still one short of the 2 held; the check passes because a bonus_hero of 100
    // takes the item out of the decision, where 0 kept it in.
    need.bonus_hero = 100;
    EXPECT_TRUE(level->checkCanAfford(need));
}

// The node's wide text is turned into UTF-8 so that it compares with plain literals. A node that
// is not a text node gives an empty string.
std::string textOf(krv::scene::CBaseNode* node)
{
    const auto* text = krv::scene::nodeCast<krv::scene::CTextNode>(node);
    return text != nullptr ? krv::platform::toUtf8(text->getText().cStr()) : std::string();
}

TEST_F(GamePlaySceneBuildingsTest, TitleTooltipShowsOneDictionaryText)
{
    krv::scene::CBaseNode* bubble = level->getBubble();
    ASSERT_NE(bubble, nullptr);
    krv::scene::CBaseNode* title = game::findDirectChild(bubble, "title_mid");
    ASSERT_NE(title, nullptr);
    const struct
    {
        // A key the dictionary does not know is shown itself, between percent signs, so a missing
        // text stands out on the screen.
        const char* key;
        const char* shown;
    } cases[] = {{"Break", "Pull down"}, {"No_Such_Key", "%No_Such_Key%"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.key);
        level->showTitleBubble(c.key, krv::core::CVector3d(300, 200, 5));
        EXPECT_TRUE(bubble->isVisible());
        // x and y are taken from the argument, while its z of 5 gives way to the tooltip's own
        // depth of 1100.
        EXPECT_EQ(bubble->getPosition(), krv::core::CVector3d(300, 200, 1100));
        EXPECT_EQ(textOf(title), c.shown);
        for (krv::u32 i = 0; i < bubble->getChildCount(); ++i)
        {
            // The title is the only direct child on show; parts that another form of the tooltip
            // uses have to be hidden.
            EXPECT_EQ(bubble->getChild(i)->isVisible(), bubble->getChild(i) == title);
        }
    }
    // The last row left the bubble on show. It is hidden first, so that a visible bubble after the
    // next call could only come from that call.
    level->hideBubble();
    game::setNodeVisible(game::findDirectChild(level->getInterfaceNode(), "build_panel"), true);
    level->showTitleBubble("Break", krv::core::CVector3d());
    EXPECT_FALSE(bubble->isVisible());
}

TEST_F(GamePlaySceneBuildingsTest, SkillTooltipShowsTextAndManaPrice)
{
    krv::scene::CBaseNode* skill = game::findDirectChild(level->getInterfaceNode(), "skill_bubble");
    ASSERT_NE(skill, nullptr);
    const struct
    {
        const char* name;
        const char* key;
        krv::u32 price;
        // The parameter replaces the marker #p in the dictionary text: "Level #p" with 7 reads
        // "Level 7". An empty parameter leaves the marker standing.
        const char16_t* parameter;
        const char* text;
        bool priceShown;
        krv::core::CColor tint;
    } cases[] = {
        {"no price", "Level", 0, u"", "Level #p", false, BLACK},
        {"a parameter fills the marker", "Level", 0, u"7", "Level 7", false, BLACK},
        {"price equal to the mana", "Level", 40, u"", "Level #p", true, BLACK},
        {"price one above the mana", "Level", 41, u"", "Level #p", true, RED},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The limit is tested from both sides: a price of 40 equals the mana and stays black, 41
        // is one too much and turns red.
        level->setMana(40);
        level->showSkillBubble(c.key, c.price, krv::core::CVector3d(300, 20, 0),
                               krv::core::CStringW(c.parameter));
        EXPECT_TRUE(skill->isVisible());
        EXPECT_EQ(skill->getPosition(), krv::core::CVector3d(300, 20, 1200));
        EXPECT_EQ(textOf(game::findDirectChild(skill, "text_mid")), c.text);
        krv::scene::CBaseNode* price = game::findDirectChild(skill, "price");
        EXPECT_EQ(price->isVisible(), c.priceShown);
        // The image belongs to the price: a price of 0 hides both.
        EXPECT_EQ(game::findDirectChild(skill, "image")->isVisible(), c.priceShown);
        // The text and tint of a hidden price are left unread, as they show nothing to the player.
        if (c.priceShown)
        {
            EXPECT_EQ(textOf(price), std::to_string(c.price));
            EXPECT_EQ(price->getTintColor(), c.tint);
        }
    }
    level->hideSkillBubble();
    EXPECT_FALSE(skill->isVisible());
}

// Upgrade prices of the sample: mill 10 wood and 5 gold to level 2, then 20 wood, 10 gold and 5
// stone; the castle 20 food and 20 wood. The mill's income is 5.
TEST_F(GamePlaySceneBuildingsTest, PriceTooltipRowsInFullAndShortfall)
{
    krv::scene::CBaseNode* bubble = level->getBubble();
    ASSERT_NE(bubble, nullptr);
    krv::scene::CBaseNode* rows = game::findDirectChild(bubble, "mid");
    ASSERT_NE(rows, nullptr);
    const struct
    {
        const char* name;
        const char* object;
        krv::s32 level;
        // True lists whole prices, false only what is lacking. With 5 wood the mill's price of 10
        // wood and 5 gold becomes a single row of -5, because the 5 gold in stock cover the rest.
        // When nothing is lacking, the whole price is listed after all.
        bool fullPrice;
        krv::u32 wood;
        std::vector<std::string> texts;
        // One flag for each entry of texts, in the same order; both lists are read with the same
        // index, so they need the same length.
        std::vector<bool> red;
        const char* heading;
        bool incomeLabel;
        // The income after the upgrade. The mill yields 5 in 2 piles, so level 2 gives 5 * 2 * 2 =
        // 20 and level 3 gives 5 * 2 * 3 = 30. The castle's +1 is a worker.
        const char* income;
    } cases[] = {
        {"full price, wood short", "mill", 1, true, 5, {"-10", "-5"}, {true, false}, "Need", true, "+20"},
        {"shortfall lists only the lack", "mill", 1, false, 5, {"-5"}, {true}, "NotEnoughRes", true, "+20"},
        {"level 2: stone before gold",
         "mill",
         2,
         true,
         99,
         {"-20", "-5", "-10"},
         {false, false, true},
         "Need",
         true,
         "+30"},
        {"a covered shortfall shows the full price",
         "mill",
         1,
         false,
         99,
         {"-10", "-5"},
         {false, false},
         "Need",
         true,
         "+20"},
        {"the castle yields a worker",
         "castle",
         1,
         true,
         0,
         {"-20", "-20"},
         {true, true},
         "Need",
         false,
         "+1"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The arguments are food, wood, gold and stone. Gold stays at 5, enough for level 2 but
        // short of the 10 for level 3, while 99 stone covers each stone price.
        game.setStock(0, c.wood, 5, 99);
        const SObjectDescriptor row = level->getConfiguration()->findDescriptor(c.object);
        // c.level is the level the object has now; the price shown is the one for the next.
        level->showPriceBubble(row, krv::core::CVector3d(600, 400, 0), c.level, c.fullPrice);
        EXPECT_TRUE(bubble->isVisible());
        EXPECT_EQ(bubble->getPosition().z, 1100.0f);
        // All three lines are checked, not just the used ones: a row with two prices follows one
        // with three, and its third line has to be hidden again.
        for (krv::u32 i = 0; i < 3; ++i)
        {
            const std::string name = "mid" + std::to_string(i + 1);
            krv::scene::CBaseNode* line = game::findDirectChild(rows, name.c_str());
            ASSERT_NE(line, nullptr);
            const bool used = i < c.texts.size();
            EXPECT_EQ(line->isVisible(), used) << name;
            if (used)
            {
                EXPECT_EQ(textOf(line), c.texts[i]) << name;
                EXPECT_EQ(line->getTintColor(), c.red[i] ? RED : BLACK) << name;
            }
        }
        // The heading is compared through its dictionary key, so the test does not depend on the
        // wording. A covered shortfall gets "Need" like a full price.
        EXPECT_EQ(textOf(game::findDirectChild(bubble, "text_price")),
                  krv::platform::toUtf8(game::GBaseScene::lookupText(c.heading).cStr()));
        // Both have an income line; only a building labels it.
        EXPECT_TRUE(game::findDirectChild(bubble, "line1")->isVisible());
        EXPECT_TRUE(game::findDirectChild(bubble, "bottom_image")->isVisible());
        EXPECT_EQ(game::findDirectChild(bubble, "text_mid_left")->isVisible(), c.incomeLabel);
        EXPECT_EQ(textOf(game::findDirectChild(bubble, "bottom")), c.income);
        EXPECT_EQ(textOf(game::findDirectChild(bubble, "title")), "Upgrade");
    }
}

TEST_F(GamePlaySceneBuildingsTest, ACoveredShortfallTurnsTheHoveredObjectBackToTheFullPrice)
{
    game::GBuildingNode* mill = krv::scene::nodeCast<game::GBuildingNode>(level->getObjectAtPoint(3));
    ASSERT_NE(mill, nullptr);
    // An empty stock makes the upgrade below fail for lack of resources.
    game.setStock(0, 0, 0, 0);
    // The refused upgrade shows the shortfall and clears the flag.
    mill->upgrade();
    ASSERT_FALSE(mill->isBubbleEnabled());
    // From here on nothing is lacking, so a tooltip asked for the shortfall has to turn to the
    // full price.
    game.setStock(99, 99, 99, 99);
    // A price with nothing to list ends after one turn to the full price, with or without a
    // remembered object.
    SObjectDescriptor free = mill->getDescriptor();
    // With the price emptied, the full price lists as little as the shortfall does. Turning from
    // one to the other until a row appears would never end, so the test also guards against
    // endless recursion.
    free.upgrade1_price = game::SResources();
    level->showPriceBubble(free, krv::core::CVector3d(600, 400, 0), 1, false);
    level->showPriceBubble(free, krv::core::CVector3d(600, 400, 0), 1, true);
    EXPECT_TRUE(level->getBubble()->isVisible());
}

// No stock is set and no update is called: the texts are read just as entering the level left
// them.
TEST_F(GamePlaySceneBuildingsTest, TheBuildPanelShowsIncomeAndPricesAtTheStart)
{
    // Mill: income 5 in 2 piles, 10 wood and 5 stone; mine: 10 food and 10 wood.
    const struct
    {
        const char* button;
        const char* part;
        const char* text;
    } cases[] = {{"mill_button", "income_count", "+10"}, {"mill_button", "price_count1", "-10"},
                 {"mill_button", "price_count2", "-5"},  {"mine_button", "income_count", "+6"},
                 {"mine_button", "price_count1", "-10"}, {"mine_button", "price_count2", "-10"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.button) + "/" + c.part);
        EXPECT_EQ(textOf(game::findDirectChild(panelButton(c.button), c.part)), c.text);
    }
}

// The fixture enters the second level, so this test starts its own game on the first one.
TEST(GamePlaySceneBuildPanelTest, ALevelWithoutBuildingsLocksEveryButton)
{
    CGameHarness game;
    game.useSampleData();
    ASSERT_TRUE(game.start()) << game.log();
    ASSERT_TRUE(game.enterLevel(0)) << game.log();
    krv::scene::CBaseNode* panel = game::findDirectChild(game.playScene()->getInterfaceNode(), "build_panel");
    for (const char* name : {"mill_button", "farm_button", "mine_button", "lumber_button", "factory_button"})
    {
        SCOPED_TRACE(name);
        krv::scene::CBaseNode* button = game::findDirectChild(panel, name);
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(krv::scene::nodeCast<krv::scene::CControlNode>(button)->isEnabled());
        for (krv::u32 i = 0; i < button->getChildCount(); ++i)
        {
            // Only the lock and the two backgrounds may show. Prices, income and the mark "n" have
            // to be hidden on a locked button.
            const std::string part = button->getChild(i)->getName().str().cStr();
            EXPECT_EQ(button->getChild(i)->isVisible(), part == "lock" || part == "bg" || part == "bg0")
                << part;
        }
    }
}

// A building that stands in the way of walkers.
class CBlockerNode : public game::GBuildingNode
{
public:
    CBlockerNode(const krv::content::SContentKey& key, krv::scene::CBaseNode* parent,
                 krv::scene::CSceneManager* manager)
        : GBuildingNode(key, parent, manager)
    {
        // Set in the constructor, so that each node of this class blocks its point without a
        // property in the scene text.
        blocksPoint = true;
    }
    // A copy has to be made as CBlockerNode again; one made as a plain GBuildingNode would not run
    // the constructor that sets blocksPoint.
    krv::scene::CBaseNode* clone(krv::scene::CBaseNode* parent, krv::scene::CSceneManager* manager) override
    {
        return cloneAs<CBlockerNode>(parent, manager);
    }
};

// The function the node factory calls for the test's class name. The node starts without a parent
// or manager, and the caller takes it over.
krv::scene::CBaseNode* createBlocker(const krv::content::SContentKey& key)
{
    return new CBlockerNode(key, nullptr, nullptr);
}

// The node's name is the number of the level point it stands on. It goes into the XML as it is, so
// it must not hold characters that XML reserves.
std::string blockerText(const std::string& name)
{
    return "<SceneNode ClassOverride=\"GTestBlockerNode\" Type=\"ControlNode\"><Properties><string "
           "Name=\"Name\" "
           "Value=\"" +
           name + "\"/></Properties></SceneNode>\n";
}

TEST(GamePlaySceneBlockingTest, BlockersBlockTheirPointsAndOnesOffTheGraphAreSkipped)
{
    // This has to match the ClassOverride in blockerText, since the factory finds the class by
    // that name.
    const krv::core::CStringW className(u"GTestBlockerNode");
    game::test::FixtureFiles files = CGameHarness::minimalFixture();
    // Three blockers: "1" stands on a point of the path below, "99" is beyond its last point, and
    // "none" is no number and is reported as -1.
    files["assets/scenes/Scene1.kscn"] = CGameHarness::sceneText(
        "GGamePlayScene", CGameHarness::nodeText("SceneNode", "Scene", "",
                                                 CGameHarness::nodeText("BaseNode", "objects", "",
                                                                        blockerText("1") + blockerText("99") +
                                                                            blockerText("none"))));
    files["assets/scenes/Interface.kscn"] = CGameHarness::sceneText("BaseNode");
    files["assets/scenes/GameConfiguration.xml"] = "<Level/>";
    files["assets/scenes/graph/Level1Graph.xml"] = "<LevelPaths/>";
    // Three points with the IDs 0 to 2, one for each outcome checked at the end.
    files["assets/scenes/path/1_level_path.xml"] =
        "<LevelPaths><pos point=\"0 0 1\" ID=\"0\"/><pos point=\"10 0 1\" ID=\"1\"/><pos point=\"20 0 1\" "
        "ID=\"2\"/></LevelPaths>";
    CGameHarness game;
    game.useFixture(files);
    ASSERT_TRUE(game.start()) << game.log();
    // The class has to be registered before the level is entered, because loading the scene
    // creates the blockers through the factory.
    krv::CEngineServices::instance().getNodeFactory()->registerNodeClass(className, &createBlocker);
    // The result is kept and asserted only after the class is unregistered. A failed ASSERT
    // returns at once and would otherwise leave the class in the shared factory for later tests.
    const bool entered = game.enterLevel(0);
    krv::CEngineServices::instance().getNodeFactory()->unregisterNodeClass(className);
    ASSERT_TRUE(entered) << game.log();
    GGamePlayScene* level = game.playScene();
    ASSERT_NE(level, nullptr);
    // The blockers that stand on no point are still objects of the level; only the blocking skips
    // them.
    ASSERT_EQ(level->getObjectCount(), 3u);
    game::GGraphMov* graph = level->getGraph();
    ASSERT_EQ(graph->getPointCount(), 3u);
    // No blocker stands on point 0, so the update has to clear this mark. The fixed mark on point
    // 2 has no blocker either, but it has to survive.
    graph->getPoint(0)->setBlocked(true);
    graph->getPoint(2)->setFixedBlocked(true);
    level->updatePointBlocking();
    EXPECT_FALSE(graph->getPoint(0)->isBlocked());
    EXPECT_TRUE(graph->getPoint(1)->isBlocked());
    EXPECT_TRUE(graph->getPoint(2)->isBlocked());
    EXPECT_TRUE(game.logContains("A blocking object stands on no level point (99)")) << game.log();
    EXPECT_TRUE(game.logContains("A blocking object stands on no level point (-1)")) << game.log();
}

} // namespace
