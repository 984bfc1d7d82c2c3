/*
 * Opens message boxes from templates over a menu scene and checks their texts, layout, clicks and
 * closing. The fixture registers the UI classes, builds two scene files from strings, gives the
 * templates to the manager and makes the menu the active scene. A test then opens a box by
 * template name and either reads its parts or clicks at screen points and steps time forward.
 * Presses seen by the box and events sent to the menu go into one shared log, which is emptied
 * between steps so that each check sees only its own events.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/ButtonNode.h"
#include "engine/ui/TextNode.h"
#include "engine/ui/UiRegistration.h"
#include "tests/engine/scene/SceneTestSupport.h"

using namespace krv;
using namespace krv::scene;
using krv::core::CNameId;
using krv::core::CString;
using krv::core::CStringW;
using krv::test::nodeElement;

namespace
{

std::string vector3d(const std::string& name, int x, int y)
{
    return "<vector3d Name=\"" + name + "\" Value=\"" + std::to_string(x) + ";" + std::to_string(y) +
           ";0\"/>";
}

// A button of the box at the place, clicked on over its 60 x 40 area (a text node takes hits over
// its rectangle).
std::string button(int x)
{
    // Only x varies. The button at 70 covers 70 to 130 across, which leaves gaps of 10 to its
    // neighbours at 0 and 140; the test of clicks beside the buttons aims at the first gap.
    return nodeElement("ButtonNode", "Button",
                       nodeElement("TextNode", "area", "", vector3d("Bounds", 60, 40)),
                       vector3d("Position", x, 50));
}

// Writes "<name>:<pressed node's name>" for every press notification that reaches the node.
class CPressRecorder : public IEventHandler
{
public:
    CPressRecorder(test::EventLog& log, std::string name) : m_log(log), m_name(std::move(name)) {}

    bool onEvent(CEvent* event) override
    {
        if (event->getTypeId() == CEventSceneNotifyPress::staticTypeId())
        {
            CBaseNode* node = static_cast<CEventSceneNotifyPress*>(event)->node;
            m_log.push_back(m_name + ":" + (node != nullptr ? node->getName().str().cStr() : "?"));
        }
        // False leaves the event unhandled, so after this pre-handler has logged the press it
        // still reaches the box, which has to turn it into a result.
        return false;
    }

private:
    test::EventLog& m_log;
    std::string m_name;
};

// Gives a box 100 ms of NavTo when it opens and 60 ms of NavBackFrom when it closes. A test has to
// step time past these before it checks the settled state.
const std::string kFrame = test::timedChild("frame", {{"NavTo", 100}, {"NavBackFrom", 60}});

class MessageBoxNodeTest : public test::SceneManagerFixture
{
protected:
    void SetUp() override
    {
        test::SceneManagerFixture::SetUp();
        ui::registerNodeClasses(*factory);
        fileSystem->add(u"menu.kscn",
                        nodeElement("SceneNode", "Menu",
                                    test::timedChild("panel", {{"NavTo", 100}}) +
                                        nodeElement("ControlNode", "Play", nodeElement("TextNode", "area")),
                                    vector3d("Bounds", 800, 600)));
        fileSystem->add(
            u"templates.kscn",
            nodeElement(
                "TemplateCollectionNode", "Templates",
                // Three result buttons; the title lies deeper than the template's top, and a
                // button nested deeper or a control of another class is no result button.
                nodeElement(
                    "BaseNode", "Box",
                    kFrame +
                        nodeElement("BaseNode", "header",
                                    nodeElement("TextNode", "TitleText", "", vector3d("Bounds", 200, 20))) +
                        nodeElement("TextNode", "BodyText", "", vector3d("Bounds", 200, 20)) + button(0) +
                        button(70) + button(140) +
                        nodeElement("BaseNode", "row", nodeElement("ButtonNode", "Button")) +
                        nodeElement("ControlNode", "Button",
                                    nodeElement("TextNode", "area", "", vector3d("Bounds", 10, 10))),
                    vector3d("Bounds", 200, 100)) +
                    // Parts of the wrong classes.
                    nodeElement("BaseNode", "Odd",
                                kFrame + nodeElement("BaseNode", "TitleText") +
                                    nodeElement("ButtonNode", "BodyText") + button(0),
                                vector3d("Bounds", 200, 100))));
        auto* templates = dynamic_cast<CTemplateCollectionNode*>(
            contentManager->getContent(content::ECT_SCENE_NODE, CStringW(u"templates.kscn"), false));
        ASSERT_NE(templates, nullptr);
        manager->setTemplateCollection(templates);
        // The test gives up its own reference only after the manager has been handed the
        // collection.
        templates->release();

        menu = loadScene(u"menu.kscn");
        ASSERT_NE(menu, nullptr);
        record(menu, "menu",
               {CEventSceneMessageBoxResult::staticTypeId(), CEventSceneNotifyPress::staticTypeId()});
        ASSERT_TRUE(manager->setScene(menu, CNameId()));
        // The menu pointer stays in use for the whole test although its reference is dropped here,
        // because the manager holds the scene. The release must therefore follow setScene.
        menu->release();
        update(20, 8);
        takeLog();
    }

    // Opens a box over the menu with a fixed title and body, the texts going to the buttons in
    // order. If the menu gives no box the result is null and no recorder is attached, so callers
    // assert it before use.
    CMessageBoxNode* showBox(const char* templateName, std::initializer_list<const char16_t*> texts)
    {
        core::CArray<CStringW> buttonTexts;
        for (const char16_t* text : texts)
        {
            buttonTexts.pushBack(CStringW(text));
        }
        CMessageBoxNode* box = menu->showMessageBox(CNameId(CString(templateName)), buttonTexts,
                                                    CStringW(u"Quit?"), CStringW(u"Sure?"));
        if (box != nullptr)
        {
            CPressRecorder* recorder = new CPressRecorder(log, "box");
            recorders.push_back(recorder);
            box->addPreHandler(recorder);
            box->updateAbsoluteTransformation();
        }
        return box;
    }

    // Reads the text from the part itself and not from the box's stored copy, so a text that was
    // stored but not passed on shows up. A part of neither class gives "?", which no test expects.
    static CStringW textOf(CBaseNode* part)
    {
        if (auto* text = nodeCast<CTextNode>(part))
        {
            return text->getText();
        }
        if (auto* realButton = nodeCast<CButtonNode>(part))
        {
            return realButton->getText();
        }
        return CStringW(u"?");
    }

    CSceneNode* menu = nullptr;
};

} // namespace

TEST_F(MessageBoxNodeTest, TheTemplateGivesTheTextPartsAndTheButtonsTheirTexts)
{
    // The box knows the UI's classes by their ids.
    EXPECT_EQ(CTextNode::staticTypeId(), CMessageBoxNode::TEXT_NODE_CLASS_ID);
    EXPECT_EQ(CButtonNode::staticTypeId(), CMessageBoxNode::BUTTON_NODE_CLASS_ID);
    CMessageBoxNode* box = showBox("Box", {u"Yes", u"No"});
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(textOf(box->getTitlePart()), CStringW(u"Quit?"));
    EXPECT_EQ(textOf(box->getBodyPart()), CStringW(u"Sure?"));
    ASSERT_EQ(box->getButtonCount(), 3u);
    EXPECT_EQ(textOf(box->getButton(0)), CStringW(u"Yes"));
    EXPECT_EQ(textOf(box->getButton(1)), CStringW(u"No"));
    // More buttons than texts: the third shows an empty text.
    EXPECT_EQ(textOf(box->getButton(2)), CStringW());

    // Texts set later reach the parts at once.
    box->setTitleText(CStringW(u"Leave?"));
    // One text for three buttons: the first becomes "A" and the second loses its earlier "No", so
    // a shorter list clears the buttons past its end.
    core::CArray<CStringW> texts;
    texts.pushBack(CStringW(u"A"));
    box->setButtonTexts(texts);
    EXPECT_EQ(textOf(box->getTitlePart()), CStringW(u"Leave?"));
    EXPECT_EQ(textOf(box->getButton(0)), CStringW(u"A"));
    EXPECT_EQ(textOf(box->getButton(1)), CStringW());
}

TEST_F(MessageBoxNodeTest, PartsOfAnotherClassLeaveTheTextsUnshownButStored)
{
    CMessageBoxNode* box = showBox("Odd", {u"Ok"});
    ASSERT_NE(box, nullptr);
    // In this template TitleText is a BaseNode and BodyText a ButtonNode: the names match, but the
    // classes rule both out.
    EXPECT_EQ(box->getTitlePart(), nullptr);
    EXPECT_EQ(box->getBodyPart(), nullptr);
    box->setBodyText(CStringW(u"Still here"));
    EXPECT_EQ(box->getTitleText(), CStringW(u"Quit?"));
    EXPECT_EQ(box->getBodyText(), CStringW(u"Still here"));
    ASSERT_EQ(box->getButtonCount(), 1u);
    EXPECT_EQ(textOf(box->getButton(0)), CStringW(u"Ok"));
}

TEST_F(MessageBoxNodeTest, AClickOnTheSecondButtonGivesResultOneToTheOwnerWithItsFocus)
{
    CMessageBoxNode* box = showBox("Box", {u"Yes", u"No", u"Later"});
    ASSERT_NE(box, nullptr);
    // Centred over the 800 x 600 menu.
    EXPECT_EQ(box->getPosition().x, 300.0f);
    // The box is 200 x 100, so x is (800 - 200) / 2 = 300 and y is (600 - 100) / 2 = 250.
    EXPECT_EQ(box->getPosition().y, 250.0f);
    update(20, 8);
    EXPECT_TRUE(box->hasFocus());
    EXPECT_FALSE(menu->hasFocus());

    // The control named "Button" that is no button is not a result button: its press is not the
    // box's.
    CBaseNode* other = box->getTemplateRoot()->getChild(box->getTemplateRoot()->getChildCount() - 1);
    // That control is the last child the template lists. The press is handed straight to the box,
    // without a click, so only the box's own choice of buttons is tested.
    CEventSceneNotifyPress* press = new CEventSceneNotifyPress(other);
    EXPECT_FALSE(box->onEvent(press));
    press->release();
    EXPECT_EQ(manager->getActiveScene(), box);
    takeLog();

    // The second button lies at 70 to 130 across, 50 to 90 down, in the box.
    EXPECT_TRUE(click(400, 320));
    // Less the box's corner at 300, 250, the click falls at 100, 70 inside the box, which is
    // within the second button.
    update(20);
    EXPECT_EQ(takeLog(), "box:Button");
    EXPECT_EQ(box->getResult(), 1);
    // The box closes through its 60 ms "NavBackFrom"; then the owner hears the result.
    update(20, 5);
    EXPECT_EQ(takeLog(), "menu:48=1");
    EXPECT_EQ(manager->getActiveScene(), menu);
    EXPECT_EQ(manager->getChildCount(), 1u);
    EXPECT_TRUE(menu->hasFocus());

    // The menu takes clicks again.
    EXPECT_TRUE(click(50, 50));
    update(20);
    EXPECT_EQ(takeLog(), "menu:67");
}

TEST_F(MessageBoxNodeTest, ClicksBesideTheButtonsPressNothing)
{
    CMessageBoxNode* box = showBox("Box", {u"Yes"});
    ASSERT_NE(box, nullptr);
    update(20, 8);
    // In the box this is 65, 70, between the first button's end at 60 and the second's start at
    // 70. The next click, at 50, 50, is outside the box and over the menu's control, which must
    // stay silent while the box is open.
    click(365, 320);
    click(50, 50);
    update(20, 4);
    EXPECT_EQ(takeLog(), "");
    EXPECT_EQ(manager->getActiveScene(), box);
    EXPECT_EQ(box->getResult(), 0);
}
