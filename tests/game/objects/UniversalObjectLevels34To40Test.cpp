/*
 * Drives the scripted objects of levels 34 to 40 through their finished-work step and checks what
 * each step leaves behind. Each test builds a small scene with `enter`, hands over goods with
 * `deliver` where a step consumes them, and calls `onWorkDone` directly, so no time has to pass.
 * The results are read back from the object's row, the visibility and state of its children, the
 * inventory, the owned counts, the objectives and the dialogue. One scene lives through a whole
 * test, so stages, counts and shown objectives build up from step to step and the order of calls
 * matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/NodeState.h"
#include "game/app/GameController.h"
#include "game/level/AchivController.h"
#include "game/level/LevelObjective.h"
#include "game/level/LevelObjectives.h"
#include "game/objects/UniversalObjectNode.h"
#include "tests/game/objects/UniversalScriptTestSupport.h"

namespace game::test
{
namespace
{

using Levels34To40Test = CUniversalScriptTest;

// ---- Level 34 ----

// The balloon stays in play through its three requests and never takes the common ending.
TEST_F(Levels34To40Test, BalloonAsksForPartsThenFlowersThenFliesOff)
{
    // The children passed with `false` start hidden. The scene therefore holds both things the
    // script must show and things it must hide, and each visibility check below sees a real
    // change.
    enter(objectText("34lvl_aerostat", 1,
                     childText("mark") +
                         partText("bubble", {"close"}, childText("1") + childText("2", "", false), false) +
                         partText("image", {"finish"}) + childText("part", "", false)),
          rowText("34lvl_aerostat", "<bool Name=\"start_dialog\" Value=\"true\"/>"),
          scriptObjectivesText({162}, {94, 190, 162, 149, 162}));
    GUniversalObjectNode* balloon = at(1);

    balloon->onWorkDone(nullptr);
    EXPECT_FALSE(balloon->row().start_dialog);
    EXPECT_FALSE(shown(1, "mark"));
    EXPECT_TRUE(shown(1, "bubble"));
    EXPECT_EQ(stateAt(1, "bubble"), "close");
    EXPECT_EQ(balloon->row().need_object_type, 190);
    EXPECT_EQ(balloon->row().need_object_count, 4);
    EXPECT_EQ(balloon->row().need_wood, 20);
    EXPECT_EQ(balloon->row().stage, 1);
    // Only the first 162 was on show at the start. The talk reveals the first three of the second
    // list, 94, 190 and 162, and leaves 149 and the last 162 for the next step.
    EXPECT_EQ(shownKinds(), (std::vector<int>{162, 94, 190, 162}));
    EXPECT_TRUE(objectiveDone(162));
    EXPECT_EQ(dialogue(), "Level34_Aerostat");

    // One more than the four requested, so the step must take exactly the request: 5 - 4 = 1 stays
    // both in the owned count and in the inventory.
    deliver(190, 5);
    balloon->onWorkDone(nullptr);
    EXPECT_FALSE(shown(1, "bubble/1"));
    EXPECT_TRUE(shown(1, "bubble/2"));
    EXPECT_EQ(stateAt(1, "image"), "finish");
    EXPECT_TRUE(shown(1, "part"));
    EXPECT_EQ(owned(190), 1);
    EXPECT_EQ(items(190), 1);
    EXPECT_EQ(balloon->row().need_object_type, 149);
    EXPECT_EQ(balloon->row().need_wood, 0);
    EXPECT_EQ(balloon->row().stage, 2);
    EXPECT_EQ(shownKinds(), (std::vector<int>{162, 94, 190, 162, 149, 162}));
    EXPECT_EQ(dialogue(), "Level34_1_Aerostat");

    deliver(149, 4);
    balloon->onWorkDone(nullptr);
    EXPECT_EQ(owned(149), 0);
    // The spare 190 from the second request is still held. The last step removes only the flowers.
    EXPECT_EQ(itemKinds(), std::vector<int>{190});
    EXPECT_FALSE(shown(1, "bubble"));
    EXPECT_FALSE(balloon->getCanBeHit());
    EXPECT_TRUE(tutorialSceneAsked());
    // Together these three checks show that the common ending did not run: the balloon is still
    // active, still blocks its place and has not added a 162 to the owned counts. Compare the old
    // man below, whose place is freed and whose 187 rises to 1.
    EXPECT_TRUE(balloon->isActive());
    EXPECT_TRUE(blocked(1));
    EXPECT_EQ(owned(162), 0);
}

// Without the first-talk flag a balloon at stage 0 takes the flowers; the alternative balloon only
// marks its objective.
TEST_F(Levels34To40Test, BalloonWithoutFirstTalkAndOnTheAlternativeLevel)
{
    // No row text is given, so the first-talk flag is unset and the first balloon goes straight to
    // taking flowers, although its stage is still 0.
    enter(objectText("34lvl_aerostat", 1, childText("mark") + childText("bubble")) +
              objectText("34lvl_aerostat_arcade", 2, childText("mark")),
          "", scriptObjectivesText({162}, {}));
    deliver(149, 4);
    at(1)->onWorkDone(nullptr);
    EXPECT_EQ(owned(149), 0);
    EXPECT_FALSE(shown(1, "mark"));
    EXPECT_FALSE(at(1)->getCanBeHit());
    EXPECT_EQ(at(1)->row().stage, 0);
    // Both balloons share objective 162. It has to be still open here, or the check after the
    // second balloon's step would not show which of them marked it.
    EXPECT_FALSE(objectiveDone(162));

    at(2)->onWorkDone(nullptr);
    EXPECT_TRUE(objectiveDone(162));
    EXPECT_TRUE(shown(2, "mark"));
    EXPECT_TRUE(at(2)->getCanBeHit());
    EXPECT_TRUE(at(2)->isActive());
    EXPECT_EQ(owned(162), 0);
    EXPECT_EQ(dialogue(), "");
}

// The old man has a single step: it sets his `ded` part moving, clears his phase timer and takes
// the common ending, which frees his place and counts a 187.
TEST_F(Levels34To40Test, OldManWalksOffAndEnds)
{
    enter(objectText("34lvl_ded", 1, partText("ded", {"move"})));
    // The timer must be running beforehand. Otherwise the check for zero after the step would pass
    // without the step having done anything, so the test stops here if it is not.
    ASSERT_GT(at(1)->getPhaseTimer(), 0.0f);
    at(1)->onWorkDone(nullptr);
    EXPECT_EQ(stateAt(1, "ded"), "move");
    EXPECT_EQ(at(1)->getPhaseTimer(), 0.0f);
    EXPECT_FALSE(blocked(1));
    EXPECT_EQ(owned(187), 1);
}

// ---- Level 35 ----

// The colour is told by the exact depth of the "aura"; anything else is a plain mushroom.
TEST_F(Levels34To40Test, MushroomItemByAuraDepth)
{
    // Depth 12 gives item 197 and depth 13 gives 196. The 12.5 case shows that nearby values are
    // not rounded to either, and the fourth mushroom covers a missing `aura`.
    enter(objectText("35lvl_shroom", 1, depthChild("aura", 12.0f)) +
          objectText("35lvl_shroom", 2, depthChild("aura", 13.0f)) +
          objectText("35lvl_shroom", 3, depthChild("aura", 12.5f)) + objectText("35lvl_shroom", 4));
    for (int point = 1; point <= 4; ++point)
    {
        at(point)->onWorkDone(nullptr);
        EXPECT_FALSE(at(point)->isVisible()) << point;
        EXPECT_FALSE(at(point)->getCanBeHit()) << point;
    }
    // Four mushrooms yield three entries because the two plain ones share kind 148. The owned
    // count of 148 still reaches 4, since coloured mushrooms are counted there as well.
    EXPECT_EQ(itemKinds(), (std::vector<int>{197, 196, 148}));
    EXPECT_EQ(owned(148), 4);
}

// Builds the children shared by the frog tests. The parts for the mushroom request start visible
// inside the bubble and those for the flower request start hidden, so the switch between the two
// shows up in both directions.
std::string frogChildren()
{
    return childText("mark") +
           childText("bubble",
                     childText("m1") + childText("m2") + childText("m3", "", false) + childText("text1") +
                         childText("text2") + childText("text3", "", false),
                     false) +
           childText("eye", "", false) + partText("zzz", {"work"}, "", false) +
           partText("image1", {"sleep"}) + partText("nektar", {"work"}, "", false);
}

// Mushrooms brought: the frog asks for three flowers and sleeps; flowers brought: the nectar, the
// scripted scene and the common ending.
TEST_F(Levels34To40Test, FrogTakesMushroomsThenFlowers)
{
    // The row starts with a food request of 10. The mushroom step has to clear it to 0 when it
    // replaces it with the request for three flowers.
    enter(objectText("35lvl_frog", 1, frogChildren()), rowText("35lvl_frog", intText("need_food", 10)),
          scriptObjectivesText({157}, {149, 157}));
    GUniversalObjectNode* frog = at(1);
    deliver(148, 7);
    frog->onWorkDone(nullptr);
    EXPECT_EQ(dialogue(), "Level35_Frog");
    EXPECT_EQ(frog->row().need_object_type, 149);
    EXPECT_EQ(frog->row().need_object_count, 3);
    EXPECT_EQ(frog->row().need_food, 0);
    // The two stores are treated differently: the owned count drops by the three eaten, 7 - 3 = 4,
    // while the mushrooms leave the inventory altogether.
    EXPECT_EQ(owned(148), 4);
    EXPECT_TRUE(itemKinds().empty());
    EXPECT_FALSE(shown(1, "mark"));
    EXPECT_TRUE(shown(1, "bubble"));
    for (const char* gone : {"bubble/m1", "bubble/m2", "bubble/text1", "bubble/text2"})
    {
        EXPECT_FALSE(shown(1, gone)) << gone;
    }
    EXPECT_TRUE(shown(1, "bubble/m3"));
    EXPECT_TRUE(shown(1, "bubble/text3"));
    EXPECT_TRUE(objectiveDone(157));
    EXPECT_EQ(shownKinds(), (std::vector<int>{157, 149, 157}));
    EXPECT_TRUE(shown(1, "eye"));
    EXPECT_TRUE(shown(1, "zzz"));
    EXPECT_EQ(stateAt(1, "zzz"), "work");
    EXPECT_EQ(stateAt(1, "image1"), "sleep");
    // The first step must leave the frog in play to receive the flowers, so no 157 is counted
    // until the second step ends it.
    EXPECT_TRUE(frog->isActive());
    EXPECT_EQ(owned(157), 0);

    deliver(149, 3);
    frog->onWorkDone(nullptr);
    EXPECT_FALSE(shown(1, "zzz"));
    EXPECT_TRUE(shown(1, "nektar"));
    EXPECT_EQ(stateAt(1, "nektar"), "work");
    EXPECT_FALSE(frog->getCanBeHit());
    EXPECT_TRUE(tutorialSceneAsked());
    EXPECT_EQ(owned(149), 0);
    EXPECT_FALSE(shown(1, "bubble"));
    EXPECT_FALSE(blocked(1));
    EXPECT_EQ(owned(157), 1);
}

// The heroic frog eats six mushrooms; a frog already asking for flowers takes them whatever food
// it still asks for.
TEST_F(Levels34To40Test, FrogMushroomCountAndFlowerRequestFirst)
{
    // Two frogs share one scene so that each branch starts from a fresh frog: the first eats
    // mushrooms and the second is put straight into the flower phase.
    enter(objectText("35lvl_frog", 1, frogChildren()) + objectText("35lvl_frog", 2, frogChildren()),
          rowText("35lvl_frog", intText("need_food", 10)));
    // The level number alone changes the appetite. With 10035 the same delivery of seven leaves 7
    // - 6 = 1 instead of the 4 in the test above.
    onLevel(10035);
    deliver(148, 7);
    at(1)->onWorkDone(nullptr);
    EXPECT_EQ(owned(148), 1);
    EXPECT_EQ(dialogue(), "Level35_Frog");

    // Writing the request into the row skips the mushroom step while the food request of 10 stays
    // in place. The flower request must be looked at first; the untouched 10 and the absence of
    // dialogue show that the mushroom step did not run.
    at(2)->row().need_object_type = 149;
    deliver(149, 3);
    at(2)->onWorkDone(nullptr);
    EXPECT_EQ(owned(149), 0);
    EXPECT_TRUE(shown(2, "nektar"));
    EXPECT_EQ(at(2)->row().need_food, 10);
    EXPECT_EQ(owned(157), 1);
    EXPECT_EQ(dialogue(), "");
}

// The alternative frog has no flower phase. One step takes the mushrooms, shows the flying parts,
// starts the movement and asks for the scripted scene, but does not take the common ending.
TEST_F(Levels34To40Test, AlternativeFrogFliesOffAtOnce)
{
    enter(objectText("35lvl_frog_arcade", 1,
                     statesText({"move"}) + childText("fly1", "", false) + childText("fly2", "", false) +
                         partText("shadow", {"work"}) + childText("mark")));
    // All three mushroom kinds are handed over because the step must clear each of them from the
    // inventory. The owned count of 148 falls only by six, from 8 to 2.
    deliver(148, 8);
    deliver(196, 1);
    deliver(197, 2);
    at(1)->onWorkDone(nullptr);
    EXPECT_TRUE(itemKinds().empty());
    EXPECT_EQ(owned(148), 2);
    EXPECT_TRUE(shown(1, "fly1"));
    EXPECT_TRUE(shown(1, "fly2"));
    EXPECT_EQ(stateAt(1, "shadow"), "work");
    EXPECT_EQ(stateAt(1, ""), "move");
    EXPECT_FALSE(shown(1, "mark"));
    EXPECT_FALSE(at(1)->getCanBeHit());
    EXPECT_TRUE(tutorialSceneAsked());
    EXPECT_TRUE(at(1)->isActive());
    EXPECT_EQ(owned(157), 0);
}

// The caveman's step reaches into another object of the level: it changes the state of the frog's
// bubble. The story and alternative cavemen differ in dialogue, but both end and add to the same
// 163 count.
TEST_F(Levels34To40Test, CavemanSendsTheHeroToTheFrog)
{
    enter(objectText("35lvl_caveman", 1) + objectText("35lvl_frog", 2, partText("bubble", {"close"})) +
              objectText("35lvl_caveman_arcade", 3),
          "", scriptObjectivesText({163}, {148, 157}));
    at(1)->onWorkDone(nullptr);
    EXPECT_EQ(dialogue(), "Level35_Caveman");
    EXPECT_EQ(stateAt(2, "bubble"), "close");
    EXPECT_TRUE(objectiveDone(163));
    EXPECT_EQ(shownKinds(), (std::vector<int>{163, 148, 157}));
    EXPECT_FALSE(at(1)->isVisible());
    EXPECT_FALSE(at(1)->getCanBeHit());
    EXPECT_EQ(owned(163), 1);
    at(3)->onWorkDone(nullptr);
    EXPECT_EQ(dialogue(), "Level35_Caveman_arcade");
    EXPECT_EQ(owned(163), 2);
}

// ---- Level 36 ----

// The lock opened calls the snake; the snake's first talk asks for the lock, its second ends it.
TEST_F(Levels34To40Test, LockAndSnake)
{
    enter(objectText("36lvl_lock", 1,
                     childText("image") + childText("image1", "", false) + childText("image2", "", false)) +
              objectText("36lvl_snake", 2, childText("mark", "", false)),
          "", scriptObjectivesText({164}, {164, 145, 151, 158}));
    GUniversalObjectNode* snake = at(2);
    // The snake is made unhittable by hand, so that being hittable after the lock's step can only
    // be the lock's doing.
    snake->setCanBeHit(false);
    deliver(4, 2);
    at(1)->onWorkDone(nullptr);
    EXPECT_FALSE(shown(1, "image"));
    EXPECT_TRUE(shown(1, "image1"));
    EXPECT_TRUE(shown(1, "image2"));
    EXPECT_FALSE(at(1)->getCanBeHit());
    EXPECT_TRUE(itemKinds().empty());
    // The lock reveals one objective, the second 164. The remaining 145, 151 and 158 wait for the
    // snake's first talk.
    EXPECT_EQ(shownKinds(), (std::vector<int>{164, 164}));
    EXPECT_TRUE(snake->getCanBeHit());
    EXPECT_TRUE(shown(2, "mark"));
    EXPECT_EQ(owned(158), 1);

    snake->onWorkDone(nullptr);
    EXPECT_EQ(dialogue(), "Level36_Snake");
    EXPECT_TRUE(objectiveDone(164));
    EXPECT_EQ(shownKinds(), (std::vector<int>{164, 164, 145, 151, 158}));
    // The snake asks for one 158, which the opened lock has already added to the owned counts.
    // That is why nothing is delivered before the second talk.
    EXPECT_EQ(snake->row().need_object_type, 158);
    EXPECT_EQ(snake->row().need_object_count, 1);
    EXPECT_FALSE(shown(2, "mark"));
    EXPECT_EQ(snake->row().stage, 1);

    snake->onWorkDone(nullptr);
    EXPECT_EQ(dialogue(), "Level36_1_Snake");
    EXPECT_FALSE(snake->getCanBeHit());
    EXPECT_TRUE(snake->isActive());
    EXPECT_EQ(owned(164), 0);
}

// On the alternative level the snake gives a gift for the snake woman, who sends the dragon back.
TEST_F(Levels34To40Test, AlternativeSnakeAndTheSnakeWoman)
{
    enter(objectText("36lvl_snake_arcade", 1, childText("mark")) +
              objectText("36lvl_snake_woman", 2, childText("mark", "", false)),
          "", scriptObjectivesText({164}, {194, 164}));
    GUniversalObjectNode* snake = at(1);
    GUniversalObjectNode* woman = at(2);
    woman->setCanBeHit(false);
    snake->onWorkDone(nullptr);
    EXPECT_EQ(dialogue(), "Level36_Snake_arcade");
    // The snake reveals 194 only. The closing 164 is held back until the snake woman has been
    // visited.
    EXPECT_EQ(shownKinds(), (std::vector<int>{164, 194}));
    EXPECT_EQ(snake->row().need_object_type, 194);
    EXPECT_EQ(owned(195), 1);
    EXPECT_EQ(itemKinds(), std::vector<int>{195});
    EXPECT_TRUE(woman->getCanBeHit());
    EXPECT_TRUE(shown(2, "mark"));
    EXPECT_FALSE(shown(1, "mark"));

    // Switched off by hand so that the woman's step can be seen to make the snake hittable again.
    // Without this the later check could pass with no effect from her.
    snake->setCanBeHit(false);
    woman->onWorkDone(nullptr);
    EXPECT_EQ(dialogue(), "Level36_Snake_1_arcade");
    EXPECT_FALSE(shown(2, "mark"));
    EXPECT_FALSE(woman->getCanBeHit());
    EXPECT_TRUE(itemKinds().empty());
    EXPECT_EQ(shownKinds(), (std::vector<int>{164, 194, 164}));
    EXPECT_TRUE(snake->getCanBeHit());
    EXPECT_TRUE(shown(1, "mark"));
    // The woman takes the gift 195 out of the inventory and adds one 194 to the owned counts,
    // which is the kind the snake's row has been asking for since its first talk.
    EXPECT_EQ(owned(194), 1);

    snake->onWorkDone(nullptr);
    EXPECT_EQ(dialogue(), "Level36_Snake_2_arcade");
    EXPECT_FALSE(snake->getCanBeHit());
    EXPECT_EQ(owned(164), 0);
}

// ---- Level 37 ----

// The first talk needs both the flag and the turtle in play; later talks end it, and on the
// alternative level the cats are handed over.
TEST_F(Levels34To40Test, TurtleFirstTalkAndHandOver)
{
    // The row text goes by template name, so all three turtles start with the first-talk flag set.
    // Each then covers a different case: in play, out of play, and first talk on the alternative
    // level.
    enter(objectText("37lvl_turt", 1, childText("mark") + childText("cats", "", false)) +
              objectText("37lvl_turt", 2, childText("mark") + childText("cats", "", false)) +
              objectText("37lvl_turt", 3, childText("mark") + childText("cats", "", false)),
          rowText("37lvl_turt", "<bool Name=\"start_dialog\" Value=\"true\"/>"),
          scriptObjectivesText({185}, {222, 145, 186, 185}));
    at(1)->onWorkDone(nullptr);
    EXPECT_EQ(dialogue(), "Level37_Turt");
    EXPECT_FALSE(at(1)->row().start_dialog);
    EXPECT_FALSE(shown(1, "mark"));
    EXPECT_TRUE(objectiveDone(185));
    EXPECT_EQ(shownKinds(), (std::vector<int>{185, 222, 145, 186, 185}));
    EXPECT_TRUE(at(1)->isActive());
    EXPECT_EQ(owned(185), 0);

    // Out of play the flag is not enough.
    at(2)->setActive(false);
    // The inactive turtle goes directly to the closing talk. Its flag stays set because the
    // first-talk branch, which clears it, was not entered.
    at(2)->onWorkDone(nullptr);
    EXPECT_EQ(dialogue(), "Level37_1_Turt");
    EXPECT_TRUE(at(2)->row().start_dialog);
    EXPECT_EQ(owned(185), 1);

    // The branch follows the level number and not the template, so the turtle from the first case
    // can be used again. Its flag is already cleared, which leads it to the hand-over.
    onLevel(1037);
    deliver(16, 3);
    at(1)->onWorkDone(nullptr);
    EXPECT_EQ(dialogue(), "Level37_1_Turt_arcade");
    EXPECT_TRUE(itemKinds().empty());
    // The cats leave the inventory but stay in the owned counts, unlike goods paid for a request.
    EXPECT_EQ(owned(16), 3);
    EXPECT_TRUE(shown(1, "cats"));
    EXPECT_EQ(owned(185), 2);

    // The third turtle still has its flag and is in play, so even on the alternative level it
    // gives a first talk, with that level's own dialogue.
    at(3)->onWorkDone(nullptr);
    EXPECT_EQ(dialogue(), "Level37_Turt_arcade");
}

// The prison takes what its own row asks for and counts itself twice.
TEST_F(Levels34To40Test, TurtlePrisonTakesItsOwnRequest)
{
    enter(objectText("37lvl_prison", 1,
                     partText("image", {"finish"}) + partText("image1", {"finish"}) +
                         partText("t1", {"finish"}) + partText("t2", {"finish"}) + childText("bubble")),
          rowText("37lvl_prison", intText("need_object_type", 52) + intText("need_object_count", 2)));
    // Kind and amount come from the row text above, so 3 - 2 = 1 must remain in both the owned
    // count and the inventory.
    deliver(52, 3);
    at(1)->onWorkDone(nullptr);
    EXPECT_EQ(owned(52), 1);
    EXPECT_EQ(items(52), 1);
    for (const char* name : {"image", "image1", "t1", "t2"})
    {
        EXPECT_EQ(stateAt(1, name), "finish") << name;
    }
    EXPECT_FALSE(shown(1, "bubble"));
    EXPECT_FALSE(at(1)->getCanBeHit());
    EXPECT_EQ(owned(186), 2);
}

// ---- Level 38 ----

// The bucket shows the river place; the full bucket puts the fire out and the empty one comes
// back only while the river place's stage is below 3; the food then paid ends the dam.
TEST_F(Levels34To40Test, BucketAndBurningDam)
{
    enter(objectText("38lvl_bucket", 1) + objectText("38lvl_dam", 2, childText("fire")) +
          objectText("river_place", 3));
    GUniversalObjectNode* dam = at(2);
    GUniversalObjectNode* river = at(3);
    // The river place is hidden first, so that the bucket's step can be seen to show it.
    river->setVisible(false);
    // This price is not asked for yet. Once the fire is out the dam copies it into its food
    // request, which is checked as 30 in the loop.
    dam->row().upgrade1_price.food = 30;
    dam->row().need_object_type = 60;
    dam->row().need_object_count = 1;

    at(1)->onWorkDone(nullptr);
    EXPECT_FALSE(at(1)->isVisible());
    EXPECT_FALSE(at(1)->getCanBeHit());
    EXPECT_EQ(itemKinds(), std::vector<int>{59});
    EXPECT_TRUE(river->isVisible());
    EXPECT_EQ(owned(59), 1);

    // The two stages lie on either side of the limit: 2 is the last that brings the empty bucket
    // back, and 3 is the first that does not.
    const struct
    {
        krv::s32 riverStage;
        bool bucketBack;
    } cases[] = {{2, true}, {3, false}};
    for (const auto& row : cases)
    {
        SCOPED_TRACE(row.riverStage);
        // Both passes use the same scene, so everything the dam's step changes and the checks
        // depend on is put back first: the river place hidden, the dam at stage 0 and no empty
        // buckets held.
        river->setVisible(false);
        river->setStage(row.riverStage);
        dam->setStage(0);
        level->removeInventoryItems(game::Item::EmptyBucket, 0xFFFFFFFFu);
        level->removeOwnedTypes(59, 10);
        deliver(60, 2);
        dam->onWorkDone(nullptr);
        // This count is not reset between passes, so it reads 1 after the first and 2 after the
        // second.
        EXPECT_EQ(owned(177), row.riverStage == 2 ? 1 : 2);
        EXPECT_EQ(dam->row().need_food, 30);
        EXPECT_EQ(dam->row().stage, 1);
        EXPECT_EQ(dam->row().need_object_type, 100);
        EXPECT_EQ(dam->row().need_object_count, 0);
        EXPECT_FALSE(shown(2, "fire"));
        EXPECT_EQ(owned(60), 1);
        EXPECT_EQ(items(60), 1);
        EXPECT_EQ(river->isVisible(), row.bucketBack);
        EXPECT_EQ(owned(59), row.bucketBack ? 1 : 0);
        EXPECT_EQ(itemKinds(), row.bucketBack ? (std::vector<int>{60, 59}) : std::vector<int>{60});
        EXPECT_TRUE(dam->isActive());
        // Clears the spare full bucket before the next pass. If it stayed, the second pass would
        // end with 1 + 2 - 1 = 2 full buckets instead of the expected 1.
        level->removeInventoryItems(game::Item::FullBucket, 0xFFFFFFFFu);
        level->removeOwnedTypes(60, 10);
    }
    EXPECT_EQ(owned(174), 0);

    // The last pass left the dam at stage 1, so this call is the step after the food has been
    // paid. Only now is the dam hidden, its place freed and a 174 counted.
    dam->onWorkDone(nullptr);
    EXPECT_FALSE(dam->isVisible());
    EXPECT_FALSE(blocked(2));
    EXPECT_EQ(owned(174), 1);
}

// The dinosaur of the story level only starts the scripted scene; the alternative one eats the
// balls and ends.
TEST_F(Levels34To40Test, Level38DinosaurByTemplate)
{
    enter(objectText("38lvl_dino", 1, statesText({"move"}) + partText("image", {"stop"})) +
              objectText("38lvl_dino_arcade", 2,
                         statesText({"stop"}) + childText("mark") + partText("image", {"fast"}) +
                             childText("ball", "", false)),
          "", scriptObjectivesText({176}, {}));
    at(1)->onWorkDone(nullptr);
    EXPECT_EQ(stateAt(1, "image"), "stop");
    EXPECT_EQ(stateAt(1, ""), "move");
    EXPECT_TRUE(tutorialSceneAsked());
    // Being inactive does not mean the common ending ran here: no 176 is counted and the objective
    // stays open.
    EXPECT_FALSE(at(1)->isActive());
    EXPECT_EQ(owned(176), 0);
    EXPECT_FALSE(objectiveDone(176));

    // One more than the dinosaur eats, so 4 - 3 = 1 must be left in both stores.
    deliver(193, 4);
    at(2)->onWorkDone(nullptr);
    EXPECT_FALSE(shown(2, "mark"));
    EXPECT_EQ(stateAt(2, ""), "stop");
    EXPECT_EQ(stateAt(2, "image"), "fast");
    EXPECT_TRUE(shown(2, "ball"));
    EXPECT_TRUE(objectiveDone(176));
    EXPECT_EQ(owned(193), 1);
    EXPECT_EQ(items(193), 1);
    EXPECT_EQ(owned(176), 1);
}

// ---- Level 39 ----

// The lever, the wheel and the alternative robot each give one part of the lift; the fitted lift
// runs, and later only plays the scripted scene.
TEST_F(Levels34To40Test, LiftPartsAndTheLift)
{
    enter(objectText("39lvl_lever", 1) + objectText("39lvl_wheel", 2) + objectText("39lvl_robo_arcade", 3) +
              objectText("39lvl_lift", 4,
                         childText("bubble") + childText("light_red") +
                             partText("light_green", {"work"}, "", false) +
                             childText("image", childText("a", "", false) + childText("b", "", false))),
          "", scriptObjectivesText({175}, {175}));
    for (int point = 1; point <= 3; ++point)
    {
        at(point)->onWorkDone(nullptr);
        EXPECT_FALSE(at(point)->isVisible()) << point;
        EXPECT_FALSE(at(point)->getCanBeHit()) << point;
    }
    // Each of the three givers adds one 184, but only the lever and the wheel also put an item in
    // the inventory. The robot is counted as a 166 instead.
    EXPECT_EQ(owned(184), 3);
    EXPECT_EQ(itemKinds(), (std::vector<int>{183, 182}));
    EXPECT_EQ(owned(183), 1);
    EXPECT_EQ(owned(182), 1);
    EXPECT_EQ(owned(166), 1);

    GUniversalObjectNode* lift = at(4);
    // The request is filled in by hand so that the step can be seen to clear it to type 100 and
    // count 0. The lift is fitted although the row asks for four and only three are owned, so this
    // call does not compare the two.
    lift->row().need_object_type = 184;
    lift->row().need_object_count = 4;
    lift->onWorkDone(nullptr);
    EXPECT_EQ(lift->row().stage, 1);
    EXPECT_EQ(lift->row().need_object_type, 100);
    EXPECT_EQ(lift->row().need_object_count, 0);
    EXPECT_FALSE(shown(4, "bubble"));
    EXPECT_TRUE(objectiveDone(175));
    EXPECT_EQ(shownKinds(), (std::vector<int>{175, 175}));
    EXPECT_FALSE(shown(4, "light_red"));
    EXPECT_TRUE(shown(4, "light_green"));
    EXPECT_EQ(stateAt(4, "light_green"), "work");
    EXPECT_TRUE(shown(4, "image/a"));
    EXPECT_TRUE(shown(4, "image/b"));
    EXPECT_EQ(dialogue(), "Level39_1_Hero");
    EXPECT_FALSE(tutorialSceneAsked());

    // The stage stays at 1 after this call, so the lift has no further step to move on to and
    // remains in play.
    lift->onWorkDone(nullptr);
    EXPECT_TRUE(tutorialSceneAsked());
    EXPECT_EQ(lift->row().stage, 1);
    EXPECT_TRUE(lift->isActive());
    EXPECT_EQ(owned(175), 0);
}

// ---- Level 40 ----

TEST_F(Levels34To40Test, RobotAndCharacterGiveByTemplate)
{
    // The `40lvl_robo` template gives a 171 where the robot of level 39 gave a 184. Both are
    // counted as a 166.
    enter(objectText("40lvl_robo", 1) + objectText("40lvl_sam", 2) + objectText("40lvl_sam_arcade", 3));
    at(1)->onWorkDone(nullptr);
    EXPECT_FALSE(at(1)->isVisible());
    EXPECT_EQ(owned(171), 1);
    EXPECT_EQ(owned(184), 0);
    EXPECT_EQ(owned(166), 1);

    at(2)->onWorkDone(nullptr);
    EXPECT_EQ(owned(188), 1);
    EXPECT_EQ(owned(145), 1);
    EXPECT_EQ(level->getAchievementController()->crystalCount, 1);
    // The alternative character gives 109 and 229 and must leave the 188 count and the crystal
    // achievement at 1, where the story character put them.
    at(3)->onWorkDone(nullptr);
    EXPECT_EQ(owned(109), 1);
    EXPECT_EQ(owned(229), 1);
    EXPECT_EQ(owned(188), 1);
    EXPECT_EQ(level->getAchievementController()->crystalCount, 1);
    EXPECT_EQ(itemKinds(), (std::vector<int>{171, 145, 109}));
    // The character stays in play.
    EXPECT_TRUE(at(2)->isActive());
    EXPECT_EQ(owned(165), 0);
}

// The caveman asks for the elastic, then for the price, and at last arms the cannon.
TEST_F(Levels34To40Test, CavemanArmsTheCannon)
{
    enter(objectText("40lvl_caveman", 1,
                     childText("mark") +
                         childText("bubble", childText("1") + childText("2", "", false), false)) +
              objectText("40lvl_cannon", 2, childText("elastic", "", false)),
          "", scriptObjectivesText({165, 167}, {167, 171, 167, 188, 168}));
    GUniversalObjectNode* caveman = at(1);
    GUniversalObjectNode* cannon = at(2);
    cannon->setCanBeHit(false);
    // Three different amounts are used so that a price copied into the wrong resource field would
    // be noticed.
    caveman->row().upgrade1_price.wood = 5;
    caveman->row().upgrade1_price.gold = 6;
    caveman->row().upgrade1_price.stone = 7;

    caveman->onWorkDone(nullptr);
    EXPECT_EQ(dialogue(), "Level40_1_Caveman");
    EXPECT_TRUE(objectiveDone(167));
    // The talk reveals 167 and 171 from the second list. The 171 appears ahead of the objectives
    // shown from the start, while the 167 is added at the end, as are those revealed by later
    // steps.
    EXPECT_EQ(shownKinds(), (std::vector<int>{171, 165, 167, 167}));
    EXPECT_EQ(caveman->row().need_object_type, 171);
    EXPECT_EQ(caveman->row().need_object_count, 1);
    EXPECT_EQ(caveman->row().stage, 1);
    EXPECT_TRUE(shown(1, "bubble"));
    EXPECT_FALSE(shown(1, "mark"));

    // Taken out of play by hand, so that the next step can be seen to bring the caveman back for
    // his price request.
    caveman->setActive(false);
    deliver(171, 2);
    caveman->onWorkDone(nullptr);
    EXPECT_EQ(dialogue(), "Level40_Caveman");
    EXPECT_EQ(shownKinds(), (std::vector<int>{171, 165, 167, 167, 167}));
    EXPECT_TRUE(caveman->isActive());
    EXPECT_EQ(caveman->row().need_wood, 5);
    EXPECT_EQ(caveman->row().need_gold, 6);
    EXPECT_EQ(caveman->row().need_stone, 7);
    EXPECT_EQ(caveman->row().need_object_type, 100);
    EXPECT_TRUE(itemKinds().empty());
    // One of the two owned elastics is taken, although the inventory is emptied of them.
    EXPECT_EQ(owned(171), 1);
    EXPECT_EQ(caveman->row().stage, 2);
    EXPECT_FALSE(shown(1, "bubble/1"));
    EXPECT_TRUE(shown(1, "bubble/2"));
    EXPECT_TRUE(shown(1, "bubble"));
    EXPECT_EQ(owned(167), 0);

    caveman->onWorkDone(nullptr);
    EXPECT_FALSE(caveman->isVisible());
    EXPECT_FALSE(caveman->getCanBeHit());
    EXPECT_TRUE(cannon->getCanBeHit());
    EXPECT_TRUE(shown(2, "elastic"));
    EXPECT_EQ(shownKinds(), (std::vector<int>{171, 165, 167, 167, 167, 188, 168}));
    EXPECT_EQ(dialogue(), "");
    EXPECT_EQ(owned(167), 1);
}

// These parts belong to the level itself and not to an object. They are passed as the last
// argument of `enter` and read back through `levelStateOf`.
std::string robotsText()
{
    return partText("robo1", {"move"}) + partText("robo2", {"move"}) + partText("robo3", {"move"});
}

// Each shot costs a crystal and counts; the shot whose count equals the number of shots (the
// whole part of the "count" depth) finishes the dinosaur, and a shot past that number moves no
// robot. The dinosaur then ends in three more steps.
TEST_F(Levels34To40Test, CannonShotsAndTheDinosaur)
{
    // The depth 2.9 is cut down to 2, not rounded to 3, so the second shot is the one that must
    // set off the dinosaur.
    enter(objectText("40lvl_cannon", 1, depthChild("count", 2.9f)) +
              objectText("40lvl_dino", 2, statesText({"work"}) + childText("mark")),
          "", scriptObjectivesText({170}, {167, 170}), robotsText());
    GUniversalObjectNode* cannon = at(1);
    GUniversalObjectNode* dino = at(2);
    // Starts from 0 so that the 150 read later can only have been set by the dinosaur's first
    // call.
    dino->setWorkTime(0);
    deliver(145, 3);
    GAchivController* achievements = level->getAchievementController();

    // The stage is set by hand to the number of the shot before each firing, and the robot that
    // moves matches it: `robo1` for 1, `robo2` for 2.
    cannon->setStage(1);
    cannon->onWorkDone(nullptr);
    EXPECT_EQ(owned(145), 2);
    EXPECT_EQ(owned(168), 1);
    EXPECT_EQ(levelStateOf("robo1"), "move");
    EXPECT_EQ(achievements->roboCount, 1);
    EXPECT_TRUE(cannon->isActive());
    EXPECT_EQ(dialogue(), "");

    cannon->setStage(2);
    cannon->onWorkDone(nullptr);
    EXPECT_EQ(levelStateOf("robo2"), "move");
    EXPECT_EQ(achievements->roboCount, 2);
    // The dinosaur's first call: it talks and waits 150 ms out of play.
    EXPECT_EQ(dialogue(), "Level40_Dino");
    EXPECT_EQ(dino->getPhaseTimer(), 1.0f);
    EXPECT_EQ(dino->getWorkTime(), 150);
    EXPECT_FALSE(dino->isActive());
    EXPECT_FALSE(blocked(2));
    EXPECT_TRUE(objectiveDone(170));
    EXPECT_EQ(shownKinds(), (std::vector<int>{170, 167}));
    // The stage stays at 0 although the dinosaur has already spoken. It moves to 1 and then 2 only
    // with the next two calls.
    EXPECT_EQ(dino->row().stage, 0);

    EXPECT_EQ(items(145), 1);
    cannon->setStage(3);
    // The third shot lies past the limit of 2. It still spends the last crystal and raises the 168
    // count to 3, but `robo3` keeps its empty state, the achievement stays at 2 and the dinosaur
    // is not called again.
    cannon->onWorkDone(nullptr);
    EXPECT_EQ(owned(145), 0);
    EXPECT_EQ(items(145), 0);
    EXPECT_EQ(owned(168), 3);
    EXPECT_EQ(levelStateOf("robo3"), "");
    EXPECT_EQ(achievements->roboCount, 2);
    EXPECT_EQ(dialogue(), "");

    dino->onWorkDone(nullptr);
    EXPECT_EQ(stateAt(2, ""), "work");
    EXPECT_FALSE(shown(2, "mark"));
    EXPECT_FALSE(dino->getCanBeHit());
    EXPECT_EQ(dino->row().stage, 1);

    dino->onWorkDone(nullptr);
    EXPECT_EQ(shownKinds(), (std::vector<int>{170, 167, 170}));
    // A second wait, this time of 500, comes before the closing talk. No 170 is counted until the
    // step after it.
    EXPECT_EQ(dino->getWorkTime(), 500);
    EXPECT_EQ(dino->row().stage, 2);
    EXPECT_EQ(owned(170), 0);

    dino->onWorkDone(nullptr);
    EXPECT_EQ(dialogue(), "Level40_1_Dino");
    EXPECT_EQ(owned(170), 1);

    // Past its last step it only takes the common ending.
    dino->setStage(3);
    dino->onWorkDone(nullptr);
    EXPECT_EQ(dialogue(), "");
    EXPECT_EQ(owned(170), 2);
}

// Without a "count" the cannon fires three shots; the alternative dinosaur talks of the robots.
TEST_F(Levels34To40Test, CannonOfThreeShotsAndTheAlternativeDinosaur)
{
    // No crystals are delivered here, and the shots still go off. The dinosaur must stay silent
    // for the first two and speak on the third, which also moves `robo3`.
    enter(objectText("40lvl_cannon", 1) + objectText("40lvl_dino_arcade", 2), "",
          scriptObjectivesText({170}, {109, 192}), robotsText());
    at(2)->setWorkTime(0);
    for (krv::s32 shot = 1; shot <= 3; ++shot)
    {
        at(1)->setStage(shot);
        at(1)->onWorkDone(nullptr);
        EXPECT_EQ(dialogue(), shot == 3 ? "Level40_Dino_arcade" : "") << shot;
    }
    EXPECT_EQ(levelStateOf("robo3"), "move");
    EXPECT_EQ(shownKinds(), (std::vector<int>{170, 109, 192}));
}

} // namespace
} // namespace game::test
