/*
 * Covers what the player brings into a level: artefacts, potions and skills, and what they do to
 * the HUD and the running level. The choices are made on the controller or in the profile before
 * the level is entered, because they are read while it is set up. Where a test must change the
 * scene itself first, it loads the scene file by hand, alters it, passes it to the scene manager
 * and runs two frames. Slots take the name of what they hold, so a potion's slot is found as "red"
 * or "blue" and no longer by its old name.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/content/ProfileManager.h"
#include "engine/core/ReferenceHolder.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/SpriteNode.h"
#include "game/app/GameController.h"
#include "game/app/SceneLoading.h"
#include "game/level/AchivController.h"
#include "game/level/GamePlayScene.h"
#include "game/level/GraphMov.h"
#include "game/level/LevelTutorial.h"
#include "game/objects/CastleNode.h"
#include "game/objects/HeroNode.h"
#include "tests/game/support/GameHarness.h"
#include "tests/game/support/TextLegibility.h"

namespace game::test
{
namespace
{

// A scripted object of a chosen type, put among the sample level's objects before it is set up.
class CTypedObject : public GObjectNode
{
public:
    // The type is written straight into the object, with an empty content key and no third
    // argument, so no content is needed to obtain an object of a given type.
    CTypedObject(krv::s32 type, krv::scene::CBaseNode* parent)
        : GObjectNode(krv::content::SContentKey(), parent, nullptr)
    {
        objectType = game::kindFromCode(type);
    }
    // Also answers to class 1166, so code that asks for that class by number accepts this object;
    // other numbers are left to the base class.
    bool isKindOf(krv::s32 classId) const override
    {
        return classId == 1166 || GObjectNode::isKindOf(classId);
    }
};

// The sample's first level with objects of the types the artefacts change.
class CArtefactTest : public ::testing::Test
{
protected:
    // The level is not entered through the harness, since the extra objects have to be in the list
    // before setScene, and the set-up that follows it, sees them.
    void SetUp() override
    {
        game.useSampleData();
        ASSERT_TRUE(game.start()) << game.log();
        game.controller()->setLevelIndex(0);
        scene.reset(game::loadSceneFile<GGamePlayScene>(game.controller()->getContentManager(),
                                                        u"scenes/Scene1.kscn"));
        ASSERT_TRUE(scene);
        // The list is taken from under "Scene", as the HUD has a node called "objects" as well.
        krv::scene::CBaseNode* list =
            scene->findChild(krv::core::CNameId("Scene"), 1)->findChild(krv::core::CNameId("objects"), 1);
        ASSERT_NE(list, nullptr);
        dam = add(38, list);
        bigDam = add(2, list);
        manaSource = add(0, list);
        hole = add(39, list);
        trees = add(133, list);
        ASSERT_TRUE(game.controller()->getSceneManager()->setScene(scene.get(),
                                                                   krv::scene::CSceneNode::stateNavTo()));
        // Two frames are run before the level is used, so that the scene change and set-up are
        // done when the castle is asked for.
        game.runFrames(2);
        level = game.playScene();
        ASSERT_EQ(level, scene.get());
        castle = level->getCastle();
        ASSERT_NE(castle, nullptr);
    }

    static CTypedObject* add(krv::s32 type, krv::scene::CBaseNode* list)
    {
        auto* object = new CTypedObject(type, list);
        // Gives up the creator's reference and leaves the object to the list it was attached to.
        // The returned pointer is therefore good only as long as the scene keeps that object.
        object->release();
        return object;
    }

    CGameHarness game;
    // Declared after the harness on purpose to keep: members are destroyed in reverse order, so
    // the scene is let go while the game still exists.
    krv::CReferenceHolder<GGamePlayScene> scene;
    GGamePlayScene* level = nullptr;
    GCastleNode* castle = nullptr;
    CTypedObject* dam = nullptr;
    CTypedObject* bigDam = nullptr;
    CTypedObject* manaSource = nullptr;
    CTypedObject* hole = nullptr;
    CTypedObject* trees = nullptr;
};

// Each artefact's effect on a running level with objects of the types the artefacts change.
TEST_F(CArtefactTest, EachArtefactTakesItsEffect)
{
    // Artefact 10 brings the food need down to 0, which would show nothing if the hole started at
    // 0.
    hole->setNeedFood(7);
    // From an empty stock, artefact 3 leaves exactly 20.
    level->setMana(0);
    const krv::u32 gold = level->getGold();
    GGraphMov* graph = level->getGraph();
    GHeroNode* hero = castle->getHero();
    ASSERT_NE(hero, nullptr);
    // Each case pairs an artefact's id with a question about its effect. The lambdas read the
    // level when called, so the same one serves before and after the artefact is applied.
    const struct
    {
        const char* id;
        std::function<bool()> taken;
    } cases[] = {
        {"1", [&] { return graph->experienceFactor == 1.1f; }},
        {"3", [&] { return level->getMana() == 20u; }},
        {"4", [&] { return hero->getSpeedBonus() == 0.2f; }},
        {"5", [&] { return graph->artefact5Active; }},
        {"6", [&] { return castle->getWorkerSpeedFactor() == 1.1f; }},
        {"7", [&] { return graph->artefact7Active; }},
        {"8",
         [&]
         {
             // One artefact changes two object types, so both dams must carry the new count along
             // with the graph's flag.
             return graph->artefact8Active && dam->getDescriptor().income_resource_count == 2 &&
                    bigDam->getDescriptor().income_resource_count == 2;
         }},
        {"9", [&] { return manaSource->getDescriptor().income == 15; }},
        {"10", [&] { return hole->getDescriptor().need_food == 0; }},
        {"11", [&] { return graph->artefact11Active; }},
        {"12", [&] { return graph->artefact12Active; }},
        {"13", [&] { return level->getGold() == gold + 3u; }},
        {"14", [&] { return trees->getDescriptor().income == 2; }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        // The artefacts pile up on one level, so this check makes sure an earlier one has not
        // already brought about the effect under test.
        EXPECT_FALSE(c.taken());
        level->applyArtefact(krv::core::CNameId(c.id));
        EXPECT_TRUE(c.taken());
    }
}

// Starting at 95, artefact 3 would bring 115, so the stock stops at MANA_LIMIT. The ids after it
// lie outside the known numbers or are no numbers; the experience factor and the gold would betray
// artefact 1 or 13.
TEST_F(CArtefactTest, UnknownArtefactsAndMissingTargetsChangeNothing)
{
    const krv::u32 gold = level->getGold();
    level->setMana(95);
    level->applyArtefact(krv::core::CNameId("3"));
    EXPECT_EQ(level->getMana(), GGamePlayScene::MANA_LIMIT);
    for (const char* id : {"0", "15", "-1", "../3", ""})
    {
        level->applyArtefact(krv::core::CNameId(id));
    }
    EXPECT_EQ(level->getGraph()->experienceFactor, 1.0f);
    EXPECT_EQ(level->getGold(), gold);
}

} // namespace
} // namespace game::test

namespace game::test
{
namespace
{

// Gives null when nothing in the HUD has the name, which the tests use to see that a slot has been
// renamed.
krv::scene::CBaseNode* hudChild(GGamePlayScene* level, const char* name)
{
    return level->getInterfaceNode()->findChild(krv::core::CNameId(name), 1);
}

// Placed potions close up from the left; an empty artefact entry keeps its slot number.
TEST(LevelEquipmentSlotsTest, PotionsCloseUpAndArtefactsKeepTheirSlots)
{
    CGameHarness game;
    game.useSampleData();
    ASSERT_TRUE(game.start()) << game.log();
    GGameController* controller = game.controller();
    // "---" stands for a box without a potion, so only the third box holds one.
    controller->setSelectedPotion(0, krv::core::CNameId("---"));
    controller->setSelectedPotion(1, krv::core::CNameId("---"));
    controller->setSelectedPotion(2, krv::core::CNameId("red"));
    // The list is emptied first so that the position of each entry, and with it the slot number,
    // is known: "-1" is the first, artefact 3 the second and the path the third.
    controller->getSelectedArtefacts().clear();
    for (const char* id : {"-1", "3", "../../settings"})
    {
        controller->getSelectedArtefacts().pushBack(krv::core::CNameId(id));
    }
    ASSERT_TRUE(game.enterLevel(0)) << game.log();
    GGamePlayScene* level = game.playScene();
    ASSERT_NE(level, nullptr);

    krv::scene::CBaseNode* red = hudChild(level, "red");
    ASSERT_NE(red, nullptr);
    EXPECT_TRUE(red->isVisible());
    // The potion chosen in the third box stands at the leftmost place. Its slot is the former
    // "potion3", which is why that name is no longer found, while "potion1" keeps its name and
    // stays hidden.
    EXPECT_EQ(red->getPosition(), krv::core::CVector3d(720.0f, 640.0f, 0.0f));
    EXPECT_TRUE(red->findChild(krv::core::CNameId("red"), 1)->isVisible());
    EXPECT_EQ(hudChild(level, "potion3"), nullptr);
    EXPECT_FALSE(hudChild(level, "potion1")->isVisible());

    EXPECT_FALSE(hudChild(level, "artef1")->isVisible());
    // This is the slot of artefact 3, second in the list. The plain "artef3" below is the third
    // slot, so the two names must not be mixed up.
    krv::scene::CBaseNode* second = hudChild(level, "hero_artef3");
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->isVisible());
    EXPECT_NE(krv::scene::nodeCast<krv::scene::CSpriteNode>(second->findChild(krv::core::CNameId("image"), 1))
                  ->getAtlasTexture(),
              nullptr);
    // A name that is no artefact is neither loaded nor applied.
    EXPECT_NE(hudChild(level, "artef3"), nullptr);
    EXPECT_FALSE(hudChild(level, "artef3")->isVisible());
    // Artefact 3 was applied on entering the level: its 20 mana are there without a call from the
    // test.
    EXPECT_EQ(level->getMana(), 20u);
    EXPECT_FALSE(level->getAchievementController()->setupFlag);
}

// Level 6's first hint asks for a potion from its slot: the tutorial arrow stands under the first
// slot, its tip at the potion, not on a map object.
TEST(LevelEquipmentSlotsTest, TheLevelSixPotionHintPointsAtTheFirstPotionSlot)
{
    CGameHarness game;
    game.useSampleData();
    ASSERT_TRUE(game.start()) << game.log();
    ASSERT_TRUE(game.usePlayer(u"Ann"));
    // As the briefing's play button leaves it after the potion hint.
    game.playerProfile()->setBool("potion_hint", true);
    game.controller()->setSelectedPotion(0, krv::core::CNameId("blue"));
    // Levels are counted from 0, so index 5 is level 6.
    ASSERT_TRUE(game.enterLevel(5)) << game.log();
    GGamePlayScene* level = game.playScene();
    ASSERT_NE(level, nullptr);
    // The first click on the ground starts the level and its tutorial.
    game.click(10, 300);
    game.runFor(1000);
    krv::scene::CBaseNode* slot = hudChild(level, "blue");
    krv::scene::CBaseNode* arrow = hudChild(level, "tutorial");
    ASSERT_TRUE(slot != nullptr && slot->isVisible());
    ASSERT_TRUE(arrow != nullptr && arrow->isVisible());
    // The bottle's picture in the slot.
    krv::scene::CBaseNode* bottle = slot->findChild(krv::core::CNameId("blue"), 1);
    ASSERT_NE(bottle, nullptr);
    const krv::core::CVector3d at = arrow->getPosition();
    // The bottle's position is relative to its slot, so the two are added to get it into the same
    // coordinates as the slot and the arrow.
    const krv::core::CVector3d potion = slot->getPosition() + bottle->getPosition();
    // The arrow's middle is compared, not its left edge, so it has to lie within the bottle's
    // width whatever the width of the arrow.
    const float middle = at.x + arrow->getBounds().x / 2.0f;
    EXPECT_GT(middle, potion.x);
    EXPECT_LT(middle, potion.x + bottle->getBounds().x);
    // The picture's tip is at its top: just under the bottle.
    EXPECT_GE(at.y, potion.y + bottle->getBounds().y - 4.0f);
    EXPECT_LE(at.y, potion.y + bottle->getBounds().y + 12.0f);

    // Drunk, it leaves the longer praise in the hint, which wraps inside its panel.
    ASSERT_TRUE(game.pressNode(slot)) << game.pressFailure();
    game.runFrames(3);
    krv::scene::CBaseNode* hint = hudChild(level, "tutorial_list");
    ASSERT_TRUE(hint != nullptr && hint->isVisible());
    EXPECT_EQ(game.textAt("Scene/Interface/tutorial_list/text"),
              "Well done! Take potions from the hero book into the next levels.");
    EXPECT_EQ(CTextLegibility::overflowingTexts(hint), "");
}

// A scripted scene hides every placed potion, two slots holding the same potion included.
TEST(LevelEquipmentSlotsTest, ScriptedSceneHidesEveryPlacedPotion)
{
    CGameHarness game;
    game.useSampleData();
    ASSERT_TRUE(game.start()) << game.log();
    for (krv::u32 box = 0; box < 3; ++box)
    {
        // Boxes 0 and 2 get the same potion, so two slots end up with the same name, "blue".
        game.controller()->setSelectedPotion(box, krv::core::CNameId(box == 1 ? "red" : "blue"));
    }
    ASSERT_TRUE(game.enterLevel(0)) << game.log();
    GGamePlayScene* level = game.playScene();
    ASSERT_NE(level, nullptr);
    krv::core::CArray<krv::scene::CBaseNode*> slots;
    krv::scene::CBaseNode* hud = level->getInterfaceNode();
    // The children are walked one by one because a search by name yields a single node and would
    // miss the second "blue". Hidden ones are left out, so the count of 3 proves that the slots
    // were showing before the script starts.
    for (krv::u32 i = 0; i < hud->getChildCount(); ++i)
    {
        krv::scene::CBaseNode* child = hud->getChild(i);
        const krv::core::CString name(child->getName().str());
        if ((name == "blue" || name == "red") && child->isVisible())
        {
            slots.pushBack(child);
        }
    }
    ASSERT_EQ(slots.size(), 3u);
    ASSERT_NE(level->getTutorial(), nullptr);
    // The pointers were gathered beforehand, so the check below covers exactly the slots that were
    // visible.
    level->getTutorial()->startScript();
    for (krv::u32 i = 0; i < slots.size(); ++i)
    {
        EXPECT_FALSE(slots[i]->isVisible()) << i;
    }
}

// The level set-up runs before the skills bar: buttons hidden then stay hidden once the bar is made.
TEST(LevelEquipmentSlotsTest, SkillButtonsHiddenBeforeTheSkillsBarStayHidden)
{
    CGameHarness game;
    game.useSampleData();
    ASSERT_TRUE(game.start()) << game.log();
    ASSERT_TRUE(game.profiles()->addProfile(u"Ann"));
    ASSERT_TRUE(game.profiles()->setCurrentProfile(u"Ann"));
    // Both skills are put into the profile before the scene is set up, so that their buttons are
    // among those made.
    game.playerProfile()->setInt("human_skill_grow", 1);
    game.playerProfile()->setInt("human_skill_worker", 1);
    game.controller()->setLevelIndex(0);
    krv::CReferenceHolder<GGamePlayScene> scene(
        game::loadSceneFile<GGamePlayScene>(game.controller()->getContentManager(), u"scenes/Scene1.kscn"));
    ASSERT_TRUE(scene);
    // Called while the scene is loaded but not yet handed to the scene manager, so the request to
    // hide comes before the buttons exist and has to be remembered.
    scene->hideSkillButtons();
    ASSERT_TRUE(
        game.controller()->getSceneManager()->setScene(scene.get(), krv::scene::CSceneNode::stateNavTo()));
    game.runFrames(2);
    ASSERT_EQ(game.playScene(), scene.get());
    // Three skills show that the bar has been made, so the buttons are hidden because of the
    // earlier call and not because there is no bar.
    ASSERT_EQ(scene->getSkills().size(), 3u);
    for (const char* name : {"human_skill_grow_button", "human_skill_worker_button"})
    {
        ASSERT_NE(game.findNode(name), nullptr) << name;
        EXPECT_FALSE(game.findNode(name)->isVisible()) << name;
    }
}

} // namespace
} // namespace game::test
