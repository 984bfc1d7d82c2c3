/*
 * Checks how an animator starts, stops and ends, and whether its owner hears of it. Starting puts
 * the animator on a scheduler, which then holds a reference to it, or takes it off when given
 * null. Stopping with notification and finishing report to the owning state, whose answer becomes
 * the return value. A probe animator stands for the base class, and a state that logs what it
 * hears and returns a preset answer shows whether the event arrived. The last test compares the
 * concrete kinds by their class data.
 */
#include "engine/scene/Animator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/KeyFrameAnimator.h"
#include "engine/scene/NodeState.h"
#include "engine/scene/SetPropsAnimator.h"
#include "engine/scene/SetStatesAnimator.h"
#include "tests/engine/scene/StateTestSupport.h"

using namespace krv;
using krv::scene::CAnimator;
using krv::test::CProbeAnimator;

namespace
{

// A state that answers the animator's end as the test says.
class CAnsweringState : public scene::CNodeState
{
public:
    CAnsweringState() : scene::CNodeState(core::CNameId(core::CString("S"))) {}
    bool OnEventSceneAnimatorFinish(CEventSceneAnimatorFinish* event) override
    {
        // An entry reads "12 loop" for time 12 with the flag set, and "0" for time 0 without it.
        heard.push_back(std::to_string(event->timeMs) + (event->flag ? " loop" : ""));
        return answer;
    }
    std::vector<std::string> heard;
    bool answer = true;
};

TEST(AnimatorTest, StartMovesTheTaskAndMarksItRunning)
{
    core::CTaskScheduler scheduler;
    CProbeAnimator* probe = new CProbeAnimator();
    EXPECT_EQ(probe->getPeriod(), 20);
    EXPECT_TRUE(probe->start(&scheduler));
    EXPECT_TRUE(probe->start(&scheduler));
    // One reference is the creator's and one the scheduler's; the repeated start adds none.
    EXPECT_EQ(probe->getReferenceCount(), 2); // one entry only
    EXPECT_EQ(probe->getScheduler(), &scheduler);

    // A null scheduler takes the task off its list and drops that reference, yet the animator
    // still counts as running.
    EXPECT_TRUE(probe->start(nullptr));
    EXPECT_EQ(probe->getScheduler(), nullptr);
    EXPECT_EQ(probe->getReferenceCount(), 1);
    EXPECT_TRUE(probe->isRunning());
    probe->release();
}

TEST(AnimatorTest, StopNotifiesTheOwnerOnlyWhenAsked)
{
    core::CTaskScheduler scheduler;
    CAnsweringState* state = new CAnsweringState();
    CProbeAnimator* probe = new CProbeAnimator();
    state->addAnimator(probe);
    EXPECT_EQ(probe->getOwner(), state);
    probe->start(&scheduler);

    // Without notification the task leaves the scheduler, but isRunning stays true and the state
    // hears nothing.
    EXPECT_FALSE(probe->stop(true, false));
    EXPECT_TRUE(state->heard.empty());
    EXPECT_TRUE(probe->isRunning());
    EXPECT_EQ(probe->getScheduler(), nullptr);

    probe->start(&scheduler);
    EXPECT_TRUE(probe->stop(true, true)); // the state's answer
    EXPECT_EQ(state->heard, std::vector<std::string>{"0"});
    EXPECT_FALSE(probe->isRunning());
    state->answer = false;
    EXPECT_FALSE(probe->finish(12, true));
    EXPECT_EQ(state->heard, (std::vector<std::string>{"0", "12 loop"}));

    // An owner that does not take scene events hears nothing.
    state->setCategoryMask(EVENT_CATEGORY_SCENE_NODE);
    // The mask now lacks the event's category, so finish returns false and the log stays at two
    // entries, though running still ends.
    probe->start(nullptr);
    EXPECT_FALSE(probe->finish(1, false));
    EXPECT_EQ(state->heard.size(), 2u);
    EXPECT_FALSE(probe->isRunning());

    probe->release();
    state->release();
}

TEST(AnimatorTest, FinishWithoutOwnerOnlyStopsRunning)
{
    CProbeAnimator* probe = new CProbeAnimator();
    probe->start(nullptr);
    EXPECT_FALSE(probe->finish(0, false));
    EXPECT_FALSE(probe->isRunning());
    probe->release();
}

TEST(AnimatorTest, ClassInformationOfTheKinds)
{
    struct SCase
    {
        CAnimator* animator;
        const char16_t* name;
        s32 id;
        s32 period;
    };
    const SCase cases[] = {{new scene::CKeyFrameAnimator(), u"KeyFrame", 1, 20},
                           {new scene::CSetPropsAnimator(), u"SetProps", 2, 1},
                           {new scene::CSetStatesAnimator(), u"SetStates", 3, 1}};
    for (const SCase& c : cases)
    {
        EXPECT_EQ(c.animator->getClassName(), c.name);
        EXPECT_EQ(c.animator->getTypeName(), c.name);
        EXPECT_EQ(c.animator->getClassId(), c.id);
        EXPECT_TRUE(c.animator->isKindOf(c.id));
        EXPECT_TRUE(c.animator->isKindOf(0));
        // Picks the id of another kind: 1 gives 2, 2 gives 3 and 3 gives 1.
        EXPECT_FALSE(c.animator->isKindOf(c.id % 3 + 1));
        EXPECT_EQ(c.animator->getPeriod(), c.period);
        EXPECT_EQ(c.animator->getCategoryMask(), 0u);
        EXPECT_EQ(c.animator->getPropertyAccessors().size(), 0u);
        EXPECT_EQ(scene::nodeCast<scene::CKeyFrameAnimator>(c.animator) != nullptr, c.id == 1);
        c.animator->release();
    }
    // Lives on the stack, so it must not be released like the animators above.
    CProbeAnimator probeBase;
    EXPECT_EQ(probeBase.getClassName(), u"Base");
    EXPECT_TRUE(probeBase.isKindOf(0));
    EXPECT_FALSE(probeBase.isKindOf(1));
}

} // namespace
