/*
 * Checks how a scene node behaves alone and in a tree: ownership, transforms and colours, hit
 * tests, drawing, copying and event walks. The test nodes write their destruction and drawing to a
 * shared log that a test opens first, so the order of these effects can be compared as text.
 * Ownership runs through reference counts: a guard holds the root, while listed children belong to
 * their parent. Absolute transforms and colours go stale when a setter runs, so tests refresh from
 * the root before reading them. Managers and scenes are made-up addresses that must not be
 * dereferenced.
 */
#include "engine/scene/BaseNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Event.h"
#include "engine/properties/PropertyFactory.h"
#include "engine/scene/SceneEvents.h"
#include "engine/video/Material.h"
#include "engine/video/NullVideoDriver.h"
#include "engine/video/QuadBatcher.h"
#include "tests/engine/properties/PropertyTestSupport.h"

using namespace krv;
using krv::core::CNameId;
using krv::core::CVector3d;
using krv::scene::CBaseNode;
using krv::scene::CSceneManager;
using krv::scene::CSceneNode;
using krv::scene::RenderList;
using krv::scene::SRenderEntry;
using krv::test::text;

namespace
{

// Points into the living SLog and is null otherwise, so nodes that die or draw outside a log's
// lifetime record nothing.
std::vector<std::string>* g_log = nullptr;

void logLine(const std::string& line)
{
    if (g_log)
        g_log->push_back(line);
}

// Collects log lines for the length of a test.
struct SLog
{
    // One log at a time: a second SLog would take over the pointer, and its end would clear it
    // while the first still lives. Declare it before the nodes whose destruction is to be
    // recorded, since locals are destroyed in reverse order.
    SLog() { g_log = &lines; }
    ~SLog() { g_log = nullptr; }
    std::vector<std::string> lines;
};

// A node that announces its end and, when asked, draws and is hit like a drawable: one entry of
// its own (batched by a fake texture) before its children's, hit anywhere inside its area.
class CTestNode : public CBaseNode
{
public:
    // The base constructor already adds the node to the parent, before label and drawable are set,
    // so code reached from there must not rely on them.
    explicit CTestNode(const char* label, CBaseNode* parent = nullptr, bool drawable = false)
        : CBaseNode(content::SContentKey(nullptr, u"scenes/test.kscn"), parent, nullptr), label(label),
          drawable(drawable)
    {
        setName(CNameId(label));
    }
    ~CTestNode() override { logLine(std::string("destroyed ") + label); }

    void collectRenderables(RenderList& list) override
    {
        // A plain node keeps the base behaviour, which the tests need for groups that clip their
        // children.
        if (!drawable)
        {
            CBaseNode::collectRenderables(list);
            return;
        }
        if (!isVisible())
            return;
        // Must come before the depth is read: element 14 of the absolute matrix is its z
        // translation and would be stale after a move.
        refreshTransform();
        SRenderEntry entry;
        entry.node = this;
        // The node's own address gives a key that is never null and differs between living nodes.
        // It is no real texture and must not be dereferenced.
        entry.batchKey = reinterpret_cast<video::ITexture*>(this);
        entry.depth = getAbsoluteTransformation()[14];
        list.pushBack(entry);
        for (u32 i = 0; i < getChildCount(); ++i)
            getChild(i)->collectRenderables(list);
    }

    void render(video::IVideoDriver* driver, void* context) override
    {
        // The base render is what draws a clipping group, so plain nodes have to reach it.
        if (!drawable)
        {
            CBaseNode::render(driver, context);
            return;
        }
        logLine(std::string("render ") + label);
        // Drawn through the batcher like every drawable, so the group's flushes decide the clip.
        static const video::SRenderMaterial material;
        // The quad is drawn at a later flush, so the static material keeps the address passed
        // below valid after this call returns. Sharing it also lets the quads of two nodes end up
        // in one batch. The corners coincide because the recording driver counts quads and ignores
        // their shape.
        const core::CVector2d corner(0, 0);
        driver->getQuadBatcher()->addQuad(&material, corner, corner, corner, corner, corner, corner, corner,
                                          corner, 0.0f, core::CColor(0xFFFFFFFFu));
    }

    bool isHit(const CVector3d& point) const override { return drawable && isPointInside(point); }

