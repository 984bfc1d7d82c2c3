/*
 * Plays animation states on small node trees and compares the exact log of events that results.
 * The scene tests attach states with addState and probe animators with addProbe, usually put the
 * tree in the scene, then play a state and read the log with takeEvents. That call also empties
 * the log, so a bare takeEvents() discards what the setup wrote and the next comparison sees new
 * entries only. A probe does not end by itself: the test calls finish on it, which fixes the
 * moment a state runs out. Entries stand in order of arrival, and the part after @ names the node
 * that received the event.
 */
#include "engine/scene/NodeState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/properties/PropertyCollection.h"
#include "engine/properties/PropertyTypes.h"
#include "engine/scene/BaseNode.h"
#include "tests/engine/scene/StateTestSupport.h"

using namespace krv;
using krv::core::CNameId;
using krv::scene::CBaseNode;
using krv::scene::CNodeState;
using krv::test::CProbeAnimator;
using krv::test::CStateTestNode;
using krv::test::heardEvents;
using Events = std::vector<std::string>;

namespace
{

CNameId id(const char* name)
{
    return CNameId(core::CString(name));
}

// A state for the node, with the given next state; the node holds it.
CNodeState* addState(CBaseNode* node, const char* name, const char* next = "")
{
    // The name must be new to the node. A second state of the same name is not taken, so the
    // release below would destroy it and the returned pointer would dangle.
    CNodeState* state = new CNodeState(id(name));
    state->setNextState(id(next));
    node->addState(state);
    // Gives back the constructor's reference, so the node's own reference is what keeps the state
    // alive. The returned pointer is borrowed and ends with clearStates unless the test takes a
    // reference first.
    state->release();
    return state;
}

// A probe animator that writes into the event log, added to one of the state's lists.
CProbeAnimator* addProbe(CNodeState* state, const char* label, int list = 0)
{
    CProbeAnimator* probe = new CProbeAnimator(&heardEvents(), label);
    // 0 is the list of running animators, 1 the start list, and other values the end list. Only
    // probes of list 0 keep a state running; those of the other two are applied once at time 0.
    if (list == 0)
        state->addAnimator(probe);
    else if (list == 1)
        state->addStartAnimator(probe);
    else
        state->addEndAnimator(probe);
    // The state's list now holds the probe. A test that wants to look at the probe after removing
    // it from the state must add a reference beforehand.
    probe->release();
    return probe;
}

// Gives each test a parent with one child n, neither of them in a scene until the test calls
// putInScene. Only the parent is released at the end, since the child was handed to it on
// construction.
class NodeStateTest : public krv::test::CSceneSchedulerFixture
{
protected:
    NodeStateTest() : parent(new CStateTestNode("parent")), node(new CStateTestNode("n", parent)) {}
    ~NodeStateTest() override { parent->release(); }

