/*
 * Builds key-frame animators from XML, lets a scheduler run them on a test node and checks the
 * node's alpha and the events after chosen ticks. An animator sits in a state named "Play", so
 * setting that state starts the run and each tick moves it on. In the expected events 76 is the
 * start of a state, 75 the end of an animator with the milliseconds it ran over, and 77 the end of
 * the state. Further tests call the animator's time functions directly, write it back as XML, or
 * check how attributes are matched by name.
 */
#include "engine/scene/KeyFrameAnimator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/properties/PropertyCollection.h"
#include "engine/properties/PropertyTypes.h"
#include "engine/scene/NodeState.h"
#include "tests/engine/scene/StateTestSupport.h"

using namespace krv;
using krv::core::CNameId;
using krv::scene::CKeyFrameAnimator;
using krv::scene::CNodeState;
using krv::test::CStateTestNode;
using krv::test::readAnimator;
using Events = std::vector<std::string>;

namespace
{

CNameId id(const char* name)
{
    return CNameId(core::CString(name));
}

const std::string alphaProperties = "<Properties><float Name=\"Alpha\" Value=\"0\"/></Properties>";

// Puts the property list ahead of the frames, because a frame gets values only for the properties
// already known when it is read. The attributes text has to begin with a space, as it follows the
// type directly.
std::string keyFrames(const std::string& frames, const std::string& attributes = "")
{
    return "<Animator Type=\"KeyFrame\"" + attributes + ">" + alphaProperties + frames + "</Animator>";
}

// A node in a scene whose state "Play" runs one key-frame animator.
class KeyFrameAnimatorTest : public krv::test::CSceneSchedulerFixture
{
protected:
    KeyFrameAnimatorTest() : parent(new CStateTestNode("parent")), node(new CStateTestNode("n", parent))
    {
        putInScene(parent);
    }
    ~KeyFrameAnimatorTest() override { parent->release(); }

    // Reads the animator, wraps it in the state and starts it, so the first frame is already
    // applied on return. The creator's references are dropped on the way: the returned pointer and
    // the state member stay valid only while the node keeps the state.
    CKeyFrameAnimator* play(const std::string& xml, const char* next = "")
    {
        CKeyFrameAnimator* animator = readAnimator<CKeyFrameAnimator>(xml);
        state = new CNodeState(id("Play"));
        state->setNextState(id(next));
        state->addAnimator(animator);
        animator->release();
        node->addState(state);
        state->release();
        node->setState(id("Play"), nullptr, CNameId());
        return animator;
    }

    // The events of the state machine only (the animators' ends and the states' ends).
    Events stateEvents()
    {
        Events all = takeEvents();
        Events kept;
        // Searching backwards from position 0 tests for a prefix, so a number further along in the
        // text cannot match.
        for (const std::string& e : all)
            if (e.rfind("75", 0) == 0 || e.rfind("77", 0) == 0 || e.rfind("76", 0) == 0)
                kept.push_back(e);
        return kept;
    }

