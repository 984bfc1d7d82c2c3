/*
 * Checks the factory that turns class names into new nodes and animators. Most tests build a
 * factory of their own, create objects by name, compare their class ids and release them, since
 * the caller owns what it is given. Game classes are then registered beside the engine's to show
 * which registration wins, how the names are ordered and what unregistering removes. The last test
 * takes the shared factory from the engine services instead, and so does not release it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/EngineServices.h"
#include "engine/scene/Animator.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/SceneNode.h"
#include "engine/scene/TemplateCollectionNode.h"

using namespace krv;
using namespace krv::scene;
using krv::core::CString;
using krv::core::CStringW;

namespace
{

class CGameNode : public CBaseNode
{
public:
    static s32 staticTypeId() { return 1100; }
    using CBaseNode::CBaseNode;
    s32 getClassId() const override { return staticTypeId(); }
};

// Counts calls of createGameNode, so a test can show that a refused registration was not even
// tried. It is global and must be reset before use.
int g_gameNodesMade = 0;

CBaseNode* createGameNode(const content::SContentKey& key)
{
    ++g_gameNodesMade;
    return new CGameNode(key, nullptr, nullptr);
}

// Stands in for a competing KeyFrame creator. Because it returns null, getting an animator for
// that name proves that the engine's own creator was called.
CAnimator* createNoAnimator()
{
    return nullptr;
}

std::vector<std::string> classNames(const CNodeFactory* factory)
{
    core::CArray<CStringW> names;
    // The leftover entry proves that getNodeClassNames replaces the array's contents: if it only
    // appended, "stale" would head each list compared below.
    names.pushBack(CStringW(u"stale"));
    factory->getNodeClassNames(names);
    std::vector<std::string> result;
    for (u32 i = 0; i < names.size(); ++i)
        result.push_back(CString(names[i]).cStr());
    return result;
}

TEST(NodeFactoryTest, CreatesTheEngineClassesByTheirExactNames)
{
    CNodeFactory* factory = new CNodeFactory();
    const content::SContentKey key(nullptr, CStringW(u"scenes/x.kscn"));
    CBaseNode* node = factory->createNode(CStringW(u"BaseNode"), &key);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getClassId(), 0);
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_EQ(node->getSceneManager(), nullptr);
    EXPECT_EQ(node->getContentKey().nameId, key.nameId);
    node->release();

    node = factory->createNode(CStringW(u"BaseNode"), nullptr);
    ASSERT_NE(node, nullptr);
    // Without a key the node still gets made, with a content key whose name id is -1.
    EXPECT_EQ(node->getContentKey().nameId, -1);
    node->release();

    // Names must match exactly: another case, a trailing space or an empty name gives null, not a
    // fallback node.
    EXPECT_EQ(factory->createNode(CStringW(u"basenode"), &key), nullptr);
    EXPECT_EQ(factory->createNode(CStringW(u"BaseNode "), &key), nullptr);
    EXPECT_EQ(factory->createNode(CStringW(), &key), nullptr);
    // The scene graph's own classes.
    const struct
    {
        const char16_t* name;
        s32 classId;
    } classes[] = {{u"ControlNode", CControlNode::staticTypeId()},
                   {u"SceneNode", CSceneNode::staticTypeId()},
                   {u"TemplateCollectionNode", CTemplateCollectionNode::staticTypeId()}};
    for (const auto& c : classes)
    {
        node = factory->createNode(CStringW(c.name), &key);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->getClassId(), c.classId);
        node->release();
    }
    // The classes of the UI and particle subsystems are not registered until they exist.
    EXPECT_EQ(factory->createNode(CStringW(u"SpriteNode"), &key), nullptr);
    EXPECT_EQ(classNames(factory),
              (std::vector<std::string>{"BaseNode", "ControlNode", "SceneNode", "TemplateCollectionNode"}));
    factory->release();
}

TEST(NodeFactoryTest, CreatesANewAnimatorOfEachKindEachTime)
{
    CNodeFactory* factory = new CNodeFactory();
    const struct
    {
        const char16_t* name;
        s32 classId;
    } kinds[] = {{u"KeyFrame", 1}, {u"SetProps", 2}, {u"SetStates", 3}};
    for (const auto& kind : kinds)
    {
        CAnimator* first = factory->createAnimator(CStringW(kind.name), nullptr);
        CAnimator* second = factory->createAnimator(CStringW(kind.name), nullptr);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        // Both animators are still held here, so different addresses mean two separate objects.
        EXPECT_NE(first, second);
        EXPECT_EQ(first->getClassId(), kind.classId);
        EXPECT_EQ(first->getClassName(), CStringW(kind.name));
        // The factory keeps no reference: one release frees each.
        EXPECT_TRUE(first->release());
        EXPECT_TRUE(second->release());
    }
    // Node and animator names are looked up apart from each other: BaseNode is known to the
    // factory, but not as an animator.
    EXPECT_EQ(factory->createAnimator(CStringW(u"keyframe"), nullptr), nullptr);
    EXPECT_EQ(factory->createAnimator(CStringW(u"BaseNode"), nullptr), nullptr);
    factory->release();
}

TEST(NodeFactoryTest, FirstRegistrationOfANameStays)
{
    CNodeFactory* factory = new CNodeFactory();
    g_gameNodesMade = 0;
    // A game class under an engine name does not replace the engine's class.
    factory->registerNodeClass(CStringW(u"BaseNode"), &createGameNode);
    CBaseNode* node = factory->createNode(CStringW(u"BaseNode"), nullptr);
    EXPECT_EQ(node->getClassId(), 0);
    node->release();
    EXPECT_EQ(g_gameNodesMade, 0);

    factory->registerNodeClass(CStringW(u"GMapScene"), &createGameNode);
    // Registered after GMapScene yet listed before it below, so the list follows the names and not
    // the order of registration.
    factory->registerNodeClass(CStringW(u"AGameNode"), &createGameNode);
    node = factory->createNode(CStringW(u"GMapScene"), nullptr);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getClassId(), CGameNode::staticTypeId());
    node->release();
    // Names in the registry's order: the wide comparison, capitals before lower case.
    EXPECT_EQ(classNames(factory),
              (std::vector<std::string>{"AGameNode", "BaseNode", "ControlNode", "GMapScene", "SceneNode",
                                        "TemplateCollectionNode"}));

    factory->unregisterNodeClass(CStringW(u"GMapScene"));
    // Removing a name that was never registered changes nothing, as the list below shows.
    // AGameNode also stays, although it shares its create function with the removed GMapScene:
    // removal goes by name.
    factory->unregisterNodeClass(CStringW(u"NeverThere"));
    EXPECT_EQ(factory->createNode(CStringW(u"GMapScene"), nullptr), nullptr);
    EXPECT_EQ(classNames(factory), (std::vector<std::string>{"AGameNode", "BaseNode", "ControlNode",
                                                             "SceneNode", "TemplateCollectionNode"}));

    factory->registerAnimatorClass(CStringW(u"KeyFrame"), &createNoAnimator);
    CAnimator* animator = factory->createAnimator(CStringW(u"KeyFrame"), nullptr);
    ASSERT_NE(animator, nullptr);
    animator->release();
    factory->unregisterAnimatorClass(CStringW(u"KeyFrame"));
    EXPECT_EQ(factory->createAnimator(CStringW(u"KeyFrame"), nullptr), nullptr);
    factory->release();
}

TEST(NodeFactoryTest, TheEngineServicesHoldOneFactory)
{
    CNodeFactory* factory = CEngineServices::instance().getNodeFactory();
    ASSERT_NE(factory, nullptr);
    // A second request gives the same pointer, so whatever is registered through the services is
    // seen by all who ask there.
    EXPECT_EQ(CEngineServices::instance().getNodeFactory(), factory);
    CBaseNode* node = factory->createNode(CStringW(u"BaseNode"), nullptr);
    ASSERT_NE(node, nullptr);
    node->release();
}

} // namespace
