/*
 * Checks the flight of a bird whose position comes from two turning angles and whose "image" child
 * plays one of four states named after the heading. A test sets an angle or lets execute advance
 * both, then reads the image's position and current state. The choice of the heading name is also
 * checked alone, without a bird.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/content/ContentKey.h"
#include "engine/core/NameRegistry.h"
#include "engine/scene/NodeState.h"
#include "game/objects/BirdNode.h"

namespace game::test
{
namespace
{

// A bird with its "image" child holding the four heading states.
class BirdNodeTest : public ::testing::Test
{
protected:
    // The bird and the image keep the nodes and states added to them, so the references from new
    // are given back here and the image pointer is only borrowed. Init runs last, when the child
    // and its states exist.
    void SetUp() override
    {
        image = new krv::scene::CControlNode(krv::content::SContentKey(), &bird, nullptr);
        image->setName(krv::core::CNameId("image"));
        for (const char* name : {"rt", "lt", "lb", "rb"})
        {
            auto* state = new krv::scene::CNodeState(krv::core::CNameId(name));
            image->addState(state);
            state->release();
        }
        image->release();
        bird.init(nullptr);
    }

    std::string imageState() const
    {
        const krv::scene::CNodeState* state = image->getCurrentState();
        return state != nullptr ? std::string(state->getName().cStr()) : std::string();
    }

    GBirdNode bird{krv::content::SContentKey(), nullptr, nullptr};
    krv::scene::CControlNode* image = nullptr;
};

TEST_F(BirdNodeTest, ClassOfItsOwnNotABuilding)
{
    EXPECT_EQ(bird.getClassId(), GBirdNode::staticTypeId());
    EXPECT_TRUE(bird.isKindOf(GBirdNode::staticTypeId()));
    EXPECT_TRUE(bird.isKindOf(krv::scene::CControlNode::staticTypeId()));
    EXPECT_FALSE(bird.isKindOf(1162));
    EXPECT_FALSE(bird.isKindOf(GObjectNode::staticTypeId()));
    EXPECT_EQ(bird.getClassName(), krv::core::CStringW(u"GBirdNode"));
    EXPECT_EQ(bird.getObjectType(), game::Kind::None);
}

TEST_F(BirdNodeTest, FirstFrameStartsRightOfTheCentreHeadingLeftDown)
{
    // The frame is short, so the bird has hardly left its starting place; the heading already
    // shows that it moves left and down.
    EXPECT_TRUE(bird.execute(5));
    const krv::core::CVector3d at = image->getPosition();
    EXPECT_NEAR(at.x, 840.0f, 0.5f);
    EXPECT_NEAR(at.y, 0.0f, 0.5f);
    EXPECT_EQ(imageState(), "lb");
    EXPECT_EQ(bird.getDirection(), krv::core::CString("lb"));
}

TEST_F(BirdNodeTest, AFrameTurnsBothTerms)
{
    bird.execute(100);
    // That is 0.0005 per millisecond for the first angle and 0.006 for the second, which turns
    // twelve times as fast.
    EXPECT_NEAR(bird.getAngleA(), 0.05f, 1e-5f);
    EXPECT_NEAR(bird.getAngleB(), 0.6f, 1e-5f);
}

TEST_F(BirdNodeTest, HeadingFollowsTheSmallTerm)
{
    const struct
    {
        krv::f32 angleB;
        const char* name;
    } cases[] = {{45.0f, "lb"}, {135.0f, "lt"}, {225.0f, "rt"}, {300.0f, "rb"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.angleB);
        bird.setAngleB(c.angleB);
        // A frame of 0 ms leaves the angle as set. The heading has the signs of (-sin b, cos b):
        // at 45 that is left and down, "lb"; at 300 both are positive, "rb".
        bird.execute(0);
        EXPECT_EQ(imageState(), c.name);
    }
}

TEST(BirdHeadingTest, QuartersOfTheScreenCircle)
{
    // Screen y points down: a heading up the screen has a negative y.
    const struct
    {
        krv::core::CVector2d heading;
        const char* name;
    } cases[] = {
        {{1.0f, -1.0f}, "rt"}, {{-1.0f, -1.0f}, "lt"}, {{-1.0f, 1.0f}, "lb"},
        {{1.0f, 1.0f}, "rb"},  {{1.0f, 0.0f}, "rt"},   {{0.0f, 0.0f}, "rt"},
    };
    // A zero counts as right for x and as up for y, so (1, 0) and even (0, 0) give "rt".
    for (const auto& c : cases)
    {
        EXPECT_EQ(GBirdNode::headingName(c.heading), krv::core::CString(c.name))
            << c.heading.x << "," << c.heading.y;
    }
}

// The state is played only when the heading name changes, so a running animation is not
// restarted every frame.
TEST_F(BirdNodeTest, StatePlayedOnlyOnAChangeOfHeading)
{
    bird.execute(5);
    krv::scene::CNodeState* played = image->getCurrentState();
    ASSERT_NE(played, nullptr);
    // The state is changed behind the bird's back while its heading stays "lb". If execute played
    // the state every frame, it would put "lb" back; "rt" staying proves that it did not.
    image->setState(krv::core::CNameId("rt"), nullptr, krv::core::CNameId());
    bird.execute(5);
    EXPECT_EQ(imageState(), "rt");
}

} // namespace
} // namespace game::test
