/*
 * Plays scripted quest objects of levels 20 and 21 and of their alternative numbers 1020, 1021 and
 * 10020, and checks what each completed piece of work leaves behind. A test builds objects at
 * numbered points with play(), then calls finish(point) once per step and reads the row, the child
 * states, the owned counts, the objectives and the dialogue. Stage, needs and owned counts carry
 * over from one finish() to the next, so the calls within a test can't be reordered. Children
 * often start in the opposite state to the expected one, so that a check proves the script changed
 * them.
 */
#include <gtest/gtest.h>

#include "game/level/AchivController.h"
#include "tests/game/objects/UniversalQuestTestSupport.h"

namespace game::test
{
namespace
{

// Adds nothing to the base fixture; it only gives these tests their own suite name. GoogleTest
// builds a new fixture object for each test, so stages and owned counts never leak from one test
// into another.
class Levels20To21Test : public CQuestLevelTest
{
};

// The image states carry the stage numbers the ship reaches, 2 to 4, because the ship starts at
// stage 1 and has no picture state of its own before the first hit. The cannon sits under the
// image, so it is addressed as "image/cannon".
std::string shipText()
{
    return partText("image", {"2", "3", "4"}, childText("cannon")) + partText("pirate", {"end"});
}

// The fire starts visible and the tab hidden. On level 20 the script must hide the fire and leave
// the tab alone, while on level 1020 it must show the tab and keep the fire, so both starting
// values matter.
std::string cannonText()
{
    return partText("image", {"full"}) + partText("bullet", {"work"}) + partText("dust", {"work"}) +
           partText("tab", {"finish"}, "", false) + childText("fire");
}

// The cannon is loaded at its first completion and fires its one shot at the second; three shots
// sink the ship, whose first two hits end at once with its timer still running.
TEST_F(Levels20To21Test, CannonsSinkTheShipAtTheThirdHit)
{
    // Point 4 holds the "_arcade" template among the ordinary cannons: on level 20 it has to load
    // and fire exactly as they do. Objective 141 is in the second list, so it is not on show until
    // the script reveals it.
    play(20,
         objectText("20lvl_ship", 1, shipText()) + objectText("20lvl_cannon", 2, cannonText()) +
             objectText("20lvl_cannon", 3, cannonText()) + objectText("20lvl_cannon_arcade", 4, cannonText()),
         objectivesText({}, {141}));
    GUniversalObjectNode* ship = at(1);
    // All three cannons are loaded before any is fired, so the ship is untouched during this loop
    // and the count of kind 142 can be followed alone: 1, 2, 3 for points 2, 3, 4.
    for (int point = 2; point <= 4; ++point)
    {
        SCOPED_TRACE(point);
        GUniversalObjectNode* cannon = finish(point);
        EXPECT_EQ(stateAt(point, "image"), "full");
        // The string lists food, wood, gold and stone first, has mana in sixth place, and ends
        // with the wanted kind and its count. Here the loaded cannon costs no resources and wants
        // one object of kind 135.
        EXPECT_EQ(needs(cannon), "0 0 0 0 0 0 135x1");
        EXPECT_EQ(cannon->row().people_count, 0);
        EXPECT_EQ(cannon->row().bonus_hero, 0);
        EXPECT_EQ(cannon->getWorkAnimPrefix(), krv::core::CString("cast1_"));
        EXPECT_FALSE(shown(point, "tab"));
        EXPECT_TRUE(cannon->isActive());
        EXPECT_EQ(owned(142), point - 1);
    }

    const char* pictures[] = {"2", "3", "4"};
    for (int point = 2; point <= 4; ++point)
    {
        SCOPED_TRACE(point);
        // The inventory item and the owned count are separate records, so the cannonball is
        // entered in both. The shot has to clear both, which the two checks on 135 after finish()
        // confirm.
        level->addInventoryItem(game::Item::Bullet);
        own(135, 1);
        GUniversalObjectNode* cannon = finish(point);
        EXPECT_FALSE(hasItem(135));
        EXPECT_EQ(owned(135), 0);
        EXPECT_EQ(stateAt(point, "bullet"), "work");
        EXPECT_EQ(stateAt(point, "dust"), "work");
        EXPECT_FALSE(shown(point, "fire"));
        EXPECT_FALSE(cannon->getCanBeHit());
        EXPECT_FALSE(cannon->isActive());
        // The points happen to match the stages: the ship starts at 1, so the shot from point 2
        // brings it to 2, from point 3 to 3 and from point 4 to 4. The picture index is therefore
        // point - 2.
        EXPECT_EQ(ship->row().stage, point);
        EXPECT_EQ(stateAt(1, "image"), pictures[point - 2]);
        // Only the third hit ends the ship's part: it goes inactive with no phase running, its
        // cannon disappears, the pirate plays "end", objective 141 appears and one of kind 85 is
        // owned. The first two hits must cause none of this.
        const bool sunk = point == 4;
        EXPECT_EQ(ship->isActive(), !sunk);
        EXPECT_EQ(ship->getPhaseTimer(), sunk ? 0.0f : 1.0f);
        EXPECT_EQ(shown(1, "image/cannon"), !sunk);
        EXPECT_EQ(stateAt(1, "pirate"), sunk ? "end" : "");
        EXPECT_EQ(shownObjectives(), sunk ? "141" : "");
        EXPECT_EQ(owned(85), sunk ? 1 : 0);
    }
    // Kind 87 goes up once per shot fired, not once per ship sunk, so three cannons give three.
    EXPECT_EQ(owned(87), 3);
}

// On the alternative level a cannon costs gold and fires at its own blast, named after its point;
// no ship is hit.
TEST_F(Levels20To21Test, CannonOnTheAlternativeLevelPlaysItsOwnBlast)
{
    // The blast belongs to the level scene, not to the cannon. It is given the states 6, 7 and 8
    // so that a cannon at point 7 has wrong neighbours to pick from, and only "7" passes.
    play(1020, objectText("20lvl_ship", 1, shipText()) + objectText("20lvl_cannon_arcade", 7, cannonText()),
         objectivesText({}), partText("blast", {"6", "7", "8"}));
    GUniversalObjectNode* cannon = finish(7);
    // Five gold and no object: a count of 0 after the kind means nothing has to be brought, so
    // this cannon needs no cannonball.
    EXPECT_EQ(needs(cannon), "0 0 5 0 0 0 100x0");
    EXPECT_TRUE(shown(7, "tab"));
    finish(7);
    EXPECT_EQ(stateAt(7, "tab"), "finish");
    EXPECT_EQ(levelStateOf("blast"), "7");
    EXPECT_TRUE(shown(7, "fire"));
    // Stage 1 is where the ship stands before any hit, so the shot did not reach it although it is
    // in the same level.
    EXPECT_EQ(at(1)->row().stage, 1);
    EXPECT_EQ(owned(87), 1);
}

// A house is broken by the first hit, set burning by the second, and a worker's repair finishes
// it; hits after the repair only count on.
TEST_F(Levels20To21Test, HouseBreaksBurnsAndIsRepaired)
{
    play(20, objectText("20lvl_house", 3,
                        partText("image", {"break", "full"}) + childText("smoke", "", false) +
                            childText("smoke1", "", false) + childText("fire", "", false)));
    GUniversalObjectNode* house = at(3);
    // The house starts out of play so that the two hits can be told apart: the first leaves it
    // inactive, the second is the one that brings it into play for the repair.
    house->setActive(false);
    finish(3);
    EXPECT_EQ(house->row().stage, 2);
    EXPECT_EQ(stateAt(3, "image"), "break");
    EXPECT_FALSE(house->isActive());
    EXPECT_FALSE(shown(3, "fire"));

    finish(3);
    EXPECT_EQ(house->row().stage, 3);
    for (const char* name : {"smoke", "smoke1", "fire"})
    {
        EXPECT_TRUE(shown(3, name)) << name;
    }
    EXPECT_TRUE(house->isActive());
    // Being broken and burning does not count; kind 86 is owned only from the repair on. The
    // native's request for three of kind 86 depends on that.
    EXPECT_EQ(owned(86), 0);

    finish(3);
    EXPECT_EQ(level->getAchievementController()->repairCount, 1);
    EXPECT_EQ(stateAt(3, "image"), "full");
    for (const char* name : {"smoke", "smoke1", "fire"})
    {
        EXPECT_FALSE(shown(3, name)) << name;
    }
    EXPECT_FALSE(house->getCanBeHit());
    EXPECT_FALSE(house->isActive());
    EXPECT_EQ(owned(86), 1);

    // A completion after the repair moves the stage on to 4 but must not break the picture again,
    // relight the fire or add a second 86.
    finish(3);
    EXPECT_EQ(house->row().stage, 4);
    EXPECT_EQ(stateAt(3, "image"), "full");
    EXPECT_FALSE(shown(3, "fire"));
    EXPECT_EQ(owned(86), 1);
}

// The pirate of level 20 sells three cannonballs; the third sale still hands one over before the
// pirate leaves play.
TEST_F(Levels20To21Test, PirateSellsThreeCannonballsThenLeaves)
{
    // Two pirates are needed because the first leaves play after its third sale; the one at point
    // 6 stays fresh for the check on level 10020.
    play(20, objectText("20lvl_pirate", 5, marksText()) + objectText("20lvl_pirate", 6, marksText()));
    GUniversalObjectNode* pirate = at(5);
    // Four different prices make the needs string show which one was used: only the 3, the gold
    // price, may turn up.
    setPrice(pirate, 1, 2, 3, 4);
    finish(5);
    EXPECT_EQ(needs(pirate), "0 0 3 0 0 0 100x0");
    EXPECT_TRUE(pirate->getScriptStage());
    EXPECT_FALSE(shown(5, "mark"));
    EXPECT_TRUE(shown(5, "bubble"));
    EXPECT_TRUE(pirate->isActive());
    for (int sale = 1; sale <= 3; ++sale)
    {
        SCOPED_TRACE(sale);
        finish(5);
        // Each sale raises both kinds by one, so after sale 2 both counts are 2. The pirate stays
        // active and clickable while sale is below 3.
        EXPECT_EQ(owned(136), sale);
        EXPECT_EQ(owned(135), sale);
        EXPECT_TRUE(hasItem(135));
        EXPECT_EQ(pirate->isActive(), sale < 3);
        EXPECT_EQ(pirate->getCanBeHit(), sale < 3);
    }
    EXPECT_FALSE(shown(5, "mark"));
    EXPECT_FALSE(shown(5, "bubble"));
    EXPECT_TRUE(game.logContains("DADADADAD"));

    // Level 10020 ignores the row's gold price of 3 and asks for a fixed 20.
    onLevel(10020);
    setPrice(at(6), 1, 2, 3, 4);
    finish(6);
    EXPECT_EQ(needs(at(6)), "0 0 20 0 0 0 100x0");
}

// The native of level 20 sends the player to repair three houses, then leaves; the houses become
// clickable and wait for repair.
TEST_F(Levels20To21Test, NativeOfLevel20AsksForTheHousesThenLeaves)
{
    play(20,
         objectText("20lvl_aborigen", 2, childText("mark")) + objectText("20lvl_house", 4) +
             objectText("20lvl_house", 5),
         objectivesText({141}, {86, 141}));
    // The houses are put out of reach first; otherwise the later checks that they are clickable
    // and active would pass without the native doing anything.
    for (int point : {4, 5})
    {
        at(point)->setCanBeHit(false);
        at(point)->setActive(false);
    }
    GUniversalObjectNode* native = finish(2);
    EXPECT_EQ(needs(native), "0 0 0 0 0 0 86x3");
    EXPECT_EQ(native->row().stage, 1);
    EXPECT_TRUE(native->isActive());
    EXPECT_FALSE(shown(2, "mark"));
    // A star marks a completed objective. The 141 on show from the start is done by the first
    // talk, and the hidden 86 and 141 are added behind it, so 141 appears twice.
    EXPECT_EQ(shownObjectives(), "141* 86 141");
    for (int point : {4, 5})
    {
        EXPECT_TRUE(at(point)->getCanBeHit()) << point;
        EXPECT_TRUE(at(point)->isActive()) << point;
    }
    EXPECT_EQ(said(), "Level20_0_Aborigen: Hero, aborigen");

    finish(2);
    EXPECT_FALSE(native->isVisible());
    EXPECT_FALSE(native->getCanBeHit());
    EXPECT_FALSE(native->isActive());
    EXPECT_EQ(owned(141), 1);
    // Only the second dialogue is reported here, so a repeat of the first talk would show up as a
    // difference.
    EXPECT_EQ(said(), "Level20_1_Aborigen: Hero, aborigen");
}

// The parameter is the level number, which decides which half of the test body runs.
class NativeStartDialogueTest : public CQuestLevelTest, public ::testing::WithParamInterface<int>
{
};

// With its start dialogue the native points at the pirate and the cannon; on the alternative
// level it leaves play at once, its point free, without owning its kind.
TEST_P(NativeStartDialogueTest, PointsAtThePirateOrLeaves)
{
    const int number = GetParam();
    play(number,
         objectText("20lvl_aborigen", 2, childText("mark")) +
             objectText("20lvl_pirate", 6, childText("mark", "", false)),
         objectivesText({141}, {142, 136, 87}));
    GUniversalObjectNode* native = at(2);
    GUniversalObjectNode* pirate = at(6);
    pirate->setCanBeHit(false);
    native->row().start_dialog = true;
    // The need for three of kind 86 is set by hand so that its replacement by "100x0" on level
    // 1020 is a visible change.
    native->row().need_object_type = 86;
    native->row().need_object_count = 3;
    ASSERT_TRUE(blocked(2));
    finish(2);
    if (number == 20)
    {
        EXPECT_EQ(shownObjectives(), "141* 142 136 87");
        EXPECT_FALSE(native->row().start_dialog);
        EXPECT_TRUE(native->getScriptStage());
        EXPECT_TRUE(native->isActive());
        EXPECT_TRUE(native->isVisible());
        EXPECT_FALSE(shown(2, "mark"));
        EXPECT_TRUE(pirate->getCanBeHit());
        EXPECT_TRUE(shown(6, "mark"));
        EXPECT_EQ(said(), "Level20_Aborigen: Hero, aborigen");
        return;
    }
    // Unlike on level 20, objective 136 is not revealed, which fits the pirate staying unclickable
    // below.
    EXPECT_EQ(shownObjectives(), "141* 142 87");
    EXPECT_EQ(needs(native), "0 0 0 0 0 0 100x0");
    EXPECT_FALSE(native->isActive());
    EXPECT_FALSE(blocked(2));
    EXPECT_FALSE(native->isVisible());
    EXPECT_FALSE(pirate->getCanBeHit());
    EXPECT_EQ(owned(141), 0);
    EXPECT_EQ(said(), "Level20_Aborigen_arcade: Hero, aborigen");
}

INSTANTIATE_TEST_SUITE_P(Levels, NativeStartDialogueTest, ::testing::Values(20, 1020));

// The first talk sets the gold price, completes objective 88 and reveals the next one; the paid
// completion frees the ghost and counts it both as kind 88 and for the achievement.
TEST_F(Levels20To21Test, GhostOfLevel21IsFreedForItsPrice)
{
    play(21, objectText("21lvl_ghost", 3, marksText()), objectivesText({88}, {88}));
    GUniversalObjectNode* ghost = at(3);
    setPrice(ghost, 1, 2, 3, 4);
    finish(3);
    EXPECT_EQ(needs(ghost), "0 0 3 0 0 0 100x0");
    EXPECT_EQ(shownObjectives(), "88* 88");
    EXPECT_TRUE(shown(3, "bubble"));
    EXPECT_FALSE(shown(3, "mark"));
    EXPECT_TRUE(ghost->isActive());
    EXPECT_EQ(said(), "Level21_Ghost: Hero, ghost3");

    finish(3);
    EXPECT_FALSE(ghost->getCanBeHit());
    EXPECT_FALSE(shown(3, "bubble"));
    EXPECT_EQ(level->getAchievementController()->ghostCount, 1);
    EXPECT_EQ(owned(88), 1);
}

class TotemTest : public CQuestLevelTest, public ::testing::WithParamInterface<bool>
{
};

// The totem asks for three crystals and mana, then gives the ghost form; the objectives of the
// form are revealed only while kind 117 is not owned.
TEST_P(TotemTest, UnlocksTheGhostForm)
{
    const bool formOwned = GetParam();
    // The names 1 and 2 occur twice, inside the bubble and directly under the totem. The bubble's
    // pair switches at the first talk, the outer three appear only when the quest is finished.
    play(21,
         objectText("21lvl_totem", 3,
                    partText("image", {"full", "active"}) + childText("mark") +
                        childText("bubble", childText("1") + childText("2", "", false), false) +
                        childText("1", "", false) + childText("2", "", false) + childText("3", "", false)),
         objectivesText({}, {90, 117, 1000}));
    GUniversalObjectNode* totem = at(3);
    // Gold, stone and the hero bonus are filled in by hand because the first talk must wipe them,
    // leaving only 30 mana and three of kind 89.
    totem->row().need_gold = 5;
    totem->row().need_stone = 6;
    totem->row().bonus_hero = 1;
    finish(3);
    EXPECT_EQ(totem->row().stage, 1);
    EXPECT_EQ(stateAt(3, "image"), "full");
    EXPECT_EQ(needs(totem), "0 0 0 0 0 30 89x3");
    EXPECT_EQ(totem->row().bonus_hero, 0);
    EXPECT_TRUE(shown(3, "bubble"));
    EXPECT_FALSE(shown(3, "mark"));
    EXPECT_FALSE(shown(3, "bubble/1"));
    EXPECT_TRUE(shown(3, "bubble/2"));
    EXPECT_EQ(owned(228), 1);
    EXPECT_EQ(shownObjectives(), "90");
    EXPECT_TRUE(totem->isActive());

    // One crystal more than asked for: the owned count must fall by the three taken, 4 - 3 = 1,
    // while no crystal item remains in the inventory.
    for (int crystal = 0; crystal < 4; ++crystal)
    {
        level->addInventoryItem(game::Item::Level21Crystal);
        own(89, 1);
    }
    if (formOwned)
    {
        own(117, 1);
    }
    // The hero pays all the mana there is: the stock is short when the common ending closes the
    // menu, and the finished totem must not ask again.
    level->setMana(30);
    finish(3);
    EXPECT_FALSE(totem->getCanBeHit());
    EXPECT_EQ(stateAt(3, "image"), "active");
    for (const char* name : {"1", "2", "3"})
    {
        EXPECT_TRUE(shown(3, name)) << name;
    }
    EXPECT_FALSE(hasItem(89));
    EXPECT_EQ(owned(89), 1);
    EXPECT_EQ(shownObjectives(), formOwned ? "90*" : "90* 117 1000");
    krv::scene::CBaseNode* button = findDirectChild(level->getInterfaceNode(), "hero_ghost_button");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    EXPECT_FALSE(shown(3, "bubble"));
    EXPECT_EQ(owned(90), 1);
    // Later changes of the stock, short or plenty, leave the finished quest's marks hidden.
    for (const int mana : {5, 100})
    {
        level->setMana(mana);
        totem->updateUpgradeHint();
        EXPECT_FALSE(shown(3, "bubble")) << mana;
        EXPECT_FALSE(shown(3, "mark")) << mana;
    }
}

INSTANTIATE_TEST_SUITE_P(FormOwned, TotemTest, ::testing::Bool());

// On level 21 a single talk is enough: the native completes 114, reveals 89 and 228, and leaves at
// once, with no request in between.
TEST_F(Levels20To21Test, NativeOfLevel21)
{
    play(21, objectText("21lvl_aborigen", 2, childText("mark")), objectivesText({114}, {89, 228}));
    GUniversalObjectNode* native = finish(2);
    EXPECT_EQ(shownObjectives(), "114* 89 228");
    EXPECT_FALSE(native->isVisible());
    EXPECT_FALSE(native->getCanBeHit());
    EXPECT_EQ(owned(114), 1);
    EXPECT_EQ(said(), "Level21_Aborigen: Hero, aborigen");
}

// On the alternative level the native first asks for four repaired houses, then gives a crystal
// and calls the woman over.
TEST_F(Levels20To21Test, NativeOfLevel21OnTheAlternativeLevel)
{
    play(1021,
         objectText("21lvl_aborigen", 2, childText("mark")) +
             objectText("21lvl_woman", 7, childText("mark", "", false)),
         objectivesText({114}, {86, 114, 220}));
    GUniversalObjectNode* woman = at(7);
    woman->setCanBeHit(false);
    GUniversalObjectNode* native = finish(2);
    EXPECT_EQ(needs(native), "0 0 0 0 0 0 86x4");
    EXPECT_EQ(native->row().stage, 1);
    EXPECT_EQ(shownObjectives(), "114* 86 114");
    EXPECT_FALSE(shown(2, "mark"));
    EXPECT_TRUE(native->isActive());
    EXPECT_EQ(said(), "Level21_Aborigen_arcade: Hero, aborigen");

    finish(2);
    // The second talk completes the 114 that the first one had revealed, so both now carry a star,
    // and 220 is added at the end.
    EXPECT_EQ(shownObjectives(), "114* 86 114* 220");
    EXPECT_TRUE(woman->getCanBeHit());
    EXPECT_TRUE(shown(7, "mark"));
    EXPECT_EQ(owned(89), 1);
    EXPECT_TRUE(hasItem(89));
    EXPECT_FALSE(native->isVisible());
    EXPECT_EQ(owned(114), 1);
    EXPECT_EQ(said(), "Level21_1_Aborigen_arcade: Hero, aborigen");
}

} // namespace
} // namespace game::test