    std::string label;
    bool drawable;
};

// Only a node's own reference is dropped here; children go with their parents.
struct SRoot
{
    // Takes over the reference the node was created with and adds none, so the caller must not
    // release it as well.
    explicit SRoot(CBaseNode* node) : node(node) {}
    ~SRoot()
    {
        if (node)
            node->release();
    }
    // A copy would release the same reference a second time.
    SRoot(const SRoot&) = delete;
    SRoot& operator=(const SRoot&) = delete;
    CBaseNode* operator->() const { return node; }
    CBaseNode* node;
};

// A child created under a parent and handed to it: the parent's list holds the only reference.
CTestNode* childOf(CBaseNode* parent, const char* label, bool drawable = false)
{
    // The constructor leaves two references, the creator's and the list's, and the release drops
    // the first. The parent must not be null: the release would then destroy the node and the
    // returned pointer would dangle. The pointer holds good only while something else, such as the
    // list, keeps the node alive.
    CTestNode* child = new CTestNode(label, parent, drawable);
    child->release();
    return child;
}

std::vector<std::string> childNames(const CBaseNode* node)
{
    std::vector<std::string> names;
    for (u32 i = 0; i < node->getChildCount(); ++i)
        names.push_back(text(node->getChild(i)->getName().str()));
    return names;
}

// Sets a property through the node's table, as animators do.
void setProperty(CBaseNode* node, const char* name, const CPropertyDataPtr& value)
{
    // The position in the table is also the index that setPropertyByIndex takes, so a linear
    // search by name is enough. The first match wins.
    const PropertyAccessorTable& table = node->getPropertyAccessors();
    for (u32 i = 0; i < table.size(); ++i)
    {
        if (text(table[i].name) == name)
        {
            node->setPropertyByIndex(static_cast<s32>(i), value);
            return;
        }
    }
    // Marks the test as failed but lets it run on, with the property unchanged.
    ADD_FAILURE() << "no property " << name;
}

void setChildrenClipped(CBaseNode* node, bool clipped)
{
    setProperty(node, "ChildrenClipped", makePropertyData(clipped));
}

// Fake addresses: the base node only stores and compares these pointers.
CSceneManager* fakeManager(int n)
{
    // Pass n above zero, as zero gives a null pointer. The larger factor for scenes keeps them
    // apart from managers for small n; the two would first meet at manager 256 and scene 1.
    return reinterpret_cast<CSceneManager*>(static_cast<std::uintptr_t>(0x1000 * n));
}
CSceneNode* fakeScene(int n)
{
    return reinterpret_cast<CSceneNode*>(static_cast<std::uintptr_t>(0x100000 * n));
}

// ---- Class information ----

class CTestControl : public CBaseNode
{
public:
    static s32 staticTypeId() { return 5; }
    CTestControl() : CBaseNode(content::SContentKey(), nullptr, nullptr) {}
    s32 getClassId() const override { return staticTypeId(); }
    // Accepts its own id and then asks the base, so a control answers to 5 and 0. The scene class
    // below adds 6 in front of that chain.
    bool isKindOf(s32 id) const override { return id == staticTypeId() || CBaseNode::isKindOf(id); }
};

class CTestScene : public CTestControl
{
public:
    static s32 staticTypeId() { return 6; }
    s32 getClassId() const override { return staticTypeId(); }
    bool isKindOf(s32 id) const override { return id == staticTypeId() || CTestControl::isKindOf(id); }
};

// The node part does not start the object, so a cast must move the pointer.
struct SOtherFirst
{
    // The virtual destructor matters for the layout: with a first base that has no virtual
    // functions, common compilers would move the node part to the start of the object and the cast
    // would have nothing to shift.
    virtual ~SOtherFirst() = default;
    s64 padding[3] = {};
};
class CShiftedNode : public SOtherFirst, public CTestControl
{
public:
    static s32 staticTypeId() { return 1100; }
    // getClassId is not overridden and still reports 5; 1100 is known to isKindOf alone. A cast
    // that compared class ids instead of asking isKindOf would miss this type.
    bool isKindOf(s32 id) const override { return id == staticTypeId() || CTestControl::isKindOf(id); }
};

TEST(BaseNode, ClassInformationAndContentPart)
{
    SRoot node(new CBaseNode(content::SContentKey(nullptr, u"scenes/a.kscn"), nullptr, nullptr));
    EXPECT_EQ(text(node->getClassName()), u"BaseNode");
    EXPECT_EQ(text(node->getTypeName()), u"BaseNode");
    EXPECT_EQ(node->getClassId(), 0);
    EXPECT_EQ(CBaseNode::staticTypeId(), 0);
    EXPECT_TRUE(node->isKindOf(0));
    EXPECT_FALSE(node->isKindOf(5));
    EXPECT_EQ(node->getContentType(), 0x646F6E73u); // "snod", s in the lowest byte
    EXPECT_EQ(node->contentFlags, 0u);
    EXPECT_EQ(node->getCategoryMask(), 0x1023u);
    // Without a parent no list holds the node, so the creator's reference is the single one.
    EXPECT_EQ(node->getReferenceCount(), 1);
    EXPECT_EQ(text(node->getContentKey().getName()), u"scenes/a.kscn");
}

TEST(BaseNode, NodeCastFollowsTheClassChain)
{
    SRoot control(new CTestControl());
    SRoot sceneNode(new CTestScene());
    CShiftedNode* shifted = new CShiftedNode();
    SRoot shiftedRoot(shifted);

    EXPECT_EQ(scene::nodeCast<CTestControl>(sceneNode.node), sceneNode.node);
    // Being a control does not make a node a scene, so the cast down the chain gives null. A null
    // node passes through as null too.
    EXPECT_EQ(scene::nodeCast<CTestScene>(control.node), nullptr);
    EXPECT_EQ(scene::nodeCast<CTestControl>(static_cast<CBaseNode*>(nullptr)), nullptr);
    EXPECT_EQ(scene::nodeCast<CShiftedNode>(shiftedRoot.node), shifted);
    // Makes sure the check above means something: the node part has another address than the whole
    // object, so a cast that kept the address would return a wrong pointer.
    EXPECT_NE(static_cast<void*>(shifted), static_cast<void*>(shiftedRoot.node));
    const CBaseNode* constNode = sceneNode.node;
    EXPECT_NE(scene::nodeCast<CTestScene>(constNode), nullptr);

    EXPECT_TRUE(scene::isNodeOfType<CTestControl>(shiftedRoot.node));
    EXPECT_FALSE(scene::isNodeOfType<CTestScene>(control.node));
    EXPECT_FALSE(scene::isNodeOfType<CTestScene>(static_cast<CBaseNode*>(nullptr)));
}

// ---- Hierarchy ----

TEST(BaseNode, ConstructorWithParentAddsTheNode)
{
    // Opened outside the block, so it is still there to record the nodes dying at the block's end.
    SLog log;
    {
        SRoot root(new CTestNode("root"));
        CTestNode* child = new CTestNode("child", root.node);
        EXPECT_EQ(child->getParent(), root.node);
        // One reference is the creator's and one the parent's list's.
        EXPECT_EQ(child->getReferenceCount(), 2);
        child->release();
        EXPECT_EQ(childNames(root.node), std::vector<std::string>{"child"});
        // An index past the last child gives null.
        EXPECT_EQ(root->getChild(1), nullptr);
    }
    // The root logs first because its own destructor body runs before the base destructor, which
    // lets go of the children.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"destroyed root", "destroyed child"}));
}

TEST(BaseNode, AddChildMovesANodeBetweenParents)
{
    SRoot first(new CTestNode("first"));
    SRoot second(new CTestNode("second"));
    first->setSceneManager(fakeManager(1), nullptr);
    second->setSceneManager(fakeManager(2), fakeScene(2));
    CTestNode* node = childOf(first.node, "node");
    childOf(node, "grandchild");
    EXPECT_EQ(node->getSceneManager(), fakeManager(1));

    // The old list holds the single reference. The move has to secure the node before that list
    // lets go, or the node would be destroyed on the way; the count of 1 afterwards shows that no
    // reference is lost or left over.
    second->addChild(node);
    EXPECT_EQ(first->getChildCount(), 0u);
    EXPECT_EQ(childNames(second.node), std::vector<std::string>{"node"});
    EXPECT_EQ(node->getParent(), second.node);
    EXPECT_EQ(node->getReferenceCount(), 1);
    // The new manager and scene reach the whole subtree, not just the moved node.
    EXPECT_EQ(node->getChild(0)->getSceneManager(), fakeManager(2));
    EXPECT_EQ(node->getChild(0)->getScene(), fakeScene(2));

    // Adding a child again moves it to the end; null and the node itself are ignored.
    childOf(second.node, "later");
    second->addChild(node);
    EXPECT_EQ(childNames(second.node), (std::vector<std::string>{"later", "node"}));
    second->addChild(nullptr);
    second->addChild(second.node);
    EXPECT_EQ(second->getChildCount(), 2u);
    EXPECT_EQ(node->getReferenceCount(), 1);
}

TEST(BaseNode, InsertChildPlacesTheNodeAfterAnother)
{
    SRoot root(new CTestNode("root"));
    CTestNode* a = childOf(root.node, "a");
    childOf(root.node, "b");
    SRoot outsider(new CTestNode("outsider"));

    // Drops the creation reference after inserting, so the root's list becomes the sole owner.
    const auto insert = [&](const char* label, CBaseNode* after)
    {
        CTestNode* node = new CTestNode(label);
        root->insertChild(node, after);
        EXPECT_EQ(node->getParent(), root.node);
        node->release();
    };
    // Null puts the node first, a listed child puts it right behind that child, and a node that is
    // not a child of the root puts it last. From a, b the list grows to front, a, b, then front,
    // a, afterA, b, and finally gains end.
    insert("front", nullptr);
    insert("afterA", a);
    insert("end", outsider.node);
    EXPECT_EQ(childNames(root.node), (std::vector<std::string>{"front", "a", "afterA", "b", "end"}));
}

TEST(BaseNode, DetachedChildHasAParentButIsNotListed)
{
    SRoot root(new CTestNode("root"));
    CTestNode* templateRoot = new CTestNode("template");
    // Has to be set before addChild, which decides by it whether the node enters the list.
    templateRoot->setDetachedChild(true);
    root->setSceneManager(fakeManager(1), nullptr);
    root->addChild(templateRoot);
    EXPECT_EQ(templateRoot->getParent(), root.node);
    EXPECT_EQ(templateRoot->getSceneManager(), fakeManager(1));
    EXPECT_EQ(root->getChildCount(), 0u);
    // Its owner keeps it: the creation reference and the one addChild took.
    EXPECT_EQ(templateRoot->getReferenceCount(), 2);
    // Both references are dropped by hand, because the root does not list the node and so will not
    // release it.
    templateRoot->release();
    templateRoot->release();
}

TEST(BaseNode, RemovingChildrenClearsTheirSceneAndReleasesThem)
{
    SLog log;
    SRoot root(new CTestNode("root"));
    root->setSceneManager(fakeManager(1), fakeScene(1));
    CTestNode* a = childOf(root.node, "a");
    CTestNode* grandchild = childOf(a, "grandchild");
    childOf(root.node, "b");
    childOf(root.node, "c");

    // Keeps the node alive after its removal, so that its cleared pointers can be examined.
    a->addReference();
    EXPECT_TRUE(root->removeChild(a));
    // The node is no longer in the list, so the second removal reports failure and leaves the
    // count alone.
    EXPECT_FALSE(root->removeChild(a));
    EXPECT_EQ(a->getParent(), nullptr);
    EXPECT_EQ(a->getSceneManager(), nullptr);
    EXPECT_EQ(a->getScene(), nullptr);
    EXPECT_EQ(grandchild->getSceneManager(), nullptr);
    EXPECT_EQ(grandchild->getScene(), nullptr);
    // The removed subtree stays whole: manager and scene are cleared all the way down, but the
    // link from grandchild to parent remains.
    EXPECT_EQ(grandchild->getParent(), a);
    EXPECT_EQ(a->getReferenceCount(), 1);
    EXPECT_EQ(childNames(root.node), (std::vector<std::string>{"b", "c"}));
    // This is the last reference, so the node goes and takes its grandchild along.
    a->release();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"destroyed a", "destroyed grandchild"}));

    log.lines.clear();
    root->removeAllChildren();
    EXPECT_EQ(root->getChildCount(), 0u);
    // The children go in list order.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"destroyed b", "destroyed c"}));
}

