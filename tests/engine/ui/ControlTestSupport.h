#pragma once

// What the control tests stand on: the scene manager's fixture with the UI node classes, a hit
// node that stands for a sprite (it takes a point inside its bounds) and notes every state asked
// of it, templates and scenes from scene files in memory, and a log of the notifications the scene
// receives, each with its payload.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/UiRegistration.h"
#include "tests/engine/scene/SceneTestSupport.h"
#include "tests/engine/scene/StateTestSupport.h"

namespace krv::test
{

// The states asked of the hit nodes since the last take, as "node:state".
inline std::vector<std::string>& askedStates()
{
    static std::vector<std::string> states;
    return states;
}

class CHitNode : public scene::CBaseNode
{
public:
    using scene::CBaseNode::CBaseNode;

    bool isHit(const core::CVector3d& point) const override { return isVisible() && isPointInside(point); }
    scene::CBaseNode* clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) override
    {
        return cloneAs<CHitNode>(parent, sceneManager);
    }
    void setState(core::CNameId stateName, scene::FStateFallback fallback,
                  core::CNameId reportedName) override
    {
        // The request itself, not the fallbacks it runs through.
        if (reportedName.getId() == -1)
            askedStates().push_back(nameOf(getName()) + ":" + nameOf(stateName));
        scene::CBaseNode::setState(stateName, fallback, reportedName);
    }
};

// The state a node plays now, or "-".
inline std::string playing(scene::CBaseNode* node)
{
    return node != nullptr && node->getCurrentState() != nullptr
               ? nameOf(node->getCurrentState()->getNameId())
               : "-";
}

// Notes the control notifications that reach the node, with their payloads: "67 Ok", "68 Check",
// "69 List 2", "70 List 1 Element1", "71 List 0 on", "72 List 3", "73 List 3".
class CControlNotifyRecorder : public IEventHandler
{
public:
    explicit CControlNotifyRecorder(std::vector<std::string>& log) : m_log(log) {}

    bool onEvent(CEvent* event) override
    {
        const s32 type = event->getTypeId();
        std::string entry = std::to_string(type) + " ";
        switch (type)
        {
            case 67:
                entry += nameOf(static_cast<CEventSceneNotifyPress*>(event)->node->getName());
                break;
            case 68:
                entry += nameOf(static_cast<CEventSceneNotifyValueChange*>(event)->node->getName());
                break;
            case 69:
                entry += listAndIndex(static_cast<CEventSceneNotifyListSelect*>(event));
                break;
            case 72:
                entry += listAndIndex(static_cast<CEventSceneNotifyListItemHoverSet*>(event));
                break;
            case 73:
                entry += listAndIndex(static_cast<CEventSceneNotifyListItemHoverKill*>(event));
                break;
            case 70:
            {
                auto* e = static_cast<CEventSceneNotifyListItemPress*>(event);
                entry +=
                    nameOf(e->list->getName()) + " " + std::to_string(e->index) + " " + nameOf(e->itemName);
                break;
            }
            case 71:
            {
                auto* e = static_cast<CEventSceneNotifyListItemCheck*>(event);
                entry += nameOf(e->list->getName()) + " " + std::to_string(e->index) +
                         (e->isChecked ? " on" : " off");
                break;
            }
            default:
                return false;
        }
        m_log.push_back(entry);
        return false;
    }

private:
    template <class E>
    static std::string listAndIndex(E* event)
    {
        return nameOf(event->list->getName()) + " " + std::to_string(event->index);
    }

    std::vector<std::string>& m_log;
};

// Property elements of scene files.
inline std::string prop(const std::string& type, const std::string& name, const std::string& value)
{
    return "<" + type + " Name=\"" + name + "\" Value=\"" + value + "\"/>";
}

inline std::string bounds(float w, float h)
{
    return prop("vector3d", "Bounds", std::to_string(w) + ";" + std::to_string(h) + ";0");
}

inline std::string position(float x, float y)
{
    return prop("vector3d", "Position", std::to_string(x) + ";" + std::to_string(y) + ";0");
}

