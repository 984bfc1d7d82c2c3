#include <gtest/gtest.h>

#include "engine/properties/PropertyCollection.h"
#include "engine/ui/BackButtonNode.h"
#include "engine/ui/ButtonNode.h"
#include "engine/ui/SpriteNode.h"
#include "engine/ui/TextNode.h"
#include "engine/video/AtlasTexture.h"
#include "tests/engine/ui/ControlTestSupport.h"

// Buttons in a shown scene: the template's "Text" and "Image" parts, the press that reaches the
// scene, and the back button's step back.

using namespace krv;
using namespace krv::scene;
using namespace krv::test;

namespace
{

// Event 44 as the engine sends it (it has no class of its own).
class CLanguageChange : public CEventScene
{
    KRV_EVENT_CLASS(CEventScene, 44)
};

} // namespace

KRV_EVENT_CLASS_NAME(CLanguageChange)

namespace
{

class ButtonNodeTest : public ControlSceneFixture
{
protected:
    void SetUp() override
    {
        ControlSceneFixture::SetUp();
        useTemplates(nodeElement("BaseNode", "Button",
                                 hitNode("face", 0, 0, 60, 30) + nodeElement("TextNode", "Text") +
                                     nodeElement("SpriteNode", "Image")) +
                     // The names are there, the classes are not the parts'.
                     nodeElement("BaseNode", "Swapped",
                                 hitNode("face", 0, 0, 60, 30) + nodeElement("SpriteNode", "Text") +
                                     nodeElement("TextNode", "Image")) +
                     nodeElement("BaseNode", "Wide",
                                 hitNode("face", 0, 0, 120, 30) + nodeElement("TextNode", "Text") +
                                     nodeElement("SpriteNode", "Image")));
        image = new SAtlasTexture(content::SContentKey(), nullptr, core::CRect<f32>(0, 0, 1, 1), {}, {});
    }

    void TearDown() override
    {
        image->release();
        ControlSceneFixture::TearDown();
    }

    SAtlasTexture* image = nullptr;
};

TEST_F(ButtonNodeTest, TheTemplatePartsShowTheStoredTextAndImage)
{
    CSceneNode* menu = showScene(
        nodeElement("ButtonNode", "Ok", "", prop("stringw", "Text", "Play") + templateNamed("Button")) +
        nodeElement("ButtonNode", "Odd", "", prop("stringw", "Text", "Quit") + templateNamed("Swapped")) +
        // Set before any template: only stored.
        nodeElement("ButtonNode", "Bare", "", prop("int", "Text", "42")));
    CButtonNode* ok = find<CButtonNode>(menu, "Ok");
    CButtonNode* odd = find<CButtonNode>(menu, "Odd");
    CButtonNode* bare = find<CButtonNode>(menu, "Bare");
    ASSERT_NE(ok, nullptr);
    ASSERT_NE(odd, nullptr);
    ASSERT_NE(bare, nullptr);

    ASSERT_NE(ok->getTextPart(), nullptr);
    EXPECT_EQ(ok->getTextPart()->getText(), core::CStringW(u"Play"));
    ok->setImage(image);
    ASSERT_NE(ok->getImagePart(), nullptr);
    EXPECT_EQ(ok->getImagePart()->getAtlasTexture(), image);

    // A sprite named "Text" and a text node named "Image" are no parts; the text is still stored
    // and saved.
    EXPECT_EQ(odd->getTextPart(), nullptr);
    EXPECT_EQ(odd->getImagePart(), nullptr);
    EXPECT_EQ(odd->getText(), core::CStringW(u"Quit"));
    CPropertyCollection* saved = new CPropertyCollection(nullptr);
    odd->serialize(saved);
    EXPECT_EQ(saved->getText("Text"), core::CString("Quit"));
    EXPECT_FALSE(saved->has("Image"));
    saved->release();

    // Any type gives its text; without a template nothing shows it.
    EXPECT_EQ(bare->getText(), core::CStringW(u"42"));
    EXPECT_EQ(bare->getTextPart(), nullptr);

    // A new template name applies the new template and hands it the stored values.
    CTextNode* oldText = ok->getTextPart();
    ok->setTemplateName(core::CNameId(core::CString("Wide")));
    ASSERT_NE(ok->getTextPart(), nullptr);
    EXPECT_NE(ok->getTextPart(), oldText);
    EXPECT_EQ(ok->getTextPart()->getText(), core::CStringW(u"Play"));
    ASSERT_NE(ok->getImagePart(), nullptr);
    EXPECT_EQ(ok->getImagePart()->getAtlasTexture(), image);
    EXPECT_EQ(ok->getTemplateRoot()->getChild(0)->getBounds().x, 120.0f);

    // Event 44 (the language changed) gives the text part the button's text again.
    ok->getTextPart()->setText(core::CStringW(u"stale"));
    CEvent* changed = new CLanguageChange();
    EXPECT_FALSE(ok->onEvent(changed));
    changed->release();
    EXPECT_EQ(ok->getTextPart()->getText(), core::CStringW(u"Play"));

    // A copy carries both values.
    CBaseNode* copy = ok->clone(nullptr, nullptr);
    CButtonNode* copied = nodeCast<CButtonNode>(copy);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->getText(), core::CStringW(u"Play"));
    EXPECT_EQ(copied->getImage(), image);
    copy->release();
}

TEST_F(ButtonNodeTest, AClickReachesTheSceneAsAPress)
{
    CSceneNode* menu =
        showScene(nodeElement("ButtonNode", "Ok", "", templateNamed("Button")) +
                  nodeElement("ButtonNode", "Cancel", "", templateNamed("Button") + position(0, 100)));
    ASSERT_NE(menu, nullptr);
    press(10, 10);
    EXPECT_EQ(takeNotes(), "67 Ok");
    press(10, 110);
    EXPECT_EQ(takeNotes(), "67 Cancel");
    // Beside both.
    press(300, 300);
    EXPECT_EQ(takeNotes(), "");
}

TEST_F(ButtonNodeTest, TheBackButtonStepsBackAndThePressStillReachesTheScene)
{
    CSceneNode* map =
        showScene(nodeElement("BackButtonNode", "Back", "", templateNamed("Button")), u"map.kscn", "Map");
    ASSERT_NE(map, nullptr);
    // The first scene has nowhere to go back to: it stays, and hears the press.
    press(10, 10);
    EXPECT_EQ(manager->getActiveScene(), map);
    EXPECT_EQ(takeNotes(), "67 Back");

    fileSystem->add(u"options.kscn",
                    nodeElement("SceneNode", "Options",
                                nodeElement("BackButtonNode", "Back", "", templateNamed("Button")),
                                bounds(800, 600)));
    CSceneNode* options = map->navigateTo(core::CString("options.kscn"), 1, core::CNameId(), core::CNameId());
    ASSERT_NE(options, nullptr);
    std::vector<std::string> optionNotes;
    CControlNotifyRecorder* recorder = new CControlNotifyRecorder(optionNotes);
    recorders.push_back(recorder);
    options->addPreHandler(recorder);
    settle();
    ASSERT_EQ(manager->getActiveScene(), options);

    press(10, 10);
    settle();
    EXPECT_EQ(manager->getActiveScene(), map);
    EXPECT_EQ(joinLog(optionNotes), "67 Back");
    EXPECT_EQ(takeNotes(), "");
}

} // namespace
