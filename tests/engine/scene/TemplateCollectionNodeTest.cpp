/*
 * Exercises a scene node whose children serve as templates that are looked up by name and copied
 * into another node. The fixture builds one collection and one target node, and gtest makes both
 * anew for each test, so a test may change them freely. Instantiating clears the target's children
 * and states, then gives it copies of the template's children and states along with its bounds.
 * Nodes and states are reference counted, so much of the setup is about who holds the last
 * reference.
 */
#include "engine/scene/TemplateCollectionNode.h"

#include <gtest/gtest.h>

#include "engine/scene/NodeState.h"

using namespace krv;
using krv::core::CNameId;
using krv::scene::CBaseNode;
using krv::scene::CTemplateCollectionNode;

namespace
{

CNameId id(const char* text)
{
    return CNameId(core::CString(text));
}

// The result is borrowed when a parent is given: the parent holds the node, so the creator's
// reference is dropped here. Without a parent the caller owns that reference and must release it.
CBaseNode* makeNode(const char* name, CBaseNode* parent)
{
    CBaseNode* node = new CBaseNode(content::SContentKey(), parent, nullptr);
    node->setName(id(name));
    if (parent != nullptr)
        node->release();
    return node;
}

// A collection with templates "Button" (bounds 40 x 20, children "Back" and "Label", position
// (5, 5)), a second "Button" (one child "Other") and "Empty" (bounds 7 x 8, no children).
class TemplateCollectionNodeTest : public ::testing::Test
{
protected:
    TemplateCollectionNodeTest()
    {
        collection = new CTemplateCollectionNode(content::SContentKey(), nullptr, nullptr);
        CBaseNode* button = makeNode("Button", collection);
        button->setBounds(core::CVector3d(40.0f, 20.0f, 0.0f));
        button->setPosition(core::CVector3d(5.0f, 5.0f, 0.0f));
        makeNode("Back", button);
        makeNode("Label", button);
        CBaseNode* second = makeNode("Button", collection);
        makeNode("Other", second);
        CBaseNode* empty = makeNode("Empty", collection);
        empty->setBounds(core::CVector3d(7.0f, 8.0f, 0.0f));
        // makeNode names a node only after attaching it to its parent, so onLoaded has to come
        // once every template has its name.
        collection->onLoaded();
        target = makeNode("Target", nullptr);
        // This child makes the emptying visible: a target that kept it would have three children
        // after taking "Button", not two.
        makeNode("Old", target);
    }
    ~TemplateCollectionNodeTest() override
    {
        // Both were made without a parent, so the fixture owns a reference to each; their children
        // are held by them and need no release here.
        target->release();
        collection->release();
    }

    CTemplateCollectionNode* collection;
    CBaseNode* target;
};

} // namespace

TEST_F(TemplateCollectionNodeTest, ClassInformation)
{
    EXPECT_EQ(collection->getClassId(), 21);
    EXPECT_TRUE(collection->isKindOf(21));
    EXPECT_TRUE(collection->isKindOf(0));
    EXPECT_FALSE(collection->isKindOf(5));
    EXPECT_EQ(collection->getClassName(), core::CStringW(u"TemplateCollectionNode"));
    EXPECT_EQ(collection->contentFlags, static_cast<u32>(content::ECOF_SHARED));
}

