#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/content/ContentKey.h"
#include "engine/scene/NodeState.h"
#include "engine/scene/SceneNode.h"
#include "game/level/AchivController.h"
#include "game/level/GamePlayScene.h"
#include "game/level/GraphMov.h"
#include "game/objects/CastleNode.h"
#include "game/objects/HeroNode.h"
#include "game/objects/LevelNodes.h"
#include "game/objects/ObjectNode.h"
#include "game/objects/WorkerNode.h"
#include "tests/game/objects/ObjectTestSupport.h"

using namespace krv;
using core::CVector3d;
using game::GHeroNode;
using game::GWorkerNode;

namespace
{

// On the sample's first level: the castle on point 0 at (180, 520), the road bending at point 2
// (300, 560) on its way to point 1 (420, 470); the level sends walkers home after a rest.
class WalkersOnLevelTest : public game::test::CLevelObjectsTest
{
protected:
    void SetUp() override
    {
        CLevelObjectsTest::SetUp();
        if (level != nullptr)
        {
            job = place(1);
            job->setPosition(CVector3d(420, 470, 10));
            job->setWorkTime(3000);
        }
    }

    // The state the walker's look ("worker" of its template) plays.
    static std::string lookState(const game::GPeopleNode* walker)
    {
        const scene::CBaseNode* look = game::findDirectChild(walker->getTemplateRoot(), "worker");
        const scene::CNodeState* state = look != nullptr ? look->getCurrentState() : nullptr;
        return state != nullptr ? std::string(state->getName().cStr()) : std::string();
    }

    CVector3d spotPosition(const char* spot) const
    {
        scene::CBaseNode* node = game::findDirectChild(castle->getTemplateRoot(), spot);
        return node != nullptr ? node->getPosition() : CVector3d();
    }

    // Sends the worker to the job as the castle does.
    template <class T>
    void dispatch(T* walker)
    {
        walker->setWorkState(GWorkerNode::STATE_WALKING_TO_JOB);
        walker->setTarget(job);
        walker->setAnimPrefix(core::CString());
        walker->moveTo(1, level->getGraph(), job->getApproachOffset());
    }

    // Updates until the walker works; the number of updates.
    template <class T>
    int walkToWork(T* walker, u32 frameMs = 30)
    {
        int updates = 0;
        while (walker->getWorkState() == GWorkerNode::STATE_WALKING_TO_JOB && updates < 1000)
        {
            walker->execute(frameMs);
            ++updates;
        }
        return updates;
    }