    // The parent has to stay declared before the node: members are initialised in this order, and
    // the node's initialiser uses the parent.
    CStateTestNode* parent;
    CStateTestNode* node;
    CNodeState* state = nullptr;
};

TEST_F(KeyFrameAnimatorTest, TravelBetweenFramesByTheirKind)
{
    struct SCase
    {
        const char* label;
        const char* kind;
        f32 after50;
        f32 after110;
    };
    // The kind belongs to the frame being travelled to. Halfway through 100 ms the linear case
    // gives 0 + 0.5 * 10 = 5, while holding keeps 0 until the frame is reached. An absent kind and
    // one out of range both hold.
    const SCase cases[] = {
        {"linear", " i=\"0\"", 5.0f, 10.0f},
        {"hold", "", 0.0f, 10.0f},
        {"kind out of range holds", " i=\"31\"", 0.0f, 10.0f},
        {"negative kind holds", " i=\"-7\"", 0.0f, 10.0f},
    };
    for (const SCase& c : cases)
    {
        // A value no frame contains, so that the 0 expected below must have been written by the
        // start of the state.
        node->alpha = -1.0f;
        CKeyFrameAnimator* animator =
            play(keyFrames(std::string("<KeyFrame t=\"0\" Value0=\"0\"/><KeyFrame t=\"100\"") + c.kind +
                           " Value0=\"10\"/>"));
        EXPECT_EQ(node->alpha, 0.0f) << c.label; // the first values are written when the state starts
        EXPECT_EQ(stateEvents(), (Events{"76 Play@n"})) << c.label;
        scheduler.tick(50);
        EXPECT_FLOAT_EQ(node->alpha, c.after50) << c.label;
        EXPECT_EQ(stateEvents(), Events{}) << c.label;
        scheduler.tick(60);
        EXPECT_FLOAT_EQ(node->alpha, c.after110) << c.label;
        // Ticks of 50 and 60 make 110 ms, which is 10 past the last frame: hence "75 10". The
        // animator's end comes before the end of its state.
        EXPECT_EQ(stateEvents(), (Events{"75 10@n", "77 Play@n"})) << c.label;
        EXPECT_EQ(animator->getScheduler(), nullptr) << c.label;
        EXPECT_FALSE(animator->isRunning()) << c.label;
        // Removes the finished state, so that the next case's "Play" is the only one. The animator
        // pointer must not be used after this.
        node->clearStates();
    }
}

TEST_F(KeyFrameAnimatorTest, EasedFramesFollowTheirCurveAndEndOnTheFrame)
{
    play(keyFrames("<KeyFrame t=\"0\" Value0=\"0\"/><KeyFrame t=\"100\" i=\"1\" Value0=\"10\"/>"));
    scheduler.tick(50);
    CPropertyDataFloat from(0.0f);
    CPropertyDataFloat to(10.0f);
    CPropertyDataFloat expected;
    // The expected value comes from the property type's own easing with the same kind and
    // fraction, so the test checks that the animator applies the curve without fixing the curve's
    // numbers.
    from.interpolateEased(&to, &expected, 0.5f, 1, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(node->alpha, expected.getValue());
    scheduler.tick(60);
    EXPECT_FLOAT_EQ(node->alpha, 10.0f);
}

TEST_F(KeyFrameAnimatorTest, LoopReportsItsFirstRoundOnlyAndRepeatsTheValues)
{
    // A frame's t counts from the frame before it, so one round lasts 100 + 100 = 200 ms. The g of
    // the last frame sends the animation back to frame 0.
    CKeyFrameAnimator* animator = play(keyFrames("<KeyFrame t=\"0\" Value0=\"0\"/>"
                                                 "<KeyFrame t=\"100\" i=\"0\" Value0=\"10\"/>"
                                                 "<KeyFrame t=\"100\" i=\"0\" Value0=\"20\" g=\"0\"/>"));
    stateEvents();
    scheduler.tick(50);
    EXPECT_FLOAT_EQ(node->alpha, 5.0f);
    scheduler.tick(100);
    EXPECT_FLOAT_EQ(node->alpha, 15.0f);
    // 250 ms in total is one round plus 50, so alpha is 5 again and the end is reported with 50 ms
    // over.
    scheduler.tick(100);
    EXPECT_FLOAT_EQ(node->alpha, 5.0f);
    EXPECT_EQ(stateEvents(), (Events{"75 50 loop@n", "77 Play@n"}));
    // The state has reported its end, but the end is not applied: the animator stays on the
    // scheduler and keeps writing values.
    EXPECT_FALSE(state->isEndApplied());
    for (int round = 0; round < 3; ++round)
    {
        // Exactly one round per tick, so the position within the loop and the value stay the same,
        // and no further end is reported.
        scheduler.tick(200);
        EXPECT_FLOAT_EQ(node->alpha, 5.0f);
    }
    EXPECT_EQ(stateEvents(), Events{});
    EXPECT_EQ(animator->getScheduler(), &scheduler);

    // A time far beyond the loop lands where whole rounds would: 1000005 ms is 5000 rounds of
    // 200 ms and 5 ms more.
    animator->setTime(1000005.0f, true);
    EXPECT_EQ(animator->getCurrentFrame(), 0);
    // 5 ms into the first 100 ms stretch gives 5 / 100 * 10 = 0.5.
    EXPECT_FLOAT_EQ(node->alpha, 0.5f);
    // Too large for a float to count single rounds: still ends, inside the frames.
    animator->setTime(4.0e9f, true);
    EXPECT_GE(animator->getCurrentFrame(), 0);
    EXPECT_LT(animator->getCurrentFrame(), 3);
}

TEST_F(KeyFrameAnimatorTest, LoopThatTakesNoTimeStopsWithALogLine)
{
    krv::test::CLogLines log;
    // The last frame jumps to frame 1, and each frame takes 0 ms, so following the jumps would
    // never use up the 50 ms of a tick.
    CKeyFrameAnimator* animator = play(keyFrames("<KeyFrame t=\"0\" Value0=\"1\"/>"
                                                 "<KeyFrame t=\"0\" Value0=\"2\"/>"
                                                 "<KeyFrame t=\"0\" Value0=\"3\" g=\"1\"/>",
                                                 " Name=\"spin\""));
    scheduler.tick(50);
    scheduler.tick(50);
    const std::string lines = log.take();
    EXPECT_NE(lines.find("loops through frames that take no time"), std::string::npos) << lines;
    // Looks for a second copy starting one character after the first, which shows that the second
    // tick logs nothing more.
    EXPECT_EQ(lines.find("loops through", lines.find("loops through") + 1), std::string::npos) << "once";
    // The animation has ended: the state finished as after an end, and the scheduler let it go.
    EXPECT_EQ(stateEvents(), (Events{"76 Play@n", "75 50@n", "77 Play@n"}));
    EXPECT_TRUE(state->isEndApplied());
    EXPECT_EQ(animator->getScheduler(), nullptr);
}

TEST_F(KeyFrameAnimatorTest, FramesWithFewerValuesThanPropertiesAreLoggedAndLeftAlone)
{
    krv::test::CLogLines log;
    // The position of the property lists decides the counts: the first frame comes before any
    // property and gets 0 values, the second knows "Alpha" and gets 1, and the third follows
    // "Beta" and gets 2.
    CKeyFrameAnimator* animator = play("<Animator Type=\"KeyFrame\">"
                                       "<KeyFrame t=\"0\" Value0=\"7\"/>" +
                                       alphaProperties +
                                       "<KeyFrame t=\"100\" i=\"0\" Value0=\"10\"/>"
                                       "<Properties><float Name=\"Alpha\" Value=\"0\"/>"
                                       "<float Name=\"Beta\" Value=\"0\"/></Properties>"
                                       "<KeyFrame t=\"100\" i=\"0\" Value0=\"20\" Value1=\"1\"/>"
                                       "</Animator>");
    const std::string lines = log.take();
    EXPECT_NE(lines.find("frame 0 has 0 values for 2 properties"), std::string::npos) << lines;
    EXPECT_NE(lines.find("frame 1 has 1 values for 2 properties"), std::string::npos) << lines;
    ASSERT_EQ(animator->getKeyFrames().size(), 3u);

    node->alpha = -1.0f;
    scheduler.tick(50); // from a frame without values: nothing to blend
    EXPECT_EQ(node->alpha, -1.0f);
    scheduler.tick(100);
    // At 150 ms the run is halfway from frame 1 to frame 2. Both have a value for "Alpha", so it
    // blends from 10 to 20 and gives 15.
    EXPECT_FLOAT_EQ(node->alpha, 15.0f);
    scheduler.tick(100);
    EXPECT_FLOAT_EQ(node->alpha, 20.0f);

    // Values taken away from outside are not read either.
    animator->getKeyFrames()[2].values.clear();
    // The last frame is empty now. Neither setting a time past the end nor stopping with a jump to
    // the end finds a value there, so alpha keeps the 20 from before.
    animator->setTime(250.0f, true);
    animator->stop(true, false);
    EXPECT_FLOAT_EQ(node->alpha, 20.0f);
}

TEST_F(KeyFrameAnimatorTest, JumpToAFrameThatDoesNotExistEndsTheAnimation)
{
    // One index past the three frames and one below zero. Neither is taken as a jump target.
    for (const char* jump : {"7", "-5"})
    {
        play(keyFrames(std::string("<KeyFrame t=\"0\" Value0=\"0\"/>"
                                   "<KeyFrame t=\"100\" i=\"0\" Value0=\"10\" g=\"") +
                       jump + "\"/><KeyFrame t=\"100\" i=\"0\" Value0=\"20\"/>"));
        stateEvents();
        scheduler.tick(110);
        // The jump is due at 100 ms and ends the run there. Alpha is then that of the last frame,
        // 20, and not the 10 of the frame that held the jump; the remaining 10 ms are reported as
        // run over.
        EXPECT_FLOAT_EQ(node->alpha, 20.0f) << jump;
        EXPECT_EQ(stateEvents(), (Events{"75 10@n", "77 Play@n"})) << jump;
        node->clearStates();
    }
}

TEST_F(KeyFrameAnimatorTest, TimeShiftStartsEveryRunLater)
{
    CKeyFrameAnimator* shifted = readAnimator<CKeyFrameAnimator>(
        keyFrames("<KeyFrame t=\"0\" Value0=\"0\"/><KeyFrame t=\"1000\" i=\"0\" Value0=\"10\"/>",
                  " TimeShift=\"250\""));
    // The second argument says whether values are written. With false only the time changes, so no
    // target is needed yet.
    shifted->setTime(0.0f, false);
    EXPECT_FLOAT_EQ(shifted->getTime(), 250.0f);
    EXPECT_EQ(shifted->getDuration(), 1000);
    shifted->setTarget(node);
    shifted->setTime(0.0f, true);
    // Time 0 is moved to 250, a quarter of the 1000 ms, and 0.25 * 10 = 2.5. The duration itself
    // does not grow with the shift.
    EXPECT_FLOAT_EQ(node->alpha, 2.5f);
    shifted->release();

    CKeyFrameAnimator* random = readAnimator<CKeyFrameAnimator>(keyFrames(
        "<KeyFrame t=\"0\" Value0=\"0\"/><KeyFrame t=\"1000\" i=\"0\" Value0=\"10\"/>", " TimeShift=\"-1\""));
    // A shift of -1 picks a new random start from 1 up to the duration for each run. The draws
    // cannot be predicted, so many are made and just the limits are checked.
    for (int run = 0; run < 50; ++run)
    {
        random->setTime(0.0f, false);
        EXPECT_GE(random->getTime(), 1.0f);
        EXPECT_LE(random->getTime(), 1000.0f);
    }
    random->release();
}

TEST_F(KeyFrameAnimatorTest, PropertiesTheTargetLacksAreSkipped)
{
    // "Glow" is not a property of the node, so its accessor index is -1. Values still match
    // properties by position: "Alpha" keeps reading Value1 and reaches 5, where Value0 would have
    // given 1.5.
    CKeyFrameAnimator* animator = play("<Animator Type=\"KeyFrame\"><Properties>"
                                       "<float Name=\"Glow\" Value=\"0\"/><float Name=\"Alpha\" Value=\"0\"/>"
                                       "</Properties><KeyFrame t=\"0\" Value0=\"0\" Value1=\"0\"/>"
                                       "<KeyFrame t=\"100\" i=\"0\" Value0=\"3\" Value1=\"10\"/></Animator>");
    ASSERT_EQ(animator->getAccessorIndices().size(), 2u);
    EXPECT_EQ(animator->getAccessorIndices()[0], -1);
    EXPECT_EQ(animator->getAccessorIndices()[1],
              static_cast<s32>(node->getPropertyAccessors().size()) - 1); // "Alpha" comes last
    scheduler.tick(50);
    EXPECT_FLOAT_EQ(node->alpha, 5.0f);
}

TEST_F(KeyFrameAnimatorTest, StoppingWithJumpToEndShowsTheLastFrame)
{
    play(keyFrames("<KeyFrame t=\"0\" Value0=\"0\"/><KeyFrame t=\"100\" i=\"0\" Value0=\"10\"/>"));
    scheduler.tick(50);
    // The true asks for the jump to the end, so alpha goes from 5 straight to 10. The state's end
    // is marked as stopped, and no animator end (75) is reported.
    node->stopState(id("Play"), true);
    EXPECT_FLOAT_EQ(node->alpha, 10.0f);
    EXPECT_EQ(stateEvents(), (Events{"76 Play@n", "77 Play stopped@n"}));
}

TEST_F(KeyFrameAnimatorTest, StateThatIsItsOwnNextStatePlaysTheAnimationAgain)
{
    CKeyFrameAnimator* animator = play(
        keyFrames("<KeyFrame t=\"0\" Value0=\"0\"/><KeyFrame t=\"100\" i=\"0\" Value0=\"10\"/>"), "Play");
    stateEvents();
    for (int round = 0; round < 3; ++round)
    {
        scheduler.tick(50);
        EXPECT_FLOAT_EQ(node->alpha, 5.0f);
        scheduler.tick(60);
        // The end and the new start fall into the same tick, with the old run's events first.
        EXPECT_EQ(stateEvents(), (Events{"75 10@n", "77 Play@n", "76 Play@n"}));
        // The 10 ms run over are not carried into the new run. It starts at 0, which is why the
        // next 50 ms tick gives exactly 5 again.
        EXPECT_EQ(node->alpha, 0.0f); // started again from the first frame
        EXPECT_EQ(animator->getScheduler(), &scheduler);
    }
}

TEST_F(KeyFrameAnimatorTest, WritesWhatItReadsAndClonesShareFrameValues)
{
    const std::string xml = "<Animator Type=\"KeyFrame\" Name=\"fade\" Period=\"30\" TimeShift=\"5\">"
                            "<Properties><float Name=\"Alpha\" Value=\"0\"/></Properties>"
                            "<KeyFrame t=\"0\" Value0=\"0\"/>"
                            "<KeyFrame t=\"100\" g=\"0\" i=\"3\" Value0=\"10.5\"/>"
                            "</Animator>";
    CKeyFrameAnimator* animator = readAnimator<CKeyFrameAnimator>(xml);
    animator->setName(id("fade")); // the node state reads Type and Name
    // Lines end in CR LF and children are indented by tabs. The first frame has neither g nor i,
    // as unset ones are left out.
    const std::u16string expected =
        u"<Animator Type=\"KeyFrame\" Name=\"fade\" Period=\"30\" TimeShift=\"5\">\r\n"
        u"\t<Properties>\r\n"
        u"\t\t<float Name=\"Alpha\" Value=\"0\" />\r\n"
        u"\t</Properties>\r\n"
        u"\t<KeyFrame t=\"0\" Value0=\"0\" />\r\n"
        u"\t<KeyFrame t=\"100\" g=\"0\" i=\"3\" Value0=\"10.5\" />\r\n"
        u"</Animator>\r\n";
    EXPECT_EQ(krv::test::writtenAnimator(animator), expected);
    EXPECT_EQ(animator->getPeriod(), 30);

    // Feeds the written form back in, so that reading and writing are shown to agree on the same
    // text.
    CKeyFrameAnimator* again = readAnimator<CKeyFrameAnimator>(krv::test::narrow(expected.substr(0)));
    again->setName(id("fade"));
    EXPECT_EQ(krv::test::writtenAnimator(again), expected);
    again->release();

    scene::CAnimator* copy = animator->clone(nullptr, nullptr);
    CKeyFrameAnimator* frames = scene::nodeCast<CKeyFrameAnimator>(copy);
    ASSERT_NE(frames, nullptr);
    EXPECT_EQ(krv::test::writtenAnimator(frames), expected);
    EXPECT_EQ(frames->getOwner(), nullptr);
    EXPECT_EQ(frames->getTarget(), nullptr);
    // Pointers are compared on purpose: a clone shares the value objects of its frames with the
    // original but has its own property collection, so changing a shared value object would show
    // in both.
    EXPECT_EQ(frames->getKeyFrames()[1].values[0].get(), animator->getKeyFrames()[1].values[0].get());
    EXPECT_NE(frames->getProperties(), animator->getProperties());
    copy->release();

    // Defaults are not written, nor frames without values.
    CKeyFrameAnimator* plain = readAnimator<CKeyFrameAnimator>(
        "<Animator Type=\"KeyFrame\"><KeyFrame t=\"5\"/><Properties/></Animator>");
    // The element name is passed in by the caller, while the Type attribute stays "KeyFrame". The
    // frame with t 5 disappears because there are no properties and thus no values.
    EXPECT_EQ(krv::test::writtenAnimator(plain, u"EndAnimator"),
              u"<EndAnimator Type=\"KeyFrame\">\r\n</EndAnimator>\r\n");
    plain->release();
    animator->release();
}

// A frame's attributes are found in one pass over the element: each must come out as a lookup by
// its exact name gives it (the first of a name, "Value" and the index written without a leading
// zero, a value without its attribute reading the empty text).
TEST(KeyFrameAnimatorXmlTest, FrameAttributesAreFoundByTheirExactNames)
{
    struct SCase
    {
        const char* attributes;
        u32 t;
        s32 g;
        s32 i;
        const char* first;
        const char* second;
    };
    // The defaults are 0 for t and -1 for g and i; a kind of 31 is also stored as -1. Names
    // differing in case, with a leading zero, a sign or trailing letters do not match.
    // Value4294967296 is 2 to the 32nd, which would wrap to index 0 in 32 bits and must not be
    // taken for Value0.
    const SCase cases[] = {
        {"t=\"7\" g=\"1\" i=\"0\" Value0=\"1;2;3\" Value1=\"5\"", 7, 1, 0, "1;2;3", "5"},
        {"Value1=\"5\" i=\"3\" Value0=\"1;2;3\" t=\"7\"", 7, -1, 3, "1;2;3", "5"},
        {"t=\"7\" t=\"9\" Value0=\"1;1;1\" Value0=\"2;2;2\"", 7, -1, -1, "1;1;1", "0"},
        {"Value01=\"4;4;4\" Value00=\"3\" Value=\"9\" value1=\"8\" Value2=\"7\"", 0, -1, -1, "0;0;0", "0"},
        {"T=\"5\" G=\"1\" I=\"1\" tt=\"3\" Value1=\"6\" Value+1=\"2\"", 0, -1, -1, "0;0;0", "6"},
        {"i=\"31\" Value4294967296=\"1\" Value1x=\"2\"", 0, -1, -1, "0;0;0", "0"},
        {"", 0, -1, -1, "0;0;0", "0"},
    };
    for (const SCase& c : cases)
    {
        io::CXmlDocumentReader* reader = krv::test::readerOnFirstElement(
            std::string(
                "<Animator Type=\"KeyFrame\"><Properties><vector3d Name=\"Position\" Value=\"0;0;0\"/>"
                "<int Name=\"Frame\" Value=\"0\"/></Properties><KeyFrame ") +
            c.attributes + "/></Animator>");
        CKeyFrameAnimator* animator = new CKeyFrameAnimator();
        ASSERT_TRUE(animator->readXml(reader, false, nullptr, core::CStringW(u"Animator"))) << c.attributes;
        ASSERT_EQ(animator->getKeyFrames().size(), 1u) << c.attributes;
        const scene::SKeyFrame& frame = animator->getKeyFrames()[0];
        EXPECT_EQ(frame.t, c.t) << c.attributes;
        EXPECT_EQ(frame.g, c.g) << c.attributes;
        EXPECT_EQ(frame.i, c.i) << c.attributes;
        ASSERT_EQ(frame.values.size(), 2u) << c.attributes;
        EXPECT_STREQ(frame.values[0]->toString().cStr(), c.first) << c.attributes;
        EXPECT_STREQ(frame.values[1]->toString().cStr(), c.second) << c.attributes;
        animator->release();
        reader->release();
    }
}

// "Period" and "TimeShift" are found in one pass too: the first of a name counts, a missing one
// gives its default and one that is no number gives 0, as a lookup by name does.
TEST(KeyFrameAnimatorXmlTest, PeriodAndTimeShiftAreFoundByTheirExactNames)
{
    struct SCase
    {
        const char* attributes;
        s32 period;
        s32 timeShift;
    };
    // The third case shows the defaults, 20 for the period and 0 for the shift, because none of
    // its names match exactly. The last shows that unreadable text gives 0 and not the default 20.
    // A negative shift is kept as it is.
    const SCase cases[] = {
        {"Period=\"40\" TimeShift=\"7\"", 40, 7},
        {"TimeShift=\"-3\" Period=\"15\" Period=\"99\" TimeShift=\"8\"", 15, -3},
        {"period=\"40\" Time=\"7\" PeriodX=\"5\"", 20, 0},
        {"Period=\"fast\"", 0, 0},
    };
    for (const SCase& c : cases)
    {
        io::CXmlDocumentReader* reader = krv::test::readerOnFirstElement(
            std::string("<Animator Type=\"KeyFrame\" ") + c.attributes + "/>");
        CKeyFrameAnimator* animator = new CKeyFrameAnimator();
        ASSERT_TRUE(animator->readXml(reader, false, nullptr, core::CStringW(u"Animator"))) << c.attributes;
        EXPECT_EQ(animator->getPeriod(), c.period) << c.attributes;
        EXPECT_EQ(animator->getTimeShift(), c.timeShift) << c.attributes;
        animator->release();
        reader->release();
    }
}

TEST(KeyFrameAnimatorXmlTest, SelfClosingElementLeavesTheFollowingElementsToTheCaller)
{
    io::CXmlDocumentReader* reader =
        krv::test::readerOnFirstElement("<Animator Type=\"KeyFrame\" Period=\"40\"/><After/>");
    CKeyFrameAnimator* animator = new CKeyFrameAnimator();
    EXPECT_TRUE(animator->readXml(reader, false, nullptr, core::CStringW(u"Animator")));
    EXPECT_EQ(animator->getPeriod(), 40);
    // The element has no children and no end tag, so reading must stop on it. One more step of the
    // reader then has to land on "After"; an animator that looked for an end tag would have
    // consumed it.
    ASSERT_TRUE(reader->read());
    EXPECT_EQ(reader->getNodeName(), u"After");
    // Without a reader the call reports failure instead of using the pointer.
    EXPECT_FALSE(animator->readXml(nullptr, false, nullptr, core::CStringW(u"Animator")));
    animator->release();
    reader->release();
}

} // namespace
