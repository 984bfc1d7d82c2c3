/*
 * Checks how the castle hands out jobs: which walker is sent, what waits in the worker and hero
 * queues, and what cancelling, a blocked road or a leaving extra worker does to them. Tests place
 * objects on numbered points, order them and read targets, queues and stock. assignJob may pick
 * the hero when it is nearer, while sendWorker and sendHero ask for their own kind of walker; a
 * job nobody can take is queued until the castle's update finds a free walker. The second argument
 * of these calls says whether the price is paid.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/objects/CastleNode.h"
#include "tests/game/objects/ObjectTestSupport.h"

namespace game::test
{
namespace
{

// The hero uses the same state values as the workers, so the tests compare and set them on both.
constexpr krv::s32 WALKING = GWorkerNode::STATE_WALKING_TO_JOB;
constexpr krv::s32 WORKING = GWorkerNode::STATE_WORKING;
constexpr krv::s32 RESTING = GWorkerNode::STATE_RESTING;

class CastleDispatchTest : public CLevelObjectsTest
{
protected:
    // Index 0 is the castle's first worker and extra workers follow it. An index past the end
    // gives null, and the indices move down when a worker leaves.
    GWorkerNode* worker(krv::u32 index) const { return castle->getWorker(index); }
    GHeroNode* hero() const { return castle->getHero(); }
};

TEST_F(CastleDispatchTest, SetUpMakesTheFirstWorkerAndTheHeroAtTheirSpots)
{
    ASSERT_EQ(castle->getPointIndex(), 0);
    ASSERT_EQ(castle->getWorkerCount(), 1);
    ASSERT_NE(worker(0), nullptr);
    ASSERT_NE(hero(), nullptr);
    EXPECT_EQ(worker(1), nullptr);
    EXPECT_EQ(worker(0)->getName(), krv::core::CNameId("worker1"));
    EXPECT_EQ(hero()->getName(), krv::core::CNameId("hero"));
    EXPECT_EQ(worker(0)->getParent(), castle);
    EXPECT_EQ(worker(0)->getTemplateName(), krv::core::CString("worker"));
    EXPECT_EQ(hero()->getTemplateName(), krv::core::CString("human"));
    // "p1" and "p_hero" of the castle template (in front of its picture).
    EXPECT_EQ(worker(0)->getPosition(), krv::core::CVector3d(40, 30, 5));
    EXPECT_EQ(hero()->getPosition(), krv::core::CVector3d(0, 40, 5));
    EXPECT_EQ(worker(0)->getHomePoint(), 0);
    EXPECT_FALSE(worker(0)->getCanBeHit());
    EXPECT_EQ(worker(0)->getWorkState(), GWorkerNode::STATE_IDLE);
    EXPECT_EQ(castle->getDescriptor().type, krv::core::CString("castle"));
}

// The level's own frame runs the castle, its workers and their jobs.
TEST_F(CastleDispatchTest, TheLevelFrameCarriesAJobThrough)
{
    // This test runs whole game frames instead of stepping the castle, so the level must not be
    // waiting for its first click.
    level->setAwaitingFirstClick(false);
    CTestMapObject* object = place(3);
    ASSERT_TRUE(castle->assignJob(object, false));
    ASSERT_TRUE(game.runUntil([&] { return object->workDones == 1; }, 20000));
    EXPECT_EQ(object->workStarts, 1);
    EXPECT_FALSE(object->workInProgress);
    EXPECT_EQ(worker(0)->getWorkState(), RESTING);
}

// A second castle set up on the level with the template given.
GCastleNode* setUpCastle(GGamePlayScene* level, const char* templateName, bool visible)
{
    auto* other =
        new GCastleNode(krv::content::SContentKey(), level->getSceneNode(), level->getSceneManager());
    other->release();
    // The name carries the level point: "2" puts this castle on point 2.
    other->setName(krv::core::CNameId("2"));
    other->setTemplateName(krv::core::CNameId(templateName));
    // Visibility has to be set before init, which reads it to decide whether to hide the pictures
    // and hold the first worker.
    other->setVisible(visible);
    other->init(level);
    return other;
}

// A missing spot is logged and not fatal. The walkers are children of the castle, so the zero
// position they get instead is the castle's own place.
TEST_F(CastleDispatchTest, ATemplateWithoutSpotsPutsTheWalkersAtTheCastle)
{
    GCastleNode* other = setUpCastle(level, "no_such_castle", true);
    EXPECT_EQ(other->getPointIndex(), 2);
    ASSERT_NE(other->getWorker(0), nullptr);
    ASSERT_NE(other->getHero(), nullptr);
    EXPECT_EQ(other->getWorker(0)->getPosition(), krv::core::CVector3d());
    EXPECT_EQ(other->getHero()->getPosition(), krv::core::CVector3d());
    EXPECT_EQ(other->getUpgradeNode(), nullptr);
    EXPECT_TRUE(game.logContains("Castle: the template has no 'p1'"));
    EXPECT_TRUE(game.logContains("Castle: the template has no 'p_hero'"));
    // Upgrades and signs find nothing to show and change nothing.
    other->upgrade();
    other->showIncomeText(5, 0);
    other->updateUpgradeHint();
}

TEST_F(CastleDispatchTest, AHiddenCastleShowsOnlyItsWalkersAndHoldsItsFirstWorker)
{
    GCastleNode* other = setUpCastle(level, "castle", false);
    // The node itself is switched back on, since a hidden parent would hide the walkers below it.
    // Its pictures are hidden one by one instead.
    EXPECT_TRUE(other->isVisible());
    EXPECT_FALSE(other->getTemplateRoot()->findChild(krv::core::CNameId("img"), 1)->isVisible());
    EXPECT_FALSE(other->getTemplateRoot()->findChild(krv::core::CNameId("bg"), 1)->isVisible());
    ASSERT_NE(other->getUpgradeNode(), nullptr);
    EXPECT_FALSE(other->getUpgradeNode()->isVisible());
    EXPECT_EQ(other->getWorker(0)->getWorkState(), GWorkerNode::STATE_HELD);
    // A held worker is never sent.
    EXPECT_TRUE(other->sendWorker(place(1), false));
    EXPECT_EQ(other->getWorker(0)->getTarget(), nullptr);
    // sendWorker returned true although nobody went: true means that the job was accepted, either
    // taken or queued.
    EXPECT_EQ(other->getWorkerJobs().size(), 1u);
}

// Path lengths count the points of the path, both ends included: from the castle's point 0 to
// point 1 is 3 (0, 2, 1), to point 3 + k is 4 + k.
struct SNearestCase
{
    const char* what;
    // The point the hero's path is measured from, which the test sets instead of walking the hero
    // there.
    krv::s32 heroHome;
    krv::s32 target;
    // Chooses sendWorker instead of assignJob, which leaves the hero out of the comparison.
    bool workersOnly;
    bool heroGoes;
};

class CastleNearestTest : public CastleDispatchTest, public ::testing::WithParamInterface<SNearestCase>
{
};

// The hero goes only if its path is strictly shorter. From point 2 to point 4 it has 4 points
// against the worker's 5 and goes; with equal lengths the worker does.
TEST_P(CastleNearestTest, TheNearerWalkerGoesAndTiesKeepTheWorker)
{
    const SNearestCase& c = GetParam();
    hero()->setHomePoint(c.heroHome);
    CTestMapObject* object = place(c.target);
    ASSERT_TRUE(c.workersOnly ? castle->sendWorker(object, false) : castle->assignJob(object, false));
    EXPECT_EQ(hero()->getTarget() == object, c.heroGoes);
    EXPECT_EQ(worker(0)->getTarget() == object, !c.heroGoes);
    EXPECT_EQ(c.heroGoes ? hero()->getWorkState() : worker(0)->getWorkState(), WALKING);
    // Marks a hero who has taken over a job meant for the workers.
    EXPECT_EQ(hero()->isOnWorkerJob(), c.heroGoes);
    EXPECT_EQ(castle->getWorkerJobs().size(), 0u);
}

// The cases are named by index because their descriptions contain spaces and colons, which
// googletest does not accept in test names.
INSTANTIATE_TEST_SUITE_P(
    Cases, CastleNearestTest,
    ::testing::Values(SNearestCase{"equal lengths: the worker", 0, 1, false, false},
                      SNearestCase{"hero 4 points away, worker 5: the hero", 2, 4, false, true},
                      SNearestCase{"the same through sendWorker: the worker", 2, 4, true, false},
                      SNearestCase{"hero farther: the worker", 6, 1, false, false}),
    [](const ::testing::TestParamInfo<SNearestCase>& info) { return "case" + std::to_string(info.index); });

TEST_F(CastleDispatchTest, EqualWorkersSendTheOneMadeFirst)
{
    castle->addSkillWorker();
    ASSERT_EQ(castle->getWorkerCount(), 2);
    ASSERT_EQ(worker(1)->getName(), krv::core::CNameId("skill_worker"));
    EXPECT_EQ(worker(1)->getPosition(), krv::core::CVector3d(80, 40, 5));
    EXPECT_TRUE(worker(1)->isExtraWorker());
    // From point 8 the hero is no nearer to point 4 than a worker at the castle, both having 5
    // points to go, so the two jobs go to the workers.
    hero()->setHomePoint(8);
    CTestMapObject* first = place(4);
    CTestMapObject* second = place(4);
    ASSERT_TRUE(castle->assignJob(first, false));
    ASSERT_TRUE(castle->assignJob(second, false));
    EXPECT_EQ(worker(0)->getTarget(), first);
    EXPECT_EQ(worker(1)->getTarget(), second);
}

TEST_F(CastleDispatchTest, BusyWorkersQueueTheRestUntilOneIsFree)
{
    castle->addSkillWorker();
    castle->addSkillWorker();
    CTestMapObject* objects[] = {place(1), place(3), place(4), place(5)};
    for (CTestMapObject* object : objects)
    {
        // sendWorker keeps the free hero out, so the fourth object has to wait for one of the
        // three workers.
        ASSERT_TRUE(castle->sendWorker(object, false));
    }
    ASSERT_EQ(castle->getWorkerJobs().size(), 1u);
    EXPECT_EQ(castle->getWorkerJobs()[0], objects[3]);
    EXPECT_EQ(worker(0)->getTarget(), objects[0]);
    EXPECT_EQ(worker(1)->getTarget(), objects[1]);
    EXPECT_EQ(worker(2)->getTarget(), objects[2]);
    EXPECT_EQ(hero()->getTarget(), nullptr);

    // The first worker to finish takes the queued object.
    ASSERT_TRUE(runCastleUntil([&] { return castle->getWorkerJobs().size() == 0; }));
    // The first worker had the shortest way, to point 1, so it finishes first and goes straight on
    // to the queued object.
    EXPECT_EQ(objects[0]->workDones, 1);
    EXPECT_EQ(worker(0)->getTarget(), objects[3]);
    EXPECT_EQ(worker(0)->getWorkState(), WALKING);
}

TEST_F(CastleDispatchTest, AWorkerThatJustFinishedIsSentFromWhereItStands)
{
    CTestMapObject* first = place(6);
    ASSERT_TRUE(castle->assignJob(first, false));
    ASSERT_TRUE(runCastleUntil([&] { return first->workDones == 1; }));
    ASSERT_EQ(worker(0)->getWorkState(), RESTING);
    // The path of a resting worker is measured from this point and not from its home.
    EXPECT_EQ(worker(0)->getStandPoint(), 6);

    // From point 6 the next object is 2 points away; the hero at the castle is 8 away.
    CTestMapObject* second = place(7);
    ASSERT_TRUE(castle->assignJob(second, false));
    EXPECT_EQ(worker(0)->getTarget(), second);
    EXPECT_EQ(worker(0)->getWorkState(), WALKING);
    EXPECT_EQ(hero()->getTarget(), nullptr);
    // The limit of 3000 ms also checks the time: the worker must set off from point 6 without
    // going home first.
    ASSERT_TRUE(runCastleUntil([&] { return second->workStarts == 1; }, 3000));
}

TEST_F(CastleDispatchTest, NoPathShorterThan1000PointsQueuesEvenWithEveryoneFree)
{
    // The first number after the level's existing chain; the new points are joined to its last
    // one.
    const krv::s32 first = 3 + CHAIN_POINTS;
    addChain(first - 1, first, GCastleNode::NO_PATH_LENGTH);
    // The added chain alone has NO_PATH_LENGTH points, so together with the way to its start any
    // path to its last point is over the limit. The job is then queued and not refused.
    CTestMapObject* far = place(first + GCastleNode::NO_PATH_LENGTH - 1);
    ASSERT_TRUE(castle->assignJob(far, false));
    EXPECT_EQ(worker(0)->getTarget(), nullptr);
    EXPECT_EQ(hero()->getTarget(), nullptr);
    ASSERT_EQ(castle->getWorkerJobs().size(), 1u);
    EXPECT_EQ(castle->getWorkerJobs()[0], far);
}

TEST_F(CastleDispatchTest, ABlockedWayIsRefusedWithTheDangerMarkAndNothingPaid)
{
    CTestMapObject* object = place(4);
    object->row().need_food = 5;
    // Point 3 lies on the way to point 4, so each of the three ways of ordering must fail before
    // it pays.
    setBlocked(3, true);
    const SResources before = level->getResources();
    EXPECT_FALSE(castle->assignJob(object, true));
    EXPECT_FALSE(castle->sendWorker(object, true));
    EXPECT_FALSE(castle->sendHero(object, true));
    EXPECT_TRUE(level->getResources().equals(before));
    EXPECT_EQ(worker(0)->getTarget(), nullptr);
    krv::scene::CBaseNode* danger = game.findNode("danger");
    ASSERT_NE(danger, nullptr);
    const krv::core::CVector3d blocked = level->getGraph()->getPoint(3)->getPosition();
    // The mark stands at the point that blocks the way, not at the object that was ordered.
    EXPECT_EQ(danger->getPosition(), krv::core::CVector3d(blocked.x, blocked.y, 1000));

    // The object's own point does not count.
    setBlocked(3, false);
    setBlocked(4, true);
    EXPECT_TRUE(castle->assignJob(object, true));
    // With only the object's own point blocked the job is accepted, and its 5 food are paid.
    EXPECT_EQ(level->getFood(), static_cast<krv::u32>(before.food) - 5u);
}

TEST_F(CastleDispatchTest, CancelRefundsQueuedAndWalkingJobsButNotStartedWork)
{
    // A menu child, so that a walker's cancel sees the job as ordered.
    auto withMenu = [&](krv::s32 point)
    {
        CTestMapObject* object = place(point);
        auto* menu = new krv::scene::CControlNode(krv::content::SContentKey(), object, nullptr);
        menu->setName(krv::core::CNameId("g1"));
        menu->setVisible(false);
        menu->release();
        object->row().need_wood = 3;
        return object;
    };
    level->addWood(100);
    CTestMapObject* walkedTo = withMenu(5);
    CTestMapObject* queued = withMenu(4);
    const krv::u32 wood = level->getWood();
    ASSERT_TRUE(castle->sendWorker(walkedTo, true));
    walkedTo->openMenu(true);
    ASSERT_TRUE(castle->sendWorker(queued, true));
    queued->openMenu(true);
    // Both orders are paid when given, 3 wood each, though only one has a worker.
    ASSERT_EQ(level->getWood(), wood - 6);

    castle->cancelJobsFor(queued);
    EXPECT_EQ(castle->getWorkerJobs().size(), 0u);
    EXPECT_FALSE(queued->isMenuOpen());
    // The queued job returns its own 3 wood, while the other 3 stay with the job being walked to.
    EXPECT_EQ(level->getWood(), wood - 3);

    castle->cancelJobsFor(walkedTo);
    EXPECT_EQ(level->getWood(), wood);
    EXPECT_EQ(worker(0)->getTarget(), nullptr);
    EXPECT_EQ(worker(0)->getWorkState(), RESTING);
    EXPECT_EQ(worker(0)->getDuration(), GCastleNode::CANCEL_REST_MS);
    EXPECT_FALSE(walkedTo->isMenuOpen());

    // Once the work has started the job stays.
    CTestMapObject* working = withMenu(1);
    // The long work time keeps the job running while the cancel is tried.
    working->setWorkTime(100000);
    ASSERT_TRUE(castle->sendWorker(working, true));
    working->openMenu(true);
    ASSERT_TRUE(runCastleUntil([&] { return working->workInProgress; }));
    castle->cancelJobsFor(working);
    // The third job's 3 wood stay paid, because a cancel has no effect on work that has begun.
    EXPECT_EQ(level->getWood(), wood - 3);
    EXPECT_EQ(worker(0)->getTarget(), working);
    EXPECT_EQ(worker(0)->getWorkState(), WORKING);
    EXPECT_TRUE(working->isMenuOpen());
}

// This object has no menu part, unlike those in the worker test, so the refund for the hero's walk
// must not depend on an open menu.
TEST_F(CastleDispatchTest, CancellingTheHerosWalkAlwaysRefunds)
{
    CTestMapObject* object = place(4);
    object->row().need_food = 4;
    level->addFood(10);
    const krv::u32 food = level->getFood();
    ASSERT_TRUE(castle->sendHero(object, true));
    ASSERT_EQ(hero()->getTarget(), object);
    ASSERT_EQ(level->getFood(), food - 4);
    castle->cancelJobsFor(object);
    EXPECT_EQ(level->getFood(), food);
    EXPECT_EQ(hero()->getTarget(), nullptr);
    EXPECT_EQ(hero()->getWorkState(), RESTING);
}

// With every worker busy the free hero takes the oldest queued object that is not a building,
// and a lone queued object unless it is an empty build place.
class CastleHeroHelpTest : public CastleDispatchTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(CastleHeroHelpTest, TheHeroHelpsWithQueuedJobsButLeavesEmptyBuildPlaces)
{
    const bool withField = GetParam();
    CTestMapObject* busy = place(8);
    busy->setWorkTime(100000);
    CTestMapObject* heroJob = place(1);
    ASSERT_TRUE(castle->sendWorker(busy, false));
    // The hero gets a job of its own first, so that both queued objects are in place when it comes
    // free and chooses.
    ASSERT_TRUE(castle->sendHero(heroJob, false));
    CTestMapObject* buildPlace = place(5, 101);
    buildPlace->setTemplateName(krv::core::CNameId("build_place"));
    // Queued before the field, so the build place is the older entry. If the hero went by age
    // alone, it would take this one.
    ASSERT_TRUE(castle->sendWorker(buildPlace, false));
    CTestMapObject* field = withField ? place(6) : nullptr;
    if (field != nullptr)
    {
        ASSERT_TRUE(castle->sendWorker(field, false));
    }
    ASSERT_TRUE(runCastleUntil([&] { return heroJob->workDones == 1; }));
    // Without a field the pointer is null, and the same line then checks that the hero stays
    // without a target.
    EXPECT_EQ(hero()->getTarget(), field);
    EXPECT_EQ(hero()->isOnWorkerJob(), withField);
    ASSERT_EQ(castle->getWorkerJobs().size(), 1u);
    EXPECT_EQ(castle->getWorkerJobs()[0], buildPlace);
}

INSTANTIATE_TEST_SUITE_P(FieldOrNot, CastleHeroHelpTest, ::testing::Bool());

// The golem job needs a form the dragon does not have, so it leaves the queue and its 2 stone come
// back, from 3 to 5. The job open to any form stays and is taken next.
TEST_F(CastleDispatchTest, HeroQueueAndDroppedFormJobs)
{
    CTestMapObject* first = place(1);
    CTestMapObject* golemJob = place(3);
    golemJob->row().bonus_hero = GHeroNode::FORM_GOLEM;
    golemJob->row().need_stone = 2;
    golemJob->row().need_object_type = 44;
    CTestMapObject* anyForm = place(4);
    anyForm->row().bonus_hero = GHeroNode::BONUS_ANY_FORM;
    level->addStone(5);
    ASSERT_TRUE(castle->sendHero(first, false));
    ASSERT_TRUE(castle->sendHero(golemJob, true));
    ASSERT_TRUE(castle->sendHero(anyForm, false));
    ASSERT_EQ(castle->getHeroJobs().size(), 2u);
    // Only the two queued objects count; the one the hero is already walking to does not.
    EXPECT_EQ(castle->countHeroJobsOfType(7), 2);
    EXPECT_EQ(level->getStone(), 3u);

    castle->dropHeroJobsForForm(GHeroNode::FORM_DRAGON);
    ASSERT_EQ(castle->getHeroJobs().size(), 1u);
    EXPECT_EQ(castle->getHeroJobs()[0], anyForm);
    EXPECT_EQ(level->getStone(), 5u);

    // The hero takes the oldest queued job when it is free again.
    ASSERT_TRUE(runCastleUntil([&] { return first->workDones == 1; }));
    EXPECT_EQ(hero()->getTarget(), anyForm);
    EXPECT_EQ(castle->getHeroJobs().size(), 0u);
}

TEST_F(CastleDispatchTest, ClearingTheQueuesClosesMenusWithoutRefund)
{
    CTestMapObject* busy = place(8);
    busy->setWorkTime(100000);
    CTestMapObject* queued = place(4);
    queued->row().need_food = 2;
    ASSERT_TRUE(castle->sendWorker(busy, false));
    // With the worker sent off and the hero set to work by hand, nobody is free and the next order
    // must queue.
    hero()->setWorkState(WORKING);
    ASSERT_TRUE(castle->sendWorker(queued, true));
    // Read after the order was paid, so an equal value later shows that nothing was returned.
    const krv::u32 food = level->getFood();
    castle->clearJobQueues();
    EXPECT_EQ(castle->getWorkerJobs().size(), 0u);
    EXPECT_EQ(level->getFood(), food);
}

// A finished extra worker leaves, and the rest of the castle still runs in the same update.
TEST_F(CastleDispatchTest, AFinishedExtraWorkerLeavesWithoutStoppingTheUpdate)
{
    castle->addSkillWorker();
    castle->addSkillWorker();
    ASSERT_EQ(castle->getWorkerCount(), 3);
    CTestMapObject* heroJob = place(6);
    // The walking hero is the witness that the castle's update goes on after workers have been
    // removed.
    ASSERT_TRUE(castle->sendHero(heroJob, false));
    // The first worker is busy for long; both extra workers end their work in this update.
    worker(0)->setWorkState(WORKING);
    worker(0)->setDuration(100000);
    for (krv::u32 i = 1; i < 3; ++i)
    {
        worker(i)->setWorkState(WORKING);
        // With no time left, the work ends in the next step, for both extra workers at once.
        worker(i)->setDuration(0);
    }
    ASSERT_TRUE(castle->sendWorker(place(4), false));
    ASSERT_EQ(castle->getWorkerJobs().size(), 1u);
    const krv::core::CVector3d heroBefore = hero()->getWalkPosition();
    castle->execute(30);
    // Both have to leave in the same step; taking one out of the list must not make the update
    // pass over the other.
    EXPECT_EQ(castle->getWorkerCount(), 1);
    EXPECT_EQ(castle->getWorker(1), nullptr);
    EXPECT_NE(hero()->getWalkPosition(), heroBefore);
}

TEST_F(CastleDispatchTest, RemovingExtraWorkersKeepsBusyOnes)
{
    castle->addSkillWorker();
    castle->addSkillWorker();
    worker(2)->setWorkState(WORKING);
    worker(2)->setDuration(100000);
    // Only the idle extra worker is removed; the busy one stays to end its job.
    castle->removeSkillWorkers();
    EXPECT_EQ(castle->getWorkerCount(), 2);
    // The busy worker was at index 2 and moves down to 1 when the idle one before it is removed.
    EXPECT_TRUE(worker(1)->isExtraWorker());
    EXPECT_EQ(worker(1)->getWorkState(), WORKING);
    EXPECT_EQ(worker(2), nullptr);
}

} // namespace
} // namespace game::test