TEST(BaseNode, SetParentAndRemoveFromParent)
{
    SLog log;
    SRoot first(new CTestNode("first"));
    SRoot second(new CTestNode("second"));
    CTestNode* node = new CTestNode("node");
    node->setParent(first.node);
    node->release(); // the list of first owns it now
    // The node survives the change of parent although the first list held its only reference; the
    // empty log below confirms it.
    node->setParent(second.node);
    EXPECT_EQ(first->getChildCount(), 0u);
    EXPECT_EQ(node->getParent(), second.node);
    EXPECT_EQ(node->getReferenceCount(), 1);
    EXPECT_TRUE(log.lines.empty());

    // Drops the last reference, so the pointer must not be used from here on.
    node->removeFromParent();
    EXPECT_EQ(second->getChildCount(), 0u);
    EXPECT_EQ(log.lines, std::vector<std::string>{"destroyed node"});

    // Without a parent there is nothing to leave.
    SRoot alone(new CTestNode("alone"));
    alone->removeFromParent();
    alone->setParent(nullptr);
    EXPECT_EQ(alone->getReferenceCount(), 1);
}

TEST(BaseNode, FindChildSearchesToTheGivenDepth)
{
    // root -> a -> b -> c, and root -> d; a second "b" sits under d, later in the tree.
    SRoot root(new CTestNode("root"));
    // Depth counts levels below the start: 1 covers the direct children, and c, three levels down,
    // needs 3. Both 0 and -1 search without limit, while -2 finds nothing. The starting node
    // itself is not a candidate, so "root" is not found.
    CTestNode* a = childOf(root.node, "a");
    CTestNode* b = childOf(a, "b");
    CTestNode* c = childOf(b, "c");
    CTestNode* d = childOf(root.node, "d");
    childOf(d, "b");

    const struct
    {
        const char* name;
        s32 depth;
        CBaseNode* expected;
    } rows[] = {
        {"a", 1, a},        {"d", 1, d},         {"b", 1, nullptr},     {"b", 2, b},
        {"c", 2, nullptr},  {"c", 3, c},         {"c", 0, c},           {"c", -1, c},
        {"c", -2, nullptr}, {"zz", -1, nullptr}, {"root", -1, nullptr},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(std::string(row.name) + " at depth " + std::to_string(row.depth));
        EXPECT_EQ(root->findChild(CNameId(row.name), row.depth), row.expected);
    }
    // The direct children are scanned before any subtree.
    CTestNode* late = childOf(root.node, "c");
    // The c below b would come first in a plain depth-first walk, but the new direct child wins
    // although it was added last.
    EXPECT_EQ(root->findChild(CNameId("c"), -1), late);
}

