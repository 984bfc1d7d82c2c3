#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/scene/SceneTestSupport.h"
#include "tests/engine/scene/StateTestSupport.h"

// Controls inside a scene shown by a scene manager: clicks that end in the scene's press
// notification, templates instanced from the manager's collection, and templates that would
// instance themselves.

using namespace krv;
using namespace krv::scene;
using krv::core::CNameId;
using krv::core::CString;
using krv::core::CStringW;
using krv::test::nodeElement;

namespace
{

CNameId id(const char* text)
{
    return CNameId(CString(text));
}

// Takes a point inside its bounds: what a sprite is to the hit tests, without an image.
class CHitNode : public CBaseNode
{
public:
    using CBaseNode::CBaseNode;
    bool isHit(const core::CVector3d& point) const override { return isPointInside(point); }
    // Templates are instanced as copies.
    CBaseNode* clone(CBaseNode* parent, CSceneManager* sceneManager) override
    {
        CHitNode* copy =
            new CHitNode(contentKey, parent, sceneManager != nullptr ? sceneManager : getSceneManager());
        copy->copyFrom(this, sceneManager);
        if (parent != nullptr)
            copy->release();
        return copy;
    }
};

std::string templateName(const std::string& name)
{
    return "<string Name=\"TemplateName\" Value=\"" + name + "\"/>";
}

// Notes "type subject" for every interaction notification that reaches the node it is attached to.
class CNotifyRecorder : public IEventHandler
{
public:
    explicit CNotifyRecorder(std::vector<std::string>& log) : m_log(log) {}

    bool onEvent(CEvent* event) override
    {
        const s32 type = event->getTypeId();
        CBaseNode* subject = nullptr;
        if (type == 53)
            subject = static_cast<CEventSceneNotifyPressedSet*>(event)->newNode;
        else if (type == 55)
            subject = static_cast<CEventSceneNotifyPressedKill*>(event)->oldNode;
        else if (type == 57)
            subject = static_cast<CEventSceneNotifyHoverSet*>(event)->newNode;
        else if (type == 59)
            subject = static_cast<CEventSceneNotifyHoverKill*>(event)->oldNode;
        else if (type == 61)
            subject = static_cast<CEventSceneNotifyFocusSet*>(event)->newNode;
        else if (type == 63)
            subject = static_cast<CEventSceneNotifyFocusKill*>(event)->oldNode;
        else if (type == 65)
            subject = static_cast<CEventSceneNotifyPressPreview*>(event)->node;
        else if (type == 67)
            subject = static_cast<CEventSceneNotifyPress*>(event)->node;
        else
            return false;
        m_log.push_back(std::to_string(type) + " " + test::nameOf(subject->getName()));
        return false;
    }

private:
    std::vector<std::string>& m_log;
};

class ControlNodeSceneTest : public test::SceneManagerFixture
{
protected:
    void SetUp() override
    {
        test::SceneManagerFixture::SetUp();
        factory->registerNodeClass(u"HitNode", &test::createNode<CHitNode>);

        fileSystem->add(
            u"templates.kscn",
            nodeElement(
                "TemplateCollectionNode", "Templates",
                nodeElement("BaseNode", "Button", nodeElement("HitNode", "face"),
                            "<vector3d Name=\"Bounds\" Value=\"60;30;0\"/>") +
                    // Holds a control that names the template it is in.
                    nodeElement("BaseNode", "Loop",
                                nodeElement("ControlNode", "inner", "", templateName("Loop"))) +
                    // Two templates that name each other through their controls.
                    nodeElement("BaseNode", "Ping",
                                nodeElement("ControlNode", "toPong", "", templateName("Pong"))) +
                    nodeElement("BaseNode", "Pong",
                                nodeElement("ControlNode", "toPing", "", templateName("Ping"))) +
                    // Uses the button template twice: nesting without a cycle.
                    nodeElement("BaseNode", "Pair",
                                nodeElement("ControlNode", "left", "", templateName("Button")) +
                                    nodeElement("ControlNode", "right", "", templateName("Button")))));
        const std::string screen = "<vector3d Name=\"Bounds\" Value=\"800;600;0\"/>";
        fileSystem->add(u"menu.kscn",
                        nodeElement("SceneNode", "Menu",
                                    nodeElement("ControlNode", "Ok", "", templateName("Button")) +
                                        nodeElement("ControlNode", "Cancel", "",
                                                    templateName("Button") +
                                                        "<vector3d Name=\"Position\" Value=\"0;100;0\"/>"),
                                    screen));
    }

