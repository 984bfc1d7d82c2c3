#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/content/ProfileManager.h"
#include "engine/core/NameRegistry.h"
#include "engine/scene/NodeState.h"
#include "engine/scene/SceneNode.h"
#include "game/app/GameController.h"
#include "game/level/GamePlayScene.h"
#include "game/objects/BuildingNode.h"
#include "game/objects/CastleNode.h"
#include "game/objects/ObjectNode.h"
#include "game/objects/ObjectSkillNode.h"
#include "game/objects/WorkerNode.h"
#include "tests/game/support/GameHarness.h"

using game::test::CGameHarness;

namespace
{

krv::core::CNameId id(const char* text)
{
    return krv::core::CNameId(krv::core::CString(text));
}

// The sample's first level with a player, its clock not started yet.
struct SPlayedLevel
{
    void enter()
    {
        level = game.enterSampleLevel(0, u"Ann");
        ASSERT_NE(level, nullptr) << game.log();
        vein = level->getObjectAtPoint(1);
        ASSERT_NE(vein, nullptr);
    }

    krv::scene::CBaseNode* hud(const char* name) const
    {
        return level->getInterfaceNode()->findChild(id(name), 1);
    }

    bool veinOrdered() const { return vein->isMenuOpen(); }

    CGameHarness game;
    game::GGamePlayScene* level = nullptr;
    game::GObjectNode* vein = nullptr;
};

class GamePlayScenePressTest : public ::testing::Test, protected SPlayedLevel
{
protected:
    void SetUp() override { enter(); }
};

} // namespace

// Each pressed node against what the press did.
TEST(GamePlayScenePressTableTest, PressedNodeDecidesTheAction)
{
    const struct
    {
        const char* pressed;
        std::function<void(SPlayedLevel&)> check;
    } cases[] = {
        {"menu_button",
         [](SPlayedLevel& t)
         {
             t.game.runFrames(5);
             EXPECT_EQ(t.game.activeSceneClass(), "GGameMenuScene");
         }},
        {"break_button", [](SPlayedLevel& t) { EXPECT_TRUE(t.level->isBreakMode()); }},
        {"hero_golem_button",
         [](SPlayedLevel& t)
         {
             // The form's use is owned once, however often it is pressed.
             t.game.press("hero_golem_button");
             EXPECT_EQ(t.level->countOwnedTypes(115), 1);
         }},
        {"hero_human_button", [](SPlayedLevel& t) { EXPECT_EQ(t.level->getOwnedTypes().size(), 0u); }},
        {"11_inc_speed", [](SPlayedLevel& t)
         { EXPECT_TRUE(t.game.logContains("The level has no object of type 20 for \"11_inc_speed\"")); }},
        {"unknown_node", [](SPlayedLevel& t) { EXPECT_FALSE(t.veinOrdered()); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pressed);
        SPlayedLevel fresh;
        fresh.enter();
        // Nodes the sample's HUD lacks reach the scene as the press notifications of stray nodes
        // of that name; the HUD's own are clicked (the break button shows on levels with
        // buildings).
        krv::scene::CBaseNode* node = fresh.game.findNode(c.pressed);
        if (node == nullptr)
        {
            node = new krv::scene::CBaseNode(krv::content::SContentKey(), fresh.level->getSceneNode(),
                                             fresh.level->getSceneManager());
            node->release();
            node->setName(id(c.pressed));
            ASSERT_TRUE(fresh.game.postPressNode(node));
        }
        else
        {
            node->setVisible(true);
            ASSERT_TRUE(fresh.game.pressNode(node));
        }
        // Every press that reaches the scene starts the level.
        EXPECT_FALSE(fresh.level->isAwaitingFirstClick());
        c.check(fresh);
    }
}

TEST_F(GamePlayScenePressTest, MapObjectTakesThePressUnlessTheBuildPanelIsOpen)
{
    krv::scene::CBaseNode* panel = hud("build_panel");
    ASSERT_NE(panel, nullptr);
    panel->setVisible(true);
    level->setObjectMenuOpen(true);
    ASSERT_TRUE(game.pressNode(vein));
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(veinOrdered());
    // The panel closed, so the next press reaches the vein.
    ASSERT_TRUE(game.pressNode(vein));
    EXPECT_TRUE(veinOrdered());
}

// The briefing's boxes hold a blue potion (box 1) and two red ones (boxes 2 and 3); the HUD set-up
// names each slot after its potion, and the player presses that slot.
class GamePlayScenePotionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        game.useSampleData();
        ASSERT_TRUE(game.start()) << game.log();
        ASSERT_TRUE(game.usePlayer(u"Ann"));
        const char* const potions[] = {"blue", "red", "red"};
        for (krv::u32 box = 0; box < 3; ++box)
        {
            game.controller()->setSelectedPotion(box, id(potions[box]));
            game.playerProfile()->setString(krv::core::CString("current_potion").append(box + 1),
                                            potions[box]);
        }
        game.playerProfile()->save();
        ASSERT_TRUE(game.enterLevel(0)) << game.log();
        level = game.playScene();
        ASSERT_NE(level, nullptr);
        krv::scene::CBaseNode* hud = level->getInterfaceNode();
        for (krv::u32 i = 0; i < hud->getChildCount(); ++i)
        {
            krv::scene::CBaseNode* child = hud->getChild(i);
            if (child->getName() == id("blue"))
            {
                blue = child;
            }
            else if (child->getName() == id("red"))
            {
                (firstRed == nullptr ? firstRed : secondRed) = child;
            }
        }
        ASSERT_NE(blue, nullptr);
        ASSERT_NE(firstRed, nullptr);
        ASSERT_NE(secondRed, nullptr);
        haste = level->findSkillNode(game::GObjectSkillNode::SKILL_SPEED_POTION);
        ASSERT_NE(haste, nullptr);
    }

    // The box entries as saved.
    std::string saved(krv::u32 box)
    {
        EXPECT_TRUE(game.profiles()->loadUserProfiles());
        krv::CProfile* profile = game.profiles()->findProfile(u"Ann");
        return profile != nullptr
                   ? std::string(profile->getText(krv::core::CString("current_potion").append(box)).cStr())
                   : std::string();
    }

    std::string superAura() const
    {
        const krv::scene::CBaseNode* aura =
            level->getCastle()->getWorker(0)->getTemplateRoot()->findChild(id("super_aura_top"), 1);
        const krv::scene::CNodeState* state = aura != nullptr ? aura->getCurrentState() : nullptr;
        return state != nullptr ? std::string(state->getName().cStr()) : std::string();
    }

    CGameHarness game;
    game::GGamePlayScene* level = nullptr;
    krv::scene::CBaseNode* blue = nullptr;
    krv::scene::CBaseNode* firstRed = nullptr;
    krv::scene::CBaseNode* secondRed = nullptr;
    game::GObjectSkillNode* haste = nullptr;
};