// ---- Transform and colour ----

void expectPoint(const core::CMatrix4& matrix, CVector3d point, f32 x, f32 y, f32 z)
{
    // Transforms the vector in place, which is why the point is taken by value.
    matrix.transformVect(point);
    EXPECT_NEAR(point.x, x, 1e-4f);
    EXPECT_NEAR(point.y, y, 1e-4f);
    EXPECT_NEAR(point.z, z, 1e-4f);
}

TEST(BaseNode, RelativeTransformationTurnsAndScalesAboutThePivot)
{
    SRoot node(new CTestNode("node"));
    node->setPosition(CVector3d(100, 50, 2));
    node->setPivotPoint(core::CVector2d(10, 20));
    node->setScale(CVector3d(2, 3, 1));
    setProperty(node.node, "Rotation", makePropertyData(CVector3d(0, 0, 90)));
    // Take the pivot off, scale, turn, then add the position. For (11, 20) that is (1, 0), then
    // (2, 0), then (0, 2), giving (100, 52). For (10, 21) it is (0, 1), then (0, 3), then (-3, 0),
    // giving (97, 50).
    const core::CMatrix4 matrix = node->getRelativeTransformation();
    // The pivot lands on the position; a point right of the pivot is turned a quarter down.
    expectPoint(matrix, CVector3d(10, 20, 0), 100, 50, 2);
    expectPoint(matrix, CVector3d(11, 20, 0), 100, 52, 2);
    expectPoint(matrix, CVector3d(10, 21, 0), 97, 50, 2);
}