    void TearDown() override
    {
        if (templates != nullptr)
            templates->release();
        test::SceneManagerFixture::TearDown();
    }

    void loadTemplates()
    {
        content::IContentObject* object =
            contentManager->getContent(content::ECT_SCENE_NODE, CStringW(u"templates.kscn"), false);
        templates = nodeCast<CTemplateCollectionNode>(dynamic_cast<CBaseNode*>(object));
        ASSERT_NE(templates, nullptr);
        manager->setTemplateCollection(templates);
    }

    // The menu shown and arrived, with a recorder on it.
    CSceneNode* showMenu()
    {
        CSceneNode* menu = loadScene(u"menu.kscn");
        EXPECT_NE(menu, nullptr);
        CNotifyRecorder* recorder = new CNotifyRecorder(notes);
        recorders.push_back(recorder);
        menu->addPreHandler(recorder);
        EXPECT_TRUE(manager->setScene(menu, id("NoTransTo")));
        menu->release();
        update(20, 3);
        // What drawing a frame does before the clicks: the absolute positions are brought up to date.
        manager->refreshTransform();
        notes.clear();
        return menu;
    }

    std::string takeNotes()
    {
        const std::string text = test::joinLog(notes);
        notes.clear();
        return text;
    }

    CTemplateCollectionNode* templates = nullptr;
    std::vector<std::string> notes;
};

} // namespace

TEST_F(ControlNodeSceneTest, AClickEndsInThePressNotificationAtTheScene)
{
    loadTemplates();
    CSceneNode* menu = showMenu();
    CControlNode* ok = nodeCast<CControlNode>(menu->findChild(id("Ok"), 1));
    CControlNode* cancel = nodeCast<CControlNode>(menu->findChild(id("Cancel"), 1));
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(cancel, nullptr);
    // The template gave each button its look: hit through the template only.
    ASSERT_NE(ok->getTemplateRoot(), nullptr);
    EXPECT_EQ(ok->getTemplateRoot()->getChildCount(), 1u);
    EXPECT_EQ(ok->getTemplateRoot()->getBounds(), core::CVector3d(60.0f, 30.0f, 0.0f));
    EXPECT_EQ(ok->getChildCount(), 0u);

    // Down and up over Ok: nothing arrives before the next update.
    EXPECT_TRUE(device->send(new CEventInputMouseLeftDown(10, 10)));
    device->send(new CEventInputMouseLeftUp(10, 10));
    EXPECT_FALSE(ok->isPressPending());
    EXPECT_EQ(takeNotes(), "");
    update(20);
    // In posting order: Ok pressed, Cancel's focus gone, Ok's focus, the preview and the press.
    EXPECT_EQ(takeNotes(), "53 Ok 63 Cancel 61 Ok 65 Ok 67 Ok");
    EXPECT_TRUE(ok->hasFocus());
    EXPECT_FALSE(cancel->hasFocus());

    // A click on the second button, then one beside both.
    click(10, 110);
    update(20);
    EXPECT_NE(takeNotes().find("67 Cancel"), std::string::npos);
    click(300, 300);
    update(20);
    EXPECT_EQ(takeNotes().find("67"), std::string::npos);
}

TEST_F(ControlNodeSceneTest, ControlsInstanceTheirTemplatesWhenTheCollectionArrives)
{
    CSceneNode* menu = showMenu();
    CControlNode* ok = nodeCast<CControlNode>(menu->findChild(id("Ok"), 1));
    ASSERT_NE(ok, nullptr);
    // No collection yet: no look, and no hit.
    EXPECT_TRUE(ok->getTemplateRoot() == nullptr || ok->getTemplateRoot()->getChildCount() == 0);
    EXPECT_FALSE(click(10, 10));

    loadTemplates();
    manager->refreshTransform();
    EXPECT_TRUE(click(10, 10));
    ASSERT_NE(ok->getTemplateRoot(), nullptr);
    EXPECT_EQ(ok->getTemplateRoot()->getChildCount(), 1u);
    EXPECT_EQ(ok->getTemplateRoot()->getParent(), ok);
    EXPECT_TRUE(ok->getTemplateRoot()->isDetachedChild());

    // Templates inside templates: each inner control instances its own.
    ok->setTemplateName(id("Pair"));
    CControlNode* root = ok->getTemplateRoot();
    ASSERT_EQ(root->getChildCount(), 2u);
    for (u32 i = 0; i < 2; ++i)
    {
        CControlNode* inner = nodeCast<CControlNode>(root->getChild(i));
        ASSERT_NE(inner, nullptr);
        ASSERT_NE(inner->getTemplateRoot(), nullptr);
        EXPECT_EQ(inner->getTemplateRoot()->getChildCount(), 1u);
    }

    // A copy of the control carries a copy of its template.
    CBaseNode* copy = ok->clone(nullptr, nullptr);
    CControlNode* copied = nodeCast<CControlNode>(copy);
    ASSERT_NE(copied->getTemplateRoot(), nullptr);
    EXPECT_NE(copied->getTemplateRoot(), root);
    EXPECT_EQ(copied->getTemplateRoot()->getChildCount(), 2u);
    copy->release();

    // No name empties the template root.
    ok->setTemplateName(CNameId());
    EXPECT_EQ(ok->getTemplateRoot()->getChildCount(), 0u);
}

