/*
 * Checks an animator that starts named states on other nodes below its target. Each test reads one
 * from XML, sets the root of a small tree as target and triggers it by hand with setTime, without
 * a scheduler tick. What happened is then read from the event texts the nodes recorded, which must
 * be emptied before each run. The last test covers which entries survive reading, the written text
 * and the clone.
 */
#include "engine/scene/SetStatesAnimator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/NodeState.h"
#include "tests/engine/scene/StateTestSupport.h"

using namespace krv;
using krv::core::CNameId;
using krv::scene::CNodeState;
using krv::scene::CSetStatesAnimator;
using krv::test::CStateTestNode;
using krv::test::readAnimator;
using krv::test::writtenAnimator;
using Events = std::vector<std::string>;

namespace
{

CNameId id(const char* name)
{
    return CNameId(core::CString(name));
}

// root with the children A, B, D and the grandchild C (under D); every node but root has "Show".
class SetStatesAnimatorTest : public krv::test::CSceneSchedulerFixture
{
protected:
    SetStatesAnimatorTest() : root(new CStateTestNode("root"))
    {
        // After the loop d points to the last node made, "D", so C is hung below it. The new nodes
        // need no release here, as their parent owns them.
        CStateTestNode* d = nullptr;
        for (const char* name : {"A", "B", "D"})
            d = new CStateTestNode(name, root);
        new CStateTestNode("C", d);
        putInScene(root);
        for (const char* name : {"A", "B", "C", "D"})
        {
            CNodeState* state = new CNodeState(id("Show"));
            // The lookup has to reach below the direct children, because C is a grandchild of
            // root.
            root->findChild(id(name), -1)->addState(state);
            state->release();
        }
    }
    ~SetStatesAnimatorTest() override { root->release(); }

    void apply(const std::string& xml)
    {
        CSetStatesAnimator* animator = readAnimator<CSetStatesAnimator>(xml);
        animator->setTarget(root);
        // Drops earlier events, so that afterwards only those caused by this animator are left.
        takeEvents();
        animator->setTime(0.0f, true);
        animator->release();
    }

    // The nodes that started a state.
    Events started()
    {
        // Turns "76 Show@A" into "Show@A" by cutting the three characters of "76 ". It takes the
        // whole event list, so events of other kinds are lost to later checks.
        Events names;
        for (const std::string& e : takeEvents())
            if (e.rfind("76 ", 0) == 0)
                names.push_back(e.substr(3));
        return names;
    }

    CStateTestNode* root;
};

TEST_F(SetStatesAnimatorTest, NamedNodesOfTheSubtreeGetTheState)
{
    // Blank parts between the semicolons are skipped and "Nobody" matches no node. The second
    // entry has no state name, so D starts nothing.
    apply("<StartAnimator Type=\"SetStates\">"
          "<State Name=\"Show\" Children=\"A; ;B;;C;Nobody\"/>"
          "<State Children=\"D\"/>"
          "</StartAnimator>");
    EXPECT_EQ(started(), (Events{"Show@A", "Show@B", "Show@C"}));
}

TEST_F(SetStatesAnimatorTest, NoChildrenPlaysAGroupStateOnTheDirectChildren)
{
    apply("<StartAnimator Type=\"SetStates\"><State Name=\"Show\"/></StartAnimator>");
    // C is missing, since a group state goes to direct children only.
    EXPECT_EQ(started(), (Events{"Show@A", "Show@B", "Show@D"}));
    apply("<StartAnimator Type=\"SetStates\"><State Name=\"Show\" Children=\"\"/></StartAnimator>");
    const Events events = takeEvents();
    // Calling back() on an empty vector is undefined, so the test must stop here if nothing was
    // heard.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back(), "84 root:Show@root");
}

TEST_F(SetStatesAnimatorTest, WritesItsEntriesAndClonesThem)
{
    // Two entries are kept. The State without a name, the Other element and the State after the
    // closing tag are passed over, and the blanks around "A" are trimmed.
    CSetStatesAnimator* animator = readAnimator<CSetStatesAnimator>(
        "<EndAnimator Type=\"SetStates\"><State Name=\"Show\" Children=\" A ;B\"/><State Children=\"C\"/>"
        "<Other/><State Name=\"Hide\"/></EndAnimator><State Name=\"After\"/>");
    ASSERT_EQ(animator->getStateEntries().size(), 2u);
    const std::u16string expected = u"<EndAnimator Type=\"SetStates\" Name=\"swap\">\r\n"
                                    u"\t<State Name=\"Show\" Children=\"A;B\" />\r\n"
                                    u"\t<State Name=\"Hide\" Children=\"\" />\r\n"
                                    u"</EndAnimator>\r\n";
    animator->setName(id("swap"));
    EXPECT_EQ(writtenAnimator(animator, u"EndAnimator"), expected);
    scene::CAnimator* copy = animator->clone(nullptr, nullptr);
    EXPECT_EQ(writtenAnimator(copy, u"EndAnimator"), expected);
    copy->release();

    // Without a target, or without apply, nothing happens.
    animator->setTime(0.0f, true);
    animator->setTarget(root);
    animator->setTime(0.0f, false);
    EXPECT_EQ(started(), Events{});
    animator->release();
}

} // namespace
