/*
 * Drives the building objects of a running level through their life: setup from a template,
 * construction at a build place, production, upgrade, repair, demolition and the refunds in
 * between. The fixture starts a game through the harness, enters a level and keeps its play scene
 * and castle; the tests then read results from the building, the walkers, the stock and the piles.
 * Time passes in two ways: runFrames and runUntil move the whole game, while runCastleUntil and
 * direct execute calls move only the castle or one building, so a test decides what else stands
 * still. A derived fixture plays the same map under a level number that allows upgrades.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/content/ContentKey.h"
#include "engine/core/NameRegistry.h"
#include "engine/scene/SceneNode.h"
#include "game/level/AchivController.h"
#include "game/level/GamePlayScene.h"
#include "game/level/GraphMov.h"
#include "game/objects/BuildingNode.h"
#include "game/objects/CastleNode.h"
#include "game/objects/LevelNodes.h"
#include "game/objects/LevelPoint.h"
#include "game/objects/ObjectResourceNode.h"
#include "game/objects/WorkerNode.h"
#include "tests/game/support/GameHarness.h"

namespace game::test
{
namespace
{

using krv::core::CVector3d;

// A building whose configuration row the test writes.
class CTestBuilding : public GBuildingNode
{
public:
    // Only names are set here. The tests call init(level) themselves, which lets them add parts to
    // the template root first. They also release their own reference right after creation and go
    // on using the pointer, relying on the scene to hold the node.
    CTestBuilding(GGamePlayScene* level, const char* templateName, const char* name)
        : GBuildingNode(krv::content::SContentKey(), level->getSceneNode(), level->getSceneManager())
    {
        setName(krv::core::CNameId(name));
        setTemplateName(krv::core::CNameId(templateName));
    }
    // Gives write access to the inherited row. A test writes it after init and before the press
    // that is to read it.
    SObjectDescriptor& row() { return descriptor; }
};

// The sample's second level: the castle on point 0, build places on 1 and 2, a mill on 3, a
// lumber camp on 4, a mine on 5, a factory that starts broken on 6 and a farm on 7.
class BuildingNodeTest : public ::testing::Test
{
protected:
    // The level index the fixture plays the sample's second level as.
    virtual krv::s32 levelIndex() const { return 1; }

    // The data must be chosen before the game starts. A fatal assertion here ends SetUp at once,
    // and googletest then skips the test body, so no test runs with a null level or castle.
    void SetUp() override
    {
        if (levelIndex() == 1)
        {
            game.useSampleData();
        }
        else
        {
            game.useSampleLevelAs(1, levelIndex());
        }
        ASSERT_TRUE(game.start()) << game.log();
        ASSERT_TRUE(game.enterLevel(levelIndex())) << game.log();
        level = game.playScene();
        ASSERT_NE(level, nullptr);
        castle = level->getCastle();
        ASSERT_NE(castle, nullptr);
        // Takes the level out of its wait for a first click, so that no test has to send one.
        level->setAwaitingFirstClick(false);
    }

    // Construction, upgrade and demolition change the object in place, so a pointer taken before
    // such a job still names the same building afterwards. The tests depend on this when they wait
    // for the kind or level to change.
    GBuildingNode* at(krv::s32 point) const
    {
        return krv::scene::nodeCast<GBuildingNode>(level->getObjectAtPoint(point));
    }

    // Looks only at the direct children of the template root. An upgrade button that was moved
    // into the level is therefore not found this way.
    static krv::scene::CBaseNode* part(const GBuildingNode* building, const char* name)
    {
        return findDirectChild(building->getTemplateRoot(), name);
    }
    // A missing node counts as not shown, so a false result alone does not prove that the part
    // exists.
    static bool shown(krv::scene::CBaseNode* node) { return node != nullptr && node->isVisible(); }

    // Runs the castle (with its walkers) alone until done() holds.
    template <class F>
    bool runCastleUntil(F done, krv::u32 maxMs = 30000)
    {
        // With the default limit this makes at most 30000 / 30 = 1000 steps. The condition is
        // tested before each step, so one that already holds moves nothing, and once more after
        // the last step.
        for (krv::u32 t = 0; t < maxMs; t += 30)
        {
            if (done())
            {
                return true;
            }
            // Buildings get no time of their own from this loop; a test that needs a farm or a
            // mill to grow steps that building itself.
            castle->execute(30);
        }
        return done();
    }

    // Counts piles and not the amounts in them: two piles of 3 count as 2. The kinds used below
    // are 0 for food, 1 for wood, 2 for gold and 3 for stone.
    krv::s32 countPiles(krv::s32 kind) const
    {
        krv::s32 count = 0;
        for (krv::u32 i = 0; i < level->getPiles().size(); ++i)
        {
            count += level->getPiles()[i]->getResourceKind() == static_cast<game::Resource>(kind) ? 1 : 0;
        }
        return count;
    }

    krv::s32 ownedCount(krv::s32 type) const { return level->countOwnedTypes(type); }

    // Orders a construction as the build panel confirms it.
    void orderConstruction(GBuildingNode* place, krv::s32 kind)
    {
        // The kind has to be set before a worker is sent, because it decides which price the first
        // call takes.
        place->setPendingKind(kind);
        // The second argument says whether this call pays. Only the first one does, so a building
        // with two builders is still paid once. A failed assertion leaves just this helper, and
        // the calling test goes on.
        ASSERT_TRUE(castle->sendWorker(place, true));
        // A farm is built by one worker, while the other kinds ordered here need two and so get a
        // second, unpaid call.
        if (kind != GBuildingNode::KIND_FARM)
        {
            ASSERT_TRUE(castle->sendWorker(place, false));
        }
        place->showMenu();
    }

    // The upgrade buttons on show: the level's "upgrade" nodes (moved out of their templates) and
    // those still in an object's template.
    std::string shownUpgradeButtons() const
    {
        // Collects names instead of a count, so that a failed comparison prints which buttons are
        // visible.
        std::string names;
        auto note = [&](const krv::scene::CBaseNode* node)
        {
            if (node != nullptr && node->isVisible())
            {
                names += std::string(node->getName().str().cStr()) + " ";
            }
        };
        krv::scene::CBaseNode* scene = level->getSceneNode();
        for (krv::u32 i = 0; i < scene->getChildCount(); ++i)
        {
            const std::string name = scene->getChild(i)->getName().str().cStr();
            // A search that may match only at position 0 is a prefix test: it accepts "upgrade3"
            // and refuses a name that merely contains the word.
            if (name.rfind("upgrade", 0) == 0)
            {
                note(scene->getChild(i));
            }
        }
        for (krv::u32 i = 0; i < level->getObjectCount(); ++i)
        {
            note(findDirectChild(level->getObject(i)->getTemplateRoot(), "upgrade"));
        }
        // The castle's button is asked for through its own getter, wherever it hangs. Finding a
        // button twice would only repeat its name, which does not matter to a test that expects
        // none.
        note(castle->getUpgradeNode());
        return names;
    }

    CGameHarness game;
    // Both pointers are borrowed from the running game: SetUp fills them and the fixture never
    // releases them.
    GGamePlayScene* level = nullptr;
    GCastleNode* castle = nullptr;
};

// The same map played under the number of level 4, which allows upgrades (the sample's level 2
// does not).
class BuildingUpgradeTest : public BuildingNodeTest
{
protected:
    // Indices count from zero, so 3 is level 4. Being other than 1, it also sends SetUp to
    // useSampleLevelAs.
    krv::s32 levelIndex() const override { return 3; }
};

// The table pairs points of the map with the state their buildings must start in. The timer tells
// whether a cycle runs: growing buildings start at 1, the others stay at 0.
TEST_F(BuildingNodeTest, SetUpTakesTheKindFromTheTemplate)
{
    const struct
    {
        krv::s32 point;
        krv::s32 kind;
        bool broken;
        bool growing;
        krv::f32 timer;
    } cases[] = {
        {1, GBuildingNode::KIND_BUILD_PLACE, false, false, 0.0f},
        // A mill standing at the start grinds its first produce as a new one does.
        {3, GBuildingNode::KIND_MILL, false, true, 1.0f},
        {4, GBuildingNode::KIND_LUMBER_CAMP, false, false, 0.0f},
        {5, GBuildingNode::KIND_MINE, false, false, 0.0f},
        {6, GBuildingNode::KIND_FACTORY, true, false, 0.0f},
        {7, GBuildingNode::KIND_FARM, false, true, 1.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.point);
        GBuildingNode* building = at(c.point);
        ASSERT_NE(building, nullptr);
        EXPECT_EQ(building->getObjectType(), game::Kind::Building);
        EXPECT_EQ(building->getPointIndex(), c.point);
        EXPECT_EQ(building->getBuildingKind(), c.kind);
        EXPECT_EQ(building->isBroken(), c.broken);
        EXPECT_EQ(building->isGrowing(), c.growing);
        EXPECT_EQ(building->getTimer(), c.timer);
        EXPECT_EQ(building->getDescriptor().type, building->getTemplateName());
        // Exactly one of the two pictures is visible: "broken" for a broken building and "img" for
        // a working one.
        EXPECT_EQ(shown(part(building, "broken")), c.broken);
        EXPECT_EQ(shown(part(building, "img")), !c.broken);
        if (c.kind == GBuildingNode::KIND_BUILD_PLACE)
        {
            EXPECT_EQ(building->getUpgradeNode(), nullptr);
            EXPECT_EQ(building->getApproachOffset(), CVector3d(5, 10, 0));
        }
    }
    // A farm stands in front of the road and walkers stop at its own place.
    GBuildingNode* farm = at(7);
    // The farm now stands at depth 1.5, yet the offset checked next is still measured from the
    // depth of 10 it was placed at. Taken after the move, its z would be 1.5 - 1 = 0.5 instead of
    // 9.
    EXPECT_EQ(farm->getPosition().z, 1.5f);
    // Its place (900, 520, 10) less its level point (900, 520, 1).
    EXPECT_EQ(farm->getApproachOffset(), CVector3d(0, 0, 9));
}

// Level 2 allows no upgrades: no building's and not the castle's button shows from its first
// frame on, nor after a production, a repair or a construction.
TEST_F(BuildingNodeTest, LevelTwoShowsNoUpgradeButtonBeforeOrAfterAJob)
{
    EXPECT_EQ(shownUpgradeButtons(), "");
    game.runFrames(2);
    EXPECT_EQ(shownUpgradeButtons(), "");
    game.setStock(100, 100, 100, 100);
    GBuildingNode* camp = at(4);
    ASSERT_TRUE(game.pressNode(camp));
    // The timer must first be seen to leave 0. The camp starts at 0, so waiting for 0 alone would
    // succeed before the production began.
    ASSERT_TRUE(game.runUntil([&] { return camp->getTimer() != 0.0f; }, 30000));
    ASSERT_TRUE(game.runUntil([&] { return camp->getTimer() == 0.0f; }, 30000));
    EXPECT_EQ(shownUpgradeButtons(), "");
    GBuildingNode* factory = at(6);
    ASSERT_TRUE(game.pressNode(factory));
    ASSERT_TRUE(game.runUntil([&] { return !factory->isBroken(); }, 60000));
    EXPECT_EQ(shownUpgradeButtons(), "");
    GBuildingNode* place = at(2);
    // The castle has a single worker here. Waiting until it has no target keeps the farm's order
    // from queuing behind the repair.
    ASSERT_TRUE(game.runUntil([&] { return castle->getWorker(0)->getTarget() == nullptr; }, 30000));
    place->onPress();
    ASSERT_TRUE(game.press("farm_button"));
    ASSERT_TRUE(game.press("ok_building_button"));
    ASSERT_TRUE(game.runUntil([&] { return place->getBuildingKind() == GBuildingNode::KIND_FARM; }, 60000));
    EXPECT_EQ(shownUpgradeButtons(), "");
}

// The mill standing on level 2 grinds its first produce before it can be harvested.
TEST_F(BuildingNodeTest, AMillStandingAtTheStartRefusesAHarvestInItsFirstCycle)
{
    game.setStock(100, 100, 100, 100);
    GBuildingNode* mill = at(3);
    // The click itself is taken, so pressNode returns true. The refusal shows in what does not
    // follow: no menu part "g1", no worker sent, nothing queued and no food spent.
    ASSERT_TRUE(game.pressNode(mill));
    EXPECT_FALSE(shown(part(mill, "g1")));
    EXPECT_EQ(castle->getWorker(0)->getTarget(), nullptr);
    EXPECT_EQ(castle->getWorkerJobs().size(), 0u);
    EXPECT_EQ(level->getResources().food, 100);
    ASSERT_TRUE(game.runUntil([&] { return shown(part(mill, "res")); }, 30000));
    EXPECT_FALSE(mill->isGrowing());
    // The ready produce asks for its tooltip again; the pointer leaves and comes back to press.
    ASSERT_TRUE(game.unhoverNode(mill));
    ASSERT_TRUE(game.pressNode(mill));
    EXPECT_TRUE(shown(part(mill, "g1")));
}

// With every worker busy, a mill ordered at a build place waits in the queue for its two
// builders, paid once; the player's cancel gives that price back once.
TEST_F(BuildingNodeTest, CancellingAConstructionQueuedForTwoBuildersRefundsItOnce)
{
    game.setStock(100, 100, 100, 100);
    // The mill needs two builders, so the castle must have two workers before its button can be
    // pressed.
    castle->addSkillWorker();
    ASSERT_EQ(castle->getWorkerCount(), 2);
    auto busy = [&]
    { return castle->getWorker(0)->getTarget() != nullptr && castle->getWorker(1)->getTarget() != nullptr; };
    // The free hero may take a job in place of a worker when it is nearer, so it is not fixed
    // which presses occupy the two workers. Up to four objects are offered, and pressing stops
    // once both have a target.
    for (krv::s32 point : {4, 5, 8, 9})
    {
        if (!busy())
        {
            ASSERT_TRUE(game.pressNode(level->getObjectAtPoint(point)));
        }
    }
    ASSERT_TRUE(busy());
    GBuildingNode* place = at(1);
    ASSERT_TRUE(game.pressNode(place));
    ASSERT_TRUE(level->isBuildPanelOpen());
    ASSERT_TRUE(game.press("mill_button"));
    // Taken after the kind is chosen and before the confirmation, so that the difference is the
    // construction price alone.
    const SResources before = level->getResources();
    ASSERT_TRUE(game.press("ok_building_button"));
    // One building stands in the queue twice, once for each builder it needs.
    ASSERT_EQ(castle->getWorkerJobs().size(), 2u);
    // The mill's price: 10 wood and 5 stone.
    ASSERT_EQ(level->getResources().wood, before.wood - 10);
    ASSERT_EQ(level->getResources().stone, before.stone - 5);
    ASSERT_TRUE(game.hoverNode(place));
    // Releasing the right button cancels the jobs of the object under the pointer, which is why
    // the place is hovered first.
    level->OnEventInputMouseRightUp(nullptr);
    EXPECT_EQ(castle->getWorkerJobs().size(), 0u);
    // A refund for each of the two queue entries would leave 10 wood and 5 stone too many.
    EXPECT_TRUE(level->getResources().equals(before));
}

// The factory on point 6 is broken: its button exists but stays hidden until the repair. A button
// is named after its point, such as "upgrade6", and hangs on the level's scene node, so it must be
// looked up there and not below the building.
TEST_F(BuildingUpgradeTest, UpgradeButtonsStandInTheLevelWhereUpgradesAreAllowed)
{
    const struct
    {
        krv::s32 point;
        bool shown;
    } cases[] = {{3, true}, {4, true}, {5, true}, {6, false}, {7, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.point);
        krv::scene::CBaseNode* button = at(c.point)->getUpgradeNode();
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->getName(), krv::core::CNameId(("upgrade" + std::to_string(c.point)).c_str()));
        EXPECT_EQ(button->getParent(), level->getSceneNode());
        EXPECT_EQ(button->getPosition().z, 500.0f);
        EXPECT_EQ(button->isVisible(), c.shown);
    }
}

// The kind follows from the exact button name. The lumber camp's button is "lumber_button", so
// "lumbercamp_button", which resembles its template name, matches nothing.
TEST_F(BuildingNodeTest, PendingKindByButtonName)
{
    GBuildingNode* place = at(1);
    const struct
    {
        const char* button;
        krv::s32 kind;
    } cases[] = {{"farm_button", 5},       {"mill_button", 1},    {"mine_button", 3},
                 {"lumber_button", 2},     {"factory_button", 4}, {"", 0},
                 {"lumbercamp_button", 0}, {"OkButton", 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.button);
        // Reset before each case, so that a 0 afterwards means the name left the kind alone and
        // not that an earlier case still shows.
        place->setPendingKind(0);
        place->setPendingKindByButton(c.button);
        EXPECT_EQ(place->getPendingKind(), c.kind);
    }
    // Starts from a kind other than 0, because the loop above cannot tell an unchanged kind from a
    // cleared one. An unknown name must keep the 4.
    place->setPendingKind(4);
    place->setPendingKindByButton("lumbercamp_button");
    EXPECT_EQ(place->getPendingKind(), 4);
}

TEST_F(BuildingNodeTest, TheBuildPanelChoosesConfirmsAndCloses)
{
    game.setStock(100, 100, 100, 100);
    krv::scene::CBaseNode* panel = findDirectChild(level->getInterfaceNode(), "build_panel");
    ASSERT_NE(panel, nullptr);
    GBuildingNode* place = at(1);
    // Closing forgets the kind chosen.
    place->onPress();
    ASSERT_TRUE(panel->isVisible());
    ASSERT_TRUE(game.pressNode(findDirectChild(panel, "farm_button")));
    EXPECT_EQ(place->getPendingKind(), GBuildingNode::KIND_FARM);
    ASSERT_TRUE(game.pressNode(findDirectChild(panel, "back_building_button")));
    EXPECT_FALSE(panel->isVisible());
    // Without this reset, the next opening of the panel could be confirmed with a kind the player
    // had given up.
    EXPECT_EQ(place->getPendingKind(), 0);
    // Confirming without a kind does nothing; with one, the build price is paid once.
    place->onPress();
    // Here the click is not taken at all, as pressNode returns false, since no kind has been
    // chosen since the panel was opened again.
    EXPECT_FALSE(game.pressNode(findDirectChild(panel, "ok_building_button")));
    EXPECT_TRUE(panel->isVisible());
    // A mill needs two workers, and the castle has one: its button takes no click.
    EXPECT_FALSE(game.pressNode(findDirectChild(panel, "mill_button")));
    ASSERT_TRUE(game.pressNode(findDirectChild(panel, "farm_button")));
    ASSERT_TRUE(game.pressNode(findDirectChild(panel, "ok_building_button")));
    EXPECT_FALSE(panel->isVisible());
    // The farm costs 10 wood, so 100 - 10 = 90 remain and the stone is untouched. A second payment
    // would leave 80.
    EXPECT_EQ(level->getResources().wood, 90);
    EXPECT_EQ(level->getResources().stone, 100);
    EXPECT_TRUE(shown(part(place, "g1")));
}

TEST_F(BuildingNodeTest, TheProductionPotionDropsAtEveryBuilding)
{
    krv::scene::CBaseNode* potion = game.findNode("yellow");
    ASSERT_NE(potion, nullptr);
    // Shown in its slot, as a potion taken onto the level is.
    potion->setVisible(true);
    potion->getParent()->setVisible(true);
    // The press goes to the slot that holds the potion, not to the potion node, and both must be
    // visible first.
    ASSERT_TRUE(game.pressNode(potion->getParent()));
    // Four piles at the mill, the lumber camp, the mine, the factory and the farm; a mine adds
    // no bonus on this level.
    EXPECT_EQ(level->getPiles().size(), 20u);
    // The lumber camp is the only one of the five buildings that gives wood, so its four piles are
    // all there are of this kind.
    EXPECT_EQ(countPiles(1), 4);
}

// The same part is given to a farm and to a mine. The mine must start broken, with "broken" shown
// in place of "img", while the farm ignores the part and works.
TEST_F(BuildingNodeTest, OnlyAFarmTemplateWithBrokenStillWorks)
{
    for (const char* kind : {"farm", "mine"})
    {
        SCOPED_TRACE(kind);
        auto* building = new CTestBuilding(level, kind, "9");
        building->release();
        auto* brokenPart =
            new krv::scene::CBaseNode(krv::content::SContentKey(), building->getTemplateRoot(), nullptr);
        brokenPart->setName(krv::core::CNameId("broken"));
        // Hidden on purpose and added before init: when "broken" is visible afterwards, init must
        // have found the part and shown it.
        brokenPart->setVisible(false);
        brokenPart->release();
        building->init(level);
        const bool farm = std::string(kind) == "farm";
        EXPECT_EQ(building->isBroken(), !farm);
        EXPECT_EQ(shown(part(building, "broken")), !farm);
        EXPECT_EQ(shown(part(building, "img")), farm);
    }
}

// Follows a construction by two builders. The first to arrive is held until the second comes, then
// both work. The first end turns the place into a mill, and the second counts as the end of a
// production, which the skip flag keeps from dropping produce.
TEST_F(BuildingNodeTest, TwoBuildersBuildAMillThatDropsNothingAtFirst)
{
    // The level's script keeps new buildings at level 1; here they may grow.
    level->getGraph()->maxUpgradeLevel = 3;
    castle->addSkillWorker();
    ASSERT_NE(castle->getWorker(1), nullptr);
    game.setStock(100, 100, 100, 100);
    // Experience and the building counter are compared as differences, so the test does not depend
    // on what the level starts with.
    const krv::s32 experience = level->getExperience();
    const krv::s32 built = level->getAchievementController()->buildingsCount;
    GBuildingNode* place = at(1);
    // The level's objective counts mills: the one on point 3 to begin with.
    EXPECT_EQ(level->countBuildings(GBuildingNode::KIND_MILL, 1), 1);
    orderConstruction(place, GBuildingNode::KIND_MILL);
    // Exactly the mill's build price: 10 wood and 5 stone.
    EXPECT_EQ(level->getResources().food, 100);
    EXPECT_EQ(level->getResources().wood, 90);
    EXPECT_EQ(level->getResources().stone, 95);

    // Stops between the two arrivals, the only time at which the place has a waiting builder to
    // look at.
    ASSERT_TRUE(runCastleUntil([&] { return place->getBuildersArrived() == 1; }));
    GWorkerNode* first = place->getWaitingBuilder();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getWorkState(), GWorkerNode::STATE_HELD);
    // Type 199 is already owned when the first builder arrives, before anything is built.
    EXPECT_EQ(ownedCount(199), 1);
    ASSERT_TRUE(runCastleUntil([&] { return first->getWorkState() == GWorkerNode::STATE_WORKING; }));

    ASSERT_TRUE(runCastleUntil([&] { return place->getBuildingKind() == GBuildingNode::KIND_MILL; }));
    EXPECT_EQ(place->getTemplateName(), krv::core::CString("mill"));
    EXPECT_EQ(place->getDescriptor().type, krv::core::CString("mill"));
    EXPECT_TRUE(place->isGrowing());
    EXPECT_EQ(place->getLevel(), 1);
    // The build place's offset of (5, 10, 0) must not survive, or walkers would stop beside the
    // mill's own spot.
    EXPECT_EQ(place->getApproachOffset(), CVector3d());
    EXPECT_TRUE(place->isSkippingNextDrop());
    EXPECT_EQ(level->getExperience(), experience + 10);
    EXPECT_EQ(level->getAchievementController()->buildingsCount, built + 1);
    ASSERT_NE(place->getUpgradeNode(), nullptr);
    EXPECT_EQ(place->getUpgradeNode()->getName(), krv::core::CNameId("upgrade1"));
    EXPECT_EQ(level->countBuildings(GBuildingNode::KIND_MILL, 1), 2);
    // Both mills are at level 1, the old one and the new one, so a count for level 2 finds none.
    EXPECT_EQ(level->countBuildings(GBuildingNode::KIND_MILL, 2), 0);

    // The second builder's end is a production end that drops nothing.
    ASSERT_TRUE(runCastleUntil([&] { return !place->isSkippingNextDrop(); }));
    // Checked right after the skip flag has been used up. An ordinary production end would have
    // left piles here.
    EXPECT_EQ(level->getPiles().size(), 0u);

    // A second construction does not own 199 a second time.
    orderConstruction(at(2), GBuildingNode::KIND_FARM);
    ASSERT_TRUE(runCastleUntil([&] { return at(2)->getBuildingKind() == GBuildingNode::KIND_FARM; }));
    EXPECT_EQ(ownedCount(199), 1);
}

// With one builder nobody has to be waited for, so work starts on arrival and no waiting builder
// is kept.
TEST_F(BuildingNodeTest, AFarmNeedsOneBuilderAndGrowsAtOnce)
{
    // setStock takes food, wood, gold and stone, then optionally metal. The 10 wood are exactly
    // the farm's price, so nothing may be left after the order.
    game.setStock(0, 10, 0, 0);
    GBuildingNode* place = at(2);
    const krv::f32 depth = place->getPosition().z;
    orderConstruction(place, GBuildingNode::KIND_FARM);
    EXPECT_EQ(level->getResources().wood, 0);
    ASSERT_TRUE(runCastleUntil([&] { return place->workInProgress; }));
    EXPECT_EQ(place->getWaitingBuilder(), nullptr);
    ASSERT_TRUE(runCastleUntil([&] { return place->getBuildingKind() == GBuildingNode::KIND_FARM; }));
    EXPECT_TRUE(place->isGrowing());
    EXPECT_EQ(place->getTimer(), 1.0f);
    // The skip flag exists for the end of a second builder. A farm has none, and a flag left set
    // would swallow its first real produce.
    EXPECT_FALSE(place->isSkippingNextDrop());
    // The place stood at depth 200, deeper than 150: the farm comes forward.
    EXPECT_EQ(depth, 200.0f);
    EXPECT_EQ(place->getPosition().z, 1.5f);
}

TEST_F(BuildingNodeTest, CancellingWhileTheFirstBuilderWaitsRestsItAndRefundsThePrice)
{
    // Food and stone match the price exactly. The 10 spare wood show that the refund returns only
    // what was paid.
    game.setStock(10, 10, 0, 5);
    GBuildingNode* place = at(1);
    orderConstruction(place, GBuildingNode::KIND_LUMBER_CAMP);
    EXPECT_EQ(level->getResources().food, 0);
    ASSERT_TRUE(runCastleUntil([&] { return place->getBuildersArrived() == 1; }));
    GWorkerNode* first = place->getWaitingBuilder();
    ASSERT_NE(first, nullptr);
    // refundCost does more than restore the stock. It also sends the held builder to rest without
    // a target and sets the arrivals back to 0, so that a later order does not count a builder who
    // has left.
    place->refundCost();
    EXPECT_EQ(first->getWorkState(), GWorkerNode::STATE_RESTING);
    EXPECT_EQ(first->getDuration(), 500);
    EXPECT_EQ(first->getTarget(), nullptr);
    EXPECT_EQ(place->getBuildersArrived(), 0);
    EXPECT_EQ(place->getWaitingBuilder(), nullptr);
    // The lumber camp's price: 10 food and 5 stone.
    EXPECT_EQ(level->getResources().food, 10);
    EXPECT_EQ(level->getResources().wood, 10);
    EXPECT_EQ(level->getResources().stone, 5);
}

// A demolition is a worker's job like the others, and the building stays as it is until the worker
// ends it. The same object then becomes a build place again, with that template, row and offset.
TEST_F(BuildingNodeTest, DemolitionGivesHalfThePriceBackAsPiles)
{
    // The mill's build price: 0 food, 10 wood, 0 gold, 5 stone.
    GBuildingNode* mill = at(3);
    mill->startDemolition();
    EXPECT_TRUE(mill->isDemolishing());
    // The mill was in its first cycle with the timer at 1; starting the demolition stops that
    // cycle.
    EXPECT_EQ(mill->getTimer(), 0.0f);
    ASSERT_TRUE(runCastleUntil([&] { return mill->getBuildingKind() == GBuildingNode::KIND_BUILD_PLACE; }));
    EXPECT_FALSE(mill->isDemolishing());
    EXPECT_EQ(mill->getTemplateName(), krv::core::CString("build_place"));
    EXPECT_EQ(mill->getDescriptor().type, krv::core::CString("build_place"));
    EXPECT_EQ(mill->getLevel(), 1);
    EXPECT_EQ(mill->getApproachOffset(), CVector3d(5, 10, 0));
    EXPECT_EQ(mill->getUpgradeNode(), nullptr);
    // The button hangs on the level and not on the mill, so it has to be removed there as well.
    EXPECT_EQ(findDirectChild(level->getSceneNode(), "upgrade3"), nullptr);
    EXPECT_FALSE(level->getAchievementController()->buildingsKept);
    EXPECT_EQ(countPiles(0), 0);
    EXPECT_EQ(countPiles(1), 5);
    // Half of 5 stone is 2.5 and is rounded up to 3, while half of 10 wood is 5. With one unit in
    // each pile, that makes 5 + 3 = 8 piles.
    EXPECT_EQ(countPiles(3), 3);
    EXPECT_EQ(level->getPiles().size(), 8u);
    for (krv::u32 i = 0; i < level->getPiles().size(); ++i)
    {
        EXPECT_EQ(level->getPiles()[i]->getAmount(), 1);
    }
}

// A demolition flag that outlived its refusal would turn the worker's next harvest into a
// demolition, so the test ends with a real harvest and checks that the mill is still there at
// level 1.
TEST_F(BuildingNodeTest, ARefusedDemolitionOrUpgradeLeavesNoFlagForTheNextJob)
{
    game.setStock(100, 100, 100, 100);
    GBuildingNode* mill = at(3);
    // Both roads to the mill: through point 1 and through point 5.
    level->getGraph()->getPoint(1)->setBlocked(true);
    level->getGraph()->getPoint(5)->setBlocked(true);
    mill->startDemolition();
    EXPECT_FALSE(mill->isDemolishing());
    mill->upgrade();
    EXPECT_FALSE(mill->isUpgrading());
    EXPECT_EQ(level->getResources().wood, 100);
    EXPECT_EQ(level->getResources().gold, 100);
    level->getGraph()->getPoint(1)->setBlocked(false);
    level->getGraph()->getPoint(5)->setBlocked(false);
    // The next job is a harvest once the produce is ready, not a demolition.
    while (mill->getTimer() != 0.0f)
    {
        // Only the mill gets time here, so its running cycle ends while the castle and its walkers
        // stand still.
        mill->execute(500);
    }
    mill->onPress();
    // Harvesting starts the next cycle, so growing again is the sign that the job has ended.
    ASSERT_TRUE(runCastleUntil([&] { return mill->isGrowing(); }));
    EXPECT_EQ(mill->getBuildingKind(), GBuildingNode::KIND_MILL);
    EXPECT_EQ(mill->getLevel(), 1);
}

// The check and the payment must cover the same resources. If the check left out metal, a camp
// short of it would start work without paying its full price.
TEST_F(BuildingNodeTest, ProductionIsCheckedAndPaidOverTheSameSixNeeds)
{
    const struct
    {
        const char* name;
        krv::u32 metal;
        bool accepted;
    } cases[] = {{"metal short", 1, false}, {"metal there", 2, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto* camp = new CTestBuilding(level, "lumbercamp", "4");
        camp->release();
        camp->init(level);
        camp->row().need_food = 5;
        camp->row().need_metal = 2;
        game.setStock(10, 0, 0, 0, c.metal);
        camp->onPress();
        // With 1 metal against a need of 2 the whole order is refused, and food stays at 10
        // although it would suffice. With 2 metal both are paid: 10 - 5 = 5 food and 2 - 2 = 0
        // metal.
        EXPECT_EQ(level->getResources().food, c.accepted ? 5 : 10);
        EXPECT_EQ(level->getResources().metal, c.accepted ? 0 : static_cast<krv::s32>(c.metal));
        EXPECT_EQ(shown(part(camp, "g1")), c.accepted);
        // Two calls drop the job wherever it is: the first empties the queues, the second calls
        // back a walker already on its way.
        castle->clearJobQueues();
        castle->cancelJobsFor(camp);
    }
}

TEST_F(BuildingNodeTest, AMineDropsItsPilesAndTheLevelsBonusPiles)
{
    level->getGraph()->mineGoldBonus = true;
    level->getGraph()->mineStoneBonus = true;
    // Exactly the mine's production price, so both stocks must fall to 0.
    game.setStock(5, 5, 0, 0);
    GBuildingNode* mine = at(5);
    mine->onPress();
    EXPECT_EQ(level->getResources().food, 0);
    EXPECT_EQ(level->getResources().wood, 0);
    // All the piles of one production appear within the same castle step, so the counts can be
    // read as soon as there is one pile.
    ASSERT_TRUE(runCastleUntil([&] { return level->getPiles().size() != 0; }));
    // Two stone piles of 3 (the row's count and income), one gold and one stone of 1.
    EXPECT_EQ(countPiles(3), 3);
    EXPECT_EQ(countPiles(2), 1);
    EXPECT_EQ(level->getPiles().size(), 4u);
}

// The drop is made at once, without a worker or a price. A build place has nothing to give and
// drops nothing.
TEST_F(BuildingNodeTest, YellowItemDropsFourPilesAtEveryBuiltBuilding)
{
    at(1)->dropProductNow();
    EXPECT_EQ(level->getPiles().size(), 0u);
    at(4)->dropProductNow();
    EXPECT_EQ(countPiles(1), 4);
    // The lumber camp's timer stays at 0, because this drop is not part of a production cycle.
    EXPECT_EQ(at(4)->getTimer(), 0.0f);
}

TEST_F(BuildingNodeTest, FarmGrowsThroughItsStagesAndRipensOnlyAfterItsPeriod)
{
    GBuildingNode* farm = at(7);
    ASSERT_EQ(farm->getPeriod(), 9000);
    krv::scene::CBaseNode* images = part(farm, "img");
    auto stage = [&](const char* name) { return shown(findDirectChild(images, name)); };
    // 1 + 7600 > 5/6 of 9000: stage 6 replaces stage 5.
    setNodeVisible(findDirectChild(images, "5"), true);
    farm->execute(7600);
    EXPECT_TRUE(stage("6"));
    EXPECT_FALSE(stage("5"));
    // The timer began at 1, so 1 + 7600 + 1399 = 9000, exactly the period. Ripening needs more
    // than that, and the farm keeps growing.
    farm->execute(1399);
    EXPECT_EQ(farm->getTimer(), 9000.0f);
    // A step of zero length lets the farm check its timer without moving it.
    farm->execute(0);
    EXPECT_FALSE(shown(part(farm, "res")));
    EXPECT_TRUE(farm->isGrowing());
    // Brings the timer to 9001. The zero step after it gives the check a pass with the timer
    // already beyond the period.
    farm->execute(1);
    farm->execute(0);
    EXPECT_TRUE(shown(part(farm, "res")));
    EXPECT_FALSE(farm->isGrowing());
    EXPECT_EQ(farm->getTimer(), 0.0f);
    // execute returns false when no cycle is running, here because the ripe farm waits for its
    // harvest.
    EXPECT_FALSE(farm->execute(30));
}

TEST_F(BuildingNodeTest, WorkSpeedFactorSpeedsOnlyTheOwnCycle)
{
    GBuildingNode* farm = at(7);
    farm->setWorkSpeedFactor(1.5f);
    farm->execute(1000);
    // The factor scales the added time and not the starting value: 1 + 1000 * 1.5 = 1501.
    EXPECT_EQ(farm->getTimer(), 1501.0f);
    castle->setWorkerSpeedFactor(2.0f);
    GBuildingNode* broken = at(6);
    // The castle's factor applies to its workers. A building without a running cycle gets no time
    // from it and stays at 0.
    EXPECT_FALSE(broken->execute(1000));
    EXPECT_EQ(broken->getTimer(), 0.0f);
}

// Type 200 must be owned after the first harvest and not a second time after the next, so the
// harvest is played twice.
TEST_F(BuildingNodeTest, HarvestingAFarmOwns200Once)
{
    game.setStock(0, 0, 0, 0);
    GBuildingNode* farm = at(7);
    for (int harvest = 0; harvest < 2; ++harvest)
    {
        SCOPED_TRACE(harvest);
        // The farm ripens on its own time; the castle is stepped only afterwards, to carry the
        // harvest.
        while (farm->isGrowing())
        {
            farm->execute(1000);
        }
        farm->onPress();
        ASSERT_TRUE(runCastleUntil([&] { return farm->isGrowing(); }));
        EXPECT_EQ(ownedCount(200), 1);
    }
    // Two harvests of two food piles each.
    EXPECT_EQ(countPiles(0), 4);
}

// The stock is spent cumulatively. The first upgrade costs 10 food and 5 gold, leaving 90 and 95;
// the second costs 20 and 10, leaving 70 and 85.
TEST_F(BuildingUpgradeTest, UpgradesChangeTemplateAndPilesUpToLevel3)
{
    game.setStock(100, 100, 100, 100);
    GBuildingNode* camp = at(4);
    // The button pressed in the level starts the first upgrade.
    ASSERT_TRUE(game.pressNode(camp->getUpgradeNode()));
    EXPECT_TRUE(camp->isUpgrading());
    // Cancelling returns the price of the first try, so the steps below start from a full stock
    // again.
    castle->cancelJobsFor(camp);
    ASSERT_FALSE(camp->isUpgrading());
    ASSERT_EQ(level->getResources().food, 100);
    const struct
    {
        krv::s32 level;
        const char* templateName;
        krv::s32 piles;
        bool button;
        krv::s32 food;
        krv::s32 gold;
    } steps[] = {{2, "lumbercamp2", 4, true, 90, 95}, {3, "lumbercamp3", 6, false, 70, 85}};
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.level);
        camp->upgrade();
        EXPECT_TRUE(camp->isUpgrading());
        EXPECT_EQ(level->getResources().food, s.food);
        EXPECT_EQ(level->getResources().gold, s.gold);
        ASSERT_TRUE(runCastleUntil([&] { return camp->getLevel() == s.level; }));
        EXPECT_FALSE(camp->isUpgrading());
        EXPECT_EQ(camp->getTemplateName(), krv::core::CString(s.templateName));
        // The row stays the kind's own.
        EXPECT_EQ(camp->getDescriptor().type, krv::core::CString("lumbercamp"));
        EXPECT_EQ(camp->getDescriptor().income_resource_count, s.piles);
        EXPECT_EQ(camp->getUpgradeNode() != nullptr, s.button);
        // At level 3 the button is gone from the level too, and a further upgrade is refused.
        EXPECT_EQ(findDirectChild(level->getSceneNode(), "upgrade4") != nullptr, s.button);
    }
    camp->upgrade();
    EXPECT_FALSE(camp->isUpgrading());
}

TEST_F(BuildingUpgradeTest, UpgradeWithoutStockShowsTheShortfallOnce)
{
    game.setStock(0, 0, 0, 0);
    GBuildingNode* mill = at(3);
    // The flag lets the building show its bubble. The refused upgrade shows the shortfall and
    // clears the flag.
    ASSERT_TRUE(mill->isBubbleEnabled());
    mill->upgrade();
    EXPECT_FALSE(mill->isBubbleEnabled());
    EXPECT_FALSE(mill->isUpgrading());
    EXPECT_TRUE(shown(level->getBubble()));
    // The hint on the button: shown while the upgrade cannot be paid.
    krv::scene::CControlNode* button = krv::scene::nodeCast<krv::scene::CControlNode>(mill->getUpgradeNode());
    ASSERT_NE(button, nullptr);
    mill->updateUpgradeHint();
    krv::scene::CBaseNode* hint = findDirectChild(button, "bg1");
    EXPECT_TRUE(shown(hint));
    // A stock change refreshes the hint.
    level->addWood(10);
    // 10 wood and 5 gold cover the mill's upgrade. The test does not call updateUpgradeHint again,
    // so the change of stock itself must hide the hint.
    level->addGold(5);
    EXPECT_FALSE(shown(hint));
}

TEST_F(BuildingUpgradeTest, CancellingALevel2UpgradeGivesItsPriceBack)
{
    game.setStock(100, 100, 100, 100);
    GBuildingNode* camp = at(4);
    camp->upgrade();
    ASSERT_TRUE(runCastleUntil([&] { return camp->getLevel() == 2; }));
    camp->upgrade();
    // upgrade2_price of the lumber camp: 20 food, 10 gold, 5 stone.
    EXPECT_EQ(level->getResources().food, 70);
    // Only the price of the upgrade in progress comes back: food goes from 70 to 90 and not to
    // 100, because the 10 of the finished first upgrade stay spent.
    camp->refundCost();
    EXPECT_FALSE(camp->isUpgrading());
    EXPECT_EQ(level->getResources().food, 90);
    EXPECT_EQ(level->getResources().gold, 95);
    EXPECT_EQ(level->getResources().stone, 100);
    EXPECT_TRUE(shown(camp->getUpgradeNode()));
}

// The repair costs 5 food and 5 wood. The first press comes with 4 food and must neither open the
// menu nor take the part that is there.
TEST_F(BuildingUpgradeTest, RepairPaysTheRepairPriceAndMakesTheBuildingWork)
{
    GBuildingNode* factory = at(6);
    game.setStock(4, 5, 0, 0);
    factory->onPress();
    EXPECT_FALSE(shown(part(factory, "g1")));
    EXPECT_EQ(level->getResources().food, 4);
    game.setStock(5, 5, 0, 0);
    const krv::s32 repairs = level->getAchievementController()->repairCount;
    factory->onPress();
    EXPECT_EQ(level->getResources().food, 0);
    EXPECT_EQ(level->getResources().wood, 0);
    ASSERT_TRUE(runCastleUntil([&] { return !factory->isBroken(); }));
    EXPECT_EQ(level->getAchievementController()->repairCount, repairs + 1);
    EXPECT_FALSE(shown(part(factory, "broken")));
    EXPECT_TRUE(shown(part(factory, "img")));
    // A broken building hides its upgrade button, so the repair has to show it.
    EXPECT_TRUE(shown(factory->getUpgradeNode()));
    EXPECT_EQ(factory->getBuildingKind(), GBuildingNode::KIND_FACTORY);
}

} // namespace
} // namespace game::test