TEST(BaseNode, ScaleWithinRoundingOfOneAddsNoScaleMatrix)
{
    SRoot node(new CTestNode("node"));
    node->setScale(CVector3d(1, 1.0000005f, 1));
    // The comparison is exact: 1.0000005f is a different float from 1.0f, so element 5 would show
    // it if the scale had been multiplied in.
    EXPECT_EQ(node->getRelativeTransformation()[5], 1.0f);
    EXPECT_TRUE(node->getRelativeTransformation().checkIdentity());
    node->setScale(CVector3d(1, 1.5f, 1));
    EXPECT_EQ(node->getRelativeTransformation()[5], 1.5f);
}

TEST(BaseNode, AbsoluteTransformationCombinesDownTheTree)
{
    SRoot root(new CTestNode("root"));
    root->setPosition(CVector3d(100, 50, 1));
    root->setScale(CVector3d(2, 2, 1));
    CTestNode* child = childOf(root.node, "child");
    child->setPosition(CVector3d(10, 10, 2));
    CTestNode* plain = childOf(child, "plain");

    // One call on the root also brings the descendants up to date and clears their marks.
    root->refreshTransform();
    EXPECT_FALSE(root->isTransformDirty());
    EXPECT_FALSE(child->isTransformDirty());
    // The parent's scale applies to the child's offset: 100 + 2 * 10 = 120, 50 + 2 * 10 = 70 and 1
    // + 2 = 3. The point (1, 1) adds another 2 to x and y.
    expectPoint(child->getAbsoluteTransformation(), CVector3d(0, 0, 0), 120, 70, 3);
    expectPoint(child->getAbsoluteTransformation(), CVector3d(1, 1, 0), 122, 72, 3);
    // An identity relative matrix takes the parent's as it is.
    expectPoint(plain->getAbsoluteTransformation(), CVector3d(1, 1, 0), 122, 72, 3);
    EXPECT_FALSE(child->getAbsoluteTransformation().hasIdentityFlag());

    // Under an identity parent the child's matrix is its relative one.
    root->setPosition(CVector3d(0, 0, 0));
    root->setScale(CVector3d(1, 1, 1));
    root->refreshTransform();
    expectPoint(child->getAbsoluteTransformation(), CVector3d(0, 0, 0), 10, 10, 2);

    // Setters mark, nothing recomputes until asked.
    child->setPositionZ(7);
    EXPECT_TRUE(child->isTransformDirty());
    // The z still reads 2, not the 7 just set, until a refresh runs.
    expectPoint(child->getAbsoluteTransformation(), CVector3d(0, 0, 0), 10, 10, 2);
}

TEST(BaseNode, AbsoluteColourIsTheProductOfTheTints)
{
    SRoot root(new CTestNode("root"));
    root->setTintColor(core::CColor(0x80FFFFFFu));
    CTestNode* child = childOf(root.node, "child");
    child->setTintColor(core::CColor(0xFF808080u));
    EXPECT_TRUE(child->isColorDirty());
    // Without a parent the root's absolute colour is its own tint; the same call then updates the
    // child.
    root->updateAbsoluteColor();
    EXPECT_EQ(root->getAbsoluteColor().color, 0x80FFFFFFu);
    // The expected value comes from modulate itself, so this test does not fix how the product is
    // rounded.
    EXPECT_EQ(child->getAbsoluteColor(), core::CColor(0x80FFFFFFu).modulate(core::CColor(0xFF808080u)));
    EXPECT_FALSE(child->isColorDirty());
}

// ---- Hit testing ----

TEST(BaseNode, PointsOnTheEdgesAreOutside)
{
    SRoot node(new CTestNode("node"));
    node->setPosition(CVector3d(10, 20, 0));
    // With the position at (10, 20) the area runs from 10 to 110 in x and from 20 to 70 in y. The
    // rows test one point on each side, with both limits excluded.
    node->setBounds(CVector3d(100, 50, 0));
    node->refreshTransform();
    const struct
    {
        f32 x, y;
        bool inside;
    } rows[] = {
        {60, 45, true},  {10, 45, false},      {110, 45, false}, {60, 20, false},
        {60, 70, false}, {10.5f, 20.5f, true}, {5, 45, false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.x) + ", " + std::to_string(row.y));
        EXPECT_EQ(node->isPointInside(CVector3d(row.x, row.y, 0)), row.inside);
    }
    // The point is inside, but this node is not drawable, so it does not count as hit.
    EXPECT_FALSE(node->isHit(CVector3d(60, 45, 0)));

    // A node scaled to nothing has no inside.
    node->setScale(CVector3d(0, 0, 0));
    node->refreshTransform();
    // The point is the node's own position, onto which the whole area has collapsed.
    EXPECT_FALSE(node->isPointInside(CVector3d(10, 20, 0)));
}

