/*
 * Drives the level 22 ghost quest by calling onWorkDone on the scripted objects directly, then
 * checks what each completion changed in the scene, objectives, items and counters. Each test
 * describes its level as text, passes it to enter, and sets the level number afterwards where the
 * number matters. A ghost normally needs two completions, a talk and then a payment, so the order
 * of the calls is part of what is tested. Items link the objects: paying one ghost uncovers the
 * item the next one takes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/NodeState.h"
#include "game/app/GameController.h"
#include "game/level/AchivController.h"
#include "game/level/LevelObjective.h"
#include "game/level/LevelObjectives.h"
#include "game/objects/CastleNode.h"
#include "game/objects/HeroNode.h"
#include "game/objects/LevelNodes.h"
#include "game/objects/ObjectResourceNode.h"
#include "game/objects/UniversalObjectNode.h"
#include "tests/game/objects/UniversalTestSupport.h"

namespace game::test
{
namespace
{

using Keys = std::vector<std::string>;

// A ghost that talks first, asks for gold and is seen only in the hero's ghost form.
std::string ghostRow(const std::string& templateName)
{
    // The price of 10 is the configured baseline: the tests look for it unchanged on level 22 and
    // replaced by 20 on level 10022.
    return rowText(templateName, "<bool Name=\"start_dialog\" Value=\"true\"/><bool Name=\"ghost_object\" "
                                 "Value=\"true\"/>" +
                                     intText("need_gold", 10) + intText("bonus_hero", 3));
}

const std::string GHOST_ROWS =
    ghostRow("22lvl_green_ghost") + ghostRow("22lvl_blue_ghost") + ghostRow("22lvl_red_ghost");

// The bubble starts hidden and the mark shown, so the swap after the first talk is visible to the
// tests. The image needs a state named "work" because payment switches to it.
const std::string GHOST_PARTS =
    childText("mark") + childText("bubble", "", false) + childText("image", statesText({"work"}));

// An item that lies hidden on the point until something uncovers it.
std::string hiddenObject(const std::string& templateName, int point)
{
    // The property goes in just before the first closing Properties tag. If the text had no such
    // tag, find would return npos and insert would throw std::out_of_range, so a changed format
    // fails loudly.
    std::string text = objectText(templateName, point);
    return text.insert(text.find("</Properties>"), "<bool Name=\"Visible\" Value=\"false\"/>");
}

class Level22Test : public CUniversalLevelTest
{
protected:
    Level22Test()
    {
        // Filled in the constructor so that the files are already registered when a test body
        // calls enter.
        extraFiles.insert(dialogueSceneFile());
        extraFiles["assets/scenes/Interface.kscn"] = itemsHudText();
    }

    // Looks among the direct children of the level's scene node, not under the ghost. Tests use
    // the result unchecked, so they must pass the matching child to enter, such as "gh3" for point
    // 3.
    krv::scene::CBaseNode* spot(int point) const
    {
        return findDirectChild(level->getLevelSceneNode(), ("gh" + std::to_string(point)).c_str());
    }
    krv::scene::CBaseNode* part(int point, const char* name) const
    {
        return findDirectChild(at(point), name);
    }
    // Several objects may share a point, so the kind is needed to pick one: on point 2 of the full
    // chain, 127 selects the sword while at(2) gives the sword place.
    GObjectNode* objectOf(krv::s32 kind, int point) const
    {
        return level->findObjectAtPoint(game::kindFromCode(kind), point);
    }
    krv::s32 freed() const { return level->getAchievementController()->ghostCount; }
    // Counts distinct kinds carried, not pieces.
    krv::u32 itemCount() const { return level->getItemKinds().size(); }
};

// The whole chain: green ghost and sword, blue ghost and map, red ghost and gun, flying cow.
TEST_F(Level22Test, ThreeGhostsHandTheirItemsOn)
{
    // Each hidden item lies on the point of the object that will uncover it: the map with the
    // green ghost, the sword with its place, the gun with the blue ghost. Objective 126 appears
    // twice, once open and once hidden.
    enter(objectText("22lvl_green_ghost", 1, GHOST_PARTS) + hiddenObject("22lvl_map", 1) +
              objectText("22lvl_sword_place", 2, childText("zone", "", false)) +
              hiddenObject("22lvl_sword", 2) + objectText("22lvl_blue_ghost", 3, GHOST_PARTS) +
              hiddenObject("22lvl_gun", 3) + objectText("22lvl_red_ghost", 4, GHOST_PARTS) +
              objectText("22lvl_fly_cow", 5),
          GHOST_ROWS,
          objectiveText(126) + objectiveText(125) + objectiveText(124) + objectiveText(127, true) +
              objectiveText(126, true) + objectiveText(128, true) + objectiveText(129, true) +
              objectiveText(131, true),
          childText("gh1") + childText("gh3") + childText("gh4"));
    setLevel(22);
    GUniversalObjectNode* green = at(1);

    green->onWorkDone(nullptr);
    EXPECT_EQ(dialogues(), Keys({"Level22_2_Ghost Hero ghost2"}));
    EXPECT_TRUE(objectiveDone(126));
    EXPECT_TRUE(revealed(127));
    // Five objectives start hidden and the first talk leaves three, so it revealed two, one of
    // them 127.
    EXPECT_EQ(objectives()->getHiddenCount(), 3u);
    EXPECT_FALSE(part(1, "mark")->isVisible());
    EXPECT_TRUE(part(1, "bubble")->isVisible());
    // Clearing start_dialog is what sends the next completion down the paid path.
    EXPECT_FALSE(green->row().start_dialog);
    EXPECT_EQ(green->row().need_gold, 10);
    // The sword place opens for digging.
    EXPECT_TRUE(part(2, "zone")->isVisible());
    EXPECT_FALSE(at(2)->isActive());
    EXPECT_TRUE(green->isActive());
    // The talk does not count towards 126; the count rises only with the payment below.
    EXPECT_EQ(owned(126), 0);

    at(2)->onWorkDone(nullptr);
    EXPECT_TRUE(objectOf(127, 2)->isVisible());
    EXPECT_EQ(level->getPiles().size(), 0u);
    EXPECT_FALSE(at(2)->getCanBeHit());
    EXPECT_EQ(owned(130), 1);

    objectOf(127, 2)->onWorkDone(nullptr);
    ASSERT_EQ(itemCount(), 1u);
    green->onWorkDone(nullptr);
    // The payment adds no dialogue of its own, so the list is unchanged.
    EXPECT_EQ(dialogues(), Keys({"Level22_2_Ghost Hero ghost2"}));
    EXPECT_FALSE(part(1, "bubble")->isVisible());
    EXPECT_EQ(part(1, "image")->getCurrentState()->getName(), krv::core::CString("work"));
    EXPECT_FALSE(green->getCanBeHit());
    EXPECT_FALSE(spot(1)->isVisible());
    EXPECT_EQ(itemCount(), 0u);
    // Payment uncovers only what lies on the ghost's own point, so the gun on point 3 stays
    // hidden.
    EXPECT_TRUE(objectOf(128, 1)->isVisible());
    EXPECT_FALSE(objectOf(129, 3)->isVisible());
    EXPECT_EQ(freed(), 1);
    EXPECT_FALSE(green->isActive());
    EXPECT_EQ(owned(126), 1);

    GUniversalObjectNode* blue = at(3);
    blue->onWorkDone(nullptr);
    EXPECT_TRUE(revealed(128));
    EXPECT_TRUE(blue->isActive());
    objectOf(128, 1)->onWorkDone(nullptr);
    blue->onWorkDone(nullptr);
    // The expected list is in name order, not playing order: the green ghost's Level22_2 dialogue
    // came first, yet stands second.
    EXPECT_EQ(dialogues(), Keys({"Level22_1_Ghost Hero ghost3", "Level22_2_Ghost Hero ghost2"}));
    EXPECT_FALSE(spot(3)->isVisible());
    EXPECT_TRUE(spot(4)->isVisible());
    EXPECT_EQ(itemCount(), 0u);
    EXPECT_TRUE(objectOf(129, 3)->isVisible());
    EXPECT_EQ(freed(), 2);
    EXPECT_EQ(owned(125), 1);

    GUniversalObjectNode* red = at(4);
    GUniversalObjectNode* cow = at(5);
    red->onWorkDone(nullptr);
    EXPECT_EQ(dialogues(), Keys({"Level22_1_Ghost Hero ghost3", "Level22_2_Ghost Hero ghost2",
                                 "Level22_Ghost Hero ghost1"}));
    EXPECT_TRUE(revealed(129));
    EXPECT_TRUE(part(4, "bubble")->isVisible());
    EXPECT_TRUE(red->isActive());
    EXPECT_EQ(owned(124), 0);
    objectOf(129, 3)->onWorkDone(nullptr);
    red->onWorkDone(nullptr);
    // "Level22_3" sorts before "Level22_Ghost" because digits precede letters, although it was
    // played last.
    EXPECT_EQ(dialogues(), Keys({"Level22_1_Ghost Hero ghost3", "Level22_2_Ghost Hero ghost2",
                                 "Level22_3_Ghost Hero ghost1", "Level22_Ghost Hero ghost1"}));
    EXPECT_FALSE(spot(4)->isVisible());
    EXPECT_EQ(itemCount(), 0u);
    EXPECT_TRUE(revealed(131));
    // The cow's work start takes it on: its first phase of a second.
    EXPECT_EQ(cow->row().stage, 1);
    EXPECT_EQ(cow->getPhaseTimer(), 1.0f);
    EXPECT_EQ(cow->getWorkTime(), 1000);
    EXPECT_EQ(freed(), 3);
    EXPECT_EQ(owned(124), 1);

    cow->onWorkDone(nullptr);
    EXPECT_FALSE(cow->getCanBeHit());
    EXPECT_EQ(owned(131), 1);
}

// The heroic level asks 20 gold of each ghost; the others keep the configured price.
TEST_F(Level22Test, GhostPriceByLevel)
{
    enter(objectText("22lvl_green_ghost", 1) + objectText("22lvl_blue_ghost", 2) +
              objectText("22lvl_red_ghost", 3) + objectText("22lvl_green_ghost", 5) +
              objectText("22lvl_blue_ghost", 6) + objectText("22lvl_red_ghost", 7),
          GHOST_ROWS);
    // The number changes while the same level stays loaded, so the price must be chosen at the
    // talk and not when the ghost is created.
    setLevel(10022);
    for (int point : {1, 2, 3})
    {
        at(point)->onWorkDone(nullptr);
        EXPECT_EQ(at(point)->row().need_gold, 20) << point;
    }
    setLevel(22);
    // Fresh ghosts are needed here, because those on points 1 to 3 have already had their first
    // talk and carry the price of 20.
    for (int point : {5, 6, 7})
    {
        at(point)->onWorkDone(nullptr);
        EXPECT_EQ(at(point)->row().need_gold, 10) << point;
    }
}

// On the alternative level the red ghost's first talk is its last: it vanishes, frees its point
// and never reaches its paid path, even when worked at again.
TEST_F(Level22Test, RedGhostVanishesOnTheAlternativeLevel)
{
    // The cow is a witness: the paid path would move its stage to 1, so a stage of 0 later proves
    // that path was not taken. The castle supplies the hero for the last step.
    enter(objectText("22lvl_red_ghost", 4, GHOST_PARTS) + objectText("22lvl_fly_cow", 5), GHOST_ROWS,
          objectiveText(124) + objectiveText(129, true) + objectiveText(8, true) + objectiveText(219, true) +
              objectiveText(131, true),
          castleText() + childText("gh4"));
    setLevel(1022);
    GUniversalObjectNode* red = at(4);
    red->onWorkDone(nullptr);
    EXPECT_EQ(dialogues(), Keys({"Level22_Ghost_arcade Hero ghost1"}));
    EXPECT_TRUE(objectiveDone(124));
    for (krv::s32 kind : {129, 8, 219})
    {
        EXPECT_TRUE(revealed(kind)) << kind;
    }
    EXPECT_FALSE(revealed(131));
    EXPECT_EQ(red->getPosition().z, -500.0f);
    EXPECT_FALSE(red->getCanBeHit());
    EXPECT_FALSE(red->isVisible());
    EXPECT_FALSE(red->isActive());
    EXPECT_FALSE(blocked(4));
    EXPECT_FALSE(spot(4)->isVisible());
    EXPECT_EQ(freed(), 1);
    // The flag stays set, which is why the second completion repeats the talk instead of taking
    // payment.
    EXPECT_TRUE(red->row().start_dialog);

    red->onWorkDone(nullptr);
    EXPECT_EQ(dialogues(), Keys({"Level22_Ghost_arcade Hero ghost1", "Level22_Ghost_arcade Hero ghost1"}));
    EXPECT_EQ(owned(124), 0);
    EXPECT_EQ(at(5)->row().stage, 0);

    // The hero's ghost form shows the ghosts again, but this one stays far behind and unclickable.
    GHeroNode* hero = level->getCastle() != nullptr ? level->getCastle()->getHero() : nullptr;
    ASSERT_NE(hero, nullptr);
    hero->setForm(GHeroNode::FORM_GHOST, true);
    EXPECT_TRUE(red->isVisible());
    EXPECT_EQ(red->getPosition().z, -500.0f);
    EXPECT_FALSE(red->getCanBeHit());
}

// A ghost in play that the hero's other forms hide keeps blocking its point until it is paid.
TEST_F(Level22Test, HiddenGhostKeepsBlockingItsPoint)
{
    // The castle is there only to provide the hero, whose form decides whether the ghost is seen.
    enter(objectText("22lvl_blue_ghost", 3, GHOST_PARTS), GHOST_ROWS, "", castleText());
    GHeroNode* hero = level->getCastle() != nullptr ? level->getCastle()->getHero() : nullptr;
    ASSERT_NE(hero, nullptr);
    GUniversalObjectNode* ghost = at(3);
    hero->setForm(GHeroNode::FORM_GHOST, true);
    ASSERT_TRUE(ghost->isVisible());
    ghost->onWorkDone(nullptr);
    hero->setForm(GHeroNode::FORM_HUMAN, true);
    EXPECT_FALSE(ghost->isVisible());
    EXPECT_TRUE(ghost->isActive());
    // Recomputes the blocking after the ghost was hidden, so the check below does not rest on a
    // value left from before.
    level->updatePointBlocking();
    EXPECT_TRUE(blocked(3));

    // Paid on a level without its spot or the gun: nothing more to show, and it leaves play.
    ghost->onWorkDone(nullptr);
    EXPECT_FALSE(ghost->isActive());
    EXPECT_FALSE(blocked(3));
    EXPECT_EQ(freed(), 1);
    EXPECT_EQ(owned(125), 1);
}

// The sword place uncovers everything else on its point; with nothing there it pays 5 gold.
TEST_F(Level22Test, SwordPlaceUncoversOrPays)
{
    // The gun on point 3 is the control that must stay hidden, and the place on point 6 has
    // nothing to uncover.
    enter(objectText("22lvl_sword_place", 2) + hiddenObject("22lvl_sword", 2) + hiddenObject("22lvl_map", 2) +
          hiddenObject("22lvl_gun", 3) + objectText("22lvl_sword_place", 6));
    at(2)->onWorkDone(nullptr);
    EXPECT_TRUE(objectOf(127, 2)->isVisible());
    EXPECT_TRUE(objectOf(128, 2)->isVisible());
    EXPECT_FALSE(objectOf(129, 3)->isVisible());
    EXPECT_EQ(level->getPiles().size(), 0u);

    at(6)->onWorkDone(nullptr);
    // The 5 gold arrives as five piles of 1 each. The assertion must stop the test on a wrong
    // count, since the loop indexes the piles.
    ASSERT_EQ(level->getPiles().size(), 5u);
    for (krv::u32 i = 0; i < 5; ++i)
    {
        EXPECT_EQ(level->getPiles()[i]->getResourceKind(), game::Resource::Gold);
        EXPECT_EQ(level->getPiles()[i]->getAmount(), 1);
    }
    EXPECT_FALSE(at(6)->getCanBeHit());
    // Both places count, whether they uncovered something or paid.
    EXPECT_EQ(owned(130), 2);
}

} // namespace
} // namespace game::test
