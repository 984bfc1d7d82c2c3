// Controls drawn through the OpenGL driver in a window as a shown scene draws them: a list
// scrolled by two items with its slider, a checked check box and a half-full progress bar, built
// from scene files and templates, compared with the reference image of tests/data/ui.

#include <gtest/gtest.h>

#include <string>

#include "engine/content/ContentManager.h"
#include "engine/content/ContentProcessorsManager.h"
#include "engine/device/EngineContentProcessors.h"
#include "engine/ui/CheckBoxNode.h"
#include "engine/ui/ListNode.h"
#include "engine/ui/ProgressBarNode.h"
#include "engine/ui/SliderNode.h"
#include "engine/ui/UiRegistration.h"
#include "tests/engine/scene/SceneTestSupport.h"
#include "tests/engine/video/opengl/GLTestSupport.h"
#include "tests/support/ContentCache.h"

namespace krv::video::gltest
{
namespace
{

using test::nodeElement;

// None of the six test images has this colour, so a spot that no sprite covers cannot pass for one
// of them in the capture.
const core::CColor BACKGROUND(0xFF203040u);

std::string prop(const std::string& type, const std::string& name, const std::string& value)
{
    return "<" + type + " Name=\"" + name + "\" Value=\"" + value + "\"/>";
}

// Both vectors get a z of 0. std::to_string writes six decimals, so box(4, 44, 12, 12) becomes a
// Position of "4.000000;44.000000;0" and Bounds of "12.000000;12.000000;0".
std::string box(float x, float y, float w, float h)
{
    return prop("vector3d", "Position", std::to_string(x) + ";" + std::to_string(y) + ";0") +
           prop("vector3d", "Bounds", std::to_string(w) + ";" + std::to_string(h) + ";0");
}

// A sprite of one colour's image stretched over its bounds.
std::string sprite(const std::string& name, const std::string& image, float x, float y, float w, float h,
                   const std::string& states = "")
{
    // The image is named by its path only, so SetUp has to put it in the content cache before a
    // scene file naming it is loaded. The states element is a sibling of Properties, not a child
    // of it.
    return "<SceneNode Type=\"SpriteNode\"><Properties>" + prop("string", "Name", name) + box(x, y, w, h) +
           prop("int", "ImageStretchX", "1") + prop("int", "ImageStretchY", "1") +
           prop("atlasTexture", "AtlasTexture", image) + "</Properties>" + states + "</SceneNode>";
}

// Shown in the check states, hidden in the plain ones.
const std::string checkMarkStates =
    "<States><State Name=\"Normal\"><StartAnimator Type=\"SetProps\"><bool Name=\"Visible\" Value=\"false\"/>"
    "</StartAnimator></State><State Name=\"NormalCheck\"><StartAnimator Type=\"SetProps\">"
    "<bool Name=\"Visible\" Value=\"true\"/></StartAnimator></State></States>";

// Real scene, content and UI classes run on the window's driver, while the scene files come from
// memory. SetUp builds the objects from the device upwards; a test adds files, loads them with
// load() and hands the templates and the scene to the scene manager.
class ControlsDisplay : public GLWindowTest
{
protected:
    // The menu scene has bounds of 96 by 96 too, so node positions can be read directly as pixel
    // positions in the capture.
    s32 windowSize() const override { return 96; }

    void SetUp() override
    {
        GLWindowTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so the failure has to
        // be checked here. Returning now leaves device null, which is what TearDown looks at.
        if (HasFatalFailure())
            return;
        device = new test::CSceneTestDevice();
        scheduler = device->createTaskScheduler();
        // The scheduler is registered ahead of the scene manager; TearDown takes the two off in
        // the opposite order.
        device->addEventHandler(scheduler, 2);
        sceneManager = device->createSceneManager();
        sceneManager->setTaskScheduler(scheduler);
        device->addEventHandler(sceneManager, 2);
        files = new test::CMemoryFileSystem();
        factory = new scene::CNodeFactory();
        ui::registerNodeClasses(*factory);
        processors = new content::CContentProcessorsManager();
        // The processors receive the in-memory files and the factory filled above, which is how
        // the scene files added by a test turn into UI nodes.
        registerEngineContentProcessors(*processors, m_driver, nullptr, files, factory);
        manager = new content::CContentManager(m_driver, files, processors);
        const struct
        {
            const char16_t* path;
            u32 colour;
        } images[] = {{u"red.png", 0xFFE03030u},    {u"green.png", 0xFF30C040u}, {u"blue.png", 0xFF3060F0u},
                      {u"yellow.png", 0xFFF0D020u}, {u"white.png", 0xFFF0F0F0u}, {u"gray.png", 0xFF707070u}};
        // No image file exists in the file system: each picture is made here, 4 by 4 pixels of one
        // colour, and cached under the path that the templates and the list items ask for.
        for (const auto& image : images)
            test::cacheWholeAtlasTexture(manager,
                                         test::cacheImage(manager, m_driver, core::CStringW(image.path),
                                                          test::filledImage(4, 4, image.colour)));
    }

