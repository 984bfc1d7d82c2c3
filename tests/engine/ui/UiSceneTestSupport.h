#pragma once

// The scene manager's fixture with the UI node classes registered, for UI nodes that need a shown
// scene: templates, focus, input through the manager, task schedulers and deferred notifications.

#include <string>

#include "engine/core/Timer.h"
#include "engine/properties/PropertyFactory.h"
#include "engine/ui/UiRegistration.h"
#include "tests/engine/scene/SceneTestSupport.h"

namespace krv::test
{

class UiSceneFixture : public SceneManagerFixture
{
protected:
    void SetUp() override
    {
        SceneManagerFixture::SetUp();
        ui::registerNodeClasses(*factory);
    }

    // Loads the scene file added under the path and shows it as the only scene, its arrival
    // played out; the manager keeps the scene.
    scene::CSceneNode* show(const char16_t* path)
    {
        scene::CSceneNode* scene = loadScene(path);
        EXPECT_NE(scene, nullptr);
        if (scene == nullptr)
        {
            return nullptr;
        }
        EXPECT_TRUE(manager->setScene(scene, core::CNameId()));
        scene->release();
        update(20, 2);
        return scene;
    }

    // A template collection read from the scene file text, set on the manager.
    void setTemplates(const std::string& templatesXml)
    {
        fileSystem->add(u"templates.kscn", nodeElement("TemplateCollectionNode", "Templates", templatesXml));
        auto* templates = dynamic_cast<scene::CTemplateCollectionNode*>(
            contentManager->getContent(content::ECT_SCENE_NODE, core::CStringW(u"templates.kscn"), false));
        ASSERT_NE(templates, nullptr);
        manager->setTemplateCollection(templates);
        templates->release();
    }

    // The device's clock, stopped at the time.
    void setTime(u32 milliseconds)
    {
        device->getTimer()->stop();
        device->getTimer()->setTime(milliseconds);
    }

    static scene::CBaseNode* child(scene::CBaseNode* node, const char* name)
    {
        return node != nullptr ? node->findChild(core::CNameId(core::CString(name)), -1) : nullptr;
    }
};

// Sets the value through the node's own accessor of the name; false when its class has none.
inline bool setProperty(scene::CBaseNode* node, const char* name, const CPropertyDataPtr& value)
{
    const PropertyAccessorTable& table = node->getPropertyAccessors();
    for (u32 i = 0; i < table.size(); ++i)
    {
        if (table[i].name == core::CString(name))
        {
            node->setPropertyByIndex(static_cast<s32>(i), value);
            return true;
        }
    }
    return false;
}

// A property element of a scene file.
inline std::string property(const std::string& type, const std::string& name, const std::string& value)
{
    return "<" + type + " Name=\"" + name + "\" Value=\"" + value + "\"/>";
}

// A node of the given bounds at the given place that takes hit tests over its whole rectangle
// (text nodes do, without a font), as the area a control is clicked on.
inline std::string hitArea(const std::string& name, int x, int y, int w, int h)
{
    return nodeElement(
        "TextNode", name, "",
        property("vector3d", "Position", std::to_string(x) + ";" + std::to_string(y) + ";0") +
            property("vector3d", "Bounds", std::to_string(w) + ";" + std::to_string(h) + ";0"));
}

} // namespace krv::test