TEST_F(ControlNodeSceneTest, ATemplateThatNamesItselfIsNotInstancedInsideItself)
{
    loadTemplates();
    CSceneNode* menu = showMenu();
    CControlNode* ok = nodeCast<CControlNode>(menu->findChild(id("Ok"), 1));
    ASSERT_NE(ok, nullptr);

    struct SCase
    {
        const char* name;
        const char* innerName;
        const char* message;
    };
    const SCase cases[] = {
        {"Loop", "inner", "Template \"Loop\" holds a control that names it again"},
        {"Ping", "toPong", "Template \"Ping\" holds a control that names it again"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        test::CLogLines logLines;
        ok->setTemplateName(id(c.name));
        const std::string lines = logLines.take();
        EXPECT_NE(lines.find(std::string("ERR: ") + c.message), std::string::npos) << lines;

        // One level of the template is there; the repeated one is left empty.
        CControlNode* root = ok->getTemplateRoot();
        ASSERT_EQ(root->getChildCount(), 1u);
        CControlNode* inner = nodeCast<CControlNode>(root->getChild(0));
        ASSERT_NE(inner, nullptr);
        EXPECT_EQ(inner->getName(), id(c.innerName));
        ASSERT_NE(inner->getTemplateRoot(), nullptr);
        if (std::string(c.name) == "Loop")
        {
            EXPECT_EQ(inner->getTemplateRoot()->getChildCount(), 0u);
        }
        else
        {
            // Ping > toPong instances Pong > toPing, whose Ping is the repeat.
            CControlNode* pong = inner->getTemplateRoot();
            ASSERT_EQ(pong->getChildCount(), 1u);
            CControlNode* toPing = nodeCast<CControlNode>(pong->getChild(0));
            ASSERT_NE(toPing, nullptr);
            EXPECT_EQ(toPing->getTemplateRoot()->getChildCount(), 0u);
        }
    }

    // Afterwards the same control instances an ordinary template as before.
    ok->setTemplateName(id("Button"));
    EXPECT_EQ(ok->getTemplateRoot()->getChildCount(), 1u);
}

// Taken out of the manager's tree, every node of a scene forgets the manager, the nodes of
// template roots (detached children) included: the scene may outlive the manager.
TEST_F(ControlNodeSceneTest, RemovedScenesTemplateRootsForgetTheManager)
{
    loadTemplates();
    for (const bool all : {false, true})
    {
        SCOPED_TRACE(all);
        CSceneNode* menu = showMenu();
        menu->addReference();
        CControlNode* ok = nodeCast<CControlNode>(menu->findChild(id("Ok"), 1));
        ASSERT_NE(ok, nullptr);
        ok->setTemplateName(id("Pair"));
        CControlNode* root = ok->getTemplateRoot();
        ASSERT_NE(root, nullptr);
        ASSERT_EQ(root->getSceneManager(), manager);
        ASSERT_EQ(root->getChildCount(), 2u);
        CControlNode* inner = nodeCast<CControlNode>(root->getChild(0));
        ASSERT_NE(inner, nullptr);
        ASSERT_NE(inner->getTemplateRoot(), nullptr);

        // Taken out by hand: the scheduler first, as the manager's own removal does.
        manager->removeSceneTaskScheduler(menu);
        if (all)
            manager->removeAllChildren();
        else
            manager->removeChild(menu);
        CBaseNode* const nodes[] = {root, root->getChild(0), inner->getTemplateRoot(),
                                    inner->getTemplateRoot()->getChild(0)};
        for (CBaseNode* node : nodes)
        {
            EXPECT_EQ(node->getSceneManager(), nullptr) << test::nameOf(node->getName());
            EXPECT_EQ(node->getScene(), nullptr) << test::nameOf(node->getName());
        }
        menu->release();
    }
}