    // Must stay declared before node: members are initialised in declaration order, and node's
    // initialiser reads parent.
    CStateTestNode* parent;
    CStateTestNode* node;
};

TEST_F(NodeStateTest, StateWithoutAnimatorsStartsAndFinishesAtOnceAfterItsStartAnimators)
{
    CNodeState* state = addState(node, "A");
    addProbe(state, "start", 1);
    addProbe(state, "end", 2);
    putInScene(parent);

    // With no running animators the whole life of the state falls inside this call: the start
    // event, the start animators, the finish event at the node, and last the notification to the
    // parent.
    node->setState(id("A"), nullptr, CNameId());

    EXPECT_EQ(takeEvents(), (Events{"76 A@n", "start setTime 0 apply", "77 A@n", "80 n:A@parent"}));
    EXPECT_EQ(node->getCurrentState(), state);
    EXPECT_EQ(state->getRunningCount(), 0);
    // The "end" probe is missing from the log above and the flag stays false, because a state that
    // had nothing running does not apply its end animators.
    EXPECT_FALSE(state->isEndApplied());
}

TEST_F(NodeStateTest, NodeOutsideAnySceneAppliesTimeZeroButNeverFinishes)
{
    CNodeState* state = addState(node, "A");
    addProbe(state, "start", 1);
    CProbeAnimator* running = addProbe(state, "run");

    // putInScene is left out on purpose, so the node has no scheduler to hand its animators to.
    // The running probe still gets time 0 once, which puts the node into the state's first
    // position, but it is not counted as running and no finish event follows.
    parent->setChildrenState(id("A"), nullptr);

    EXPECT_EQ(takeEvents(),
              (Events{"82 parent:A@parent", "76 A@n", "start setTime 0 apply", "run setTime 0 apply"}));
    EXPECT_EQ(running->getScheduler(), nullptr);
    EXPECT_EQ(state->getRunningCount(), 0);
}

TEST_F(NodeStateTest, MissingStateFollowsTheFallbackChainAndReportsTheNameAskedFor)
{
    addState(node, "Normal");
    putInScene(parent);
    // The lookup takes two steps, FocusDisable to NormalDisable to Normal, and only the last
    // exists on the node. The events keep the name that was asked for, while getCurrentState gives
    // the state really played.
    node->setState(id("FocusDisable"), &scene::getVisualStateFallback, CNameId());
    EXPECT_EQ(takeEvents(), (Events{"76 FocusDisable@n", "77 FocusDisable@n", "80 n:FocusDisable@parent"}));
    EXPECT_EQ(node->getCurrentState(), node->findState(id("Normal")));

    // A node with none of the chain's states reports the name at once, without changing its state.
    CStateTestNode* bare = new CStateTestNode("bare", parent);
    // The same chain ends here without a match. The parent still gets the finish notification, so
    // whoever waits for this state is not left waiting.
    bare->setState(id("FocusDisable"), &scene::getVisualStateFallback, CNameId());
    EXPECT_EQ(takeEvents(), (Events{"78 bare:FocusDisable@parent", "80 bare:FocusDisable@parent"}));
    EXPECT_EQ(bare->getCurrentState(), nullptr);

    // Without a fallback the same happens for a name the node lacks.
    node->setState(id("Focus"), nullptr, CNameId());
    // The node does have Normal, which the visual fallback would give for Focus. With a null
    // fallback that step is not tried.
    EXPECT_EQ(takeEvents(), (Events{"78 n:Focus@parent", "80 n:Focus@parent"}));
}

TEST(VisualStateFallbackTest, TableOfVisualStates)
{
    // Each row is a single step, not a whole chain: Pressed gives Focus, and asking again with
    // Focus gives Normal. An empty result ends the chain, and the empty name itself gives the
    // empty name.
    const std::vector<std::pair<const char*, const char*>> table = {{"Focus", "Normal"},
                                                                    {"KillFocus", "Normal"},
                                                                    {"NormalDisable", "Normal"},
                                                                    {"FocusDisable", "NormalDisable"},
                                                                    {"Pressed", "Focus"},
                                                                    {"KillPressed", "Focus"},
                                                                    {"Press", "Focus"},
                                                                    {"NormalKillHover", "Normal"},
                                                                    {"FocusHover", "NormalHover"},
                                                                    {"FocusKillHover", "Focus"},
                                                                    {"Normal", ""},
                                                                    {"NormalHover", ""},
                                                                    {"Hidden", ""},
                                                                    {"", ""}};
    for (const auto& [from, to] : table)
        EXPECT_EQ(scene::getVisualStateFallback(id(from)), id(to)) << from;
}

TEST_F(NodeStateTest, AnimatorEndsFinishTheStateAppliesEndAnimatorsAndEntersTheNextState)
{
    CNodeState* a = addState(node, "A", "B");
    CProbeAnimator* first = addProbe(a, "first");
    CProbeAnimator* second = addProbe(a, "second");
    addProbe(a, "end", 2);
    addState(node, "B");
    putInScene(parent);

    node->setState(id("A"), nullptr, CNameId());
    EXPECT_EQ(first->getScheduler(), &scheduler);
    EXPECT_TRUE(first->isRunning());
    // One count per running animator; the state finishes when it falls to zero. The end animator
    // is not part of it.
    EXPECT_EQ(a->getRunningCount(), 2);
    takeEvents();

    // Takes the count from 2 to 1, so only the animator's own end is logged. The first argument of
    // finish comes back in that event.
    first->finish(5, false);
    EXPECT_EQ(takeEvents(), (Events{"75 5@n"}));
    second->finish(7, false);
    // The order matters to listeners: end animators are applied before the finish event, and the
    // parent is notified before the next state starts. Leaving A then stops both probes, although
    // they have already ended, and only after that does B begin.
    EXPECT_EQ(takeEvents(), (Events{"75 7@n", "end setTime 0 apply", "77 A@n", "80 n:A@parent", "first stop",
                                    "second stop", "76 B@n", "77 B@n", "80 n:B@parent"}));
    EXPECT_EQ(node->getCurrentState(), node->findState(id("B")));

    // A stray end after the run has ended changes nothing.
    first->finish(0, false);
    EXPECT_EQ(takeEvents(), (Events{"75 0@n"}));
}

TEST_F(NodeStateTest, StoppingReportsStoppedAndDoesNotChainButTheParentHearsIt)
{
    CNodeState* a = addState(node, "A", "B");
    CProbeAnimator* probe = addProbe(a, "run");
    addProbe(a, "end", 2);
    addState(node, "B");
    putInScene(parent);
    node->setState(id("A"), nullptr, CNameId());
    takeEvents();

    // The second argument reaches the probe as "jump". The end animators are applied as on a
    // normal finish, but the event is marked stopped and B is not entered although A names it as
    // its next state.
    node->stopState(id("A"), true);
    EXPECT_EQ(takeEvents(),
              (Events{"run stop jump", "end setTime 0 apply", "77 A stopped@n", "80 n:A@parent"}));
    EXPECT_EQ(probe->getScheduler(), nullptr);
    EXPECT_TRUE(probe->isRunning()); // a stop without notification leaves the flag

    // Not running any more: a second stop sends nothing and applies nothing again.
    a->stop(false);
    // The probe is told to stop again, but the state's run is over, so neither the end animators
    // nor the events are repeated.
    EXPECT_EQ(takeEvents(), (Events{"run stop"}));
}

TEST_F(NodeStateTest, PlayingTheCurrentStateAgainStopsAndRestartsIt)
{
    CNodeState* a = addState(node, "A", "A");
    addProbe(a, "run");
    putInScene(parent);
    node->setState(id("A"), nullptr, CNameId());
    takeEvents();

    // A names itself as next state, yet the log holds one "76 A@n": the restart comes from this
    // call, and the stop before it does not chain. Had both played the state, there would be two
    // starts.
    node->setState(id("A"), nullptr, CNameId());
    EXPECT_EQ(takeEvents(),
              (Events{"run stop", "77 A stopped@n", "80 n:A@parent", "76 A@n", "run setTime 0 apply"}));
    // A count of 2 here would mean that the stop had left the old run's animator counted, and the
    // state could then not finish.
    EXPECT_EQ(a->getRunningCount(), 1);
}

TEST_F(NodeStateTest, EndAfterALoopLeavesTheEndAnimatorsToTheStopWhichAppliesThemOnce)
{
    CNodeState* a = addState(node, "A");
    CProbeAnimator* probe = addProbe(a, "run");
    addProbe(a, "end", 2);
    putInScene(parent);
    node->setState(id("A"), nullptr, CNameId());
    takeEvents();

    // An end reported after a loop still finishes the state for the node and the parent, but the
    // "end" probe is held back. The stop below applies it, without sending a second finish event.
    probe->finish(3, true);
    EXPECT_EQ(takeEvents(), (Events{"75 3 loop@n", "77 A@n", "80 n:A@parent"}));
    a->stop(false);
    EXPECT_EQ(takeEvents(), (Events{"run stop", "end setTime 0 apply"}));
    a->stop(false);
    EXPECT_EQ(takeEvents(), (Events{"run stop"}));
}

TEST_F(NodeStateTest, StateWhoseNextStateIsItselfPlaysAgainEachTimeItFinishes)
{
    CNodeState* a = addState(node, "A", "A");
    CProbeAnimator* probe = addProbe(a, "run");
    putInScene(parent);
    node->setState(id("A"), nullptr, CNameId());
    // Three rounds with equal logs show that each restart puts the probe and the count back as
    // they were; leftovers from one round would change the next.
    for (int round = 0; round < 3; ++round)
    {
        takeEvents();
        probe->finish(0, false);
        EXPECT_EQ(takeEvents(),
                  (Events{"75 0@n", "77 A@n", "80 n:A@parent", "run stop", "76 A@n", "run setTime 0 apply"}));
        EXPECT_TRUE(probe->isRunning());
        EXPECT_EQ(probe->getScheduler(), &scheduler);
    }
}

TEST_F(NodeStateTest, ChainOfNextStatesWithoutAnimatorsThatLoopsBackStopsWithALogLine)
{
    struct SCase
    {
        const char* label;
        std::vector<std::pair<const char*, const char*>> states; // name, next
        Events events;
    };
    // Each state of a loop is entered once and the chain breaks at the first one met again. In the
    // last case A leads to B, C and back to B, so comparing with the starting state A alone would
    // miss the loop.
    const std::vector<SCase> cases = {
        {"itself", {{"A", "A"}}, {"76 A@n", "77 A@n", "80 n:A@parent"}},
        {"two states",
         {{"A", "B"}, {"B", "A"}},
         {"76 A@n", "77 A@n", "80 n:A@parent", "76 B@n", "77 B@n", "80 n:B@parent"}},
        {"into a loop",
         {{"A", "B"}, {"B", "C"}, {"C", "B"}},
         {"76 A@n", "77 A@n", "80 n:A@parent", "76 B@n", "77 B@n", "80 n:B@parent", "76 C@n", "77 C@n",
          "80 n:C@parent"}},
    };
    putInScene(parent);
    for (const SCase& c : cases)
    {
        // The cases share one node and reuse the names. Without clearing, the old A would stay,
        // because a second state of a name is refused, and its old next state would be followed.
        node->clearStates();
        for (const auto& [name, next] : c.states)
            addState(node, name, next);
        takeEvents();
        // Must exist before setState, since the whole chain and its log line happen within that
        // call.
        krv::test::CLogLines log;
        node->setState(id("A"), nullptr, CNameId());
        const std::string lines = log.take();
        EXPECT_EQ(takeEvents(), c.events) << c.label;
        EXPECT_NE(lines.find("through next states without animators; the chain stops"), std::string::npos)
            << c.label << ": " << lines;
    }
}

TEST_F(NodeStateTest, ChainBackToAStateWithAnimatorsIsNotACycle)
{
    CNodeState* a = addState(node, "A", "B");
    CProbeAnimator* probe = addProbe(a, "run");
    addState(node, "B", "A");
    putInScene(parent);
    node->setState(id("A"), nullptr, CNameId());
    takeEvents();

    krv::test::CLogLines log;
    // A finishes, B passes at once, and A is entered again. This is no endless loop, because A
    // waits for its probe and the call returns; hence no log line.
    probe->finish(0, false);
    EXPECT_EQ(log.take(), "");
    EXPECT_EQ(takeEvents(), (Events{"75 0@n", "77 A@n", "80 n:A@parent", "run stop", "76 B@n", "77 B@n",
                                    "80 n:B@parent", "76 A@n", "run setTime 0 apply"}));
    EXPECT_EQ(node->getCurrentState(), a);
    EXPECT_TRUE(probe->isRunning());
}

TEST_F(NodeStateTest, HandledOrOrphanedFinishDoesNotChain)
{
    addState(node, "A", "B");
    addState(node, "B");
    putInScene(parent);

    // Makes the parent treat the notification as handled. The finish still arrives there, but the
    // child then leaves its next state B unplayed.
    parent->takeNotifyFinish = true;
    node->setState(id("A"), nullptr, CNameId());
    EXPECT_EQ(takeEvents(), (Events{"76 A@n", "77 A@n", "80 n:A@parent"}));
    parent->takeNotifyFinish = false;

    // A node whose parent lets go of it while the notification travels is not played on.
    class CDroppingParent : public CStateTestNode
    {
    public:
        CDroppingParent() : CStateTestNode("dropper") {}
        bool OnEventSceneNotifyStateFinish(CEventSceneNotifyStateFinish* event) override
        {
            // Runs in the middle of the child's own finish. False is returned so that the
            // notification counts as unhandled, and only the lost parent can be what prevents B
            // from starting.
            removeChild(event->node);
            return false;
        }
    };
    CDroppingParent* dropper = new CDroppingParent();
    CStateTestNode* child = new CStateTestNode("child", dropper);
    addState(child, "A", "B");
    addState(child, "B");
    putInScene(dropper);
    takeEvents();
    child->setState(id("A"), nullptr, CNameId());
    EXPECT_EQ(takeEvents(), (Events{"76 A@child", "77 A@child", "80 child:A@dropper"}));
    EXPECT_EQ(dropper->getChildCount(), 0u);
    // The dropper was made by this test and does not belong to the fixture's tree. The child is
    // not touched after setState, as its parent has already let go of it.
    dropper->release();
}

TEST_F(NodeStateTest, GroupStateFinishesAfterTheLastChild)
{
    std::vector<CProbeAnimator*> probes;
    for (const char* name : {"c1", "c2", "c3"})
    {
        CStateTestNode* child = new CStateTestNode(name, node);
        probes.push_back(addProbe(addState(child, "Show"), name));
    }
    putInScene(parent);
    takeEvents();

    node->setChildrenState(id("Show"), nullptr);
    takeEvents();
    // The probes end out of order, first and third before the second, so the group cannot be
    // waiting merely for the last child in the list.
    probes[0]->finish(0, false);
    probes[2]->finish(0, false);
    EXPECT_EQ(takeEvents(),
              (Events{"75 0@c1", "77 Show@c1", "80 c1:Show@n", "75 0@c3", "77 Show@c3", "80 c3:Show@n"}));
    probes[1]->finish(0, false);
    EXPECT_EQ(takeEvents(),
              (Events{"75 0@c2", "77 Show@c2", "80 c2:Show@n", "84 n:Show@n", "84 n:Show@parent"}));

    // Children none of which has the state: the group finishes within the call.
    node->setChildrenState(id("Missing"), nullptr);
    const Events events = takeEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), "82 n:Missing@n");
    // The node's own entry is the second from the end because its parent hears the group finish
    // after it, as in the Show run above. What the children log in between is left unchecked.
    EXPECT_EQ(events[events.size() - 2], "84 n:Missing@n");

    // No children at all: start and finish go to the node itself.
    CStateTestNode* leaf = new CStateTestNode("leaf", parent);
    leaf->setChildrenState(id("Show"), nullptr);
    EXPECT_EQ(takeEvents(), (Events{"82 leaf:Show@leaf", "84 leaf:Show@leaf"}));
}