TEST_F(GamePlayScenePotionTest, AUsedPotionEmptiesItsOwnBox)
{
    ASSERT_TRUE(game.pressNode(blue));
    EXPECT_FALSE(blue->isVisible());
    EXPECT_EQ(level->getMana(), game::GGamePlayScene::MANA_LIMIT);
    EXPECT_EQ(saved(1), "---");
    EXPECT_EQ(saved(2), "red");
    EXPECT_EQ(saved(3), "red");
    ASSERT_TRUE(game.pressNode(secondRed));
    EXPECT_FALSE(secondRed->isVisible());
    EXPECT_EQ(saved(2), "red");
    EXPECT_EQ(saved(3), "---");
}

// A speed potion that cannot run is not used up: without the mana for it, or while one runs.
TEST_F(GamePlayScenePotionTest, ASpeedPotionThatCannotRunStaysInItsSlot)
{
    level->setMana(0);
    ASSERT_TRUE(game.pressNode(firstRed));
    EXPECT_TRUE(firstRed->isVisible());
    EXPECT_EQ(haste->getActiveTime(), 0);
    EXPECT_EQ(saved(2), "red");
    EXPECT_NE(superAura(), "work");

    level->setMana(50);
    ASSERT_TRUE(game.pressNode(firstRed));
    EXPECT_FALSE(firstRed->isVisible());
    EXPECT_NE(haste->getActiveTime(), 0);
    EXPECT_EQ(saved(2), "---");
    EXPECT_EQ(superAura(), "work");
    EXPECT_EQ(level->getMana(), 40u);

    ASSERT_TRUE(game.pressNode(secondRed));
    EXPECT_TRUE(secondRed->isVisible());
    EXPECT_EQ(saved(3), "red");
    EXPECT_EQ(level->getMana(), 40u);

    // The workers' super aura goes off with the effect.
    ASSERT_TRUE(game.runUntil([&] { return haste->getActiveTime() == 0; }, 20000));
    EXPECT_EQ(superAura(), "stop");
}

