#include <gtest/gtest.h>

#include <string>

#include "engine/content/ProfileManager.h"
#include "engine/core/NameRegistry.h"
#include "engine/properties/PropertyTypes.h"
#include "engine/scene/KeyFrameAnimator.h"
#include "engine/scene/NodeState.h"
#include "game/level/AchivController.h"
#include "game/objects/UniversalObjectNode.h"
#include "game/scenes/NewObjectScene.h"
#include "tests/game/objects/UniversalTestSupport.h"

namespace game::test
{
namespace
{

class MidKindsTest : public CUniversalLevelTest
{
protected:
    MidKindsTest()
    {
        extraFiles["assets/scenes/Interface.kscn"] =
            CGameHarness::sceneText("BaseNode", childText("building_salut", statesText({"work"})));
        extraFiles["assets/scenes/NewObjectScene.kscn"] = CGameHarness::sceneText("GNewObjectScene");
    }

    // The announcement the last completion opened over the level, or null.
    GNewObjectScene* announcement()
    {
        game.runFrames(2);
        return krv::scene::nodeCast<GNewObjectScene>(game.activeScene());
    }

    krv::scene::CBaseNode* hud(const char* name) const
    {
        return level->getInterfaceNode()->findChild(krv::core::CNameId(name), 1);
    }
};

// The second chain hands a kind whose script wants the common ending on through the third chain
// to the common ending; a kind of neither chain gets the common ending alone; a handled kind
// keeps its place in play and is not owned.
TEST_F(MidKindsTest, ChainEndsByTheScriptsResult)
{
    enter(objectText("hole", 1) + objectText("31lvl_robo", 2) + objectText("17lvl_part1", 3) +
          objectText("11lvl_controller", 4));
    const struct
    {
        int point;
        krv::s32 kind;
        bool ownedOnce;
    } cases[] = {{1, 39, true}, {2, 152, true}, {3, 190, true}, {4, 20, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        GUniversalObjectNode* object = at(c.point);
        ASSERT_EQ(game::code(object->getObjectType()), c.kind);
        object->setActive(true);
        level->updatePointBlocking();
        object->onWorkDone(nullptr);
        EXPECT_EQ(owned(c.kind), c.ownedOnce ? 1 : 0);
        EXPECT_EQ(object->isActive(), !c.ownedOnce);
        EXPECT_EQ(blocked(c.point), !c.ownedOnce);
    }
    // Each completion of a hole owns one more.
    at(1)->onWorkDone(nullptr);
    EXPECT_EQ(owned(39), 2);
    for (int point : {1, 3})
    {
        EXPECT_FALSE(at(point)->isVisible()) << point;
        EXPECT_FALSE(at(point)->getCanBeHit()) << point;
    }
    EXPECT_TRUE(at(2)->isVisible());
    EXPECT_TRUE(hasItem(190));
}

// Each completion of the controller moves the hero figure to the other side; a side that is
// neither stays as it is.
TEST_F(MidKindsTest, ControllerSwitchesSides)
{
    enter(objectText("11lvl_controller", 1, statesText({"evade_top", "evade_bottom"})));
    GUniversalObjectNode* controller = at(1);
    const struct
    {
        krv::f32 ratio;
        krv::f32 after;
        const char* state;
    } cases[] = {{1.0f, 0.0f, "evade_bottom"}, {0.0f, 1.0f, "evade_top"}, {0.5f, 0.5f, "evade_top"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.ratio);
        controller->row().ratio = c.ratio;
        controller->onWorkDone(nullptr);
        EXPECT_EQ(controller->row().ratio, c.after);
        EXPECT_EQ(game.stateAt("Scene/objects/1"), c.state);
    }
    EXPECT_EQ(owned(20), 0);
}

TEST_F(MidKindsTest, ArtefactPartIsRecordedAndAnnouncedOnce)
{
    beforeEntering = [this] { ASSERT_TRUE(game.usePlayer(u"Tester")); };
    enter(objectText("artef_part", 1, childText("name", childText("artef1_1"))) +
          objectText("artef_part", 2, childText("name", childText("artef2_3"))));
    // A part the player has seen announced before is not announced again.
    game.playerProfile()->setBool("artef1_1", true);
    at(1)->onWorkDone(nullptr);
    EXPECT_EQ(announcement(), nullptr);
    EXPECT_EQ(level->getAchievementController()->artefactPart, krv::core::CString("artef1_1"));

    at(2)->onWorkDone(nullptr);
    EXPECT_EQ(level->getAchievementController()->artefactPart, krv::core::CString("artef2_3"));
    for (int point : {1, 2})
    {
        EXPECT_FALSE(at(point)->isVisible()) << point;
        EXPECT_FALSE(at(point)->getCanBeHit()) << point;
    }
    EXPECT_TRUE(hasItem(179));
    EXPECT_EQ(owned(179), 2);
    EXPECT_EQ(hud("building_salut")->getPosition(), krv::core::CVector3d(220.0f, 400.0f, 1000.0f));
    EXPECT_EQ(hud("building_salut")->getCurrentState()->getName(), krv::core::CString("work"));
    GNewObjectScene* shown = announcement();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getObjectKind(), 1);
    EXPECT_EQ(shown->getObjectName(), krv::core::CString("artef2_3"));
}

// A part without a name is still taken off the map and owned, but nothing is recorded or
// announced for it, and the items panel has no picture to show for it.
TEST_F(MidKindsTest, ArtefactPartWithoutANameIsOnlyCollected)
{
    beforeEntering = [this] { ASSERT_TRUE(game.usePlayer(u"Tester")); };
    enter(objectText("artef_part", 1, childText("name")) + objectText("artef_part", 2));
    for (int point : {1, 2})
    {
        at(point)->onWorkDone(nullptr);
        EXPECT_FALSE(at(point)->isVisible()) << point;
    }
    EXPECT_TRUE(level->getAchievementController()->artefactPart.isEmpty());
    EXPECT_FALSE(hasItem(179));
    EXPECT_EQ(owned(179), 2);
    EXPECT_EQ(announcement(), nullptr);
}

// A spell at the bug: the level's spell flies to just right of it, the bug starts its next work
// at once and mana never goes below 0.
TEST_F(MidKindsTest, BugCastsASpellAndStartsAgain)
{
    const std::string flight =
        "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"cast\"/></Properties>"
        "<States><State Name=\"work\"><Animator Type=\"KeyFrame\"><Properties><vector3d Name=\"Position\" "
        "Value=\"0;0;0\"/></Properties><KeyFrame t=\"0\" Value0=\"0;0;0\"/><KeyFrame t=\"500\" "
        "Value0=\"1;1;1\"/></Animator></State></States></SceneNode>";
    enter(objectText("11lvl_controller", 1, childText("hero", statesText({"static", "cast"}))) +
              objectText("11lvl_bug", 4, childText("timing", childText("100"))),
          rowText("11lvl_bug", intText("need_mana", 3)), "", flight);
    level->setMana(2);
    GUniversalObjectNode* bug = at(4);
    bug->row().stage = 2;
    bug->setActive(false);
    bug->onWorkDone(nullptr);

    EXPECT_EQ(level->getMana(), 0u);
    const krv::core::CVector3d target(355.0f, 400.0f, 100.0f);
    krv::scene::CBaseNode* cast = game.findPath("Scene/cast");
    auto* animator = dynamic_cast<krv::scene::CKeyFrameAnimator*>(
        cast->findState(krv::core::CNameId("work"))->getAnimator(0));
    ASSERT_NE(animator, nullptr);
    auto* aim = dynamic_cast<krv::CPropertyDataVector3d*>(animator->getKeyFrames()[1].values[0].get());
    ASSERT_NE(aim, nullptr);
    EXPECT_EQ(aim->getValue(), target);
    EXPECT_EQ(game.stateAt("Scene/cast"), "work");
    EXPECT_EQ(game.stateAt("Scene/objects/1/hero"), "cast");
    EXPECT_EQ(hud("building_salut")->getPosition(), target);
    EXPECT_EQ(hud("building_salut")->getCurrentState()->getName(), krv::core::CString("work"));
    // Its own work start put it back in play for the next spell.
    EXPECT_EQ(bug->row().stage, 0);
    EXPECT_TRUE(bug->isActive());
    EXPECT_EQ(bug->getPhaseTimer(), 1.0f);
    EXPECT_EQ(bug->getWorkTime(), 5000);
    EXPECT_EQ(owned(191), 0);
}

} // namespace
} // namespace game::test