    void TearDown() override
    {
        // Null when SetUp stopped early; nothing below was created then either.
        if (device != nullptr)
        {
            // The scene and the templates go first, while the scheduler, the content manager and
            // the driver that their nodes may use still exist.
            sceneManager->setScene(nullptr, core::CNameId());
            if (templates != nullptr)
                templates->release();
            device->removeEventHandler(sceneManager);
            sceneManager->setTaskScheduler(nullptr);
            sceneManager->release();
            device->removeEventHandler(scheduler);
            scheduler->release();
            manager->release();
            processors->release();
            factory->release();
            files->release();
            delete device;
        }
        GLWindowTest::TearDown();
    }

    scene::CBaseNode* load(const char16_t* path)
    {
        // The cast gives null when the content is missing or is no node, and the tests assert on
        // that. The caller owns a reference: the menu's is released once the scene is set, the
        // templates' in TearDown.
        return dynamic_cast<scene::CBaseNode*>(
            manager->getContent(content::ECT_SCENE_NODE, core::CStringW(path), false));
    }

    test::CSceneTestDevice* device = nullptr;
    core::CTaskScheduler* scheduler = nullptr;
    scene::CSceneManager* sceneManager = nullptr;
    test::CMemoryFileSystem* files = nullptr;
    scene::CNodeFactory* factory = nullptr;
    content::CContentProcessorsManager* processors = nullptr;
    content::CContentManager* manager = nullptr;
    scene::CTemplateCollectionNode* templates = nullptr;
};

TEST_F(ControlsDisplay, AScrolledListACheckedBoxAndAHalfFullBar)
{
    // A row is 60 by 10, so three rows fill the list's height of 30. The grey background is only
    // 58 by 9, which leaves a gap between rows and keeps them apart in the picture.
    const std::string element = "<SceneNode Type=\"ControlNode\"><Properties>" +
                                prop("string", "Name", "Element") + box(0, 0, 60, 10) + "</Properties>" +
                                sprite("bg", "gray.png", 0, 0, 58, 9) +
                                sprite("Image", "white.png", 2, 2, 20, 5) + "</SceneNode>";
    // The List template contains a slider that is itself built from the VBar template of the same
    // collection. It stands at x 64, to the right of the 60 wide rows.
    files->add(u"templates.kscn",
               nodeElement("TemplateCollectionNode", "Templates",
                           nodeElement("BaseNode", "VBar",
                                       sprite("SlidingArea", "gray.png", 0, 0, 6, 30) +
                                           sprite("Knob", "yellow.png", 0, 0, 6, 10)) +
                               nodeElement("BaseNode", "List",
                                           element + nodeElement("SliderNode", "Slider", "",
                                                                 prop("string", "TemplateName", "VBar") +
                                                                     box(64, 0, 6, 30))) +
                               nodeElement("BaseNode", "Box",
                                           sprite("bg", "gray.png", 0, 0, 12, 12) +
                                               sprite("mark", "green.png", 2, 2, 8, 8, checkMarkStates)) +
                               nodeElement("BaseNode", "Bar",
                                           sprite("SlidingArea", "gray.png", 0, 0, 80, 8) +
                                               sprite("Knob", "blue.png", 0, 0, 80, 8))));
    templates = scene::nodeCast<scene::CTemplateCollectionNode>(load(u"templates.kscn"));
    ASSERT_NE(templates, nullptr);
    // The templates are in place before the menu is loaded, because its controls refer to them by
    // TemplateName.
    sceneManager->setTemplateCollection(templates);

    files->add(u"menu.kscn",
               nodeElement("SceneNode", "Menu",
                           nodeElement("ListNode", "Levels", "",
                                       prop("string", "TemplateName", "List") + box(4, 4, 60, 30) +
                                           prop("bool", "Circular", "false")) +
                               nodeElement("CheckBoxNode", "Sound", "",
                                           prop("string", "TemplateName", "Box") + box(4, 44, 12, 12) +
                                               prop("bool", "IsChecked", "true")) +
                               nodeElement("ProgressBarNode", "Work", "",
                                           prop("string", "TemplateName", "Bar") + box(4, 70, 80, 8) +
                                               prop("int", "KnobType", "1")),
                           box(0, 0, 96, 96)));
    scene::CSceneNode* menu = scene::nodeCast<scene::CSceneNode>(load(u"menu.kscn"));
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(sceneManager->setScene(menu, core::CNameId(core::CString("NoTransTo"))));
    // The scene manager keeps the scene alive from here on, so menu stays usable until TearDown
    // sets the scene to null.
    menu->release();

    auto* list =
        scene::nodeCast<scene::CListNode>(menu->findChild(core::CNameId(core::CString("Levels")), 1));
    ASSERT_NE(list, nullptr);
    const char16_t* colours[] = {u"red.png", u"green.png", u"blue.png", u"yellow.png", u"white.png"};
    // Five items on three rows leave 5 - 3 = 2 steps of scrolling, which makes 2 the last top
    // item. The items must exist before images are set on them by index.
    list->setItemsCount(5);
    for (s32 i = 0; i < 5; ++i)
    {
        auto* image = static_cast<scene::SAtlasTexture*>(
            manager->getContent(content::ECT_ATLAS_TEXTURE, core::CStringW(colours[i]), false));
        ASSERT_NE(image, nullptr);
        // The item holds its own reference.
        list->setItemImage(i, 0, image);
        image->release();
    }
    // Two items down: the elements show blue, yellow and white, and the knob sits at the end.
    list->scrollTo(2);
    ASSERT_EQ(list->getTopItem(), 2);
    ASSERT_NE(list->getSlider(), nullptr);
    EXPECT_EQ(list->getSlider()->getValue(), 2.0f);
    // The knob is 10 high in an area of 30, so it can travel 20; at the slider's last value, 2, it
    // has gone all the way.
    EXPECT_EQ(list->getSlider()->getKnob()->getPosition().y, 20.0f);
    auto* bar =
        scene::nodeCast<scene::CProgressBarNode>(menu->findChild(core::CNameId(core::CString("Work")), 1));
    ASSERT_NE(bar, nullptr);
    // The scene file gives the bar no value, and the knob is expected at half of its 80 width.
    EXPECT_EQ(bar->getKnob()->getBounds().x, 40.0f);
    for (int i = 0; i < 3; ++i)
        device->update(20);

    m_driver->beginScene(true, true, BACKGROUND, nullptr, nullptr);
    sceneManager->render(m_driver);
    // The frame is read back before endScene closes it, as the back buffer need not keep its
    // content after that.
    CSoftwareImage* capture = m_driver->captureScreen();
    m_driver->endScene();
    ASSERT_NE(capture, nullptr);
    // First element: the blue item's image on the grey row.
    EXPECT_TRUE(channelsNear(pixelAt(capture, 10, 8) & 0xFFFFFF, 0x3060F0, REFERENCE_TOLERANCE));
    // The row's image spans x 6 to 26 (list at 4, image at 2, 20 wide), so x 40 is past it and
    // still on the grey background, which ends at 62. The mask drops the alpha byte.
    EXPECT_TRUE(channelsNear(pixelAt(capture, 40, 8) & 0xFFFFFF, 0x707070, REFERENCE_TOLERANCE));
    // The slider's knob at the bottom of its area.
    EXPECT_TRUE(channelsNear(pixelAt(capture, 70, 30) & 0xFFFFFF, 0xF0D020, REFERENCE_TOLERANCE));
    // The slider starts at x 4 + 64 = 68 and covers y 4 to 34; the knob, moved by 20, covers y 24
    // to 34. So y 30 hits the knob and y 10 the bare area above it.
    EXPECT_TRUE(channelsNear(pixelAt(capture, 70, 10) & 0xFFFFFF, 0x707070, REFERENCE_TOLERANCE));
    // The check mark inside the box.
    EXPECT_TRUE(channelsNear(pixelAt(capture, 10, 50) & 0xFFFFFF, 0x30C040, REFERENCE_TOLERANCE));
    // The bar filled to its middle.
    EXPECT_TRUE(channelsNear(pixelAt(capture, 20, 73) & 0xFFFFFF, 0x3060F0, REFERENCE_TOLERANCE));
    // The bar runs from x 4 to 84 and its 40 wide knob ends at 44, so x 20 is filled and x 60 is
    // not.
    EXPECT_TRUE(channelsNear(pixelAt(capture, 60, 73) & 0xFFFFFF, 0x707070, REFERENCE_TOLERANCE));
    // The single pixels above tell which control went wrong; this comparison covers the rest of
    // the picture.
    EXPECT_TRUE(reftest::matchesReference(capture, "controls", REFERENCE_TOLERANCE, 0, true, nullptr, "ui"));
    capture->release();
}

} // namespace
} // namespace krv::video::gltest