TEST_F(GamePlayScenePressTest, NothingHappensOnceTheLevelIsWon)
{
    // The level's objective: ten metal.
    level->setAwaitingFirstClick(false);
    level->addMetal(10);
    game.runFrames(1);
    ASSERT_TRUE(level->isLevelWon());
    const krv::u32 food = level->getFood();
    ASSERT_TRUE(game.pressNode(vein));
    hud("break_button")->setVisible(true);
    ASSERT_TRUE(game.press("break_button"));
    EXPECT_FALSE(veinOrdered());
    EXPECT_FALSE(level->isBreakMode());
    EXPECT_EQ(level->getFood(), food);
}

TEST_F(GamePlayScenePressTest, FirstPressHidesTheStartTextEvenWhenIgnored)
{
    krv::scene::CBaseNode* startText = hud("start_level_text");
    ASSERT_TRUE(startText->isVisible());
    hud("build_panel")->setVisible(false);
    // A click on the ground at the left edge, which only the level's own layer takes.
    game.click(10, 300);
    game.runFrames(2);
    EXPECT_FALSE(startText->isVisible());
    EXPECT_FALSE(level->isAwaitingFirstClick());
}

// A build place's panel: a kind chosen, deselected, chosen again and confirmed.
TEST(GamePlaySceneBuildPanelTest, KindIsChosenAndConfirmedForTheBuildPlace)
{
    CGameHarness game;
    game::GGamePlayScene* level = game.enterSampleLevel(1, u"Ann");
    ASSERT_NE(level, nullptr) << game.log();
    game::GBuildingNode* place = nullptr;
    for (krv::u32 i = 0; i < level->getObjectCount() && place == nullptr; ++i)
    {
        auto* building = dynamic_cast<game::GBuildingNode*>(level->getObject(i));
        if (building != nullptr && building->getTemplateName() == krv::core::CString("build_place"))
        {
            place = building;
        }
    }
    ASSERT_NE(place, nullptr);
    level->setFood(1000);
    level->setWood(1000);
    level->setGold(1000);
    level->setStone(1000);
    ASSERT_TRUE(game.pressNode(place));
    krv::scene::CBaseNode* panel = level->getInterfaceNode()->findChild(id("build_panel"), 1);
    ASSERT_TRUE(panel->isVisible()) << game.log();
    // Confirming with no kind chosen is refused: the button takes no click and the panel stays open.
    EXPECT_FALSE(game.press("ok_building_button"));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(place->getPendingKind(), 0);
    ASSERT_TRUE(game.press("farm_button"));
    EXPECT_EQ(place->getPendingKind(), 5);
    ASSERT_TRUE(game.press("break_building_button"));
    EXPECT_EQ(place->getPendingKind(), 0);
    ASSERT_TRUE(game.press("farm_button"));
    ASSERT_TRUE(game.press("ok_building_button"));
    EXPECT_FALSE(panel->isVisible());
    // A farm takes one worker.
    game::GCastleNode* castle = level->getCastle();
    krv::s32 sent = static_cast<krv::s32>(castle->getWorkerJobs().size());
    for (krv::s32 i = 0; i < castle->getWorkerCount(); ++i)
    {
        sent += castle->getWorker(static_cast<krv::u32>(i))->getTarget() == place ? 1 : 0;
    }
    EXPECT_EQ(sent, 1);
}

// One click of the pointer on a button of the build panel or the HUD is one press of it: the
// level hears of it once, and the panel's Build builds once.
TEST(GamePlaySceneBuildPanelTest, EachClickOnAPanelOrHudButtonIsOnePress)
{
    CGameHarness game;
    game::GGamePlayScene* level = game.enterSampleLevel(1, u"Ann");
    ASSERT_NE(level, nullptr) << game.log();
    level->setFood(1000);
    level->setWood(1000);
    auto* place = dynamic_cast<game::GBuildingNode*>(level->getObjectAtPoint(1));
    ASSERT_NE(place, nullptr);
    ASSERT_TRUE(game.pressNode(place)) << game.pressFailure();
    const krv::u32 woodBefore = level->getWood();
    for (const char* button : {"farm_button", "break_building_button", "farm_button", "ok_building_button",
                               "hero_golem_button", "hero_human_button", "menu_button"})
    {
        SCOPED_TRACE(button);
        const std::string line = std::string("OnEventSceneNotifyPress ") + button + " ";
        const std::size_t before = game.logCount(line);
        ASSERT_TRUE(game.press(button)) << game.pressFailure();
        game.runFrames(30);
        EXPECT_EQ(game.logCount(line), before + 1);
    }
    // The farm was paid once: its price is 10 wood.
    EXPECT_EQ(level->getWood(), woodBefore - 10);
    EXPECT_EQ(game.activeSceneClass(), "GGameMenuScene");
}
