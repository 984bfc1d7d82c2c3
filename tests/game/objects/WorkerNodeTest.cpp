/*
 * Drives a worker and a hero by hand through walking, working and resting on a two-point road,
 * with no play scene around them. The job object logs the hooks that the walker calls, and the
 * test walker brings the nodes on which looks, dust and progress bar are played, so a test can ask
 * what was shown last. The fixture supplies the road graph for startMove(). From then on time
 * passes through execute(ms) alone, which makes the update counts exact. A test with a job sets
 * the work state and the target before it starts the walk.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/content/ContentKey.h"
#include "engine/ui/SpriteNode.h"
#include "game/level/GraphMov.h"
#include "game/objects/HeroNode.h"
#include "game/objects/ObjectNode.h"
#include "game/objects/WorkerNode.h"
#include "tests/game/level/LevelTestSupport.h"

using namespace krv;
using core::CVector3d;
using game::GHeroNode;
using game::GWorkerNode;
using game::test::CProbeNode;

namespace
{

// Two points 60 apart: a walk of a few steps.
const char* const kPathFile = R"(<LevelPaths>
    <pos point="0 0 1" ID="0"/>
    <pos point="60 0 1" ID="1"/>
    <edge ID1="0" ID2="1"/>
</LevelPaths>
)";

// A map object that records the work hooks the walker calls and whether it was marked as worked
// at when each ran.
class CJobObject : public game::GObjectNode
{
public:
    // The object lies at (60, -20), straight above point 1 at (60, 0), since y shrinks towards the
    // top. A worker that has arrived there therefore faces "top".
    explicit CJobObject(s32 workMs, s32 bonusHero = 100)
        : GObjectNode(content::SContentKey(), nullptr, nullptr)
    {
        workTime = workMs;
        descriptor.bonus_hero = bonusHero;
        setPosition(CVector3d(60, -20, 0));
    }

    // The worker puts this prefix before its facing, which gives the look "chop_top". The hero
    // brings a prefix of its own, "cast1_" for an ordinary job in human form.
    core::CString getWorkAnimPrefix() override { return "chop_"; }
    // The plus tells that workInProgress was already set when the hook ran. A worker sets the mark
    // before it calls onWorkStart(), a hero after it, so their logs begin with "start+" and
    // "start".
    void onWorkStart(game::GPeopleNode*) override { events.push_back(workInProgress ? "start+" : "start"); }
    void onWorkDone(game::GPeopleNode*) override { events.push_back(workInProgress ? "done+" : "done"); }
    void refundCost() override { events.push_back("refund"); }
    void closeMenu() override { events.push_back("close"); }

    std::vector<std::string> events;
};

// The look every walker template has: "worker" (animations), "work_dust", and the progress bar
// "timing" holding the sprite "full".
template <class T>
class CTestWalker : public T
{
public:
    // The nodes are hung under the template root before initNodes() runs, so the walker finds a
    // complete look. T is a dependent base class, hence the this-> before its members.
    CTestWalker() : T(content::SContentKey(), nullptr, nullptr)
    {
        this->createTemplateRoot();
        scene::CBaseNode* root = this->getTemplateRoot();
        look = game::test::CTestLevel::addNode("worker", root);
        dust = game::test::CTestLevel::addNode("work_dust", root);
        timing = game::test::CTestLevel::addNode("timing", root);
        // Hidden from the start, so that finding it visible during the work proves that the walker
        // showed it.
        timing->setVisible(false);
        full = new scene::CSpriteNode(content::SContentKey(), timing, nullptr);
        full->setName(core::CNameId("full"));
        // At 90 wide, the part of the work that is done can be read straight from the width: a
        // third of the time gives 30.
        full->setBounds(CVector3d(90, 12, 0));
        // Gives up the reference that came with new; full stays usable because its parent, timing,
        // holds the sprite.
        full->release();
        this->initNodes();
    }

    CProbeNode* look = nullptr;
    CProbeNode* dust = nullptr;
    CProbeNode* timing = nullptr;
    scene::CSpriteNode* full = nullptr;
};

class WorkerNodeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        graph = new game::GGraphMov();
        io::CXmlDocumentReader* reader = game::test::xmlReader(kPathFile);
        graph->readPathFile(reader);
        reader->release();
    }
    void TearDown() override { graph->release(); }

    game::GGraphMov* graph = nullptr;
};

TEST_F(WorkerNodeTest, JobStatesInOrder)
{
    CTestWalker<GWorkerNode>* worker = new CTestWalker<GWorkerNode>();
    CJobObject* object = new CJobObject(300);
    EXPECT_FALSE(worker->getCanBeHit());
    EXPECT_FLOAT_EQ(worker->getStepLength(), 6.0f);

    // Dispatched as the castle does it.
    worker->setWorkState(GWorkerNode::STATE_WALKING_TO_JOB);
    // State and target have to be in place before the walk ends, because the update that arrives
    // also starts the work on the target.
    worker->setTarget(object);
    worker->startMove(0, 1, graph, CVector3d());
    int updates = 0;
    // The limit of 100 turns a walk that does not end into a failed count instead of a hanging
    // test.
    while (worker->getWorkState() == GWorkerNode::STATE_WALKING_TO_JOB && updates < 100)
    {
        EXPECT_TRUE(worker->execute(30));
        ++updates;
    }
    // 60 units at 6 a step: the walk ends on the ninth update, and the work starts with it.
    EXPECT_EQ(updates, 9);
    ASSERT_EQ(worker->getWorkState(), GWorkerNode::STATE_WORKING);
    EXPECT_EQ(worker->getDuration(), 300);
    EXPECT_EQ(object->events, (std::vector<std::string>{"start+"}));
    EXPECT_TRUE(object->workInProgress);
    EXPECT_EQ(worker->look->lastState(), "chop_top");
    EXPECT_EQ(worker->dust->lastState(), "work");
    EXPECT_TRUE(worker->timing->isVisible());

    // The bar fills with the work; the update that ends it says the worker is free.
    EXPECT_TRUE(worker->execute(100));
    EXPECT_FLOAT_EQ(worker->full->getBounds().x, 30.0f);
    EXPECT_FLOAT_EQ(worker->full->getBounds().y, 12.0f);
    EXPECT_TRUE(worker->execute(100));
    EXPECT_FALSE(worker->execute(100));
    EXPECT_EQ(worker->getWorkState(), GWorkerNode::STATE_RESTING);
    EXPECT_EQ(object->events, (std::vector<std::string>{"start+", "done+"}));
    EXPECT_FALSE(object->workInProgress);
    EXPECT_EQ(worker->getTarget(), nullptr);
    EXPECT_FALSE(worker->timing->isVisible());
    EXPECT_EQ(worker->dust->lastState(), "stop");
    EXPECT_EQ(worker->look->lastState(), "static");
    // A worker's rest has no fixed length, so a range is checked; a hero rests for exactly
    // REST_MS.
    EXPECT_GE(worker->getDuration(), 3000);
    EXPECT_LT(worker->getDuration(), 4000);
    EXPECT_TRUE(worker->isFree());

    // A level that keeps its workers where they worked (no play scene: no walk home).
    for (int i = 0; i < 200; ++i)
    {
        EXPECT_TRUE(worker->execute(30));
    }
    EXPECT_EQ(worker->getWorkState(), GWorkerNode::STATE_RESTING);

    worker->release();
    object->release();
}

TEST_F(WorkerNodeTest, SpeedBonusesScaleTheStep)
{
    CTestWalker<GWorkerNode>* worker = new CTestWalker<GWorkerNode>();
    // Bonuses add up before they scale the base step of 6: 6 * (1 + 0.5) = 9. After adding 0.25
    // and taking 0.5 away again, 0.25 is left, and 6 * 1.25 = 7.5.
    worker->addSpeedBonus(0.5f);
    EXPECT_FLOAT_EQ(worker->getStepLength(), 9.0f);
    worker->addSpeedBonus(0.25f);
    worker->removeSpeedBonus(0.5f);
    EXPECT_FLOAT_EQ(worker->getStepLength(), 7.5f);
    // Stored only: the step stays.
    worker->setSpeedBonus(1.0f);
    EXPECT_FLOAT_EQ(worker->getStepLength(), 7.5f);
    worker->release();
}

TEST_F(WorkerNodeTest, HeroFormStepsWithBonus)
{
    CTestWalker<GHeroNode>* hero = new CTestWalker<GHeroNode>();
    EXPECT_FALSE(hero->getCanBeHit());
    // A hero uses the worker's state codes but does not cast to a worker. Code that handles both
    // has to go through GPeopleNode.
    EXPECT_EQ(scene::nodeCast<GWorkerNode>(static_cast<scene::CBaseNode*>(hero)), nullptr);
    EXPECT_NE(scene::nodeCast<game::GPeopleNode>(static_cast<scene::CBaseNode*>(hero)), nullptr);
    hero->addSpeedBonus(0.5f);
    struct Case
    {
        s32 form;
        f32 step;
    };
    // The bonus of 0.5 outlives the change of form and scales the new base step: dragon 8 to 12,
    // golem 4 to 6, ghost and human 6 to 9. Human comes last, so it is the form that the invalid
    // code below must leave in place.
    for (const Case& c : {Case{GHeroNode::FORM_DRAGON, 12.0f}, Case{GHeroNode::FORM_GOLEM, 6.0f},
                          Case{GHeroNode::FORM_GHOST, 9.0f}, Case{GHeroNode::FORM_HUMAN, 9.0f}})
    {
        hero->setForm(c.form, false);
        EXPECT_EQ(hero->getForm(), c.form);
        EXPECT_FLOAT_EQ(hero->getStepLength(), c.step) << c.form;
    }
    // A code that is no form changes nothing.
    hero->setForm(7, false);
    EXPECT_EQ(hero->getForm(), GHeroNode::FORM_HUMAN);
    hero->release();
}

TEST_F(WorkerNodeTest, HeroFormChangeWaitsForTheWorkToEnd)
{
    CTestWalker<GHeroNode>* hero = new CTestWalker<GHeroNode>();
    // 90 ms of work is three updates of 30 ms, which gives room to ask for new forms before it
    // ends.
    CJobObject* object = new CJobObject(90);
    hero->setWorkState(GWorkerNode::STATE_WALKING_TO_JOB);
    hero->setTarget(object);
    hero->startMove(0, 1, graph, CVector3d());
    while (hero->getWorkState() == GWorkerNode::STATE_WALKING_TO_JOB)
    {
        hero->execute(30);
    }
    // An ordinary job: the human casts.
    EXPECT_EQ(std::string(hero->getAnimPrefix().cStr()), "cast1_");
    EXPECT_EQ(object->events, (std::vector<std::string>{"start"}));
    EXPECT_TRUE(object->workInProgress);

    // Asked for during the work: the last request wins when the work ends.
    hero->setForm(GHeroNode::FORM_DRAGON, false);
    hero->setForm(GHeroNode::FORM_GOLEM, false);
    EXPECT_EQ(hero->getForm(), GHeroNode::FORM_HUMAN);
    EXPECT_EQ(hero->getPendingForm(), GHeroNode::FORM_GOLEM);
    EXPECT_TRUE(hero->execute(30));
    EXPECT_TRUE(hero->execute(30));
    // One update does it all: it ends the work, calls onWorkDone(), starts the rest and puts on
    // the pending form.
    EXPECT_FALSE(hero->execute(30));
    EXPECT_EQ(hero->getWorkState(), GWorkerNode::STATE_RESTING);
    EXPECT_EQ(hero->getDuration(), GHeroNode::REST_MS);
    EXPECT_EQ(hero->getForm(), GHeroNode::FORM_GOLEM);
    EXPECT_EQ(object->events, (std::vector<std::string>{"start", "done+"}));
    EXPECT_FALSE(object->workInProgress);
    hero->release();
    object->release();
}

TEST_F(WorkerNodeTest, HeroFormChangeDropsAWalkTheNewFormCannotServe)
{
    struct Case
    {
        s32 bonusHero;
        bool dropped;
    };
    // The object needs the ghost, any form, no form; the hero becomes a dragon on the way.
    for (const Case& c : {Case{GHeroNode::FORM_GHOST, true}, Case{GHeroNode::BONUS_ANY_FORM, false},
                          Case{GHeroNode::BONUS_NONE, false}, Case{GHeroNode::FORM_DRAGON, false}})
    {
        CTestWalker<GHeroNode>* hero = new CTestWalker<GHeroNode>();
        CJobObject* object = new CJobObject(90, c.bonusHero);
        hero->setWorkState(GWorkerNode::STATE_WALKING_TO_JOB);
        hero->setTarget(object);
        // Set beforehand so that finding it cleared after a dropped walk means something.
        hero->setOnWorkerJob(true);
        hero->startMove(0, 1, graph, CVector3d());
        // One update puts the hero on the road without bringing it to the object, so the change of
        // form meets a walk in progress.
        hero->execute(30);
        hero->setForm(GHeroNode::FORM_DRAGON, false);
        // A dropped job gives its cost back before the menu closes, and neither work hook runs.
        // The hero then rests for CANCEL_REST_MS instead of the rest after finished work.
        if (c.dropped)
        {
            EXPECT_EQ(object->events, (std::vector<std::string>{"refund", "close"}));
            EXPECT_EQ(hero->getWorkState(), GWorkerNode::STATE_RESTING);
            EXPECT_EQ(hero->getDuration(), GHeroNode::CANCEL_REST_MS);
            EXPECT_EQ(hero->getTarget(), nullptr);
            EXPECT_FALSE(hero->isMoving());
            EXPECT_FALSE(hero->isOnWorkerJob());
        }
        else
        {
            EXPECT_TRUE(object->events.empty()) << c.bonusHero;
            EXPECT_EQ(hero->getWorkState(), GWorkerNode::STATE_WALKING_TO_JOB);
            EXPECT_TRUE(hero->isMoving());
            // The walk goes on at the dragon's step.
            EXPECT_FLOAT_EQ(hero->getStepLength(), 8.0f);
        }
        hero->release();
        object->release();
    }
}

} // namespace