TEST_F(TemplateCollectionNodeTest, TheFirstTemplateOfANameWins)
{
    EXPECT_EQ(collection->getTemplate(id("Button")), collection->getChild(0));
    EXPECT_EQ(collection->getTemplate(id("Empty")), collection->getChild(2));
    EXPECT_EQ(collection->getTemplate(id("Missing")), nullptr);
    // The second "Button" is refused because its name is taken, and the first one stays in place.
    EXPECT_FALSE(collection->addTemplate(collection->getChild(1)));
    EXPECT_FALSE(collection->addTemplate(nullptr));

    // A template added by hand is held: it outlives the creator's reference.
    CBaseNode* extra = makeNode("Extra", nullptr);
    EXPECT_TRUE(collection->addTemplate(extra));
    extra->release();
    EXPECT_EQ(collection->getTemplate(id("Extra"))->getName(), id("Extra"));

    // A clone rebuilds its map from its own children.
    CBaseNode* copy = collection->clone(nullptr, nullptr);
    CTemplateCollectionNode* copied = scene::nodeCast<CTemplateCollectionNode>(copy);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->getTemplate(id("Button")), copied->getChild(0));
    // "Extra" was only added to the map and never became a child, so the copy has nothing to
    // rebuild it from.
    EXPECT_EQ(copied->getTemplate(id("Extra")), nullptr);
    copy->release();
}

TEST_F(TemplateCollectionNodeTest, InstantiateCopiesChildrenAndBoundsOnly)
{
    EXPECT_TRUE(collection->instantiate(id("Button"), target));
    ASSERT_EQ(target->getChildCount(), 2u);
    EXPECT_EQ(target->getChild(0)->getName(), id("Back"));
    EXPECT_EQ(target->getChild(1)->getName(), id("Label"));
    // Copies, not the template's own children.
    EXPECT_NE(target->getChild(0), collection->getChild(0)->getChild(0));
    EXPECT_EQ(target->getChild(0)->getParent(), target);
    // The template keeps its two children and can be instantiated again.
    EXPECT_EQ(collection->getChild(0)->getChildCount(), 2u);
    EXPECT_EQ(target->getBounds(), core::CVector3d(40.0f, 20.0f, 0.0f));
    EXPECT_TRUE(target->isTransformDirty());
    // The template's position (5, 5) and its name stay behind; the target keeps its own.
    EXPECT_EQ(target->getPosition(), core::CVector3d(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(target->getName(), id("Target"));
}

TEST_F(TemplateCollectionNodeTest, InstantiateEmptiesTheTargetFirst)
{
    scene::CNodeState* state = new scene::CNodeState(id("Old"));
    target->addState(state);
    state->release();

    // No name: emptied, and that is success.
    EXPECT_TRUE(collection->instantiate(CNameId(), target));
    EXPECT_EQ(target->getChildCount(), 0u);
    EXPECT_EQ(target->findState(id("Old")), nullptr);

    // An unknown name: emptied, and a failure.
    makeNode("Old", target);
    EXPECT_FALSE(collection->instantiate(id("Missing"), target));
    EXPECT_EQ(target->getChildCount(), 0u);

    // A template without children still gives its bounds.
    makeNode("Old", target);
    EXPECT_TRUE(collection->instantiate(id("Empty"), target));
    EXPECT_EQ(target->getChildCount(), 0u);
    EXPECT_EQ(target->getBounds(), core::CVector3d(7.0f, 8.0f, 0.0f));

    // A known name does not help without a target: the call fails.
    EXPECT_FALSE(collection->instantiate(id("Button"), nullptr));
}

TEST_F(TemplateCollectionNodeTest, InstantiateCopiesTheTemplatesStatesForTheTarget)
{
    CBaseNode* empty = collection->getTemplate(id("Empty"));
    ASSERT_NE(empty, nullptr);
    scene::CNodeState* state = new scene::CNodeState(id("Focus"));
    empty->addState(state);
    state->release();
    scene::CNodeState* old = new scene::CNodeState(id("Old"));
    target->addState(old);
    old->release();

    EXPECT_TRUE(collection->instantiate(id("Empty"), target));
    EXPECT_EQ(target->findState(id("Old")), nullptr);
    scene::CNodeState* copied = target->findState(id("Focus"));
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, state);
    EXPECT_EQ(copied->getTarget(), target);
    // The template's state must still act on the template. The pointer is valid after the release
    // above because the template node holds the state.
    EXPECT_EQ(state->getTarget(), empty);
}