TEST(BaseNode, GetNodeAtAsksTheChildrenInListOrder)
{
    // No bounds are set here, so the test relies on the default area: it contains (50, 50) but not
    // (250, 50). Moving inner by 200 makes it the one node at the second point.
    SRoot root(new CTestNode("root"));
    CTestNode* first = childOf(root.node, "first", true);
    CTestNode* second = childOf(root.node, "second", true);
    CTestNode* inner = childOf(second, "inner", true);
    inner->setPosition(CVector3d(200, 0, 0));
    root->refreshTransform();
    const CVector3d overlap(50, 50, 0);
    const CVector3d onlyInner(250, 50, 0);

    // A plain node is found only through its children.
    EXPECT_EQ(root->getNodeAt(overlap), first);
    // Inner is found although the point lies outside its parent's own area, so children are asked
    // regardless of the parent's bounds.
    EXPECT_EQ(root->getNodeAt(onlyInner), inner);
    EXPECT_EQ(root->getNodeAt(CVector3d(500, 500, 0)), nullptr);

    first->setVisible(false);
    // An invisible node is passed over, and the search goes on with its next sibling.
    EXPECT_EQ(root->getNodeAt(overlap), second);
    // A node that cannot be hit hides its subtree.
    second->setCanBeHit(false);
    EXPECT_EQ(root->getNodeAt(onlyInner), nullptr);
    second->setCanBeHit(true);
    root->setVisible(false);
    EXPECT_EQ(root->getNodeAt(onlyInner), nullptr);
}

// ---- Drawing ----

TEST(BaseNode, CollectRenderablesWalksTheVisibleTree)
{
    SRoot root(new CTestNode("root"));
    CTestNode* a = childOf(root.node, "a", true);
    childOf(a, "a1", true);
    CTestNode* hidden = childOf(root.node, "hidden", true);
    hidden->setVisible(false);
    CTestNode* group = childOf(root.node, "group");
    // A clipping group enters the list as one entry and keeps its children to itself, because it
    // draws them in its own render. So "clipped" is missing below, and a group without children
    // adds no entry.
    setChildrenClipped(group, true);
    group->setPosition(CVector3d(0, 0, 4));
    childOf(group, "clipped", true);
    CTestNode* emptyGroup = childOf(root.node, "emptyGroup");
    setChildrenClipped(emptyGroup, true);

    RenderList list;
    root->collectRenderables(list);
    std::vector<std::string> names;
    for (u32 i = 0; i < list.size(); ++i)
        names.push_back(static_cast<CTestNode*>(list[i].node)->label);
    EXPECT_EQ(names, (std::vector<std::string>{"a", "a1", "group"}));
    // A null key sets a group's entry apart from those of textured drawables, and its depth is the
    // group's own z.
    EXPECT_EQ(list[2].batchKey, nullptr);
    EXPECT_EQ(list[2].depth, 4.0f);
    // Collecting also refreshes transform and colour, so no separate refresh is needed before
    // drawing.
    EXPECT_FALSE(group->isTransformDirty());
    EXPECT_FALSE(group->isColorDirty());

    RenderList none;
    root->setVisible(false);
    root->collectRenderables(none);
    EXPECT_EQ(none.size(), 0u);
}

TEST(BaseNode, RenderEntriesOrderByDepthThenTexture)
{
    // Depth decides first; at equal depth the lower key address comes first, 0x1000 before 0x2000,
    // and the null key of a group before both.
    SRenderEntry low{nullptr, reinterpret_cast<video::ITexture*>(0x2000), 1.0f};
    SRenderEntry high{nullptr, reinterpret_cast<video::ITexture*>(0x1000), 2.0f};
    SRenderEntry lowOtherTexture{nullptr, reinterpret_cast<video::ITexture*>(0x1000), 1.0f};
    SRenderEntry group{nullptr, nullptr, 1.0f};
    EXPECT_TRUE(low < high);
    EXPECT_FALSE(high < low);
    EXPECT_TRUE(lowOtherTexture < low);
    EXPECT_TRUE(group < lowOtherTexture);
    // An entry must not come before itself, as sorting needs a strict order.
    EXPECT_FALSE(low < low);
}

// Records the clip state changes and the batches the quad batcher draws.
class CClipRecordingDriver : public video::CNullVideoDriver
{
public:
    CClipRecordingDriver() : video::CNullVideoDriver(core::CDimension2d(800, 600), 32, nullptr) {}
    void setScissorRect(const core::CRect<s32>& area) override
    {
        logLine("clip " + std::to_string(area.x1) + "," + std::to_string(area.y1) + "," +
                std::to_string(area.x2) + "," + std::to_string(area.y2));
    }
    void setScissorEnabled(bool enable) override { logLine(enable ? "clip on" : "clip off"); }
    void drawPrimitives(const void*, u32, const void*, u32 primitiveCount, s32, s32, s32) override
    {
        // Each quad is drawn as two triangles, so half the primitive count is the number of quads.
        logLine("draw " + std::to_string(primitiveCount / 2) + " quads");
    }
};

