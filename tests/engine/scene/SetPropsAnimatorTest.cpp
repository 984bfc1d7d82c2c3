/*
 * Checks an animator that writes a set of named property values to a node in one go. The tests
 * read it from XML, hang it on a node state either as an end animator or in the running list, and
 * then drive that state through a probe, a stop or a scheduler tick. The node's visibility and
 * alpha show when the values arrive. The last test covers the XML round trip, cloning and a
 * refused element.
 */
#include "engine/scene/SetPropsAnimator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/properties/PropertyCollection.h"
#include "engine/scene/NodeState.h"
#include "tests/engine/scene/StateTestSupport.h"

using namespace krv;
using krv::core::CNameId;
using krv::scene::CNodeState;
using krv::scene::CSetPropsAnimator;
using krv::test::CProbeAnimator;
using krv::test::CStateTestNode;
using krv::test::readAnimator;
using krv::test::writtenAnimator;

namespace
{

CNameId id(const char* name)
{
    return CNameId(core::CString(name));
}

// The order counts: the accessor index check and the expected written text both rely on Visible,
// Alpha, Glow.
const std::string hideAndFade = "<EndAnimator Type=\"SetProps\"><bool Name=\"Visible\" Value=\"false\"/>"
                                "<float Name=\"Alpha\" Value=\"0.5\"/><float Name=\"Glow\" Value=\"1\"/>"
                                "</EndAnimator>";

class SetPropsAnimatorTest : public krv::test::CSceneSchedulerFixture
{
protected:
    // The base fixture is built first, so its scene exists when the node is put into it. The node
    // is released before the base lets go of that scene.
    SetPropsAnimatorTest() : node(new CStateTestNode("n")) { putInScene(node); }
    ~SetPropsAnimatorTest() override { node->release(); }

    // A state "Hide" with one running probe and the end animator read from the text.
    CProbeAnimator* addHideState(const std::string& endAnimator)
    {
        CNodeState* state = new CNodeState(id("Hide"));
        CProbeAnimator* probe = new CProbeAnimator();
        state->addAnimator(probe);
        // The state took its own reference in addAnimator, so the local one is given back. The
        // returned pointer is borrowed and stays usable while the node keeps the state.
        probe->release();
        CSetPropsAnimator* setProps = readAnimator<CSetPropsAnimator>(endAnimator);
        state->addEndAnimator(setProps);
        setProps->release();
        node->addState(state);
        state->release();
        return probe;
    }

    CStateTestNode* node;
};

TEST_F(SetPropsAnimatorTest, EndAnimatorWritesItsValuesWhenTheStateEndsOrIsStopped)
{
    CProbeAnimator* probe = addHideState(hideAndFade);
    node->setState(id("Hide"), nullptr, CNameId());
    EXPECT_TRUE(node->isVisible());
    // The probe is the only running animator, so finishing it ends the state, and only then are
    // the end values written.
    probe->finish(0, false);
    EXPECT_FALSE(node->isVisible());
    EXPECT_FLOAT_EQ(node->alpha, 0.5f);

    // Both values are moved away from what the animator writes, so the second round can't pass on
    // leftovers of the first.
    node->setVisible(true);
    node->alpha = 0.0f;
    node->setState(id("Hide"), nullptr, CNameId());
    EXPECT_TRUE(node->isVisible());
    node->stopState(id("Hide"), false);
    EXPECT_FALSE(node->isVisible());
    EXPECT_FLOAT_EQ(node->alpha, 0.5f);

    // "Glow" is a property the node does not have.
    CSetPropsAnimator* setProps =
        static_cast<CSetPropsAnimator*>(node->findState(id("Hide"))->getEndAnimators()[0]);
    // Asserted rather than expected, because the next line reads index 2.
    ASSERT_EQ(setProps->getAccessorIndices().size(), 3u);
    EXPECT_EQ(setProps->getAccessorIndices()[2], -1);
    EXPECT_FLOAT_EQ(setProps->getTime(), 0.0f);
    EXPECT_EQ(setProps->getDuration(), 0);
}

TEST_F(SetPropsAnimatorTest, InTheRunningListItActsAtTheStartAndNeverEndsTheState)
{
    CNodeState* state = new CNodeState(id("Show"));
    CSetPropsAnimator* setProps = readAnimator<CSetPropsAnimator>(
        "<Animator Type=\"SetProps\"><float Name=\"Alpha\" Value=\"2\"/></Animator>");
    state->addAnimator(setProps);
    node->addState(state);
    state->release();

    node->setState(id("Show"), nullptr, CNameId());
    EXPECT_FLOAT_EQ(node->alpha, 2.0f);
    EXPECT_EQ(setProps->getScheduler(), &scheduler);
    // Throws away the events of the start, so the check below sees only what the tick causes.
    takeEvents();
    scheduler.tick(50);
    EXPECT_EQ(setProps->getScheduler(), nullptr); // dropped at its first run
    EXPECT_EQ(takeEvents(), std::vector<std::string>{});
    // The scheduler has let go of the animator, yet the state still counts it as running, which is
    // why no finish event was heard.
    EXPECT_EQ(state->getRunningCount(), 1);
    setProps->release();
}

TEST_F(SetPropsAnimatorTest, WritesTheValuesInsideItsElement)
{
    CSetPropsAnimator* setProps = readAnimator<CSetPropsAnimator>(hideAndFade);
    const std::u16string values = u"\t<bool Name=\"Visible\" Value=\"false\" />\r\n"
                                  u"\t<float Name=\"Alpha\" Value=\"0.5\" />\r\n"
                                  u"\t<float Name=\"Glow\" Value=\"1\" />\r\n";
    EXPECT_EQ(writtenAnimator(setProps, u"EndAnimator"),
              u"<EndAnimator Type=\"SetProps\">\r\n" + values + u"</EndAnimator>\r\n");
    setProps->setName(id("hide"));
    scene::CAnimator* copy = setProps->clone(nullptr, nullptr);
    EXPECT_EQ(writtenAnimator(copy, u"EndAnimator"),
              u"<EndAnimator Type=\"SetProps\" Name=\"hide\">\r\n" + values + u"</EndAnimator>\r\n");
    // The clone must own a separate collection; with a shared one, a change to either animator
    // would show in both.
    EXPECT_NE(static_cast<CSetPropsAnimator*>(copy)->getProperties(), setProps->getProperties());
    copy->release();

    // The element it reads must be the one it is told.
    io::CXmlDocumentReader* reader =
        krv::test::readerOnFirstElement("<Other><int Name=\"A\" Value=\"1\"/></Other>");
    // The reader stands on "Other" while "Animator" is asked for, so reading fails. The three
    // properties from the earlier read are gone as well: a failed read leaves the collection
    // empty.
    EXPECT_FALSE(setProps->readXml(reader, false, nullptr, core::CStringW(u"Animator")));
    EXPECT_EQ(setProps->getProperties()->getCount(), 0u);
    reader->release();
    setProps->release();
}

} // namespace
