/*
 * Checks what the objects of levels 2 to 15 do when work on them is finished. Each test describes
 * a small level as text (objects at numbered places, rows of settings, objectives), enters it and
 * calls onWorkDone directly, so no worker has to walk and no time has to pass. The order of those
 * calls matters: one completion changes the object's row, stage or active flag, and the next
 * completion picks its step from them. The outcome is then read back from the scene nodes, the
 * row, the inventory, the objectives, the dialogues and the owned counts.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/content/ProfileManager.h"
#include "engine/scene/NodeState.h"
#include "game/app/GameController.h"
#include "game/level/LevelObjective.h"
#include "game/level/LevelObjectives.h"
#include "game/level/LevelTutorial.h"
#include "game/objects/CastleNode.h"
#include "game/objects/HeroNode.h"
#include "game/objects/LevelNodes.h"
#include "game/objects/ObjectResourceNode.h"
#include "game/objects/UniversalObjectNode.h"
#include "game/objects/WorkerNode.h"
#include "tests/game/objects/UniversalTestSupport.h"

namespace game::test
{
namespace
{

using Keys = std::vector<std::string>;

// A price of food, wood, gold, stone and metal.
std::string priceText(const std::string& name, int food, int wood, int gold, int stone)
{
    std::string text = "<stringwArray Name=\"" + name + "\">";
    // The fifth amount is fixed at 0, so a call with 5, 6, 7, 8 writes the values 5, 6, 7, 8, 0.
    // The order counts, since the values carry no names of their own.
    for (int amount : {food, wood, gold, stone, 0})
    {
        text += "<stringw Value=\"" + std::to_string(amount) + "\"/>";
    }
    return text + "</stringwArray>";
}

// The stone of a stone place, lying at the depth.
std::string stoneText(const std::string& depth, bool visible)
{
    // Depth is passed as text and becomes the z of the position, which lets a test ask for
    // fractions such as 12.5. The Visible attribute is written only for a hidden stone.
    return CGameHarness::nodeText("BaseNode", "stone",
                                  "<vector3d Name=\"Position\" Value=\"0;0;" + depth + "\"/>" +
                                      (visible ? "" : "<bool Name=\"Visible\" Value=\"false\"/>"),
                                  statesText({"work"}));
}

class Levels2To15Test : public CUniversalLevelTest
{
protected:
    Levels2To15Test()
    {
        // Both scene files have to be in place before a test calls enter, so they are added while
        // the fixture is built.
        extraFiles.insert(dialogueSceneFile());
        extraFiles["assets/scenes/Interface.kscn"] = itemsHudText();
    }

    // The node at the path under the level's objects, read from the level itself: a dialogue the
    // level opened may stand in front of it.
    krv::scene::CBaseNode* node(const std::string& path) const
    {
        // The path is walked one name at a time among direct children. For "1/bubble/2" the steps
        // are "1", "bubble" and "2"; after the last one, from is 11, past the length of 10, and
        // the loop ends. A name that is not found gives null, which stops the walk and is
        // returned.
        krv::scene::CBaseNode* found = findDirectChild(level->getLevelSceneNode(), "objects");
        std::size_t from = 0;
        while (found != nullptr && from <= path.size())
        {
            const std::size_t slash = std::min(path.find('/', from), path.size());
            found = findDirectChild(found, path.substr(from, slash - from).c_str());
            from = slash + 1;
        }
        return found;
    }
    bool shown(const std::string& path) const
    {
        // A missing node counts as not shown, so a false result means either hidden or absent.
        krv::scene::CBaseNode* found = node(path);
        return found != nullptr && found->isVisible();
    }
    std::string state(const std::string& path) const
    {
        krv::scene::CBaseNode* found = node(path);
        // The text is empty both when the node is missing and when it has no current state, so
        // comparing with "" checks that no state was set.
        const krv::scene::CNodeState* current = found != nullptr ? found->getCurrentState() : nullptr;
        return current != nullptr ? std::string(current->getName().cStr()) : std::string();
    }
    // This is a reference to the level's own list, so its size changes as items come and go.
    const krv::core::CArray<krv::s32>& itemKinds() const { return level->getItemKinds(); }
    std::vector<std::pair<krv::s32, krv::s32>> piles() const
    {
        // Each pair is the code of the resource kind followed by the amount, in the level's own
        // order.
        std::vector<std::pair<krv::s32, krv::s32>> found;
        for (krv::u32 i = 0; i < level->getPiles().size(); ++i)
        {
            found.emplace_back(game::code(level->getPiles()[i]->getResourceKind()),
                               level->getPiles()[i]->getAmount());
        }
        return found;
    }
};

// The starting look of a character who talks: the mark is visible, the bubble is hidden, and
// inside the bubble picture 1 is on and picture 2 is off. Scripts that move on to a second wish
// swap the two pictures.
const std::string MARKS =
    childText("mark") + childText("bubble", childText("1") + childText("2", "", false), false);

// The man of level 10 asks for rubies, then for a price, then sends the cart and opens the hay
// places of the cow quest.
TEST_F(Levels2To15Test, Level10ManTradesRubiesForTheCart)
{
    const std::string hayPlace = childText("turn", childText("3")) + childText("points") +
                                 childText("active", statesText({"default"}));
    // Only place 3 carries start_cow_quest; place 4 has the same remaining children, so the two
    // can be compared at the end.
    enter(objectText("10lvl_man", 1, MARKS) + objectText("10lvl_telega", 2) +
              objectText("hay_place", 3, childText("start_cow_quest") + hayPlace) +
              objectText("hay_place", 4, hayPlace),
          rowText("10lvl_man", boolText("start_dialog", true) + intText("need_object_type", 69) +
                                   intText("need_object_count", 2) + priceText("upgrade1_price", 5, 6, 7, 8)),
          objectiveText(25) + objectiveText(69, true) + objectiveText(25, true) + objectiveText(84, true) +
              objectiveText(26, true));
    GUniversalObjectNode* man = at(1);
    GUniversalObjectNode* cart = at(2);
    // The cart is hidden and put out of play first, so finding it visible and active later proves
    // that the man released it.
    cart->setVisible(false);
    cart->setActive(false);

    man->onWorkDone(nullptr);
    EXPECT_EQ(dialogues(), Keys({"Level10_Man Hero man2"}));
    // The cleared flag is what moves the man on: with it still set, the next completion would be
    // another first talk.
    EXPECT_FALSE(man->row().start_dialog);
    EXPECT_TRUE(man->isActive());
    EXPECT_TRUE(blocked(1));
    EXPECT_TRUE(objectiveDone(25));
    EXPECT_TRUE(revealed(69));
    // Four objectives start hidden: 69, 25, 84 and 26. Two left means the first talk brought out
    // one more besides 69.
    EXPECT_EQ(objectives()->getHiddenCount(), 2u);
    // Type 25 is counted only when the man's whole errand is over, so it stays 0 through the first
    // two visits and becomes 1 at the third.
    EXPECT_EQ(owned(25), 0);

    // Two rubies match the need_object_count of 2 in the row; the visit is expected to use up
    // both.
    level->addInventoryItem(game::Item::Ruby);
    level->addInventoryItem(game::Item::Ruby);
    man->onWorkDone(nullptr);
    // The list is in alphabetical order, not in the order of opening, and it keeps growing through
    // the test. The newer text comes first here because "1" sorts before "M".
    EXPECT_EQ(dialogues(), Keys({"Level10_1_Man Hero man2", "Level10_Man Hero man2"}));
    EXPECT_EQ(items(69), 0);
    EXPECT_FALSE(shown("1/bubble/1"));
    EXPECT_TRUE(shown("1/bubble/2"));
    EXPECT_TRUE(revealed(84));
    const SObjectDescriptor& row = man->row();
    // The four amounts come from upgrade1_price, which becomes the man's new need. A non-zero
    // need_food also marks the next visit as the paid one.
    EXPECT_EQ(row.need_food, 5);
    EXPECT_EQ(row.need_wood, 6);
    EXPECT_EQ(row.need_gold, 7);
    EXPECT_EQ(row.need_stone, 8);
    // The wish for two rubies is replaced by type 100 with a count of 0, the same pair a stone
    // place gets once its stone is laid.
    EXPECT_EQ(row.need_object_type, 100);
    EXPECT_EQ(row.need_object_count, 0);
    EXPECT_TRUE(man->isActive());
    EXPECT_EQ(owned(25), 0);

    // With hay already brought, the first place's active mark plays at once.
    level->addOwnedType(6);
    man->onWorkDone(nullptr);
    EXPECT_EQ(dialogues(),
              Keys({"Level10_1_Man Hero man2", "Level10_2_Man Hero man2", "Level10_Man Hero man2"}));
    EXPECT_FALSE(shown("1/mark"));
    EXPECT_FALSE(shown("1/bubble"));
    EXPECT_FALSE(man->getCanBeHit());
    EXPECT_FALSE(man->isActive());
    EXPECT_FALSE(blocked(1));
    EXPECT_TRUE(objectiveDone(84));
    EXPECT_TRUE(revealed(26));
    EXPECT_TRUE(cart->isVisible());
    EXPECT_TRUE(cart->isActive());
    for (const char* place : {"3", "4"})
    {
        EXPECT_TRUE(shown(std::string(place) + "/points")) << place;
        EXPECT_TRUE(shown(std::string(place) + "/active")) << place;
    }
    // Both marks are visible and both know the state "default", but only the one at place 3 has
    // been put into it.
    EXPECT_EQ(state("3/active"), "default");
    EXPECT_EQ(state("4/active"), "");
    EXPECT_EQ(owned(25), 1);
}

// Only the heroic level opens the arcade text at the rubies visit.
TEST_F(Levels2To15Test, Level10RubiesTextByLevel)
{
    enter(objectText("10lvl_man_arcade", 1, MARKS));
    GUniversalObjectNode* man = at(1);
    // The same man is used for all three numbers; setLevel changes the number without entering the
    // level again.
    for (krv::s32 number : {10, 1010, 10010})
    {
        setLevel(number);
        // Zero need_food selects the rubies visit, while a non-zero value would select the paid
        // visit. Resetting it makes each pass take the same step.
        man->row().need_food = 0;
        man->onWorkDone(nullptr);
    }
    // Equal names are kept, so three visits give three entries, with the plain text appearing
    // twice.
    EXPECT_EQ(dialogues(),
              Keys({"Level10_1_Man Hero man2", "Level10_1_Man Hero man2", "Level10_1_Man_arcade Hero man2"}));
    EXPECT_EQ(owned(25), 0);
}

// The easy man sets his price at the first talk and releases the cart when paid; a man of any
// other stage has no script and only ends in the common way.
TEST_F(Levels2To15Test, Level10EasyManAndAManOfAnotherStage)
{
    enter(objectText("10lvl_man_easy", 1, MARKS) + objectText("10lvl_telega", 2) +
              objectText("10lvl_man", 3, MARKS),
          rowText("10lvl_man_easy", boolText("start_dialog", true) + priceText("upgrade1_price", 5, 6, 7, 8)),
          objectiveText(25) + objectiveText(84, true));
    GUniversalObjectNode* man = at(1);
    // The script is chosen by stage, so the steps below hold only for a man who starts at stage 1.
    ASSERT_EQ(man->row().stage, 1);
    at(2)->setVisible(false);
    at(2)->setActive(false);

    man->onWorkDone(nullptr);
    EXPECT_EQ(dialogues(), Keys({"Level10_Man_easy Hero man2"}));
    // Only wood and gold are taken from the price. Of 5, 6, 7, 8 the man asks for wood 6 and gold
    // 7, and leaves out food 5 and stone 8.
    EXPECT_EQ(man->row().need_gold, 7);
    EXPECT_EQ(man->row().need_wood, 6);
    EXPECT_EQ(man->row().need_food, 0);
    EXPECT_EQ(man->row().need_stone, 0);
    EXPECT_TRUE(objectiveDone(25));
    EXPECT_TRUE(revealed(84));
    EXPECT_TRUE(man->isActive());
    EXPECT_EQ(owned(25), 0);

    man->onWorkDone(nullptr);
    // The unchanged list shows that the paid visit opens no further dialogue.
    EXPECT_EQ(dialogues(), Keys({"Level10_Man_easy Hero man2"}));
    EXPECT_TRUE(objectiveDone(84));
    EXPECT_FALSE(man->getCanBeHit());
    EXPECT_TRUE(at(2)->isVisible());
    EXPECT_TRUE(at(2)->isActive());
    EXPECT_EQ(owned(25), 1);

    // Stage 2 has no step of its own for this man, so his mark stays and he can still be hit; he
    // merely goes out of play and is counted.
    at(3)->setStage(2);
    at(3)->onWorkDone(nullptr);
    EXPECT_EQ(dialogues(), Keys({"Level10_Man_easy Hero man2"}));
    EXPECT_TRUE(at(3)->getCanBeHit());
    EXPECT_TRUE(shown("3/mark"));
    EXPECT_FALSE(at(3)->isActive());
    // The easy man and the ordinary man add to the same type, 25, so the count goes from 1 to 2.
    EXPECT_EQ(owned(25), 2);
}

// A paid man on a level without a cart or hay places skips those steps.
TEST_F(Levels2To15Test, Level10ManPaidWithoutCartOrHayPlaces)
{
    enter(objectText("10lvl_man", 1, MARKS));
    // A non-zero need_food takes the man straight to the paid visit, without the talk and the
    // rubies before it.
    at(1)->row().need_food = 5;
    // Owning type 6 makes the script take the hay step too, so it has to cope with finding no
    // places.
    level->addOwnedType(6);
    at(1)->onWorkDone(nullptr);
    EXPECT_EQ(dialogues(), Keys({"Level10_2_Man Hero man2"}));
    EXPECT_EQ(owned(25), 1);
}

// The cart shows its own cow and hero children while the real hero, the workers and the separate
// cow object disappear, so nobody is seen twice.
TEST_F(Levels2To15Test, CartTakesTheCowAway)
{
    enter(objectText("10lvl_telega", 1,
                     childText("cow", statesText({"work"}), false) + childText("anim", statesText({"work"})) +
                         childText("wheel", statesText({"work"})) + childText("hero", "", false)) +
              objectText("angry_cow", 2),
          "", "", castleText());
    GCastleNode* castle = level->getCastle();
    ASSERT_NE(castle, nullptr);
    // Without this check a castle with no workers would pass the loop below with nothing tested.
    ASSERT_GT(castle->getWorkerCount(), 0);
    at(1)->onWorkDone(nullptr);
    EXPECT_FALSE(castle->getHero()->isVisible());
    for (krv::s32 i = 0; i < castle->getWorkerCount(); ++i)
    {
        EXPECT_FALSE(castle->getWorker(static_cast<krv::u32>(i))->isVisible()) << i;
    }
    EXPECT_TRUE(shown("1/cow"));
    EXPECT_TRUE(shown("1/hero"));
    for (const char* part : {"1/cow", "1/anim", "1/wheel"})
    {
        EXPECT_EQ(state(part), "work") << part;
    }
    EXPECT_FALSE(at(2)->isVisible());
    EXPECT_FALSE(at(1)->getCanBeHit());
    EXPECT_EQ(owned(26), 1);
}

// The boy asks for his cat; the cat jumps down, is carried to him, and on the first play of the
// level he shows an artefact part.
TEST_F(Levels2To15Test, Level2BoyAndHisCat)
{
    enter(
        objectText("2lvl_boy", 1, childText("mark") + childText("bubble", "", false)) +
            objectText("2lvl_cat", 2, childText("pos") + childText("image", statesText({"stop"}))) +
            objectText("artef_part", 3, childText("name", childText("artef1_1"))) +
            objectText("2lvl_castle", 4, childText("anim_castle", statesText({"stop"})) + childText("zone")),
        rowText("2lvl_boy", boolText("start_dialog", true)) +
            rowText("2lvl_cat", intText("working_time", 2500)),
        objectiveText(23) + objectiveText(16, true) + objectiveText(23, true) + objectiveText(179, true));
    GUniversalObjectNode* boy = at(1);
    GUniversalObjectNode* cat = at(2);
    // Hidden beforehand, so that only the boy's last visit can account for the part being visible.
    at(3)->setVisible(false);

    boy->onWorkDone(nullptr);
    EXPECT_EQ(dialogues(), Keys({"Level2_Boy Hero kid"}));
    EXPECT_FALSE(shown("1/mark"));
    EXPECT_TRUE(shown("1/bubble"));
    EXPECT_TRUE(objectiveDone(23));
    EXPECT_TRUE(revealed(16));
    // The first talk records type 1000 straight away, while the boy's own type, 23, waits until he
    // has his cat.
    EXPECT_EQ(owned(1000), 1);
    EXPECT_EQ(owned(23), 0);
    EXPECT_TRUE(boy->isActive());

    const krv::f32 pivotY = cat->getPivotPoint().y;
    // Switched off on purpose: the true value expected below can then come only from the cat's
    // script turning it back on.
    cat->setCanBeHit(false);
    cat->onWorkDone(nullptr);
    EXPECT_FALSE(shown("2/pos"));
    EXPECT_EQ(state("2/image"), "stop");
    EXPECT_TRUE(cat->getCanBeHit());
    // The row started with a working_time of 2500. It drops to 0 with the jump, so picking the cat
    // up afterwards takes no work time.
    EXPECT_EQ(cat->row().working_time, 0);
    EXPECT_EQ(cat->getWorkTime(), 0);
    EXPECT_EQ(cat->row().name, krv::core::CString("Cat"));
    // The pivot has to be read before the jump, because the expected value is relative to it: 70
    // less than before.
    EXPECT_EQ(cat->getPivotPoint().y, pivotY - 70.0f);
    EXPECT_TRUE(cat->isVisible());
    EXPECT_EQ(owned(16), 0);

    cat->onWorkDone(nullptr);
    EXPECT_FALSE(cat->isVisible());
    EXPECT_FALSE(cat->getCanBeHit());
    // The cat goes into the inventory as it vanishes, and the boy's next visit takes it out again.
    EXPECT_GT(items(16), 0);
    EXPECT_EQ(owned(16), 1);

    boy->onWorkDone(nullptr);
    EXPECT_EQ(dialogues(), Keys({"Level2_1_Boy Hero kid2", "Level2_Boy Hero kid"}));
    EXPECT_TRUE(revealed(179));
    EXPECT_TRUE(at(3)->isVisible());
    EXPECT_EQ(items(16), 0);
    EXPECT_FALSE(boy->isVisible());
    EXPECT_FALSE(boy->isActive());
    EXPECT_EQ(owned(23), 1);

    at(4)->onWorkDone(nullptr);
    EXPECT_EQ(dialogues(), Keys({"Level2_1_Boy Hero kid2", "Level2_2_House Hero ", "Level2_Boy Hero kid"}));
    EXPECT_EQ(state("4/anim_castle"), "stop");
    EXPECT_FALSE(shown("4/zone"));
    EXPECT_EQ(owned(24), 1);
}

// On a replay of level 2 the boy opens the replay text and shows no artefact part.
TEST_F(Levels2To15Test, Level2BoyOnAReplay)
{
    // The profile must say that level 2 was already played before the level is entered. The player
    // is chosen first because playerProfile belongs to the current player. A failed ASSERT_TRUE
    // leaves only this lambda, not the test.
    beforeEntering = [this]
    {
        ASSERT_TRUE(game.usePlayer(u"Ann"));
        game.playerProfile()->setInt("Level2", 1);
    };
    enter(objectText("2lvl_boy", 1) + objectText("artef_part", 3, childText("name", childText("artef1_1"))),
          "", objectiveText(179, true));
    // The number has to match the "Level2" key written to the profile; a freshly entered test
    // level has number 1.
    setLevel(2);
    at(3)->setVisible(false);
    at(1)->onWorkDone(nullptr);
    EXPECT_EQ(dialogues(), Keys({"Level2_1_Boy_replay Hero kid2"}));
    EXPECT_FALSE(at(3)->isVisible());
    EXPECT_FALSE(revealed(179));
    // A replay changes the text and leaves out the artefact, but the boy's errand still counts as
    // finished.
    EXPECT_EQ(owned(23), 1);
}

// The stone creatures want the small golems, then the three rubies the stone places turn into.
TEST_F(Levels2To15Test, Level12StonesGolemsAndRubies)
{
    // All three children begin hidden, so each later check of zone, stone or shadow shows a change
    // made by a script.
    const auto stonePlace = [](int depth)
    {
        return childText("zone", "", false) + stoneText(std::to_string(depth), false) +
               childText("shadow", "", false);
    };
    enter(objectText("12lvl_stones", 1, MARKS + childText("gates", statesText({"work"}))) +
              objectText("12lvl_small_golem", 2) + objectText("12lvl_small_golem_arcade", 3) +
              objectText("12lvl_stone_place", 4, stonePlace(12)) +
              objectText("12lvl_stone_place", 5, stonePlace(13)),
          rowText("12lvl_stones", boolText("start_dialog", true) + intText("need_object_type", 17) +
                                      intText("need_object_count", 2)) +
              rowText("12lvl_stone_place", intText("need_food", 3) + intText("need_stone", 4) +
                                               intText("need_object_type", 76) +
                                               intText("need_object_count", 1)),
          objectiveText(19) + objectiveText(17, true) + objectiveText(19, true) + objectiveText(69, true));
    GUniversalObjectNode* stones = at(1);

    stones->onWorkDone(nullptr);
    EXPECT_EQ(dialogues(), Keys({"Level12_Stones Golem stone"}));
    EXPECT_TRUE(objectiveDone(19));
    EXPECT_TRUE(revealed(17));
    EXPECT_EQ(owned(19), 0);

    for (int point : {2, 3})
    {
        at(point)->onWorkDone(nullptr);
        EXPECT_FALSE(at(point)->isVisible()) << point;
        EXPECT_FALSE(at(point)->getCanBeHit()) << point;
    }
    // The ordinary and the arcade golem count as the same type, 17, which together meets the need
    // of 2 in the row of the stones.
    EXPECT_EQ(owned(17), 2);
    ASSERT_GT(items(17), 0);

    stones->onWorkDone(nullptr);
    EXPECT_EQ(dialogues(), Keys({"Level12_1_Stones Golem stone", "Level12_Stones Golem stone"}));
    EXPECT_FALSE(shown("1/bubble/1"));
    EXPECT_TRUE(shown("1/bubble/2"));
    // The rubies' objective comes first in the list.
    ASSERT_NE(objectives()->getShownObjective(0), nullptr);
    EXPECT_EQ(objectives()->getShownObjective(0)->getObjectType(), 69);
    // Type 76 is what the row of the stone places asks for, so handing over the golems is what
    // makes work on those places possible.
    EXPECT_EQ(owned(76), 1);
    EXPECT_EQ(stones->row().need_object_type, 69);
    EXPECT_TRUE(stones->isActive());
    // The golems are used up by the visit, and the row now asks for type 69 instead of 17.
    EXPECT_EQ(items(17), 0);
    // The stone places open: out of play, their zones shown.
    for (const char* place : {"4", "5"})
    {
        EXPECT_TRUE(shown(std::string(place) + "/zone")) << place;
        EXPECT_FALSE(at(std::atoi(place))->isActive()) << place;
    }

    // Each stone place: the stone is placed, then its ruby is taken.
    GUniversalObjectNode* place = at(4);
    // The first completion only lays the stone. It moves the place to stage 1 and clears its price
    // of food 3 and stone 4 and its need of type 76, so taking the ruby costs nothing.
    place->onWorkDone(nullptr);
    EXPECT_EQ(place->row().stage, 1);
    EXPECT_EQ(place->getWorkTime(), 0);
    EXPECT_EQ(place->row().working_time, 0);
    EXPECT_EQ(place->row().need_food, 0);
    EXPECT_EQ(place->row().need_stone, 0);
    EXPECT_EQ(place->row().need_object_type, 100);
    EXPECT_EQ(place->row().need_object_count, 0);
    EXPECT_EQ(place->row().name, krv::core::CString("Ruby"));
    EXPECT_FALSE(shown("4/zone"));
    EXPECT_TRUE(shown("4/stone"));
    EXPECT_TRUE(shown("4/shadow"));
    EXPECT_EQ(state("4/stone"), "work");
    // Type 70 is counted once per place, when the ruby is taken and not when the stone is laid.
    EXPECT_EQ(owned(70), 0);
    place->onWorkDone(nullptr);
    EXPECT_FALSE(shown("4/stone"));
    EXPECT_FALSE(shown("4/shadow"));
    EXPECT_FALSE(place->getCanBeHit());
    EXPECT_EQ(owned(69), 1);
    EXPECT_EQ(owned(70), 1);

    at(5)->onWorkDone(nullptr);
    at(5)->onWorkDone(nullptr);
    // The stones at depths 12 and 13 give two different item kinds, 205 and 206, yet both add to
    // owned type 69.
    EXPECT_GT(items(205), 0);
    EXPECT_GT(items(206), 0);
    EXPECT_EQ(owned(69), 2);

    stones->onWorkDone(nullptr);
    EXPECT_EQ(dialogues(), Keys({"Level12_1_Stones Golem stone", "Level12_2_Stones Golem stone",
                                 "Level12_Stones Golem stone"}));
    EXPECT_EQ(state("1/gates"), "work");
    EXPECT_FALSE(shown("1/mark"));
    EXPECT_FALSE(shown("1/bubble"));
    EXPECT_FALSE(stones->getCanBeHit());
    // Two places exist here, so two rubies were brought. Both kinds have to be gone, though the
    // row names only type 69.
    EXPECT_EQ(itemKinds().size(), 0u);
    EXPECT_EQ(owned(19), 1);
}

// The ruby follows the stone's depth exactly: 12, 13, anything else; a place without its stone
// child yields the last one.
TEST_F(Levels2To15Test, StonePlaceRubyByDepth)
{
    // Depth 12.5 is the telling case: rounding or a range check would give 205 or 206, but only an
    // exact match counts and it falls through to 207. The null depth builds a place with no stone
    // child.
    const struct
    {
        const char* depth;
        krv::s32 ruby;
    } cases[] = {{"12", 205}, {"13", 206}, {"12.5", 207}, {"0", 207}, {nullptr, 207}};
    std::string objects;
    int point = 0;
    for (const auto& c : cases)
    {
        // Places are numbered from 0 in the order of the cases. The second loop counts the same
        // way, which keeps each place with its expected ruby.
        objects += objectText("12lvl_stone_place", point++,
                              c.depth == nullptr ? std::string() : stoneText(c.depth, true));
    }
    enter(objects);
    point = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.depth != nullptr ? c.depth : "no stone");
        GUniversalObjectNode* place = at(point++);
        // Stage 1 skips laying the stone, so a single completion yields the ruby.
        place->setStage(1);
        place->onWorkDone(nullptr);
        ASSERT_EQ(itemKinds().size(), 1u);
        EXPECT_EQ(itemKinds()[0], c.ruby);
        // The ruby is removed before the next case; otherwise the second pass would find two kinds
        // where exactly one is expected. The largest 32-bit number is passed so that none remains.
        level->removeInventoryItems(game::itemFromCode(c.ruby), 0xFFFFFFFFu);
    }
}

// A broken radiator is mended and then wants the switch, with no other need left; a mended one
// only lights up and goes out of play, its kind not owned.
TEST_F(Levels2To15Test, Level14RadiatorAndSwitch)
{
    const std::string image = childText("image", statesText({"broken", "full", "active"}));
    enter(objectText("radiator", 1, image + childText("light", statesText({"on"}))) +
              objectText("radiator", 2, image) + objectText("radiator", 3) +
              objectText("tumbler", 4,
                         childText("count", childText("1")) + childText("tumbler", statesText({"work"}))),
          rowText("radiator", intText("need_wood", 5) + intText("need_gold", 2) + intText("people_count", 1) +
                                  intText("working_time", 4000)));
    // Only the first radiator is put into "broken". The second has the same image but is left as
    // it was, and the third has no image at all.
    node("1/image")->setState(krv::core::CNameId("broken"), nullptr, krv::core::CNameId());
    GUniversalObjectNode* broken = at(1);
    broken->onWorkDone(nullptr);
    EXPECT_EQ(state("1/image"), "full");
    EXPECT_EQ(state("1/light"), "on");
    EXPECT_FALSE(broken->getCanBeHit());
    EXPECT_EQ(broken->row().need_wood, 0);
    EXPECT_EQ(broken->row().need_gold, 0);
    EXPECT_EQ(broken->row().people_count, 0);
    // The new need is type 68, count 1, which is what the tumbler adds when it is switched at the
    // end of this test.
    EXPECT_EQ(broken->row().need_object_type, 68);
    EXPECT_EQ(broken->row().need_object_count, 1);
    EXPECT_TRUE(broken->isActive());
    EXPECT_EQ(owned(65), 1);

    // Not broken, or with no image to tell: it lights up and leaves play.
    for (int point : {2, 3})
    {
        at(point)->onWorkDone(nullptr);
        EXPECT_FALSE(at(point)->isActive()) << point;
        EXPECT_TRUE(at(point)->getCanBeHit()) << point;
        // All three radiators are described by one row text, yet clearing the first one's price
        // leaves 5 wood here, so each object changes its own copy.
        EXPECT_EQ(at(point)->row().need_wood, 5) << point;
    }
    EXPECT_EQ(state("2/image"), "active");
    // The count is still the 1 from the mended radiator; the two that only lit up added nothing.
    EXPECT_EQ(owned(65), 1);

    at(4)->onWorkDone(nullptr);
    EXPECT_EQ(state("4/tumbler"), "work");
    EXPECT_FALSE(at(4)->getCanBeHit());
    EXPECT_EQ(owned(68), 1);
}

// The man of level 14 talks once while in play; every later completion restarts his phase and
// drops two piles of one food.
TEST_F(Levels2To15Test, Level14ManTalksThenHandsOutFood)
{
    enter(objectText("14lvl_man", 1, MARKS + childText("res") + childText("timing")),
          rowText("14lvl_man", intText("CD_timer", 7000)),
          objectiveText(75) + objectiveText(65, true) + objectiveText(18, true));
    GUniversalObjectNode* man = at(1);
    // Being in play is what selects the talk. The talk itself ends that, so every later completion
    // takes the food branch.
    ASSERT_TRUE(man->isActive());
    ASSERT_FALSE(shown("1/timing"));
    man->onWorkDone(nullptr);
    EXPECT_EQ(dialogues(), Keys({"Level14_Man Hero man5"}));
    EXPECT_FALSE(man->isActive());
    EXPECT_FALSE(blocked(1));
    EXPECT_TRUE(man->getScriptStage());
    // The phase restarts at 1.0, and the work time is filled from CD_timer in the row, here 7000.
    EXPECT_EQ(man->getPhaseTimer(), 1.0f);
    EXPECT_EQ(man->getWorkTime(), 7000);
    EXPECT_FALSE(shown("1/res"));
    EXPECT_TRUE(shown("1/timing"));
    EXPECT_TRUE(objectiveDone(75));
    EXPECT_TRUE(revealed(65));
    EXPECT_TRUE(revealed(18));
    EXPECT_TRUE(piles().empty());
    EXPECT_EQ(owned(75), 0);

    // The values left by the talk are spoiled on purpose. Without this, the checks after the
    // second completion would pass even if it restarted nothing.
    man->setPhaseTimer(0.0f);
    man->setWorkTime(10);
    node("1/res")->setVisible(true);
    man->onWorkDone(nullptr);
    EXPECT_EQ(dialogues(), Keys({"Level14_Man Hero man5"}));
    // Both piles have kind code 0 and amount 1: one kind is used for the pair, not one for each
    // pile.
    EXPECT_EQ(piles(), (std::vector<std::pair<krv::s32, krv::s32>>{{0, 1}, {0, 1}}));
    EXPECT_EQ(man->getPhaseTimer(), 1.0f);
    EXPECT_EQ(man->getWorkTime(), 7000);
    EXPECT_FALSE(shown("1/res"));
    // The talk left this at 0; the man is counted once he has handed out food.
    EXPECT_EQ(owned(75), 1);
}

// The teleport moves the HUD's blast to its drop position: its own place, at depth 300.
TEST_F(Levels2To15Test, Level14TeleportSendsTheBlast)
{
    enter(objectText("14lvl_teleport", 3), "", "", castleText());
    auto* blast = new krv::scene::CBaseNode(krv::content::SContentKey(), level->getInterfaceNode(),
                                            level->getInterfaceNode()->getSceneManager());
    // The parent node keeps its own reference, so the one from new can be given up while the
    // pointer stays usable below.
    blast->release();
    blast->setName(krv::core::CNameId("correct_hero_blast"));
    at(3)->onWorkDone(nullptr);
    EXPECT_FALSE(level->getCastle()->getHero()->isVisible());
    EXPECT_EQ(blast->getPosition().x, at(3)->getPosition().x);
    EXPECT_EQ(blast->getPosition().y, at(3)->getPosition().y);
    // Only x and y come from the teleport; the depth is a fixed 300, whatever the teleport's own
    // depth is.
    EXPECT_EQ(blast->getPosition().z, 300.0f);
    EXPECT_FALSE(at(3)->getCanBeHit());
    EXPECT_FALSE(at(3)->isActive());
    EXPECT_EQ(owned(18), 1);
}

// Level 15's props: each plays its own states and leaves play; the gates start the level's
// scripted scene and end at once.
TEST_F(Levels2To15Test, Level15Props)
{
    enter(
        objectText("15lvl_wall", 1,
                   childText("image", statesText({"stop"})) + childText("glow") + childText("light1") +
                       childText("light2")) +
            objectText("15lvl_bridge", 2, childText("image", statesText({"work"}))) +
            objectText("15lvl_gates", 3,
                       childText("image", statesText({"work"})) +
                           childText("light", statesText({"default"}))) +
            objectText("15lvl_road", 4,
                       childText("image", statesText({"work"})) + childText("image2", statesText({"work"}))),
        "", "", castleText());
    for (int point = 1; point <= 4; ++point)
    {
        at(point)->onWorkDone(nullptr);
        EXPECT_FALSE(at(point)->getCanBeHit()) << point;
    }
    EXPECT_EQ(state("1/image"), "stop");
    // These children are described as visible, so finding them hidden shows that the props
    // switched them off.
    for (const char* light : {"1/glow", "1/light1", "1/light2", "3/light"})
    {
        EXPECT_FALSE(shown(light)) << light;
    }
    EXPECT_EQ(at(2)->getPosition().z, 50.0f);
    EXPECT_EQ(state("2/image"), "work");
    EXPECT_EQ(state("3/image"), "work");
    // The gates' light is put into its state and hidden as well, so both have to be checked.
    EXPECT_EQ(state("3/light"), "default");
    EXPECT_EQ(state("4/image"), "work");
    EXPECT_EQ(state("4/image2"), "work");
    // The gates differ from the other three props: they stay in play and their type, 73, is not
    // counted here.
    EXPECT_TRUE(at(3)->isActive());
    EXPECT_EQ(owned(73), 0);
    // The gates started the level's scripted scene; a level without one keeps its input free.
    EXPECT_TRUE(game.logContains("Level 1 has no scripted scene"));
    // Were the script left running with no scene to end it, the level would stay locked in it.
    EXPECT_FALSE(level->getTutorial()->isScriptRunning());
    for (krv::s32 kind : {71, 72, 74})
    {
        EXPECT_EQ(owned(kind), 1) << kind;
    }
}

} // namespace
} // namespace game::test
