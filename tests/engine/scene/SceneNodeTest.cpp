/*
 * Checks scene nodes by themselves and under a manager: their class ids and property table against
 * those of a plain control, the names of the transition states, what a clone leaves out, and when
 * a scene's states are animated. Tests of plain data build nodes directly and need no device.
 * Those that need a scheduler or a previous scene use the manager fixture, because a scene gets
 * them here by entering a manager.
 */
#include <gtest/gtest.h>

#include "engine/properties/PropertyCollection.h"
#include "engine/properties/PropertyTypes.h"
#include "tests/engine/scene/SceneTestSupport.h"

using namespace krv;
using namespace krv::scene;
using krv::core::CNameId;
using krv::core::CString;
using krv::core::CStringW;

namespace
{

// The scene starts without parent or manager, so the caller owns the reference and has to release
// it.
CSceneNode* newScene()
{
    return new CSceneNode(content::SContentKey(), nullptr, nullptr);
}

using SceneNodeTest = test::SceneManagerFixture;

} // namespace

TEST(SceneNode, ClassInformationAndTheControlsPropertyTable)
{
    CSceneNode* scene = newScene();
    EXPECT_EQ(scene->getClassId(), 6);
    EXPECT_EQ(scene->getClassName(), CStringW(u"SceneNode"));
    EXPECT_EQ(scene->getTypeName(), CStringW(u"SceneNode"));
    // The kind check goes up the class chain and not down: 6 is the scene itself, 7 the message
    // box derived from it.
    EXPECT_TRUE(scene->isKindOf(6));
    EXPECT_TRUE(scene->isKindOf(5));
    EXPECT_TRUE(scene->isKindOf(0));
    EXPECT_FALSE(scene->isKindOf(7));
    EXPECT_EQ(nodeCast<CControlNode>(scene), scene);

    const PropertyAccessorTable& table = scene->getPropertyAccessors();
    CControlNode* control = new CControlNode(content::SContentKey(), nullptr, nullptr);
    const PropertyAccessorTable& controlTable = control->getPropertyAccessors();
    // A scene adds no property of its own. The fixed size and the name at 24 also catch a change
    // that reaches both tables alike.
    ASSERT_EQ(table.size(), controlTable.size());
    EXPECT_EQ(table.size(), 30u);
    EXPECT_EQ(table[24].name, controlTable[24].name);
    EXPECT_EQ(table[24].name, CString("TemplateName"));

    // It saves exactly what a control saves.
    scene->setPressMode(PRESS_MODE_UP);
    control->setPressMode(PRESS_MODE_UP);
    CPropertyCollection fromScene;
    CPropertyCollection fromControl;
    scene->serialize(&fromScene);
    control->serialize(&fromControl);
    EXPECT_EQ(fromScene.getCount(), fromControl.getCount());
    EXPECT_EQ(fromScene.getInt(CString("PressMode")), 2);
    control->release();

    CMessageBoxNode* box = new CMessageBoxNode(content::SContentKey(), nullptr, nullptr);
    EXPECT_EQ(box->getClassName(), CStringW(u"MessageBoxNode"));
    EXPECT_TRUE(box->isKindOf(7));
    EXPECT_TRUE(box->isKindOf(6));
    EXPECT_EQ(box->getResult(), 0);
    box->release();
    scene->release();
}

TEST(SceneNode, TransitionNamesAreInterned)
{
    EXPECT_EQ(CSceneNode::stateNavTo(), CNameId(CString("NavTo")));
    EXPECT_EQ(CSceneNode::stateNavFrom(), CNameId(CString("NavFrom")));
    EXPECT_EQ(CSceneNode::stateNavBackTo(), CNameId(CString("NavBackTo")));
    EXPECT_EQ(CSceneNode::stateNavBackFrom(), CNameId(CString("NavBackFrom")));
}

TEST_F(SceneNodeTest, ACloneHasNeitherSchedulerNorPreviousScene)
{
    CSceneNode* first = newScene();
    CSceneNode* scene = newScene();
    scene->setName(CNameId(CString("original")));
    // The constructor attaches the child to its parent, which then holds it, so the line below
    // drops only the creator's reference.
    new CBaseNode(content::SContentKey(), scene, nullptr);
    scene->getChild(0)->release();
    // No node here has any states, so both navigations can complete without an update.
    ASSERT_TRUE(manager->setScene(first, CNameId(CString("NoTransTo"))));
    ASSERT_TRUE(
        manager->navigate(first, scene, CNameId(CString("NoTransTo")), CNameId(CString("NoTransTo")), 0));
    ASSERT_NE(scene->getTaskScheduler(), nullptr);
    ASSERT_EQ(scene->getPreviousScene(), first);

    CBaseNode* copy = scene->clone(nullptr, nullptr);
    CSceneNode* sceneCopy = nodeCast<CSceneNode>(copy);
    ASSERT_NE(sceneCopy, nullptr);
    EXPECT_EQ(sceneCopy->getName(), scene->getName());
    EXPECT_EQ(sceneCopy->getChildCount(), 1u);
    // The original has a scheduler and a back link at this point, so null here proves that clone
    // leaves them out.
    EXPECT_EQ(sceneCopy->getTaskScheduler(), nullptr);
    EXPECT_EQ(sceneCopy->getPreviousScene(), nullptr);
    copy->release();

    CMessageBoxNode* box = new CMessageBoxNode(content::SContentKey(), nullptr, nullptr);
    CBaseNode* boxCopy = box->clone(nullptr, nullptr);
    // The clone has to be a message box again and not the plain scene that the base class would
    // make.
    EXPECT_EQ(boxCopy->getClassId(), 7);
    boxCopy->release();
    box->release();
    first->release();
    scene->release();
}

TEST_F(SceneNodeTest, StatesOfASceneRunOnItsSchedulerAndStartWithoutAnimationBeforeIt)
{
    fileSystem->add(u"fade.kscn",
                    test::nodeElement("SceneNode", "Fade", test::timedChild("panel", {{"Show", 100}})));
    CSceneNode* scene = loadScene(u"fade.kscn");
    ASSERT_NE(scene, nullptr);
    CBaseNode* panel = scene->getChild(0);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(getSceneTaskScheduler(scene), nullptr);

    // Outside a manager nothing runs the animators: the state starts and stays.
    scene->setSceneManager(nullptr, scene);
    panel->setState(CNameId(CString("Show")), nullptr, CNameId());
    // 200 ms is twice the length of Show, yet x stays at the first key frame.
    update(20, 10);
    EXPECT_EQ(panel->getPosition().x, 0.0f);

    ASSERT_TRUE(manager->setScene(scene, CNameId(CString("NoTransTo"))));
    scene->release();
    ASSERT_NE(scene->getTaskScheduler(), nullptr);
    EXPECT_EQ(getSceneTaskScheduler(scene), scene->getTaskScheduler());
    // The state is set again now that the scene has a scheduler; 200 ms run past the key frame at
    // 100 ms and leave x at its last value, 10.
    panel->setState(CNameId(CString("Show")), nullptr, CNameId());
    update(20, 10);
    EXPECT_EQ(panel->getPosition().x, 10.0f);
}