TEST(BaseNode, ClippingGroupDrawsItsChildrenInsideItsRectangle)
{
    SLog log;
    CClipRecordingDriver* driver = new CClipRecordingDriver();
    {
        SRoot group(new CTestNode("group"));
        setChildrenClipped(group.node, true);
        // The fractions show how the clip is rounded: the edges 10.7, 20.2, 110.7 and 70.2 are cut
        // to 10, 20, 110 and 70.
        group->setPosition(CVector3d(10.7f, 20.2f, 0));
        group->setBounds(CVector3d(100, 50, 0));
        childOf(group.node, "a", true);
        childOf(group.node, "b", true);
        // Render is called directly here, without the collecting step that would otherwise refresh
        // the group.
        group->refreshTransform();

        // A quad of the drawing before the group is drawn before the clip starts.
        const video::SRenderMaterial material;
        const core::CVector2d p(0, 0);
        // Stays pending in the batcher until the group flushes it. If it were flushed later, it
        // would be cut off by the group's rectangle.
        driver->getQuadBatcher()->addQuad(&material, p, p, p, p, p, p, p, p, 0.0f, core::CColor(0xFFFFFFFFu));
        group->render(driver, nullptr);
        // The group's own quads are drawn while the clip is on.
        EXPECT_EQ(log.lines, (std::vector<std::string>{"draw 1 quads", "clip 10,20,110,70", "clip on",
                                                       "render a", "render b", "draw 2 quads", "clip off"}));

        // Without clipping, or without children, render draws nothing.
        log.lines.clear();
        setChildrenClipped(group.node, false);
        group->render(driver, nullptr);
        SRoot empty(new CTestNode("empty"));
        setChildrenClipped(empty.node, true);
        empty->render(driver, nullptr);
        setChildrenClipped(group.node, true);
        // A null driver is accepted even for a group that would clip and draw.
        group->render(nullptr, nullptr);
        EXPECT_TRUE(log.lines.empty());
    }
    driver->release();
}

// ---- Copies ----

TEST(BaseNode, CloneCopiesTheNodeAndItsListedChildren)
{
    SLog log;
    SRoot source(new CBaseNode(content::SContentKey(nullptr, u"scenes/menu.kscn"), nullptr, nullptr));
    // The properties get unusual values here because the comparison below can only notice a lost
    // property when its value differs from the default.
    source->setName(CNameId("menu"));
    source->setPosition(CVector3d(1, 2, 3));
    source->setScale(CVector3d(2, 2, 1));
    source->setBounds(CVector3d(30, 40, 0));
    source->setPivotPoint(core::CVector2d(4, 5));
    source->setTintColor(core::CColor(0x11223344u));
    source->setVisible(false);
    source->setCanBeHit(false);
    setProperty(source.node, "Rotation", makePropertyData(CVector3d(0, 0, 30)));
    setProperty(source.node, "AlignmentX", makePropertyData(3));
    setProperty(source.node, "DefaultState", makePropertyData("Idle"));
    setProperty(source.node, "ChildrenClipped", makePropertyData(true));
    setProperty(source.node, "DebugDataVisible", makePropertyData(true));
    setProperty(source.node, "BubbleAnimStateEvents", makePropertyData(true));
    // Gives the source a computed absolute matrix, so that the copy's matrix can be compared with
    // it further down.
    source->refreshTransform();
    childOf(source.node, "listed");
    CTestNode* detached = new CTestNode("detached");
    detached->setDetachedChild(true);
    source->addChild(detached);

    CBaseNode* copy = source->clone(nullptr, fakeManager(3));
    // The caller owns this reference, since no parent holds the copy.
    EXPECT_EQ(copy->getReferenceCount(), 1);
    EXPECT_EQ(copy->getParent(), nullptr);
    EXPECT_EQ(copy->getContentKey().nameId, source->getContentKey().nameId);
    // Walks the whole table and compares values as text, so a property added to the table later is
    // compared without a change here. Give it a value above as well.
    for (u32 i = 0; i < source->getPropertyAccessors().size(); ++i)
    {
        const SPropertyAccessor& accessor = source->getPropertyAccessors()[i];
        SCOPED_TRACE(text(accessor.name));
        EXPECT_EQ(text(accessor.getter(copy)->toString()), text(accessor.getter(source.node)->toString()));
    }
    EXPECT_EQ(copy->getAbsoluteTransformation()[12], source->getAbsoluteTransformation()[12]);
    EXPECT_EQ(copy->getAbsoluteTransformation().hasIdentityFlag(),
              source->getAbsoluteTransformation().hasIdentityFlag());
    // The detached child is left out of the copy, as it is not in the source's list.
    ASSERT_EQ(childNames(copy), std::vector<std::string>{"listed"});
    // CTestNode does not override clone, so its copy is a plain base node and loses label and
    // drawable.
    EXPECT_EQ(text(copy->getChild(0)->getClassName()), u"BaseNode");

    // The content part hands out a clone without parent.
    content::IContentObject* asContent = source->cloneAsContent();
    ASSERT_NE(asContent, nullptr);
    EXPECT_EQ(asContent->getContentType(), source->getContentType());
    EXPECT_EQ(asContent->getReferenceCount(), 1);
    asContent->release();

    // A clone made under a parent belongs to the parent's list alone.
    SRoot parent(new CTestNode("parent"));
    CBaseNode* owned = source->clone(parent.node, nullptr);
    EXPECT_EQ(owned->getParent(), parent.node);
    // Unlike the copy without a parent, this one leaves the caller no reference of its own, so the
    // caller must not release it.
    EXPECT_EQ(owned->getReferenceCount(), 1);
    log.lines.clear();
    parent->removeAllChildren();
    // The copy of "listed" is a plain node: only the test nodes announce their end.
    EXPECT_TRUE(log.lines.empty());

    copy->release();
    // Both references, from creation and from addChild, are dropped here, as the source does not
    // list the node.
    detached->release();
    detached->release();
}

