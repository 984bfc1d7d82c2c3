/*
 * Runs the scripted steps of universal objects with high kind numbers by calling onWorkDone()
 * directly, without sending a worker. Each test enters a level made of object, row and objective
 * texts, then finishes an object once or several times. The object's stage, or its descriptor,
 * carries the progress from one call to the next, so the order of the calls matters. The results
 * are read from the dialogue asked for, the shown objectives, the child nodes, the items panel and
 * the owned counts, where a finished object is counted under its own kind.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/ProfileManager.h"
#include "game/level/AchivController.h"
#include "game/objects/ObjectResourceNode.h"
#include "game/objects/UniversalObjectNode.h"
#include "tests/game/objects/UniversalScriptTestSupport.h"

namespace game::test
{
namespace
{

using HighKindsTest = CUniversalScriptTest;

// A kind without a script of its own, and the loaded robot finished once more, take the common
// ending.
TEST_F(HighKindsTest, KindsWithoutAStepTakeTheCommonEnding)
{
    enter(objectText("18lvl_turtle", 1) + objectText("40lvl_robo_arcade", 2));
    at(1)->onWorkDone(nullptr);
    EXPECT_FALSE(blocked(1));
    EXPECT_EQ(owned(213), 1);
    // Jumps over the charging and loading steps, which leave the robot in play; from stage 2 the
    // next finish frees the point and counts kind 192.
    at(2)->setStage(2);
    at(2)->onWorkDone(nullptr);
    EXPECT_FALSE(blocked(2));
    EXPECT_EQ(owned(192), 1);
}

// The robot is charged, then asks for three dynamite; loaded, it raises the alarm. It stays in
// play after both.
TEST_F(HighKindsTest, AlternativeRobotIsChargedThenLoaded)
{
    // The first objective group holds the 192 that the charging step completes. The second holds
    // two more, and each of the robot's two steps brings one of them into view, so shownKinds()
    // goes from two entries to three.
    enter(
        objectText("40lvl_robo_arcade", 1,
                   partText("image", {"full"}) + partText("light", {"on"}) + childText("dinamit", "", false)),
        rowText("40lvl_robo_arcade", intText("need_food", 5) + intText("need_gold", 6)),
        scriptObjectivesText({192}, {192, 192}));
    GUniversalObjectNode* robot = at(1);
    robot->onWorkDone(nullptr);
    EXPECT_EQ(stateAt(1, "image"), "full");
    EXPECT_EQ(stateAt(1, "light"), "on");
    EXPECT_TRUE(objectiveDone(192));
    EXPECT_EQ(shownKinds(), (std::vector<int>{192, 192}));
    // The price is replaced, not added to: the food and gold of the first step are cleared, and
    // three objects of type 109 are asked for instead. The row's stage of 1 makes the next finish
    // take the loading step.
    EXPECT_EQ(robot->row().need_food, 0);
    EXPECT_EQ(robot->row().need_gold, 0);
    EXPECT_EQ(robot->row().need_object_type, 109);
    EXPECT_EQ(robot->row().need_object_count, 3);
    EXPECT_EQ(robot->row().stage, 1);
    EXPECT_FALSE(shown(1, "dinamit"));

    // Delivers one more than needed, so the checks can tell taking three from taking all: 4 - 3
    // leaves 1 both in the owned count and in the panel.
    deliver(109, 4);
    robot->onWorkDone(nullptr);
    EXPECT_EQ(level->getAchievementController()->roboCount, 1);
    EXPECT_TRUE(shown(1, "dinamit"));
    EXPECT_EQ(owned(109), 1);
    EXPECT_EQ(items(109), 1);
    EXPECT_EQ(shownKinds(), (std::vector<int>{192, 192, 192}));
    EXPECT_FALSE(robot->getCanBeHit());
    EXPECT_TRUE(tutorialSceneAsked());
    EXPECT_TRUE(robot->isActive());
    // Kind 192 stays uncounted because neither step takes the common ending.
    EXPECT_EQ(owned(192), 0);
}

// Objects taken into the items panel; the documents also count one document collected each.
TEST_F(HighKindsTest, CollectedObjects)
{
    // The kind is what the owned count records and the item is what lands in the panel. They are
    // equal except for 37lvl_cat, which is counted as 222 but collected as item 16. The last field
    // tells whether the object can still be hit afterwards.
    const struct
    {
        const char* templateName;
        krv::s32 kind;
        krv::s32 item;
        bool clickable;
    } cases[] = {
        {"38lvl_ball", 193, 193, false},     {"29lvl_egg", 221, 221, false},
        {"34lvl_pasport", 224, 224, false},  {"34lvl_visa", 225, 225, false},
        {"34lvl_document", 226, 226, false}, {"17lvl_kid", 216, 216, true},
        {"37lvl_cat", 222, 16, true},
    };
    // Points are handed out in row order from 1, and the second loop counts the same way, so
    // at(point) is the object of the current row.
    std::string objects;
    int point = 1;
    for (const auto& row : cases)
    {
        objects += objectText(row.templateName, point++);
    }
    enter(objects);
    point = 1;
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.templateName);
        GUniversalObjectNode* object = at(point++);
        // Switched on first, so that the inactive state checked below is the work of onWorkDone().
        object->setActive(true);
        object->onWorkDone(nullptr);
        EXPECT_FALSE(object->isVisible());
        EXPECT_EQ(object->getCanBeHit(), row.clickable);
        EXPECT_EQ(items(row.item), 1);
        // The panel holds six kinds; room for the next row.
        level->removeInventoryItems(game::itemFromCode(row.item), 0xFFFFFFFFu);
        EXPECT_FALSE(object->isActive());
        EXPECT_EQ(owned(row.kind), 1);
    }
    // Three of the seven rows are documents, 34lvl_pasport, 34lvl_visa and 34lvl_document, and
    // each adds one to 227 besides its own kind.
    EXPECT_EQ(owned(227), 3);
}

// The chest opens one step to the left into piles of one of the four first resources, sized by
// the dragon's flight skill; without that skill it still opens, empty.
TEST_F(HighKindsTest, DragonChestDropsPilesOfTheFlightSkill)
{
    // The skill has to be in the current profile before the level is entered, since the level's
    // skill node is looked up right after. An ASSERT that fails in here leaves the lambda, not the
    // test body.
    beforeEntering = [this]()
    {
        ASSERT_TRUE(game.profiles()->addProfile(u"Ann"));
        ASSERT_TRUE(game.profiles()->setCurrentProfile(u"Ann"));
        game.playerProfile()->setInt("dragon_skill_fly", 1);
    };
    // Eight chests instead of one give the choice of resource room to vary, which the check on
    // differ relies on.
    std::string chests;
    for (int point = 1; point <= 8; ++point)
    {
        chests += objectText("dragon_sunduk", point);
    }
    // The row gives the size of the loot: income is the amount in each pile and
    // income_resource_count the piles per chest. Eight chests with 2 piles make the 16 expected,
    // each holding 7.
    enter(chests, rowText("dragon_skill_fly", intText("income", 7) + intText("income_resource_count", 2)));
    ASSERT_NE(level->findSkillNode(6), nullptr);
    for (int point = 1; point <= 8; ++point)
    {
        const float x = at(point)->getPosition().x;
        at(point)->onWorkDone(nullptr);
        EXPECT_EQ(at(point)->getPosition().x, x - 1.0f) << point;
        EXPECT_FALSE(at(point)->getCanBeHit()) << point;
    }
    const krv::core::CArray<GObjectResourceNode*>& piles = level->getPiles();
    ASSERT_EQ(piles.size(), 16u);
    bool differ = false;
    for (krv::u32 i = 0; i < piles.size(); ++i)
    {
        // Codes 0 to 3 are the four first resources; anything outside would be a pile the chest
        // must not drop.
        EXPECT_GE(game::code(piles[i]->getResourceKind()), 0) << i;
        EXPECT_LE(game::code(piles[i]->getResourceKind()), 3) << i;
        EXPECT_EQ(piles[i]->getAmount(), 7) << i;
        differ = differ || piles[i]->getResourceKind() != piles[0]->getResourceKind();
    }
    EXPECT_TRUE(differ);
    EXPECT_EQ(owned(198), 8);
}

TEST_F(HighKindsTest, DragonChestWithoutTheFlightSkill)
{
    // Neither the profile nor the skill row is set up here, so there are no piles, yet the chest
    // is still used up and counted under 198.
    enter(objectText("dragon_sunduk", 1));
    at(1)->onWorkDone(nullptr);
    EXPECT_EQ(level->getPiles().size(), 0u);
    EXPECT_FALSE(at(1)->getCanBeHit());
    EXPECT_EQ(owned(198), 1);
}

// The pirate sets its price at the first talk and leaves after the payment; only on level 27
// does it ask for the guns and free the teleport.
TEST_F(HighKindsTest, PirateOfLevels14And27)
{
    const std::string pirate = childText("mark") + childText("bubble", "", false);
    // Two pirates of the same template share one level: point 1 plays the level 14 script and
    // point 2 the level 27 one, each from its first talk. The teleport on point 3 is common to
    // both.
    enter(objectText("14lvl_pirate", 1, pirate) + objectText("14lvl_pirate", 2, pirate) +
              objectText("14lvl_teleport", 3),
          "", scriptObjectivesText({204}, {204, 129, 204, 18, 18}));
    GUniversalObjectNode* teleport = at(3);
    // Locked by hand, so that the checks show which pirate frees it: it is still locked after the
    // first has left and open after the second has.
    teleport->setCanBeHit(false);

    // Changes the level number the script goes by without entering the level again. Owned counts
    // and shown objectives therefore run on from one pirate to the next: kind 204 ends at 2.
    onLevel(1014);
    at(1)->onWorkDone(nullptr);
    EXPECT_EQ(dialogue(), "Level14_Pirate_arcade");
    EXPECT_EQ(at(1)->row().need_gold, 20);
    EXPECT_EQ(at(1)->row().need_metal, 12);
    EXPECT_EQ(at(1)->row().need_object_type, 100);
    EXPECT_FALSE(shown(1, "mark"));
    EXPECT_TRUE(shown(1, "bubble"));
    EXPECT_TRUE(objectiveDone(204));
    EXPECT_EQ(shownKinds(), (std::vector<int>{204, 204}));
    EXPECT_TRUE(at(1)->isActive());
    // The same call now means payment: the first talk left the pirate active with its price set,
    // and this one says the farewell line, hides it and counts it.
    at(1)->onWorkDone(nullptr);
    EXPECT_EQ(dialogue(), "Level14_Pirate_1_arcade");
    EXPECT_FALSE(at(1)->isVisible());
    EXPECT_FALSE(at(1)->getCanBeHit());
    EXPECT_FALSE(teleport->getCanBeHit());
    EXPECT_EQ(shownKinds(), (std::vector<int>{204, 204, 18}));
    EXPECT_EQ(owned(204), 1);

    onLevel(1027);
    at(2)->onWorkDone(nullptr);
    EXPECT_EQ(dialogue(), "Level27_Pirate_arcade");
    EXPECT_EQ(at(2)->row().need_wood, 50);
    EXPECT_EQ(at(2)->row().need_stone, 50);
    EXPECT_EQ(at(2)->row().need_object_type, 129);
    EXPECT_EQ(at(2)->row().need_object_count, 2);
    // The level 27 talk adds two objectives, 129 for the guns and then 204, where the level 14
    // talk added one.
    EXPECT_EQ(shownKinds(), (std::vector<int>{204, 204, 18, 129, 204}));
    at(2)->onWorkDone(nullptr);
    EXPECT_EQ(dialogue(), "Level27_Pirate_1_arcade");
    EXPECT_TRUE(teleport->getCanBeHit());
    EXPECT_EQ(owned(204), 2);
}

TEST_F(HighKindsTest, Level7WomanOpensTheHayPlaces)
{
    const std::string marks =
        childText("turn", childText("1")) + childText("points", "", false) + childText("active", "", false);
    enter(objectText("7lvl_woman", 1, childText("mark")) + objectText("hay_place", 2, marks) +
              objectText("hay_place", 3, marks) + objectText("hay_place", 4, marks),
          "", scriptObjectivesText({}, {10}));
    // Retypes the third hay place, so the loop below proves that the woman opens places of this
    // kind as well as those keeping the type of their template.
    at(4)->setObjectType(game::Kind::CowQuestHayPlace);
    at(1)->onWorkDone(nullptr);
    EXPECT_EQ(dialogue(), "Level7_Woman");
    EXPECT_FALSE(shown(1, "mark"));
    EXPECT_FALSE(at(1)->getCanBeHit());
    // The first objective group is empty, so the 10 in the list can come only from the woman's
    // talk.
    EXPECT_EQ(shownKinds(), std::vector<int>{10});
    for (int point = 2; point <= 4; ++point)
    {
        EXPECT_TRUE(shown(point, "points")) << point;
        EXPECT_TRUE(shown(point, "active")) << point;
    }
    EXPECT_EQ(owned(209), 1);
}

// The altar's first step clears the crabs and asks for stone cast by the human, and stops the
// countdown of its health bar; the second fills it.
TEST_F(HighKindsTest, Level18AltarClearsTheCrabsThenFills)
{
    enter(objectText("18lvl_altar", 1,
                     childText("crab1") + childText("crab2") + childText("crab3") + childText("health") +
                         childText("image_health") + childText("image") + childText("image_full", "", false) +
                         partText("wind", {"start"}) + partText("end_anim1", {"work"})),
          rowText("18lvl_altar", intText("need_food", 9)));
    GUniversalObjectNode* altar = at(1);
    // Stands for a countdown in progress; without a value other than zero the later check for 0
    // would prove nothing.
    altar->setPhaseTimer(500.0f);
    altar->onWorkDone(nullptr);
    for (const char* name : {"crab1", "crab2", "crab3", "health", "image_health"})
    {
        EXPECT_FALSE(shown(1, name)) << name;
    }
    // The food price of 9 from the row is replaced by 15 stone. A bonus_hero of 0 together with
    // the "cast1_" prefix makes this a job for the human form.
    EXPECT_EQ(altar->row().need_food, 0);
    EXPECT_EQ(altar->row().need_stone, 15);
    EXPECT_EQ(altar->row().bonus_hero, 0);
    EXPECT_EQ(altar->row().prefix_text, krv::core::CString("cast1_"));
    EXPECT_EQ(altar->row().stage, 1);
    // The two steps are counted under different kinds: clearing the crabs adds 211 while the altar
    // stays active, and 210 is added only when it is filled.
    EXPECT_EQ(owned(211), 1);
    EXPECT_EQ(altar->getPhaseTimer(), 0.0f);
    EXPECT_TRUE(altar->isActive());
    EXPECT_EQ(owned(210), 0);

    altar->onWorkDone(nullptr);
    EXPECT_FALSE(shown(1, "image"));
    EXPECT_TRUE(shown(1, "image_full"));
    EXPECT_EQ(stateAt(1, "wind"), "start");
    EXPECT_EQ(stateAt(1, "end_anim1"), "work");
    EXPECT_FALSE(altar->getCanBeHit());
    EXPECT_EQ(owned(210), 1);
}

// The depth of "image" tells the recruit; an unknown depth talks not but still sets the price,
// and boards without a seat on the ship.
TEST_F(HighKindsTest, RecruitsTalkByTheirImageDepthAndBoard)
{
    // Depths 5 to 8 choose recruits 1 to 4, and the rows stand in that order, so a recruit's point
    // is also the number of its seat on the ship. Depth 9 matches no recruit and has null for both
    // talks.
    const struct
    {
        float depth;
        const char* firstTalk;
        const char* boarding;
    } cases[] = {
        {5.0f, "Level25_1_Recruit", "Level25_11_Recruit"},
        {6.0f, "Level25_2_Recruit", "Level25_22_Recruit"},
        {7.0f, "Level25_3_Recruit", "Level25_33_Recruit"},
        {8.0f, "Level25_4_Recruit", "Level25_44_Recruit"},
        {9.0f, nullptr, nullptr},
    };
    std::string objects;
    int point = 1;
    for (const auto& row : cases)
    {
        objects += objectText("26lvl_recruit", point++, depthChild("image", row.depth) + childText("mark"));
    }
    // The ship goes beside the objects with four hidden seats, so a visible seat later shows that
    // boarding switched it on.
    enter(objects, rowText("26lvl_recruit", "<bool Name=\"start_dialog\" Value=\"true\"/>"), "",
          childText("ship", childText("1", "", false) + childText("2", "", false) +
                                childText("3", "", false) + childText("4", "", false)));
    point = 1;
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.depth);
        GUniversalObjectNode* recruit = at(point);
        // Switched off first, so that being active after the talk is a result of the talk: the
        // recruit has to stay usable for the payment.
        recruit->setActive(false);
        recruit->onWorkDone(nullptr);
        EXPECT_EQ(dialogue(), row.firstTalk != nullptr ? row.firstTalk : "");
        EXPECT_EQ(recruit->row().need_food, 10);
        EXPECT_EQ(recruit->row().need_gold, 20);
        EXPECT_TRUE(recruit->isActive());
        EXPECT_FALSE(recruit->row().start_dialog);
        EXPECT_FALSE(shown(point, "mark"));

        recruit->onWorkDone(nullptr);
        EXPECT_EQ(dialogue(), row.boarding != nullptr ? row.boarding : "");
        // The ship has no seat "5", so the fifth recruit is left out here; looking the seat up
        // would give no node to ask.
        if (row.boarding != nullptr)
        {
            EXPECT_TRUE(
                findDirectChild(findDirectChild(level->getSceneNode(), "ship"), std::to_string(point).c_str())
                    ->isVisible());
        }
        EXPECT_FALSE(recruit->isVisible());
        // Each recruit adds one to the shared kind 218 when it boards, so the count equals the
        // number of points handled so far, the one without a seat included.
        EXPECT_EQ(owned(218), point);
        ++point;
    }
}

TEST_F(HighKindsTest, Level21WomanGivesTheQuestThenTakesTheCrystals)
{
    enter(objectText("21lvl_woman", 1, childText("mark")), "", scriptObjectivesText({220}, {114}));
    GUniversalObjectNode* woman = at(1);
    woman->onWorkDone(nullptr);
    // The first talk switches the woman off and frees her point, much like an ending, but she is
    // not counted yet: 220 stays at 0 until the crystals are brought.
    EXPECT_FALSE(woman->isActive());
    EXPECT_FALSE(blocked(1));
    EXPECT_EQ(woman->row().stage, 1);
    EXPECT_EQ(dialogue(), "Level21_Woman");
    EXPECT_FALSE(shown(1, "mark"));
    EXPECT_FALSE(woman->getCanBeHit());
    EXPECT_TRUE(objectiveDone(220));
    EXPECT_EQ(shownKinds(), (std::vector<int>{220, 114}));
    EXPECT_EQ(owned(220), 0);

    // The three crystals leave the panel but stay in the owned count, unlike the robot's dynamite,
    // which is taken from both.
    deliver(89, 3);
    woman->onWorkDone(nullptr);
    EXPECT_EQ(dialogue(), "Level21_1_Woman");
    EXPECT_EQ(items(89), 0);
    EXPECT_EQ(owned(89), 3);
    EXPECT_FALSE(woman->isVisible());
    EXPECT_EQ(owned(220), 1);
}

// The small props of several levels: what each shows, hides and takes.
TEST_F(HighKindsTest, PropsOfSeveralLevels)
{
    enter(objectText("18lvl_lair", 1, childText("hg", "", false)) +
          objectText("1015_radio", 2, partText("image", {"work"})) +
          objectText("19lvl_prisoner_arcade", 3, childText("hg")) +
          objectText("22lvl_fire_place", 4, childText("fire", "", false)) +
          objectText("39lvl_prison", 5, childText("mark") + childText("hg") + childText("bg")));
    // Stock for the props that take something, delivered before the loop because every prop is
    // finished just once. Of the five objects of type 8, one is still owned afterwards while the
    // panel holds none, so the two counts are not lowered by the same amount.
    deliver(8, 5);
    deliver(4, 2);
    for (int point = 1; point <= 5; ++point)
    {
        at(point)->onWorkDone(nullptr);
        EXPECT_FALSE(blocked(point)) << point;
    }
    EXPECT_TRUE(shown(1, "hg"));
    EXPECT_FALSE(at(1)->getCanBeHit());
    EXPECT_EQ(stateAt(2, "image"), "work");
    EXPECT_FALSE(shown(3, "hg"));
    EXPECT_FALSE(at(3)->getCanBeHit());
    EXPECT_EQ(owned(8), 1);
    EXPECT_EQ(items(8), 0);
    EXPECT_TRUE(shown(4, "fire"));
    EXPECT_FALSE(at(4)->getCanBeHit());
    EXPECT_EQ(items(4), 0);
    EXPECT_EQ(dialogue(), "Level39_caveman");
    for (const char* name : {"mark", "hg", "bg"})
    {
        EXPECT_FALSE(shown(5, name)) << name;
    }
    // Five props, five kinds: each count is exactly 1, so every prop reached its ending and none
    // was counted twice.
    for (krv::s32 kind : {212, 215, 217, 219, 223})
    {
        EXPECT_EQ(owned(kind), 1) << kind;
    }
}

} // namespace
} // namespace game::test