TEST_F(NodeStateTest, BubblingNotificationsClimbPastTheParent)
{
    CStateTestNode* child = new CStateTestNode("child", node);
    CPropertyCollection* properties = new CPropertyCollection();
    // With this property set, each notification is logged at n and then at parent. Without it, as
    // for "bare" in the fallback test, only the immediate parent logs it.
    properties->setBool("BubbleAnimStateEvents", true);
    child->deserialize(properties);
    properties->release();
    putInScene(parent);
    takeEvents();
    child->setState(id("Missing"), nullptr, CNameId());
    EXPECT_EQ(takeEvents(), (Events{"78 child:Missing@n", "78 child:Missing@parent", "80 child:Missing@n",
                                    "80 child:Missing@parent"}));
}

TEST_F(NodeStateTest, StatesOfANode)
{
    CNodeState* a = addState(node, "A");
    CNodeState* duplicate = new CNodeState(id("A"));
    node->addState(duplicate);
    // A count of 1 is the test's own reference: the refused duplicate was neither kept nor given a
    // target, so the test has to release it.
    EXPECT_EQ(duplicate->getReferenceCount(), 1);
    EXPECT_EQ(duplicate->getTarget(), nullptr);
    duplicate->release();
    node->addState(nullptr);
    EXPECT_EQ(node->findState(id("A")), a);
    EXPECT_EQ(a->getTarget(), node);
    EXPECT_EQ(node->findState(id("B")), nullptr);

    // stopStates stops whatever runs; stopChildrenStates also forgets the children's current state.
    addState(node, "B");
    CProbeAnimator* probe = addProbe(a, "run");
    putInScene(parent);
    node->setState(id("A"), nullptr, CNameId());
    takeEvents();
    node->stopStates(false);
    EXPECT_EQ(takeEvents(), (Events{"run stop", "77 A stopped@n", "80 n:A@parent"}));
    node->setState(id("A"), nullptr, CNameId());
    parent->stopChildrenStates(false);
    EXPECT_EQ(node->getCurrentState(), nullptr);
    EXPECT_EQ(probe->getScheduler(), nullptr);

    // The default state stops the current one and plays.
    node->setState(id("A"), nullptr, CNameId());
    CPropertyCollection* properties = new CPropertyCollection();
    properties->setString("DefaultState", "B");
    node->deserialize(properties);
    properties->release();
    takeEvents();
    node->playDefaultState();
    EXPECT_EQ(takeEvents(),
              (Events{"run stop", "77 A stopped@n", "80 n:A@parent", "76 B@n", "77 B@n", "80 n:B@parent"}));
    EXPECT_EQ(node->getCurrentState(), node->findState(id("B")));

    // Keeps the state, and through it the probe, alive past clearStates. Without this reference
    // the checks below would read destroyed objects.
    a->addReference();
    node->clearStates();
    EXPECT_EQ(node->findState(id("A")), nullptr);
    EXPECT_EQ(a->getTarget(), nullptr); // the state kept alive here no longer acts on the node
    EXPECT_EQ(probe->getTarget(), nullptr);
    a->release();
}