inline std::string templateNamed(const std::string& name)
{
    return prop("string", "TemplateName", name);
}

// A hit node of that size at that place.
inline std::string hitNode(const std::string& name, float x, float y, float w, float h,
                           const std::string& more = "")
{
    return nodeElement("HitNode", name, "", position(x, y) + bounds(w, h) + more);
}

// States without animators, which a node plays (and keeps as its current state) when asked.
inline std::string statesElement(const std::vector<std::string>& names)
{
    std::string text = "<States>";
    for (const std::string& name : names)
        text += "<State Name=\"" + name + "\"></State>";
    return text + "</States>";
}

class ControlSceneFixture : public SceneManagerFixture
{
protected:
    void SetUp() override
    {
        SceneManagerFixture::SetUp();
        ui::registerNodeClasses(*factory);
        factory->registerNodeClass(u"HitNode", &createNode<CHitNode>);
        askedStates().clear();
    }

    void TearDown() override
    {
        if (templates != nullptr)
            templates->release();
        askedStates().clear();
        SceneManagerFixture::TearDown();
    }

    // The templates (the children of a template collection) become the manager's.
    void useTemplates(const std::string& templateNodes)
    {
        fileSystem->add(u"templates.kscn", nodeElement("TemplateCollectionNode", "Templates", templateNodes));
        content::IContentObject* object =
            contentManager->getContent(content::ECT_SCENE_NODE, core::CStringW(u"templates.kscn"), false);
        templates = scene::nodeCast<scene::CTemplateCollectionNode>(dynamic_cast<scene::CBaseNode*>(object));
        ASSERT_NE(templates, nullptr);
        manager->setTemplateCollection(templates);
    }

    // A scene of 800 x 600 with the nodes, shown and arrived, its notifications recorded.
    scene::CSceneNode* showScene(const std::string& nodes, const char16_t* path = u"scene.kscn",
                                 const std::string& name = "Menu")
    {
        fileSystem->add(path, nodeElement("SceneNode", name, nodes, bounds(800, 600)));
        scene::CSceneNode* scene = loadScene(path);
        EXPECT_NE(scene, nullptr);
        if (scene == nullptr)
            return nullptr;
        CControlNotifyRecorder* recorder = new CControlNotifyRecorder(notes);
        recorders.push_back(recorder);
        scene->addPreHandler(recorder);
        EXPECT_TRUE(manager->setScene(scene, core::CNameId(core::CString("NoTransTo"))));
        scene->release();
        settle();
        notes.clear();
        askedStates().clear();
        return scene;
    }

    // A few updates, then what drawing a frame does before input: the absolute positions.
    void settle()
    {
        update(20, 3);
        manager->refreshTransform();
    }

    template <class T>
    T* find(scene::CBaseNode* parent, const char* name)
    {
        return parent != nullptr
                   ? scene::nodeCast<T>(parent->findChild(core::CNameId(core::CString(name)), -1))
                   : nullptr;
    }

    void press(s32 x, s32 y)
    {
        click(x, y);
        settle();
    }

    void moveTo(s32 x, s32 y) { device->send(new CEventInputMouseMove(x, y)); }
    bool key(s32 code)
    {
        const bool handled = device->send(new CEventInputKeyDown(0, code, false, false, false));
        device->send(new CEventInputKeyUp(0, code, false, false, false));
        return handled;
    }

    std::string takeNotes()
    {
        const std::string text = joinLog(notes);
        notes.clear();
        return text;
    }

    // The asked states of the named node, in order.
    static std::string takeStates(const std::string& node)
    {
        std::string text;
        for (const std::string& entry : askedStates())
            if (entry.compare(0, node.size() + 1, node + ":") == 0)
                text += (text.empty() ? "" : " ") + entry.substr(node.size() + 1);
        askedStates().clear();
        return text;
    }

    scene::CTemplateCollectionNode* templates = nullptr;
    std::vector<std::string> notes;
};

} // namespace krv::test
