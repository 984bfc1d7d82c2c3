/*
 * Checks how a universal object gets its kind, its starting values and its place in play. Two
 * tests need no level: one builds a bare node, the other queries the static name table. The
 * fixture tests describe a level as scene text plus data rows, pass both to enter(), then read the
 * finished objects back by point number. The last test loads the sample data instead and completes
 * works in the order a player would, checking what each completion reveals or adds to the owned
 * counts.
 */
#include <gtest/gtest.h>

#include "engine/content/ContentKey.h"
#include "engine/content/ProfileManager.h"
#include "engine/scene/NodeState.h"
#include "game/objects/CastleNode.h"
#include "game/objects/UniversalObjectNode.h"
#include "tests/game/objects/UniversalTestSupport.h"

namespace game::test
{
namespace
{

// No level and null pointers are passed, so these are the values the constructor alone leaves.
// Set-up replaces them later: the work time of 4000, for example, becomes 6000 for a dam whose row
// says so.
TEST(UniversalObjectNodeTest, ClassInformationAndConstructedState)
{
    GUniversalObjectNode object(krv::content::SContentKey(), nullptr, nullptr);
    EXPECT_EQ(object.getClassId(), 1166);
    EXPECT_TRUE(object.isKindOf(1166));
    EXPECT_TRUE(object.isKindOf(GObjectNode::staticTypeId()));
    EXPECT_EQ(object.getClassName(), krv::core::CStringW(u"GUniversalObjectNode"));
    EXPECT_EQ(object.getTypeName(), krv::core::CStringW(u"GUniversalObjectNode"));
    EXPECT_EQ(object.getObjectType(), game::Kind::None);
    EXPECT_EQ(object.getPointIndex(), -1);
    EXPECT_EQ(object.getPhaseTimer(), 0.0f);
    EXPECT_EQ(object.getWorkTime(), 4000);
    EXPECT_FALSE(object.isActive());
    EXPECT_EQ(object.getTooltipKind(), game::Income::None);
    EXPECT_EQ(object.getLinkedNode(), nullptr);
}

TEST(UniversalObjectNodeTest, KindTableMatchesExactly)
{
    // Several names may share one kind, as gold_heap and heap both give 6, while one extra
    // character can change it: hay_place is 5 and hay_place2 is 13. A name the table doesn't hold
    // gives 100, and so does the empty string.
    const struct
    {
        const char* name;
        krv::s32 kind;
    } cases[] = {
        {"dam", 38},
        {"mana", 0},
        {"gold_heap", 6},
        {"heap", 6},
        {"hay_place", 5},
        {"hay_place2", 13},
        {"3lvl_cave", 44},
        {"19lvl_cave", 97},
        {"simple_box", 94},
        {"wood_box", 108},
        {"dinamit", 109},
        {"41lvl_apparat", 146},
        {"radiator_full", 66},
        {"dragon_sunduk", 198},
        {"34lvl_document", 226},
        {"17lvl_bridge", 41},
        // Neither letter case nor a trailing blank is forgiven.
        {"Dam", 100},
        {"dam ", 100},
        {"", 100},
        {"castle", 100},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(game::code(GUniversalObjectNode::kindOfTemplate(c.name)), c.kind) << c.name;
    }
}

// Adds nothing to the base fixture; it gives the tests below their own suite name.
class UniversalSetUpTest : public CUniversalLevelTest
{
};

TEST_F(UniversalSetUpTest, InitChoosesKindActivityTooltipAndBlocking)
{
    // The number given to each objectText is the point that at() and blocked() use later. The
    // unknown name at point 6 still yields a working object, of kind 100, that is active and
    // blocks its point.
    enter(objectText("dam", 1) + objectText("mana", 2) + objectText("dam_tree", 3) +
              objectText("3lvl_cave", 4) + objectText("red_flower", 5) + objectText("no_such_thing", 6),
          rowText("dam", intText("working_time", 6000)));
    const struct
    {
        int point;
        krv::s32 kind;
        bool active;
        krv::s32 tooltip;
    } cases[] = {
        {1, 38, true, 3}, {2, 0, false, 6}, {3, 42, true, 1},
        {4, 44, true, 5}, {5, 8, false, 5}, {6, 100, true, 5},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.point);
        GUniversalObjectNode* object = at(c.point);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(game::code(object->getObjectType()), c.kind);
        EXPECT_EQ(object->isActive(), c.active);
        // After entry a point is blocked exactly when its object is active, so one column serves
        // both checks.
        EXPECT_EQ(blocked(c.point), c.active);
        EXPECT_EQ(game::code(object->getTooltipKind()), c.tooltip);
    }
    EXPECT_EQ(at(1)->getWorkTime(), 6000);
}

TEST_F(UniversalSetUpTest, SetUpEntriesReadTheirChildren)
{
    // A number is carried as the name of a nested child: "turn" holding a child named "4" gives
    // stage 4. The "start_cow_quest" child alone decides that point 3 becomes a different kind
    // from point 4, which has the same template.
    enter(objectText("gold_heap", 1) + objectText("heap", 2) +
              objectText("hay_place", 3,
                         childText("start_cow_quest") + childText("turn", childText("4")) +
                             childText("active") + childText("points")) +
              objectText("hay_place", 4, childText("turn", childText("2"))) +
              objectText("tumbler", 5, childText("count", childText("7"))) +
              objectText("11lvl_dam", 6, childText("timing", childText("2500"))) +
              objectText("simple_bridge", 7) + objectText("41lvl_apparat", 8),
          rowText("gold_heap", intText("need_food", 3)) + rowText("heap", intText("need_food", 3)) +
              rowText("simple_bridge", ""));
    // Both rows say 3 and both objects have kind 6, yet only gold_heap ends with 15, so the
    // template name still matters after the kind is chosen.
    EXPECT_EQ(at(1)->row().need_food, 15);
    EXPECT_EQ(at(2)->row().need_food, 3);

    GUniversalObjectNode* questPlace = at(3);
    EXPECT_EQ(questPlace->getObjectType(), game::Kind::CowQuestHayPlace);
    EXPECT_FALSE(questPlace->isActive());
    EXPECT_EQ(questPlace->row().stage, 4);
    EXPECT_EQ(questPlace->row().need_object_count, 1);
    EXPECT_FALSE(game.findPath("Scene/objects/3/active")->isVisible());
    EXPECT_FALSE(game.findPath("Scene/objects/3/points")->isVisible());
    EXPECT_EQ(at(4)->getObjectType(), game::Kind::HayPlace);
    EXPECT_EQ(at(4)->row().stage, 2);
    EXPECT_EQ(at(4)->row().need_object_count, 1);

    EXPECT_EQ(at(5)->row().need_object_count, 7);
    EXPECT_EQ(at(6)->getWorkTime(), 2500);
    EXPECT_EQ(at(6)->getPhaseTimer(), 1.0f);
    EXPECT_EQ(at(7)->row().name, krv::core::CString("Stairs"));
    // No child supplies this stage; it comes from the template itself.
    EXPECT_EQ(at(8)->row().stage, 2);
}

// The scene file should give these children; without them the object starts with 0 and a
// warning instead of reading past the end of a child list.
TEST_F(UniversalSetUpTest, MissingSetUpChildrenGiveZeroAndAWarning)
{
    // Two forms of missing data are covered: hay_place has no "turn" at all, while tumbler has a
    // "count" with nothing inside. Both read as 0.
    enter(objectText("hay_place", 1) + objectText("tumbler", 2, childText("count")) +
          objectText("11lvl_ogre", 3) + objectText("41lvl_ded", 4) + objectText("artef_part", 5) +
          objectText("angry_cow", 6));
    EXPECT_EQ(at(1)->row().stage, 0);
    EXPECT_EQ(at(2)->row().need_object_count, 0);
    EXPECT_EQ(at(3)->getWorkTime(), 0);
    // A missing child doesn't always mean a zero work time: here 500 remains, and the cow below
    // keeps 10000.
    EXPECT_EQ(at(4)->getWorkTime(), 500);
    EXPECT_TRUE(at(4)->row().start_dialog);
    EXPECT_TRUE(at(5)->isVisible());
    EXPECT_EQ(at(6)->getLinkedNode(), nullptr);
    EXPECT_EQ(at(6)->getWorkTime(), 10000);
    for (const char* warning : {"no \"turn\" child", "no \"count\" child", "no \"timing\" child",
                                "no \"wave\" child", "no \"name\" child", "no walking \"cow\" child"})
    {
        EXPECT_TRUE(game.logContains(warning)) << warning;
    }
}

TEST_F(UniversalSetUpTest, ArtefactPartHidesWhenTheProfileHasIt)
{
    // The hook must be set before enter(), because visibility is decided during set-up from the
    // flag stored under the part's name. A failed ASSERT inside the lambda leaves only the lambda,
    // not the test.
    beforeEntering = [this]
    {
        ASSERT_TRUE(game.usePlayer(u"Tester"));
        game.playerProfile()->setBool("part_cup", true);
    };
    enter(objectText("artef_part", 1, childText("name", childText("part_cup"))) +
          objectText("artef_part", 2, childText("name", childText("part_ring"))));
    EXPECT_FALSE(at(1)->isVisible());
    EXPECT_TRUE(at(2)->isVisible());
    EXPECT_FALSE(at(2)->isActive());
}

} // namespace
} // namespace game::test

