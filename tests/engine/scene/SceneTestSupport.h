#pragma once

// What the scene manager's tests stand on: a device without a platform that counts as the
// process's device, a main scheduler and scene manager wired up as the game does, scenes loaded
// from scene files held in memory, and a log of the events the scenes receive.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/SoundManager.h"
#include "engine/content/ContentManager.h"

#include "engine/content/ContentProcessorsManager.h"
#include "engine/core/Event.h"
#include "engine/device/Device.h"
#include "engine/device/EngineContentProcessors.h"
#include "engine/properties/PropertyFactory.h"
#include "engine/scene/Animator.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/ControlNode.h"
#include "engine/scene/MessageBoxNode.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/NodeState.h"
#include "engine/scene/SceneEvents.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneNode.h"
#include "engine/scene/TaskScheduler.h"
#include "engine/scene/TemplateCollectionNode.h"
#include "tests/support/MemoryFileSystem.h"

namespace krv::test
{

using EventLog = std::vector<std::string>;

inline std::string joinLog(const EventLog& log)
{
    std::string text;
    for (const std::string& entry : log)
    {
        if (!text.empty())
        {
            text += " ";
        }
        text += entry;
    }
    return text;
}

// The process's device for the test's lifetime, without window or drivers.
class CSceneTestDevice : public CDevice
{
public:
    CSceneTestDevice() : CDevice(SDeviceCreationParameters()) { setInstance(this); }

    // One frame update of the elapsed milliseconds through the registered handlers.
    void update(s32 elapsedMs)
    {
        CEventSystemFlowUpdate* event = new CEventSystemFlowUpdate(elapsedMs);
        sendEvent(event);
        event->release();
    }

    // Sends the event the way the window's input reaches the handlers; releases it.
    bool send(CEvent* event)
    {
        const bool handled = sendEvent(event);
        event->release();
        return handled;
    }

    // The sound manager the device hands out from now on; the device takes the reference.
    void useSoundManager(sound::CSoundManager* soundManager) { m_soundManager.reset(soundManager); }

    u32 getHandlerCount() const { return m_eventHandlers.size(); }
    bool hasHandler(const IEventHandler* handler) const { return isRegistered(handler); }
    s32 getHandlerPriority(const IEventHandler* handler) const
    {
        for (u32 i = 0; i < m_eventHandlers.size(); ++i)
        {
            if (m_eventHandlers[i].handler == handler)
            {
                return m_eventHandlers[i].priority;
            }
        }
        return -1;
    }
};

// Writes "name:type" for every event of the listed types delivered to the node it is attached to
// (as a pre-handler, so it sees what reaches the node's onEvent); 48 carries its result, 45 to 47
// their flag.
class CEventRecorder : public IEventHandler
{
public:
    CEventRecorder(EventLog& log, std::string name, std::vector<s32> types)
        : m_log(log), m_name(std::move(name)), m_types(std::move(types))
    {
    }

    bool onEvent(CEvent* event) override
    {
        const s32 type = event->getTypeId();
        for (s32 wanted : m_types)
        {
            if (wanted == type)
            {
                std::string entry = m_name + ":" + std::to_string(type);
                if (type == CEventSceneMessageBoxResult::staticTypeId())
                {
                    entry += "=" + std::to_string(static_cast<CEventSceneMessageBoxResult*>(event)->result);
                }
                else if (event->isKindOf(CEventSceneNavigate::staticTypeId()))
                {
                    entry += static_cast<CEventSceneNavigate*>(event)->flag ? "+" : "-";
                }
                m_log.push_back(entry);
            }
        }
        return false;
    }

private:
    EventLog& m_log;
    std::string m_name;
    std::vector<s32> m_types;
};

// The scene-level events a game scene reacts to.
inline std::vector<s32> navigationEvents()
{
    return {CEventSceneNavigate::staticTypeId(), CEventSceneNotifyNavigateDone::staticTypeId(),
            CEventSceneNotifyNavigatePreview::staticTypeId(), CEventSceneMessageBoxResult::staticTypeId()};
}

// A device, the game's first scheduler running the main scene manager, at their priorities, and a content
// manager that reads scene files from memory.
class SceneManagerFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        device = new CSceneTestDevice();
        mainScheduler = device->createTaskScheduler();
        device->addEventHandler(mainScheduler, EVENT_PRIORITY_GAME_SCHEDULERS);
        manager = device->createSceneManager();
        manager->setTaskScheduler(mainScheduler);
        device->addEventHandler(manager, EVENT_PRIORITY_SCENE_MANAGER);