// ---- Events ----

// Answers every event it is offered with a fixed result, noting who was asked.
class CRecordingHandler : public IEventHandler
{
public:
    CRecordingHandler(std::string label, bool answer) : label(std::move(label)), answer(answer) {}
    bool onEvent(CEvent*) override
    {
        // Logged before answering, so a handler that ends the walk still shows up in the log.
        logLine(label);
        return answer;
    }
    std::string label;
    bool answer;
};

TEST(BaseNode, EventWalksFollowTheTreeAndTheMasks)
{
    SLog log;
    SRoot root(new CTestNode("root"));
    CTestNode* first = childOf(root.node, "first");
    CTestNode* second = childOf(root.node, "second");
    CTestNode* leaf = childOf(second, "leaf");
    CRecordingHandler rootHandler("root", false), firstHandler("first", false),
        secondHandler("second", false), leafHandler("leaf", false);
    // The handlers are passed by address and live on the stack, so no event may be sent through
    // these nodes once the handlers are gone.
    root->addPreHandler(&rootHandler);
    first->addPreHandler(&firstHandler);
    second->addPreHandler(&secondHandler);
    leaf->addPreHandler(&leafHandler);

    // One event serves all the walks below and is released once at the end.
    CEventSceneStateStart* event = new CEventSceneStateStart(nullptr, CNameId("Normal"));
    // Children-first from the last child, its subtree first.
    EXPECT_FALSE(root->dispatch(EVENT_PHASE_CHILDREN_THEN_SELF, event));
    EXPECT_EQ(log.lines, (std::vector<std::string>{"leaf", "second", "first", "root"}));

    log.lines.clear();
    // The climb passes through ancestors alone, so the sibling "first" is not asked.
    EXPECT_FALSE(leaf->dispatch(EVENT_PHASE_SELF_THEN_PARENT, event));
    EXPECT_EQ(log.lines, (std::vector<std::string>{"leaf", "second", "root"}));

    // A parent whose mask refuses the category ends the climb; a child that refuses is skipped.
    log.lines.clear();
    second->setCategoryMask(EVENT_CATEGORY_DEVICE);
    EXPECT_FALSE(leaf->dispatch(EVENT_PHASE_SELF_THEN_PARENT, event));
    EXPECT_FALSE(root->dispatch(EVENT_PHASE_SELF_THEN_CHILDREN, event));
    // The log covers both walks. The climb asks leaf and ends at second, before root. The walk
    // down asks root, skips second together with its leaf, and goes on to first.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"leaf", "root", "first"}));

    // The first that handles it stops the walk.
    log.lines.clear();
    // Puts back the default mask, so that the walk can reach leaf again.
    second->setCategoryMask(0x1023);
    leafHandler.answer = true;
    // Leaf comes first in this order, so its true answer keeps second, first and root from being
    // asked.
    EXPECT_TRUE(root->dispatch(EVENT_PHASE_CHILDREN_THEN_SELF, event));
    EXPECT_EQ(log.lines, std::vector<std::string>{"leaf"});
    event->release();
}

TEST(BaseNode, TableMapsTheNodeEventsAndAnswersFalse)
{
    const CEventHandlerTable& table = CBaseNode::getEventTable();
    for (s32 id : {42, 43, 44, 74, 75, 76, 77, 80, 84})
        EXPECT_NE(table.lookup(id), nullptr) << id;
    // Together with the lookups this shows that the table holds these nine ids and no more.
    EXPECT_EQ(table.size(), 9u);

    SRoot node(new CTestNode("node"));
    CEvent* events[] = {new CEventSceneAttach(nullptr),
                        new CEventSceneTemplatesChange(nullptr),
                        new CEventSceneAnimatorFinish(nullptr, 0, false),
                        new CEventSceneStateStart(nullptr, CNameId("A")),
                        new CEventSceneStateFinish(nullptr, CNameId("A"), false),
                        new CEventSceneNotifyStateFinish(node.node, CNameId("A")),
                        new CEventSceneNotifyGroupStateFinish(node.node, CNameId("A"))};
    for (CEvent* event : events)
    {
        // A false answer leaves the event open to other handlers, so the base node must not claim
        // these even though its table maps them.
        EXPECT_FALSE(node->onEvent(event)) << event->getTypeId();
        event->release();
    }
}

} // namespace