namespace game::test
{
namespace
{

// The sample's second level: a cave past the farm, and a box with dynamite under it.
TEST(UniversalSampleTest, SecondLevelHoldsACaveAndABoxOverDynamite)
{
    CGameHarness game;
    game.useSampleData();
    ASSERT_TRUE(game.start()) << game.log();
    // Level indexes start at 0, so 1 is the second level.
    ASSERT_TRUE(game.enterLevel(1)) << game.log();
    GGamePlayScene* level = game.playScene();
    ASSERT_NE(level, nullptr);
    // The cast gives null both when no object is found and when it has another class, so the
    // assertions below catch either case.
    auto* cave = dynamic_cast<GUniversalObjectNode*>(level->findObjectByType(game::Kind::Cave));
    auto* box = dynamic_cast<GUniversalObjectNode*>(level->findObjectByType(game::Kind::Box));
    auto* dynamite = dynamic_cast<GUniversalObjectNode*>(level->findObjectByType(game::Kind::Dynamite));
    ASSERT_NE(cave, nullptr);
    ASSERT_NE(box, nullptr);
    ASSERT_NE(dynamite, nullptr);
    EXPECT_EQ(cave->getPointIndex(), 8);
    EXPECT_EQ(cave->getWorkTime(), 3000);
    EXPECT_FALSE(level->getGraph()->isPathBlocked(level->getCastle()->getPointIndex(), 8));
    EXPECT_EQ(box->getPointIndex(), 9);
    EXPECT_FALSE(dynamite->isVisible());

    // Completion is called directly, without waiting out the work time. The box has to come first,
    // since finishing it is what makes the hidden dynamite visible.
    box->onWorkDone(nullptr);
    krv::scene::CBaseNode* picture = box->findChild(krv::core::CNameId("image"), 1);
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(picture->getCurrentState(), nullptr);
    EXPECT_EQ(picture->getCurrentState()->getName(), krv::core::CString("finish"));
    EXPECT_TRUE(dynamite->isVisible());
    dynamite->onWorkDone(nullptr);
    cave->onWorkDone(nullptr);
    // 109 and 44 are the codes the name table gives for dinamit and 3lvl_cave.
    EXPECT_EQ(level->countOwnedTypes(109), 1);
    EXPECT_EQ(level->countOwnedTypes(44), 1);
}

} // namespace
} // namespace game::test