        fileSystem = new CMemoryFileSystem();
        factory = new scene::CNodeFactory();
        processors = new content::CContentProcessorsManager();
        registerEngineContentProcessors(*processors, nullptr, nullptr, fileSystem, factory);
        contentManager = new content::CContentManager(nullptr, fileSystem, processors);
        // Every load reads its file, so the trees under test are the files' own nodes (cached
        // scenes are handed out as copies, and the tests' own node classes do not clone).
        contentManager->setCaching(false);
    }

    void TearDown() override
    {
        for (IEventHandler* recorder : recorders)
        {
            recorder->release();
        }
        device->removeEventHandler(manager);
        manager->setTaskScheduler(nullptr);
        manager->release();
        device->removeEventHandler(mainScheduler);
        mainScheduler->release();
        contentManager->release();
        processors->release();
        factory->release();
        fileSystem->release();
        delete device;
    }

    // Loads the scene file as the game does; the caller owns the reference.
    scene::CSceneNode* loadScene(const char16_t* path)
    {
        content::IContentObject* object =
            contentManager->getContent(content::ECT_SCENE_NODE, core::CStringW(path), false);
        scene::CSceneNode* scene =
            scene::nodeCast<scene::CSceneNode>(dynamic_cast<scene::CBaseNode*>(object));
        if (scene == nullptr && object != nullptr)
        {
            object->release();
        }
        return scene;
    }

    // Logs what reaches the node under the name.
    void record(scene::CBaseNode* node, const std::string& name, std::vector<s32> types = navigationEvents())
    {
        CEventRecorder* recorder = new CEventRecorder(log, name, std::move(types));
        recorders.push_back(recorder);
        node->addPreHandler(recorder);
    }

    void update(s32 elapsedMs, s32 times = 1)
    {
        for (s32 i = 0; i < times; ++i)
        {
            device->update(elapsedMs);
        }
    }

    bool click(s32 x, s32 y)
    {
        const bool down = device->send(new CEventInputMouseLeftDown(x, y));
        const bool up = device->send(new CEventInputMouseLeftUp(x, y));
        return down || up;
    }

    std::string takeLog()
    {
        const std::string text = joinLog(log);
        log.clear();
        return text;
    }

    CSceneTestDevice* device = nullptr;
    core::CTaskScheduler* mainScheduler = nullptr;
    scene::CSceneManager* manager = nullptr;
    CMemoryFileSystem* fileSystem = nullptr;
    scene::CNodeFactory* factory = nullptr;
    content::CContentProcessorsManager* processors = nullptr;
    content::CContentManager* contentManager = nullptr;
    EventLog log;
    std::vector<IEventHandler*> recorders;
};

// A control that answers to the button class's id and keeps the text its "Text" property is given:
// what the message box asks of the UI's buttons, for the scene graph's own tests.
class CTestButtonNode : public scene::CControlNode
{
public:
    using scene::CControlNode::CControlNode;

    static s32 staticTypeId() { return 9; }
    s32 getClassId() const override { return staticTypeId(); }
    bool isKindOf(s32 classId) const override
    {
        return classId == staticTypeId() || scene::CControlNode::isKindOf(classId);
    }
    const PropertyAccessorTable& getPropertyAccessors() const override
    {
        static const PropertyAccessorTable table = buildPropertyAccessors(
            scene::CControlNode::getPropertyAccessors(),
            {{"Text",
              [](IObjectWithProperties* o, const CPropertyDataPtr& v) {
                  static_cast<CTestButtonNode*>(static_cast<scene::CBaseNode*>(o))->text =
                      getPropertyTextW(v);
              },
              [](const IObjectWithProperties* o)
              {
                  return makePropertyData(
                      static_cast<const CTestButtonNode*>(static_cast<const scene::CBaseNode*>(o))->text);
              }}});
        return table;
    }
    scene::CBaseNode* clone(scene::CBaseNode* parent, scene::CSceneManager* sceneManager) override
    {
        return cloneAs<CTestButtonNode>(parent, sceneManager);
    }

    core::CStringW text;
};

// A node factory's maker for the node class T.
template <class T>
scene::CBaseNode* createNode(const content::SContentKey& key)
{
    return new T(key, nullptr, nullptr);
}

// The text of a node element of a scene file, the file's root or one of its nodes: a node of the
// type named `name`, with the given property elements and child elements.
inline std::string nodeElement(const std::string& type, const std::string& name,
                               const std::string& children = "", const std::string& properties = "")
{
    return "<SceneNode Type=\"" + type + "\"><Properties><string Name=\"Name\" Value=\"" + name + "\"/>" +
           properties + "</Properties>" + children + "</SceneNode>";
}

// A plain child node whose states each last the given time (a key-frame animator moving it).
inline std::string timedChild(const std::string& name, const std::vector<std::pair<std::string, int>>& states)
{
    std::string text = "<SceneNode Type=\"BaseNode\"><Properties><string Name=\"Name\" Value=\"" + name +
                       "\"/></Properties><States>";
    for (const auto& state : states)
    {
        text +=
            "<State Name=\"" + state.first +
            "\"><Animator Type=\"KeyFrame\"><Properties>"
            "<vector3d Name=\"Position\" Value=\"0;0;0\"/></Properties><KeyFrame t=\"0\" Value0=\"0;0;0\"/>"
            "<KeyFrame t=\"" +
            std::to_string(state.second) + "\" Value0=\"10;0;0\"/></Animator></State>";
    }
    return text + "</States></SceneNode>";
}

} // namespace krv::test
