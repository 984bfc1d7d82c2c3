/*
 * Drives the scripted objects of the early levels and checks what a visit to them changes. The
 * text helpers build a level's scene from XML strings, the fixture enters that scene, and the
 * tests call onWorkDone on objects addressed by point number, then read back dialogue, items,
 * owned counts, objectives and node visibility. Extra scene files and the player profile have to
 * be ready before enter, while level number, prices and flags are set on the entered level. Visits
 * build on one another: a first talk changes the row, script stage and marks that the next visit
 * to the same object starts from.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/ProfileManager.h"
#include "engine/scene/NodeState.h"
#include "game/app/GameController.h"
#include "game/level/AchivController.h"
#include "game/level/LevelObjective.h"
#include "game/level/LevelObjectives.h"
#include "game/objects/CastleNode.h"
#include "game/objects/PeopleNode.h"
#include "game/objects/WorkerNode.h"
#include "tests/game/objects/UniversalTestSupport.h"

namespace game::test
{
namespace
{

// An objective of the kind: shown, or waiting to be revealed.
std::string objectiveText(int kind, bool shown = true)
{
    // A shown objective leaves the Invisible attribute out altogether instead of writing a zero.
    // Value is 1 throughout, so the tests tell objectives apart by kind and by place in the list.
    return "<Objective Type=\"Obj_universal\" Object=\"" + std::to_string(kind) +
           "\" Value=\"1\" InfoStr=\"Task\"" + (shown ? "" : " Invisible=\"1\"") + "/>";
}

// The order of the kinds is kept, which matters because tests compare the shown list in order. A
// kind may be passed here and also to objectiveText, as 37 is for the bee man, which gives two
// separate entries of that kind.
std::string hiddenObjectives(std::initializer_list<int> kinds)
{
    std::string text;
    for (int kind : kinds)
    {
        text += objectiveText(kind, false);
    }
    return text;
}

// A node with the states given, for the level's "Scene" or an object.
std::string statesText(const std::string& name, std::initializer_list<const char*> states,
                       const std::string& children = "")
{
    // The name and states are pasted in as they are, so they must already be valid inside an XML
    // attribute. Children follow the closed States block, which lets a node have both states and
    // parts, such as the button's image with its cow.
    std::string text = "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"" + name +
                       "\"/></Properties><States>";
    for (const char* state : states)
    {
        text += std::string("<State Name=\"") + state + "\"/>";
    }
    return text + "</States>" + children + "</SceneNode>\n";
}

// A walking character child, as the cows have.
std::string walkerText(const std::string& name, const std::string& children = "")
{
    // ClassOverride makes the child a GPeopleNode, the type that CowQuestTest::cow casts it to.
    return "<SceneNode ClassOverride=\"GPeopleNode\" Type=\"ControlNode\"><Properties><string Name=\"Name\" "
           "Value=\"" +
           name + "\"/></Properties>" + children + "</SceneNode>\n";
}

// The mark starts visible and the bubble hidden, the reverse of what a first talk leaves behind,
// so a test can see both of them change.
std::string marks()
{
    return childText("mark") + childText("bubble", "", false);
}

// Derived fixtures reuse these readers. The const ones look nodes and objectives up afresh on
// every call, so they can be used before and after a visit without holding stale pointers.
class UniversalLevels1To13Test : public CUniversalLevelTest
{
protected:
    // No level is entered here. Each test, or a derived SetUp, calls enter with its own scene, and
    // by then these files must already be in extraFiles. The interface scene supplies the items
    // panel that scriptedSceneStarted looks for.
    void SetUp() override
    {
        extraFiles.insert(dialogueSceneFile());
        extraFiles["assets/scenes/Interface.kscn"] = itemsHudText();
    }

    // Level numbers count from 1 and the controller's index from 0, so level 8 is stored as index
    // 7. Call it before the visit whose dialogue depends on the level. Large numbers such as 1003
    // or 10038 select other dialogues than the plain level does.
    void setLevelNumber(int number) { game.controller()->setLevelIndex(number - 1); }

    GLevelObjectives* objectives() const { return level->getGraph()->getObjectives(); }
    // Treats a kind that can be found as revealed. With a kind listed twice it does not tell which
    // of the entries was found; use shownKinds for that.
    bool revealed(int kind) const { return objectives()->findObjective(kind) != nullptr; }
    // A kind that cannot be found counts as not done, so a false result does not prove that the
    // objective is in the list.
    bool done(int kind) const
    {
        ILevelObjective* objective = objectives()->findObjective(kind);
        return objective != nullptr && objective->isComplete(level);
    }
    // The level's scripted scene hides the HUD's items panel while it runs.
    bool scriptedSceneStarted() const
    {
        // The panel must be a direct child of the interface node. Without it the result is false,
        // so true means that the panel exists and is hidden.
        krv::scene::CBaseNode* panel = findDirectChild(level->getInterfaceNode(), "objects");
        return panel != nullptr && !panel->isVisible();
    }
    // Keeps display order and duplicates. A result of {37, 3, 37, 43} therefore shows both that
    // the second 37 was revealed and where it was put.
    std::vector<int> shownKinds() const
    {
        std::vector<int> kinds;
        for (krv::u32 i = 0; i < objectives()->getShownCount(); ++i)
        {
            kinds.push_back(objectives()->getShownObjective(i)->getObjectType());
        }
        return kinds;
    }

    // The path starts below the object, whose node is named by its point: shown(3, "image1") looks
    // up Scene/objects/3/image1. A node that is not found also reads as hidden, so check the
    // spelling of a path used in an EXPECT_FALSE.
    bool shown(int point, const std::string& path) const
    {
        krv::scene::CBaseNode* node = game.findPath("Scene/objects/" + std::to_string(point) + "/" + path);
        return node != nullptr && node->isVisible();
    }
    // An empty string stands for both a node that is not found and a node without a current state.
    std::string state(int point, const std::string& path) const
    {
        krv::scene::CBaseNode* node = game.findPath("Scene/objects/" + std::to_string(point) + "/" + path);
        const krv::scene::CNodeState* current = node != nullptr ? node->getCurrentState() : nullptr;
        return current != nullptr ? std::string(current->getName().cStr()) : std::string();
    }

    // Gives the player items of the kind, owned as the pick-ups own them.
    void give(int kind, int count)
    {
        // Items and owned counts are separate tallies and both must be raised, since a visit can
        // change them differently: after the herb scene opens, no items of kind 51 are left but
        // one is still counted as owned.
        for (int i = 0; i < count; ++i)
        {
            level->addInventoryItem(game::itemFromCode(kind));
            level->addOwnedType(kind);
        }
    }

    // Works the object and reads the dialogue it opened.
    std::string work(int point)
    {
        // An empty result means that the visit opened no dialogue, which several paid visits
        // expect. No node is passed for whoever did the work.
        at(point)->onWorkDone(nullptr);
        return dialogue();
    }
};

// The bee man asks for hives on his first talk, then takes them all and lights the right road.
TEST_F(UniversalLevels1To13Test, BeeManAsksForHivesThenLightsTheRightRoad)
{
    // Kind 37 is listed twice, once shown and once hidden for the talk to reveal. Of the two trees
    // only object 2 has a true_road child, so the second visit must put tab2 into its work state
    // and leave tab3 alone.
    enter(objectText("bee_man", 1, marks()) + objectText("big_dam_tree", 2, childText("true_road")) +
              objectText("big_dam_tree", 3),
          "", objectiveText(37) + objectiveText(43) + hiddenObjectives({3, 37}),
          statesText("tab2", {"work"}) + statesText("tab3", {"work"}));
    GUniversalObjectNode* beeMan = at(1);
    // The first talk needs start_dialog and an active man. The next test keeps start_dialog but
    // makes him inactive, and he goes straight to the second dialogue.
    beeMan->row().start_dialog = true;
    ASSERT_TRUE(beeMan->isActive());
    give(3, 2);

    EXPECT_EQ(work(1), "Level4_Bee");
    EXPECT_TRUE(beeMan->getScriptStage());
    EXPECT_FALSE(beeMan->row().start_dialog);
    EXPECT_FALSE(shown(1, "mark"));
    EXPECT_TRUE(shown(1, "bubble"));
    EXPECT_TRUE(done(37));
    // The road's objective goes to the end of the list behind the revealed ones.
    EXPECT_EQ(shownKinds(), (std::vector<int>{37, 3, 37, 43}));
    EXPECT_TRUE(beeMan->isActive());
    EXPECT_TRUE(blocked(1));
    // The talk completes the shown objective without counting a 37 as owned. That count comes with
    // the second visit.
    EXPECT_EQ(owned(37), 0);

    EXPECT_EQ(work(1), "Level4_1_Bee");
    EXPECT_FALSE(beeMan->isVisible());
    EXPECT_FALSE(beeMan->getCanBeHit());
    EXPECT_FALSE(shown(1, "bubble"));
    EXPECT_EQ(items(3), 0);
    EXPECT_EQ(game.stateOf("tab2"), "work");
    EXPECT_NE(game.stateOf("tab3"), "work");
    EXPECT_FALSE(blocked(1));
    EXPECT_EQ(owned(37), 1);
}

// The second visit settles the road only when the right road was not taken.
TEST_F(UniversalLevels1To13Test, BeeManLeavesTheRightRoadAloneAndInactiveGoesStraightToTheHives)
{
    enter(objectText("bee_man", 1, marks()));
    GUniversalObjectNode* beeMan = at(1);
    beeMan->row().start_dialog = true;
    beeMan->setActive(false);
    GAchivController* achievements = level->getAchievementController();
    // An outcome of 0 becomes 2, while 1 and 2 stay as they were. One bee man serves all three
    // rows because onWorkDone is called directly, even after an earlier row has ended his quest.
    const struct
    {
        krv::s32 before;
        krv::s32 after;
    } cases[] = {{0, 2}, {1, 1}, {2, 2}};
    for (const auto& c : cases)
    {
        achievements->roadOutcome = c.before;
        EXPECT_EQ(work(1), "Level4_1_Bee") << c.before;
        EXPECT_EQ(achievements->roadOutcome, c.after) << c.before;
    }
    // The first-talk branch was never entered, so its two effects, clearing start_dialog and
    // setting the script stage, must both be absent.
    EXPECT_TRUE(beeMan->row().start_dialog);
    EXPECT_FALSE(beeMan->getScriptStage());
}

// The big tree names its price from its first upgrade price; once paid, the key under it can be
// taken and opens the gates.
TEST_F(UniversalLevels1To13Test, BigTreeKeyAndGates)
{
    enter(objectText("3lvl_big_tree", 1, marks() + statesText("image", {"gold"})) +
              objectText("3lvl_key", 2,
                         statesText("image", {"work"}) + childText("hg") + childText("bg") +
                             childText("shadow")) +
              objectText("3lvl_gates", 3, statesText("image", {"work"}) + statesText("image1", {"work"})),
          "", objectiveText(45) + hiddenObjectives({45, 4, 46}));
    setLevelNumber(3);
    GUniversalObjectNode* tree = at(1);
    // The fields run food, wood, gold, stone, so this price is 5 food, 9 wood, 7 gold and 3 stone.
    // The tree asks for all but the wood: need_wood must stay 0 despite the 9.
    tree->row().upgrade1_price = SResources{5, 9, 7, 3, 0, 0};
    // The key starts out of reach so that the test can tell the talk, which must leave it so, from
    // the payment, which must open it.
    at(2)->setCanBeHit(false);

    EXPECT_EQ(work(1), "Level3_Ent");
    EXPECT_EQ(tree->row().need_gold, 7);
    EXPECT_EQ(tree->row().need_food, 5);
    EXPECT_EQ(tree->row().need_stone, 3);
    EXPECT_EQ(tree->row().need_wood, 0);
    EXPECT_TRUE(done(45));
    // The talk reveals all three hidden objectives, in their listed order, behind the one shown
    // from the start.
    EXPECT_EQ(shownKinds(), (std::vector<int>{45, 45, 4, 46}));
    EXPECT_TRUE(shown(1, "bubble"));
    EXPECT_FALSE(at(2)->getCanBeHit());
    EXPECT_EQ(owned(45), 0);

    EXPECT_EQ(work(1), "Level3_1_Ent");
    EXPECT_EQ(state(1, "image"), "gold");
    EXPECT_FALSE(shown(1, "bubble"));
    EXPECT_FALSE(tree->getCanBeHit());
    EXPECT_EQ(owned(45), 1);
    EXPECT_TRUE(at(2)->getCanBeHit());
    for (const char* part : {"hg", "bg", "shadow"})
    {
        EXPECT_FALSE(shown(2, part)) << part;
    }

    at(2)->onWorkDone(nullptr);
    EXPECT_EQ(items(4), 1);
    EXPECT_EQ(owned(4), 1);
    EXPECT_FALSE(at(2)->getCanBeHit());
    at(3)->onWorkDone(nullptr);
    // The gates use up the key as an item.
    EXPECT_EQ(items(4), 0);
    EXPECT_EQ(state(3, "image1"), "work");
    EXPECT_EQ(owned(46), 1);
}

TEST_F(UniversalLevels1To13Test, BigTreeDialoguesByTemplateAndLevel)
{
    // The first talk depends on template and level number together: the same template speaks
    // another text at 1003 than at 3, yet shares the paid dialogue. The arcade tree says nothing
    // once paid.
    const struct
    {
        const char* templateName;
        int levelNumber;
        const char* firstTalk;
        const char* paid;
    } cases[] = {
        {"3lvl_big_tree", 3, "Level3_Ent", "Level3_1_Ent"},
        {"3lvl_big_tree", 1003, "Level3_Ent_chal", "Level3_1_Ent"},
        {"3lvl_big_tree_arcade", 3, "Level3_Ent_arcade", ""},
    };
    enter(objectText(cases[0].templateName, 1) + objectText(cases[1].templateName, 2) +
          objectText(cases[2].templateName, 3));
    for (int point = 1; point <= 3; ++point)
    {
        const auto& c = cases[point - 1];
        SCOPED_TRACE(c.firstTalk);
        // The three objects live in one level, so the number has to be switched before each
        // object's first visit.
        setLevelNumber(c.levelNumber);
        at(point)->row().upgrade1_price.gold = 4;
        EXPECT_EQ(work(point), c.firstTalk);
        EXPECT_EQ(work(point), c.paid);
        EXPECT_FALSE(at(point)->isActive());
    }
}

// Two cow quests: the first with three places, the second whose next place is missing.
class CowQuestTest : public UniversalLevels1To13Test
{
protected:
    void SetUp() override
    {
        UniversalLevels1To13Test::SetUp();
        const std::string place = statesText("active", {"default"}) + childText("hay", "", false);
        // The child inside turn names the point of the next place. The first quest runs 1, 4, 7
        // and ends there, as 7 names 0 and carries end_cow_quest. The second quest starts at 2 and
        // names 6, a point where no object stands.
        enter(objectText("hay_place", 1,
                         childText("start_cow_quest") + childText("turn", childText("4")) + place +
                             childText("points", statesText("p1", {"blue"}) + statesText("p2", {"blue"}))) +
              objectText("hay_place", 4, childText("turn", childText("7")) + place) +
              objectText("hay_place", 7,
                         childText("turn", childText("0")) + childText("end_cow_quest") + place) +
              objectText("hay_place2", 2,
                         childText("start_cow_quest") + childText("turn", childText("6")) + place) +
              objectText("angry_cow", 8, walkerText("cow", childText("health") + childText("image"))) +
              objectText("angry_cow2", 9, walkerText("cow", childText("image"))));
        // Set-up hides every place's mark; the heap shows the active places' marks.
        for (int point : {1, 2})
        {
            game.findPath("Scene/objects/" + std::to_string(point) + "/active")->setVisible(true);
        }
    }

    // Only points 8 and 9 have a cow child in this scene.
    GPeopleNode* cow(int point) const
    {
        return krv::scene::nodeCast<GPeopleNode>(
            game.findPath("Scene/objects/" + std::to_string(point) + "/cow"));
    }
};

TEST_F(CowQuestTest, EachLoadOfHayMovesTheQuestOnAndTheCowFollows)
{
    // Two loads for three places: the hay runs out after the second one, which lets the test see
    // the other quest's mark disappear before a third load is given.
    give(6, 2);
    ASSERT_EQ(at(1)->getObjectType(), game::Kind::CowQuestHayPlace);
    ASSERT_EQ(at(4)->getObjectType(), game::Kind::HayPlace);
    // A prefix that is not empty, so that its reset by the first load can be seen.
    cow(8)->setAnimPrefix("angry_");

    // Place 1 drops back to a plain hay place and the place named by its turn child, 4, takes over
    // the quest kind.
    at(1)->onWorkDone(nullptr);
    EXPECT_EQ(at(1)->getObjectType(), game::Kind::HayPlace);
    EXPECT_EQ(owned(5), 1);
    EXPECT_EQ(at(4)->getObjectType(), game::Kind::CowQuestHayPlace);
    EXPECT_TRUE(shown(4, "active"));
    EXPECT_EQ(state(4, "active"), "default");
    EXPECT_TRUE(shown(1, "hay"));
    EXPECT_FALSE(shown(1, "active"));
    EXPECT_EQ(state(1, "points/p1"), "blue");
    EXPECT_EQ(state(1, "points/p2"), "blue");
    EXPECT_FALSE(at(1)->getCanBeHit());
    EXPECT_EQ(owned(6), 1);
    EXPECT_EQ(items(6), 1);
    // The angry cow calms down and walks to the place.
    EXPECT_FALSE(shown(8, "cow/health"));
    EXPECT_FALSE(shown(8, "cow/image"));
    EXPECT_EQ(at(8)->row().stage, 1);
    EXPECT_TRUE(cow(8)->isMoving());
    EXPECT_EQ(cow(8)->getToPoint(), 1);
    EXPECT_EQ(cow(8)->getAnimPrefix(), krv::core::CString());
    // Hay is left, so the other quest still asks for it.
    EXPECT_TRUE(shown(2, "active"));

    // The hay picture moves along with the quest: place 1 loses it as place 4 gains it, and the
    // cow is sent on from 1 to 4.
    at(4)->onWorkDone(nullptr);
    EXPECT_EQ(at(4)->getObjectType(), game::Kind::HayPlace);
    EXPECT_EQ(at(7)->getObjectType(), game::Kind::CowQuestHayPlace);
    EXPECT_FALSE(shown(1, "hay"));
    EXPECT_TRUE(shown(4, "hay"));
    EXPECT_EQ(cow(8)->getToPoint(), 4);

    // The last load taken: the other quest's place stops asking.
    EXPECT_EQ(owned(6), 0);
    EXPECT_FALSE(shown(2, "active"));
    // Place 7 already holds the quest kind, so one more load is enough to finish. Kind 5 has then
    // been counted once per load, three in all, and kind 9 once for the end of the quest.
    give(6, 1);
    at(7)->onWorkDone(nullptr);
    EXPECT_EQ(owned(9), 1);
    EXPECT_EQ(at(7)->getObjectType(), game::Kind::HayPlace);
    EXPECT_EQ(owned(5), 3);
    EXPECT_EQ(items(6), 0);
}

TEST_F(CowQuestTest, SecondQuestWithoutItsNextPlaceStillFinishesItsOwnSteps)
{
    give(6, 1);
    at(2)->onWorkDone(nullptr);
    EXPECT_EQ(at(2)->getObjectType(), game::Kind::HayPlace2);
    // This quest counts its load under 13, as the first quest does under 5. Kind 12 stays at zero.
    EXPECT_EQ(owned(13), 1);
    EXPECT_EQ(owned(12), 0);
    EXPECT_TRUE(shown(2, "hay"));
    EXPECT_FALSE(at(2)->getCanBeHit());
    // No other place took over, and the first quest's places are untouched.
    EXPECT_EQ(at(1)->getObjectType(), game::Kind::CowQuestHayPlace);
    EXPECT_EQ(at(4)->getObjectType(), game::Kind::HayPlace);
    // The second cow walks; only the angry cow has a health bar to hide.
    EXPECT_EQ(cow(9)->getToPoint(), 2);
    EXPECT_TRUE(shown(9, "cow/image"));
    // A load for the second quest must not calm the first quest's cow, so the picture that the
    // other test sees hidden stays here.
    EXPECT_TRUE(shown(8, "cow/image"));
    // The hay is gone: the first quest's active place stops asking.
    EXPECT_FALSE(shown(1, "active"));
}

// The node is named by its point, which is how the worker's walk can end at 4. The x position is
// spread by point: point 4 gives 100 + 60 * 4 = 340.
std::string castleText(int point)
{
    return "<SceneNode ClassOverride=\"GCastleNode\" Type=\"ControlNode\"><Properties><string Name=\"Name\" "
           "Value=\"" +
           std::to_string(point) + "\"/><vector3d Name=\"Position\" Value=\"" +
           std::to_string(100 + 60 * point) + ";400;10\"/></Properties></SceneNode>\n";
}

// The worker of level 1 asks for boots, then joins the castle as its first worker.
TEST_F(UniversalLevels1To13Test, Level1WorkerTakesTheBootsAndJoinsTheCastle)
{
    enter(objectText("1lvl_worker", 7, marks()) + objectText("boot", 2), "",
          objectiveText(32) + hiddenObjectives({7, 32, 41}), castleText(4));
    GUniversalObjectNode* man = at(7);
    man->row().start_dialog = true;
    // Unlike the bee man, this one still gives his first talk while inactive, and the talk makes
    // him active.
    man->setActive(false);
    GWorkerNode* worker = level->getCastle()->getWorker(0);
    ASSERT_NE(worker, nullptr);
    ASSERT_FALSE(worker->isVisible());

    EXPECT_EQ(work(7), "Level1_Worker");
    EXPECT_TRUE(man->isActive());
    EXPECT_TRUE(man->getScriptStage());
    EXPECT_TRUE(done(32));
    // The talk reveals 7 and 32 but not 41, which has to wait for the boots.
    EXPECT_EQ(shownKinds(), (std::vector<int>{32, 7, 32}));
    EXPECT_EQ(owned(1000), 1);
    EXPECT_TRUE(shown(7, "bubble"));
    EXPECT_EQ(owned(32), 0);

    at(2)->onWorkDone(nullptr);
    // The owned count is raised by hand, so the second visit has both an item and a count to bring
    // down to zero.
    level->addOwnedType(7);
    ASSERT_EQ(items(7), 1);
    // Read before the visit, because the walk home must end at the offset the worker had before it
    // started.
    const krv::core::CVector3d home = worker->getHomeEndOffset();
    EXPECT_EQ(work(7), "Level1_1_Worker");
    EXPECT_FALSE(man->isVisible());
    EXPECT_FALSE(man->getCanBeHit());
    EXPECT_EQ(items(7), 0);
    EXPECT_EQ(owned(7), 0);
    EXPECT_TRUE(revealed(41));
    EXPECT_EQ(owned(32), 1);
    EXPECT_TRUE(worker->isVisible());
    EXPECT_EQ(worker->getWorkState(), GWorkerNode::STATE_WALKING_HOME);
    EXPECT_TRUE(worker->isMoving());
    // The castle's worker sets out from the point where the man stood, so one seems to turn into
    // the other.
    EXPECT_EQ(worker->getFromPoint(), 7);
    EXPECT_EQ(worker->getToPoint(), 4);
    EXPECT_EQ(worker->getEndOffset(), home);
}

TEST_F(UniversalLevels1To13Test, Level1WorkerWithoutACastleStillLeaves)
{
    // No castle is in the scene and start_dialog is not set, so the first visit goes straight to
    // the boots. The lack of a worker is logged and must not stop the man from leaving or kind 32
    // from being counted.
    enter(objectText("1lvl_worker", 7, marks()));
    EXPECT_EQ(work(7), "Level1_1_Worker");
    EXPECT_TRUE(game.logContains("the castle has no first worker"));
    EXPECT_FALSE(at(7)->isVisible());
    EXPECT_EQ(owned(32), 1);
}

// One row of the witch's table: template, level and earlier win are inputs, firstTalk and herbs
// are expected results.
struct SWitchCase
{
    const char* templateName;
    int levelNumber;
    bool wonBefore;
    const char* firstTalk;
    // The herb scene opens on this visit and the flowers go to it.
    bool herbs;
};

class WitchTest : public UniversalLevels1To13Test, public ::testing::WithParamInterface<SWitchCase>
{
};

// The witch asks for wood; on the first win of level 5 her flowers go to the herb scene, and
// otherwise her quest just ends.
TEST_P(WitchTest, AsksForWoodThenEndsHerQuest)
{
    const SWitchCase& c = GetParam();
    // Converted to a string first, since comparing two character pointers would compare addresses
    // instead of text.
    const bool arcade = std::string(c.templateName) == "babka_arcade";
    extraFiles["assets/scenes/HerbScene.kscn"] = CGameHarness::sceneText("GHerbScene");
    // The profile must be added and made current before values can be written to it. The lambda
    // captures locals by reference, which holds because enter is called in the same test body.
    beforeEntering = [&]
    {
        ASSERT_TRUE(game.profiles()->addProfile(u"Ann"));
        ASSERT_TRUE(game.profiles()->setCurrentProfile(u"Ann"));
        game.playerProfile()->setInt("blue_flower", 2);
        if (c.wonBefore)
        {
            game.playerProfile()->setInt("Level5", 1);
        }
    };
    enter(objectText(c.templateName, 1, marks()), "", hiddenObjectives({8, 51, 29}));
    setLevelNumber(c.levelNumber);
    GUniversalObjectNode* witch = at(1);
    witch->row().start_dialog = true;
    // Two different amounts, so that the checks below can tell kinds 8 and 51 apart.
    give(8, 3);
    give(51, 4);

    EXPECT_EQ(work(1), c.firstTalk);
    if (arcade)
    {
        // Every visit talks and ends the quest.
        EXPECT_EQ(owned(29), 1);
        EXPECT_EQ(work(1), c.firstTalk);
        EXPECT_EQ(owned(29), 2);
        EXPECT_TRUE(witch->row().start_dialog);
    }
    else
    {
        // The wood asked for is 30 although the test sets no upgrade price, unlike the tree and
        // the giant, who take their needs from one.
        EXPECT_EQ(witch->row().need_wood, 30);
        EXPECT_TRUE(witch->isActive());
        EXPECT_TRUE(witch->getScriptStage());
        EXPECT_EQ(shownKinds(), (std::vector<int>{8, 51, 29}));
        EXPECT_TRUE(shown(1, "bubble"));
        EXPECT_EQ(owned(29), 0);
        at(1)->onWorkDone(nullptr);
        EXPECT_FALSE(witch->getCanBeHit());
        // When the herb scene opens, the quest is not over yet: kind 29 is not counted and the
        // witch stays active.
        EXPECT_EQ(owned(29), c.herbs ? 0 : 1);
        EXPECT_EQ(witch->isActive(), c.herbs);
    }
    EXPECT_FALSE(shown(1, "bubble"));
    EXPECT_FALSE(shown(1, "mark"));
    EXPECT_EQ(game.activeSceneClass() == "GHerbScene", c.herbs) << game.activeSceneClass();
    EXPECT_EQ(items(8), c.herbs ? 0 : 3);
    EXPECT_EQ(items(51), c.herbs ? 0 : 4);
    EXPECT_EQ(owned(8), c.herbs ? 0 : 3);
    EXPECT_EQ(owned(51), c.herbs ? 1 : 4);
    // The three items of kind 8 are added to the two flowers already in the profile, 2 + 3 = 5. In
    // the other cases the profile keeps its 2.
    EXPECT_EQ(game.playerProfile()->getInt("blue_flower"), c.herbs ? 5 : 2);
    EXPECT_EQ(scriptedSceneStarted(), c.herbs);
}

// The first row alone reaches the herb scene. Each other row changes one input of it: an earlier
// win, the level number 1005, or the arcade template.
INSTANTIATE_TEST_SUITE_P(ByLevel, WitchTest,
                         ::testing::Values(SWitchCase{"babka", 5, false, "Level5_Witch", true},
                                           SWitchCase{"babka", 5, true, "Level5_Witch", false},
                                           SWitchCase{"babka", 1005, false, "Level5_Witch_ch", false},
                                           SWitchCase{"babka_arcade", 5, false, "Level5_Witch_arcade",
                                                      false}));

// The characters that talk once and hand out the next objectives.
TEST_F(UniversalLevels1To13Test, CharactersThatTalkOnce)
{
    const struct
    {
        const char* templateName;
        int point;
        int levelNumber;
        const char* dialogue;
        // Empty for the man at level number 1007, who speaks and leaves without handing out
        // objectives.
        std::vector<int> reveals;
    } cases[] = {
        {"13lvl_man", 1, 13, "Level13_Man", {1, 2}},        {"6lvl_man", 2, 6, "Level6_Man", {30, 36}},
        {"7lvl_man", 3, 7, "Level7_Man", {6, 5, 28}},       {"7lvl_man", 4, 1007, "Level7_Man_arcade", {}},
        {"8lvl_woman", 5, 8, "Level8_Woman", {58, 62, 63}},
    };
    std::string objects;
    for (const auto& c : cases)
    {
        objects += objectText(c.templateName, c.point);
    }
    const std::string hayMarks = childText("points") + childText("active");
    // Place 7 has no start_cow_quest child, yet its marks must show as well once the quest opens.
    objects += objectText("hay_place", 6, childText("start_cow_quest") + hayMarks) +
               objectText("hay_place", 7, hayMarks) +
               objectText("8lvl_blacksmith", 8, childText("mark", "", false));
    enter(objects, "", hiddenObjectives({1, 2, 30, 36, 6, 5, 28, 58, 62, 63}));
    // Made unreachable and left without a visible mark, so that the woman's visit can be seen to
    // change both.
    at(8)->setCanBeHit(false);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.dialogue);
        setLevelNumber(c.levelNumber);
        EXPECT_EQ(work(c.point), c.dialogue);
        EXPECT_FALSE(at(c.point)->isVisible());
        EXPECT_FALSE(at(c.point)->getCanBeHit());
        EXPECT_FALSE(blocked(c.point));
        for (int kind : c.reveals)
        {
            EXPECT_TRUE(revealed(kind)) << kind;
        }
    }
    // The man of level 7 opened the first cow quest; the woman sent the hero to the blacksmith.
    for (const char* part : {"points", "active"})
    {
        EXPECT_TRUE(shown(6, part)) << part;
        EXPECT_TRUE(shown(7, part)) << part;
    }
    EXPECT_TRUE(at(8)->getCanBeHit());
    EXPECT_TRUE(shown(8, "mark"));
    // Five talks have run by now, but just two of them count towards kind 56.
    EXPECT_EQ(owned(56), 2);
}

TEST_F(UniversalLevels1To13Test, HouseAndCowButton)
{
    enter(objectText("6_8lvl_house", 1, childText("image") + childText("image1", "", false)) +
              objectText("7lvl_button", 2, statesText("image", {"work"}, childText("cow", "", false))) +
              objectText("angry_cow", 3),
          "", "", statesText("bridge", {"work"}));
    at(1)->onWorkDone(nullptr);
    EXPECT_EQ(level->getAchievementController()->repairCount, 1);
    EXPECT_FALSE(shown(1, "image"));
    EXPECT_TRUE(shown(1, "image1"));
    EXPECT_EQ(owned(30), 1);

    at(2)->onWorkDone(nullptr);
    // The button hides the angry cow object, shows the cow drawn inside its own image and sets the
    // scene's bridge node to work.
    EXPECT_FALSE(at(3)->isVisible());
    EXPECT_TRUE(shown(2, "image/cow"));
    EXPECT_EQ(state(2, "image"), "work");
    EXPECT_EQ(game.stateOf("bridge"), "work");
    EXPECT_FALSE(at(2)->getCanBeHit());
    EXPECT_EQ(owned(28), 1);
}

// Level 8: the blacksmith sells an empty bucket, the river fills it, the burning house takes the
// full buckets and hands one back while the river has been used fewer than three times.
TEST_F(UniversalLevels1To13Test, BlacksmithRiverAndBurningHouses)
{
    // The pictures follow the house's stages: image while it burns, image1 once the fire is out,
    // image2 after rebuilding.
    const std::string house = childText("image") + childText("image1", "", false) +
                              childText("image2", "", false) + childText("fire");
    enter(objectText("8lvl_blacksmith", 1, marks()) + objectText("river_place", 2) +
              objectText("8lvl_house", 3, house) + objectText("8lvl_house_arcade", 4, house),
          "", objectiveText(58) + hiddenObjectives({59, 60}));
    setLevelNumber(8);
    GUniversalObjectNode* smith = at(1);
    GUniversalObjectNode* river = at(2);
    smith->row().upgrade1_price.metal = 6;
    // Hidden by hand, so that the sale of the bucket can be seen to bring the river into view.
    river->setVisible(false);

    EXPECT_EQ(work(1), "Level8_Blacksmith");
    EXPECT_EQ(smith->row().need_metal, 6);
    EXPECT_TRUE(done(58));
    EXPECT_TRUE(revealed(59));
    EXPECT_TRUE(revealed(60));
    EXPECT_TRUE(smith->isActive());

    EXPECT_EQ(work(1), "Level8_1_Blacksmith");
    EXPECT_TRUE(river->isVisible());
    EXPECT_EQ(owned(59), 1);
    EXPECT_EQ(items(59), 1);
    EXPECT_EQ(smith->row().stage, 1);
    EXPECT_FALSE(smith->getCanBeHit());
    EXPECT_EQ(owned(58), 1);

    // One bucket filled: none empty is left, so the river hides but stays in play.
    river->onWorkDone(nullptr);
    EXPECT_EQ(owned(59), 0);
    EXPECT_EQ(items(59), 0);
    EXPECT_EQ(owned(60), 1);
    EXPECT_EQ(items(60), 1);
    EXPECT_FALSE(river->isVisible());
    EXPECT_TRUE(river->isActive());
    EXPECT_TRUE(blocked(2));
    // The river's stage counts its uses, and the houses read it to decide whether a bucket comes
    // back.
    EXPECT_EQ(river->row().stage, 1);
    EXPECT_EQ(owned(61), 0);

    // The river was used once: the fire goes out and an empty bucket comes back.
    GUniversalObjectNode* first = at(3);
    // This is how many full buckets the house takes: one here, two for the second house.
    first->row().need_object_count = 1;
    first->row().upgrade1_price.wood = 12;
    first->onWorkDone(nullptr);
    EXPECT_EQ(owned(60), 0);
    EXPECT_EQ(items(60), 0);
    EXPECT_EQ(owned(59), 1);
    EXPECT_EQ(items(59), 1);
    EXPECT_TRUE(river->isVisible());
    EXPECT_FALSE(shown(3, "image"));
    EXPECT_TRUE(shown(3, "image1"));
    EXPECT_FALSE(shown(3, "fire"));
    EXPECT_EQ(first->row().need_wood, 12);
    EXPECT_EQ(first->row().people_count, 1);
    // The row now describes the rebuilding: 12 wood from the upgrade price, one worker, a work
    // time of 4000, and an object count of 0 so that no more buckets are asked for.
    EXPECT_EQ(first->row().need_object_type, 100);
    EXPECT_EQ(first->row().need_object_count, 0);
    EXPECT_EQ(first->getWorkTime(), 4000);
    EXPECT_EQ(owned(62), 1);
    EXPECT_TRUE(first->isActive());

    // Rebuilt on the next visit.
    first->onWorkDone(nullptr);
    EXPECT_EQ(level->getAchievementController()->repairCount, 1);
    EXPECT_FALSE(shown(3, "image1"));
    EXPECT_TRUE(shown(3, "image2"));
    EXPECT_FALSE(first->getCanBeHit());
    EXPECT_EQ(owned(63), 1);
    // Rebuilding counts kind 63 and must not count the put-out fire, kind 62, a second time.
    EXPECT_EQ(owned(62), 1);

    // After three uses of the river the second house hands no bucket back.
    river->row().stage = 3;
    river->setVisible(false);
    give(60, 2);
    at(4)->row().need_object_count = 2;
    at(4)->onWorkDone(nullptr);
    EXPECT_EQ(owned(60), 0);
    // The one empty bucket counted here is still the one handed back by the first house.
    EXPECT_EQ(owned(59), 1);
    EXPECT_FALSE(river->isVisible());
    EXPECT_EQ(owned(62), 2);
}

// The later chapter's blacksmith asks for metal and gold and leaves without a word once paid.
TEST_F(UniversalLevels1To13Test, ChapterBlacksmithAsksMoreAndLeavesSilently)
{
    enter(objectText("8lvl_blacksmith_arcade", 1, marks()) + objectText("river_place", 2), "",
          objectiveText(58));
    setLevelNumber(10038);
    GUniversalObjectNode* smith = at(1);
    smith->row().upgrade1_price.metal = 6;
    EXPECT_EQ(work(1), "Level38_Blacksmith");
    // Only 6 metal is set as the price, yet both needs come to 18, three times that amount, and
    // gold is asked for although its own price was not set.
    EXPECT_EQ(smith->row().need_metal, 18);
    EXPECT_EQ(smith->row().need_gold, 18);
    // Unlike the level 8 blacksmith, this one does not complete objective 58 by talking.
    EXPECT_FALSE(done(58));
    EXPECT_EQ(work(1), "");
    EXPECT_FALSE(smith->isVisible());
    EXPECT_EQ(items(59), 1);
    EXPECT_EQ(owned(58), 1);
}

// The giant names his price; paid, the normal giant turns glad and opens the cow quests, the easy
// one only leaves.
TEST_F(UniversalLevels1To13Test, GiantPaidTurnsGladOrLeaves)
{
    const std::string hayMarks = childText("points") + statesText("active", {"default"});
    enter(objectText("9lvl_giant", 1, marks()) + objectText("9lvl_giant_easy", 2, marks()) +
              objectText("hay_place", 3, childText("start_cow_quest") + hayMarks) +
              objectText("hay_place2", 4, childText("start_cow_quest") + hayMarks) +
              objectText("hay_place", 5, hayMarks) + objectText("hay_place2", 6, hayMarks),
          rowText("9lvl_giant2", intText("need_object_type", 12) + intText("need_food", 1)),
          objectiveText(27) + hiddenObjectives({27, 3, 10, 57}));
    setLevelNumber(9);
    const struct
    {
        int point;
        const char* firstTalk;
        const char* paid;
        int kindAfter;
    } cases[] = {{1, "Level9_Giant", "Level9_1_Giant", 57}, {2, "Level9_Giant_arcade", "", 27}};
    give(6, 1);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.firstTalk);
        GUniversalObjectNode* giant = at(c.point);
        // 4 food, 5 wood, no gold and 6 stone, each of which becomes the matching need.
        giant->row().upgrade1_price = SResources{4, 5, 0, 6, 0, 0};
        EXPECT_EQ(work(c.point), c.firstTalk);
        EXPECT_TRUE(done(27));
        EXPECT_EQ(giant->row().need_food, 4);
        EXPECT_EQ(giant->row().need_wood, 5);
        EXPECT_EQ(giant->row().need_stone, 6);
        EXPECT_TRUE(giant->getScriptStage());
        EXPECT_TRUE(shown(c.point, "bubble"));
        EXPECT_EQ(work(c.point), c.paid);
        EXPECT_EQ(game::code(giant->getObjectType()), c.kindAfter);
        // Each paid giant adds one to kind 27, so the running count happens to equal the point
        // number, 1 and then 2.
        EXPECT_EQ(owned(27), c.point);
        EXPECT_FALSE(giant->getCanBeHit());
        EXPECT_FALSE(shown(c.point, "mark"));
    }
    // Kind 3 is second in the hidden list but ends up last here, so the order shows when
    // objectives were revealed and not just how they were listed.
    EXPECT_EQ(shownKinds(), (std::vector<int>{27, 27, 10, 57, 3}));

    GUniversalObjectNode* glad = at(1);
    // The glad giant is the same node with another row: his type and needed object now come from
    // the row text given to enter.
    EXPECT_EQ(glad->row().type, krv::core::CString("9lvl_giant2"));
    EXPECT_EQ(glad->row().need_object_type, 12);
    EXPECT_TRUE(glad->isActive());
    EXPECT_FALSE(at(2)->isActive());
    for (int point = 3; point <= 6; ++point)
    {
        EXPECT_TRUE(shown(point, "points")) << point;
        EXPECT_TRUE(shown(point, "active")) << point;
    }
    // Hay already carried: both active places ask for it from the start of their state.
    EXPECT_EQ(state(3, "active"), "default");
    EXPECT_EQ(state(4, "active"), "default");

    // The glad giant's last visit starts the level's scripted scene.
    glad->onWorkDone(nullptr);
    EXPECT_FALSE(glad->isActive());
    EXPECT_TRUE(scriptedSceneStarted());
    // Starting the scene ends his part without counting kind 57 as owned.
    EXPECT_EQ(owned(57), 0);
}

} // namespace
} // namespace game::test