    game::test::CTestMapObject* job = nullptr;
};

TEST_F(WalkersOnLevelTest, WorkTimeAdvancesByTheCastleFactorTruncatedPerUpdate)
{
    GWorkerNode* worker = castle->getWorker(0);
    ASSERT_NE(worker, nullptr);
    ASSERT_EQ(job->getWorkTime(), 3000);
    struct Case
    {
        u32 frameMs;
        f32 factor;
        int updates;
    };
    // 30 ms at 1.1 adds 33 ms an update, 16 ms adds 17 ms, 200 ms adds 220 ms.
    for (const Case& c : {Case{30, 1.1f, 91}, Case{16, 1.1f, 177}, Case{30, 1.0f, 100}, Case{200, 1.1f, 14}})
    {
        castle->setWorkerSpeedFactor(c.factor);
        dispatch(worker);
        ASSERT_LT(walkToWork(worker), 1000);
        ASSERT_EQ(worker->getWorkState(), GWorkerNode::STATE_WORKING);
        int updates = 1;
        while (worker->execute(c.frameMs) && updates < 1000)
        {
            ++updates;
        }
        EXPECT_EQ(updates, c.updates) << c.frameMs << " ms at " << c.factor;
        EXPECT_EQ(worker->getWorkState(), GWorkerNode::STATE_RESTING);
    }
}

TEST_F(WalkersOnLevelTest, WorkerFacesAndSortsAlongTheRoadThenRestsAndWalksHome)
{
    GWorkerNode* worker = castle->getWorker(0);
    ASSERT_NE(worker, nullptr);
    const CVector3d spot = spotPosition("p1");
    dispatch(worker);
    // From its spot at the castle to the bend, then up to point 1; the castle's point is left out.
    ASSERT_EQ(worker->getPath().size(), 3u);
    std::set<std::string> firstLeg;
    std::set<std::string> secondLeg;
    std::string facing = worker->getFacing().cStr();
    while (worker->getWorkState() == GWorkerNode::STATE_WALKING_TO_JOB)
    {
        worker->execute(30);
        const CVector3d at = worker->getPosition();
        const bool turned = facing != worker->getFacing().cStr();
        facing = worker->getFacing().cStr();
        if (worker->getWorkState() != GWorkerNode::STATE_WALKING_TO_JOB)
        {
            break;
        }
        // The road's points carry flag 1, the spot at the castle none: depth from y until the
        // bend, fixed after it; the update that turns puts the walker one unit into the new leg.
        if (turned)
        {
            EXPECT_NEAR(at.z, (at.y + 520.0f) / 100.0f + 100.0f, 1e-3f);
        }
        else if (facing == "right")
        {
            EXPECT_NEAR(at.z, (at.y + 520.0f) / 10.0f + 80.0f, 1e-3f);
        }
        else
        {
            EXPECT_FLOAT_EQ(at.z, 10.0f);
        }
        EXPECT_EQ(lookState(worker), facing);
        (at.x < 120.0f ? firstLeg : secondLeg).insert(facing);
    }
    EXPECT_EQ(firstLeg, (std::set<std::string>{"right"}));
    EXPECT_EQ(secondLeg, (std::set<std::string>{"right_top"}));
    EXPECT_EQ(worker->getWorkState(), GWorkerNode::STATE_WORKING);
    EXPECT_EQ(std::string(worker->getAnimPrefix().cStr()), "farm_");
    EXPECT_TRUE(job->workInProgress);
    scene::CBaseNode* dust = game::findDirectChild(worker->getTemplateRoot(), "work_dust");
    ASSERT_NE(dust, nullptr);
    game.runFrames(1);
    EXPECT_TRUE(dust->isVisible());

    while (worker->execute(30))
    {
    }
    ASSERT_EQ(worker->getWorkState(), GWorkerNode::STATE_RESTING);
    EXPECT_EQ(lookState(worker), "static");
    game.runFrames(1);
    EXPECT_FALSE(dust->isVisible());
    const s32 rest = worker->getDuration();
    EXPECT_GE(rest, 3000);
    EXPECT_LT(rest, 4000);
    // The rest, then home to its spot; the update that brings it home frees it again.
    int updates = 0;
    while (worker->getWorkState() == GWorkerNode::STATE_RESTING)
    {
        EXPECT_TRUE(worker->execute(30));
        ++updates;
    }
    EXPECT_EQ(updates, (rest + 29) / 30);
    EXPECT_EQ(worker->getWorkState(), GWorkerNode::STATE_WALKING_HOME);
    bool freed = false;
    for (int i = 0; i < 1000 && !freed; ++i)
    {
        freed = !worker->execute(30);
    }
    ASSERT_TRUE(freed);
    EXPECT_EQ(worker->getWorkState(), GWorkerNode::STATE_IDLE);
    EXPECT_NEAR(worker->getPosition().x, spot.x, 6.0f);
    EXPECT_NEAR(worker->getPosition().y, spot.y, 6.0f);
    EXPECT_EQ(worker->getStandPoint(), 0);
}

TEST_F(WalkersOnLevelTest, HeroTakesEachFormsLookStepAndHudPicture)
{
    GHeroNode* hero = castle->getHero();
    ASSERT_NE(hero, nullptr);
    scene::CBaseNode* heroImage = game::findDirectChild(level->getInterfaceNode(), "hero_image");
    ASSERT_NE(heroImage, nullptr);
    struct Case
    {
        s32 form;
        const char* name;
        f32 step;
    };
    s32 changes = level->getAchievementController()->formChanges;
    for (const Case& c :
         {Case{GHeroNode::FORM_GOLEM, "golem", 4.0f}, Case{GHeroNode::FORM_DRAGON, "dragon", 8.0f},
          Case{GHeroNode::FORM_GHOST, "ghost", 6.0f}, Case{GHeroNode::FORM_HUMAN, "human", 6.0f}})
    {
        hero->setForm(c.form, false);
        EXPECT_EQ(hero->getForm(), c.form);
        EXPECT_EQ(std::string(hero->getTemplateName().cStr()), c.name);
        EXPECT_FLOAT_EQ(hero->getStepLength(), c.step);
        EXPECT_EQ(level->getAchievementController()->formChanges, ++changes);
        // The new template is there at once, with its own look and progress bar.
        EXPECT_NE(game::findDirectChild(hero->getTemplateRoot(), "worker"), nullptr) << c.name;
        EXPECT_NE(game::findDirectChild(hero->getTemplateRoot(), "anim"), nullptr) << c.name;
        // Only the form's picture and its skills panel show on the HUD.
        std::set<std::string> shown;
        for (u32 i = 0; i < heroImage->getChildCount(); ++i)
        {
            if (heroImage->getChild(i)->isVisible())
            {
                shown.insert(heroImage->getChild(i)->getName().str().cStr());
            }
        }
        EXPECT_EQ(shown, (std::set<std::string>{c.name, "panel1"}));
        EXPECT_FALSE(game.findNode("correct_hero_anim")->isVisible());
    }

    // The new look works at once: a job done in golem form fills the golem's bar.
    hero->setForm(GHeroNode::FORM_GOLEM, false);
    dispatch(hero);
    walkToWork(hero);
    ASSERT_EQ(hero->getWorkState(), GWorkerNode::STATE_WORKING);
    EXPECT_EQ(std::string(hero->getAnimPrefix().cStr()), "attack_");
    EXPECT_TRUE(game::findDirectChild(hero->getTemplateRoot(), "timing")->isVisible());
    while (hero->execute(30))
    {
    }
    EXPECT_EQ(hero->getWorkState(), GWorkerNode::STATE_RESTING);
    EXPECT_FALSE(game::findDirectChild(hero->getTemplateRoot(), "timing")->isVisible());
}

TEST_F(WalkersOnLevelTest, FormChangeDropsQueuedHeroJobsOfOtherForms)
{
    GHeroNode* hero = castle->getHero();
    ASSERT_NE(hero, nullptr);
    // The hero works at one job; jobs for the ghost and for any form wait for it.
    dispatch(hero);
    walkToWork(hero);
    ASSERT_EQ(hero->getWorkState(), GWorkerNode::STATE_WORKING);
    game::test::CTestMapObject* ghostJob = place(1);
    ghostJob->row().bonus_hero = GHeroNode::FORM_GHOST;
    game::test::CTestMapObject* anyFormJob = place(1);
    anyFormJob->row().bonus_hero = GHeroNode::BONUS_ANY_FORM;
    ASSERT_TRUE(castle->sendHero(ghostJob, false));
    ASSERT_TRUE(castle->sendHero(anyFormJob, false));
    ASSERT_EQ(castle->getHeroJobs().size(), 2u);

    // Asked for while working: the change waits, the ghost's job goes at once.
    hero->setForm(GHeroNode::FORM_DRAGON, false);
    EXPECT_EQ(hero->getForm(), GHeroNode::FORM_HUMAN);
    ASSERT_EQ(castle->getHeroJobs().size(), 1u);
    EXPECT_EQ(castle->getHeroJobs()[0], anyFormJob);
    while (hero->execute(30))
    {
    }
    EXPECT_EQ(hero->getForm(), GHeroNode::FORM_DRAGON);
    EXPECT_EQ(std::string(hero->getTemplateName().cStr()), "dragon");
    EXPECT_EQ(castle->getHeroJobs().size(), 1u);
}

} // namespace