TEST_F(NodeStateTest, RemovingARunningAnimatorCountsAsItsEnd)
{
    CNodeState* a = addState(node, "A");
    CProbeAnimator* probe = addProbe(a, "run");
    // Keeps the probe readable after the state drops it; the final count of 1 is this reference
    // alone.
    probe->addReference();
    putInScene(parent);
    node->setState(id("A"), nullptr, CNameId());
    takeEvents();

    EXPECT_TRUE(a->removeAnimator(probe));
    // Removal stops the probe with notification, so its end takes the ordinary path and brings the
    // count to zero. Otherwise the state would wait for an animator it no longer has.
    EXPECT_EQ(takeEvents(), (Events{"run stop notify", "75 0@n", "77 A@n", "80 n:A@parent"}));
    EXPECT_EQ(probe->getOwner(), nullptr);
    EXPECT_EQ(probe->getTarget(), nullptr);
    EXPECT_EQ(a->getAnimator(0), nullptr);
    EXPECT_FALSE(a->removeAnimator(probe));
    EXPECT_EQ(probe->getReferenceCount(), 1);
    probe->release();
}

TEST_F(NodeStateTest, CloneCopiesNameNextStateAndAnimatorClones)
{
    CNodeState* a = addState(node, "A", "B");
    CProbeAnimator* run = addProbe(a, "run");
    run->setName(id("mover"));
    addProbe(a, "start", 1);
    addProbe(a, "end", 2);

    CNodeState* copy = a->clone(nullptr, nullptr);
    EXPECT_EQ(copy->getNameId(), id("A"));
    EXPECT_EQ(copy->getNextState(), id("B"));
    EXPECT_EQ(copy->getTarget(), nullptr);
    ASSERT_EQ(copy->getAnimators().size(), 1u);
    ASSERT_EQ(copy->getStartAnimators().size(), 1u);
    ASSERT_EQ(copy->getEndAnimators().size(), 1u);
    EXPECT_NE(copy->getAnimator(0), run);
    EXPECT_EQ(copy->findAnimator(id("mover")), copy->getAnimator(0));
    EXPECT_EQ(copy->getAnimator(0)->getOwner(), copy);
    // The clone's list is the only holder of the copied animator, so releasing the clone frees it
    // too.
    EXPECT_EQ(copy->getAnimator(0)->getReferenceCount(), 1);
    // "mover" is in the running list, and each find looks through its own list only.
    EXPECT_EQ(a->findStartAnimator(id("mover")), nullptr);
    EXPECT_EQ(a->getAnimator(-1), nullptr);

    CStateTestNode* other = new CStateTestNode("other", parent);
    // Adding the clone to a node passes the target on to its animators, in the end list as well as
    // the running one.
    other->addState(copy);
    EXPECT_EQ(copy->getAnimator(0)->getTarget(), other);
    EXPECT_EQ(copy->getEndAnimators()[0]->getTarget(), other);
    copy->release();
}

TEST(NodeStateNameTest, NameIsAWideTextProperty)
{
    CNodeState* state = new CNodeState(id("Normal"));
    const PropertyAccessorTable& table = state->getPropertyAccessors();
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].name, "Name");
    CPropertyDataPtr value = table[0].getter(state);
    EXPECT_EQ(value->toStringW(), u"Normal");
    // Index 0 is the entry read through table[0] above. The wide text written here becomes the
    // state's name id, and getName gives it back narrow.
    state->setPropertyByIndex(0, CPropertyDataPtr(new CPropertyDataStringW(u"Pressed")));
    EXPECT_EQ(state->getNameId(), id("Pressed"));
    EXPECT_EQ(state->getName(), "Pressed");
    EXPECT_EQ(state->getCategoryMask(), 32u | 0x1000u);
    state->release();
}

} // namespace
