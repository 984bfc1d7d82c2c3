#pragma once

#include "engine/audio/AudioDriver.h"
#include "engine/audio/Sound.h"
#include "engine/core/NameRegistry.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace krv::video
{
class IVideoDriver;
} // namespace krv::video

namespace krv::scene
{
class CAnimator;
class CBaseNode;
class CNodeState;
class CSceneManager;
class CSceneNode;
class CTemplateCollectionNode;
} // namespace krv::scene

namespace krv
{

// Category bits. An event carries exactly one; handler masks combine them.
enum EEventCategory : u32
{
    EVENT_CATEGORY_DEVICE = 1,
    EVENT_CATEGORY_SYSTEM_FLOW = 2,
    EVENT_CATEGORY_KEYBOARD = 4,
    EVENT_CATEGORY_MOUSE = 8,
    EVENT_CATEGORY_SCENE = 32,
    EVENT_CATEGORY_SOUND = 64,
    // Set in the masks of scene nodes and node states; no event class carries it.
    EVENT_CATEGORY_SCENE_NODE = 0x1000
};

// The class information every event class declares: its type id (as a static, so tables can name
// it without an instance), the virtual id, and the kind-of chain up through Base.
#define KRV_EVENT_CLASS(Base, Id)                                                                            \
public:                                                                                                      \
    static constexpr ::krv::s32 staticTypeId()                                                               \
    {                                                                                                        \
        return Id;                                                                                           \
    }                                                                                                        \
    ::krv::s32 getTypeId() const override                                                                    \
    {                                                                                                        \
        return Id;                                                                                           \
    }                                                                                                        \
    bool isKindOf(::krv::s32 id) const override                                                              \
    {                                                                                                        \
        return id == Id || Base::isKindOf(id);                                                               \
    }                                                                                                        \
    const ::krv::core::CStringW& getClassName() const override;

// A small reference-counted message with a type id, one category bit and a payload. Payload pointers
// are plain: an event holds no references on the objects it names.
class CEvent : public IReferenceCounted
{
public:
    explicit CEvent(u32 category) : m_category(category) {}

    // "#thisClassName" for every engine event: tell events apart by getTypeId or isKindOf.
    virtual const core::CStringW& getClassName() const;
    virtual s32 getTypeId() const { return 0; }
    // True for the class's own id, every id up its chain, and 0.
    virtual bool isKindOf(s32 id) const { return id == 0; }
    static constexpr s32 staticTypeId() { return 0; }

    u32 getCategory() const { return m_category; }

private:
    u32 m_category;
};

// Ids that handler tables map but that no engine class is built for: only their static ids exist.
#define KRV_EVENT_ID_ONLY(Name, Id)                                                                          \
    struct Name                                                                                              \
    {                                                                                                        \
        Name() = delete;                                                                                     \
        static constexpr s32 staticTypeId() { return Id; }                                                   \
    };

KRV_EVENT_ID_ONLY(CEventSystemDeviceId16, 16)
KRV_EVENT_ID_ONLY(CEventSystemDeviceId18, 18)
KRV_EVENT_ID_ONLY(CEventInputMouseLeftDoubleClick, 33)
KRV_EVENT_ID_ONLY(CEventSceneId44, 44)
KRV_EVENT_ID_ONLY(CEventSceneId74, 74)

#undef KRV_EVENT_ID_ONLY

// ---- Bases ----

class CEventSystemDevice : public CEvent
{
    KRV_EVENT_CLASS(CEvent, 1)
    CEventSystemDevice() : CEvent(EVENT_CATEGORY_DEVICE) {}
};

class CEventSystemFlow : public CEvent
{
    KRV_EVENT_CLASS(CEvent, 2)
    CEventSystemFlow() : CEvent(EVENT_CATEGORY_SYSTEM_FLOW) {}
};

class CEventInput : public CEvent
{
    KRV_EVENT_CLASS(CEvent, 3)
    explicit CEventInput(u32 category) : CEvent(category) {}
};

class CEventInputKey : public CEventInput
{
    KRV_EVENT_CLASS(CEventInput, 4)
    CEventInputKey(wchar character, s32 keyCode, bool shift, bool control, bool alt)
        : CEventInput(EVENT_CATEGORY_KEYBOARD), character(character), keyCode(keyCode), shift(shift),
          control(control), alt(alt)
    {
    }

    wchar character; // as the keyboard layout produces it
    s32 keyCode;     // Windows virtual-key code
    bool shift;      // true while the modifier is held
    bool control;
    bool alt;
};

class CEventInputMouse : public CEventInput
{
    KRV_EVENT_CLASS(CEventInput, 5)
    CEventInputMouse(s32 x, s32 y) : CEventInput(EVENT_CATEGORY_MOUSE), x(x), y(y) {}

    s32 x; // client-area pixels
    s32 y;
};

class CEventScene : public CEvent
{
    KRV_EVENT_CLASS(CEvent, 8)
    CEventScene() : CEvent(EVENT_CATEGORY_SCENE) {}
};

class CEventSound : public CEvent
{
    KRV_EVENT_CLASS(CEvent, 9)
    CEventSound() : CEvent(EVENT_CATEGORY_SOUND) {}
};

// ---- Device events ----

// Before the video driver is released or re-created.
class CEventSystemDeviceVideoDriverRelease : public CEventSystemDevice
{
    KRV_EVENT_CLASS(CEventSystemDevice, 10)
    CEventSystemDeviceVideoDriverRelease() = default;
};

// After a video driver was created.
class CEventSystemDeviceVideoDriverCreate : public CEventSystemDevice
{
    KRV_EVENT_CLASS(CEventSystemDevice, 11)
    explicit CEventSystemDeviceVideoDriverCreate(video::IVideoDriver* driver) : driver(driver) {}

    video::IVideoDriver* driver;
};

// Before the audio driver is released.
class CEventSystemDeviceAudioDriverRelease : public CEventSystemDevice
{
    KRV_EVENT_CLASS(CEventSystemDevice, 12)
    CEventSystemDeviceAudioDriverRelease() = default;
};

// After an audio driver was created.
class CEventSystemDeviceAudioDriverCreate : public CEventSystemDevice
{
    KRV_EVENT_CLASS(CEventSystemDevice, 13)
    explicit CEventSystemDeviceAudioDriverCreate(sound::IAudioDriver* driver) : driver(driver) {}

    sound::IAudioDriver* driver;
};

class CEventSystemDeviceDisplayChange : public CEventSystemDevice
{
    KRV_EVENT_CLASS(CEventSystemDevice, 14)
    CEventSystemDeviceDisplayChange(s32 bitsPerPixel, s32 width, s32 height)
        : bitsPerPixel(bitsPerPixel), width(width), height(height)
    {
    }

    s32 bitsPerPixel;
    s32 width;
    s32 height;
};

// The client area was resized.
class CEventSystemDeviceResize : public CEventSystemDevice
{
    KRV_EVENT_CLASS(CEventSystemDevice, 15)
    CEventSystemDeviceResize(s32 width, s32 height) : width(width), height(height) {}

    s32 width;
    s32 height;
};

// ---- Flow events ----

// Once per update of the frame step.
class CEventSystemFlowUpdate : public CEventSystemFlow
{
    KRV_EVENT_CLASS(CEventSystemFlow, 19)
    explicit CEventSystemFlowUpdate(s32 elapsedMs) : elapsedMs(elapsedMs) {}

    s32 elapsedMs;
};

// After the update of the frame step, and on a paint request.
class CEventSystemFlowRender : public CEventSystemFlow
{
    KRV_EVENT_CLASS(CEventSystemFlow, 20)
    CEventSystemFlowRender() = default;
};

class CEventSystemFlowWindowActivate : public CEventSystemFlow
{
    KRV_EVENT_CLASS(CEventSystemFlow, 22)
    explicit CEventSystemFlowWindowActivate(bool active) : active(active) {}

    bool active;
};

class CEventSystemFlowAppActivate : public CEventSystemFlow
{
    KRV_EVENT_CLASS(CEventSystemFlow, 23)
    explicit CEventSystemFlowAppActivate(bool active) : active(active) {}

    bool active;
};

// The window's close command.
class CEventSystemFlowCloseRequest : public CEventSystemFlow
{
    KRV_EVENT_CLASS(CEventSystemFlow, 24)
    CEventSystemFlowCloseRequest() = default;
};

// The window was destroyed.
class CEventSystemFlowClose : public CEventSystemFlow
{
    KRV_EVENT_CLASS(CEventSystemFlow, 25)
    CEventSystemFlowClose() = default;
};

// ---- Mouse events ----

#define KRV_MOUSE_EVENT(Name, Id)                                                                            \
    class Name : public CEventInputMouse                                                                     \
    {                                                                                                        \
        KRV_EVENT_CLASS(CEventInputMouse, Id)                                                                \
        Name(s32 x, s32 y) : CEventInputMouse(x, y) {}                                                       \
    };

KRV_MOUSE_EVENT(CEventInputMouseMove, 26)
KRV_MOUSE_EVENT(CEventInputMouseLeftDown, 27)
KRV_MOUSE_EVENT(CEventInputMouseRightDown, 28)
KRV_MOUSE_EVENT(CEventInputMouseMiddleDown, 29)
KRV_MOUSE_EVENT(CEventInputMouseLeftUp, 30)
KRV_MOUSE_EVENT(CEventInputMouseRightUp, 31)
KRV_MOUSE_EVENT(CEventInputMouseMiddleUp, 32)

#undef KRV_MOUSE_EVENT

class CEventInputMouseWheel : public CEventInputMouse
{
    KRV_EVENT_CLASS(CEventInputMouse, 36)
    CEventInputMouseWheel(s32 x, s32 y, f32 delta) : CEventInputMouse(x, y), delta(delta) {}

    f32 delta;
};

// ---- Key events ----

class CEventInputKeyDown : public CEventInputKey
{
    KRV_EVENT_CLASS(CEventInputKey, 37)
    CEventInputKeyDown(wchar character, s32 keyCode, bool shift, bool control, bool alt)
        : CEventInputKey(character, keyCode, shift, control, alt)
    {
    }
};

class CEventInputKeyUp : public CEventInputKey
{
    KRV_EVENT_CLASS(CEventInputKey, 38)
    CEventInputKeyUp(wchar character, s32 keyCode, bool shift, bool control, bool alt)
        : CEventInputKey(character, keyCode, shift, control, alt)
    {
    }
};

// ---- Scene events ----

// The scene manager put a scene under itself.
class CEventSceneAttach : public CEventScene
{
    KRV_EVENT_CLASS(CEventScene, 42)
    explicit CEventSceneAttach(scene::CSceneManager* sceneManager) : sceneManager(sceneManager) {}

    scene::CSceneManager* sceneManager;
};

class CEventSceneTemplatesChange : public CEventScene
{
    KRV_EVENT_CLASS(CEventScene, 43)
    explicit CEventSceneTemplatesChange(scene::CTemplateCollectionNode* collection) : collection(collection)
    {
    }

    scene::CTemplateCollectionNode* collection;
};

class CEventSceneNavigate : public CEventScene
{
    KRV_EVENT_CLASS(CEventScene, 45)
    CEventSceneNavigate(scene::CSceneNode* from, scene::CSceneNode* to, bool flag)
        : from(from), to(to), flag(flag)
    {
    }

    scene::CSceneNode* from;
    scene::CSceneNode* to;
    bool flag;
};

class CEventSceneNotifyNavigateDone : public CEventSceneNavigate
{
    KRV_EVENT_CLASS(CEventSceneNavigate, 46)
    CEventSceneNotifyNavigateDone(scene::CSceneNode* from, scene::CSceneNode* to, bool flag)
        : CEventSceneNavigate(from, to, flag)
    {
    }
};

class CEventSceneNotifyNavigatePreview : public CEventSceneNavigate
{
    KRV_EVENT_CLASS(CEventSceneNavigate, 47)
    CEventSceneNotifyNavigatePreview(scene::CSceneNode* from, scene::CSceneNode* to, bool flag)
        : CEventSceneNavigate(from, to, flag)
    {
    }
};

// To a message box's owner once the box has finished closing; result is the pressed button's index.
class CEventSceneMessageBoxResult : public CEventScene
{
    KRV_EVENT_CLASS(CEventScene, 48)
    explicit CEventSceneMessageBoxResult(s32 result) : result(result) {}

    s32 result;
};

// Tab pages: either may be none.
class CEventSceneTabChange : public CEventScene
{
    KRV_EVENT_CLASS(CEventScene, 49)
    CEventSceneTabChange(scene::CBaseNode* oldPage, scene::CBaseNode* newPage)
        : oldPage(oldPage), newPage(newPage)
    {
    }

    scene::CBaseNode* oldPage;
    scene::CBaseNode* newPage;
};

#define KRV_TAB_EVENT(Name, Id)                                                                              \
    class Name : public CEventSceneTabChange                                                                 \
    {                                                                                                        \
        KRV_EVENT_CLASS(CEventSceneTabChange, Id)                                                            \
        Name(scene::CBaseNode* oldPage, scene::CBaseNode* newPage)                                           \
            : CEventSceneTabChange(oldPage, newPage) {}                                                      \
    };

KRV_TAB_EVENT(CEventSceneNotifyTabChangeDone, 50)
KRV_TAB_EVENT(CEventSceneNotifyTabChange, 51)

#undef KRV_TAB_EVENT

// A change of the pressed, hovered or focused node: the node that had it and the node that has it.
// The Notify classes derive from the request class of their family.
#define KRV_NODE_PAIR_EVENT(Name, Base, Id)                                                                  \
    class Name : public Base                                                                                 \
    {                                                                                                        \
        KRV_EVENT_CLASS(Base, Id)                                                                            \
        Name(scene::CBaseNode* oldNode, scene::CBaseNode* newNode) : oldNode(oldNode), newNode(newNode) {}   \
                                                                                                             \
        scene::CBaseNode* oldNode;                                                                           \
        scene::CBaseNode* newNode;                                                                           \
    };

#define KRV_NODE_PAIR_NOTIFY_EVENT(Name, Base, Id)                                                           \
    class Name : public Base                                                                                 \
    {                                                                                                        \
        KRV_EVENT_CLASS(Base, Id)                                                                            \
        Name(scene::CBaseNode* oldNode, scene::CBaseNode* newNode) : Base(oldNode, newNode) {}               \
    };

KRV_NODE_PAIR_EVENT(CEventScenePressedSet, CEventScene, 52)
KRV_NODE_PAIR_NOTIFY_EVENT(CEventSceneNotifyPressedSet, CEventScenePressedSet, 53)
KRV_NODE_PAIR_EVENT(CEventScenePressedKill, CEventScene, 54)
KRV_NODE_PAIR_NOTIFY_EVENT(CEventSceneNotifyPressedKill, CEventScenePressedKill, 55)
KRV_NODE_PAIR_EVENT(CEventSceneHoverSet, CEventScene, 56)
KRV_NODE_PAIR_NOTIFY_EVENT(CEventSceneNotifyHoverSet, CEventSceneHoverSet, 57)
KRV_NODE_PAIR_EVENT(CEventSceneHoverKill, CEventScene, 58)
KRV_NODE_PAIR_NOTIFY_EVENT(CEventSceneNotifyHoverKill, CEventSceneHoverKill, 59)
KRV_NODE_PAIR_EVENT(CEventSceneFocusSet, CEventScene, 60)
KRV_NODE_PAIR_NOTIFY_EVENT(CEventSceneNotifyFocusSet, CEventSceneFocusSet, 61)
KRV_NODE_PAIR_EVENT(CEventSceneFocusKill, CEventScene, 62)
KRV_NODE_PAIR_NOTIFY_EVENT(CEventSceneNotifyFocusKill, CEventSceneFocusKill, 63)

#undef KRV_NODE_PAIR_NOTIFY_EVENT
#undef KRV_NODE_PAIR_EVENT

// Events about one node.
#define KRV_NODE_EVENT(Name, Base, Id)                                                                       \
    class Name : public Base                                                                                 \
    {                                                                                                        \
        KRV_EVENT_CLASS(Base, Id)                                                                            \
        explicit Name(scene::CBaseNode* node) : node(node) {}                                                \
                                                                                                             \
        scene::CBaseNode* node;                                                                              \
    };

#define KRV_NODE_NOTIFY_EVENT(Name, Base, Id)                                                                \
    class Name : public Base                                                                                 \
    {                                                                                                        \
        KRV_EVENT_CLASS(Base, Id)                                                                            \
        explicit Name(scene::CBaseNode* node) : Base(node) {}                                                \
    };

KRV_NODE_EVENT(CEventScenePressPreview, CEventScene, 64)
// A control was activated, before its "Press" state plays.
KRV_NODE_NOTIFY_EVENT(CEventSceneNotifyPressPreview, CEventScenePressPreview, 65)
// A control's "Press" state finished.
KRV_NODE_EVENT(CEventScenePress, CEventScene, 66)
KRV_NODE_NOTIFY_EVENT(CEventSceneNotifyPress, CEventScenePress, 67)
// A slider, edit or list changed its value.
KRV_NODE_EVENT(CEventSceneNotifyValueChange, CEventScene, 68)

#undef KRV_NODE_NOTIFY_EVENT
#undef KRV_NODE_EVENT

// List events: the list node and an item index.
#define KRV_LIST_EVENT(Name, Id)                                                                             \
    class Name : public CEventScene                                                                          \
    {                                                                                                        \
        KRV_EVENT_CLASS(CEventScene, Id)                                                                     \
        Name(scene::CBaseNode* list, s32 index) : list(list), index(index) {}                                \
                                                                                                             \
        scene::CBaseNode* list;                                                                              \
        s32 index;                                                                                           \
    };

KRV_LIST_EVENT(CEventSceneNotifyListSelect, 69)
KRV_LIST_EVENT(CEventSceneNotifyListItemHoverSet, 72)
KRV_LIST_EVENT(CEventSceneNotifyListItemHoverKill, 73)

#undef KRV_LIST_EVENT

class CEventSceneNotifyListItemPress : public CEventScene
{
    KRV_EVENT_CLASS(CEventScene, 70)
    CEventSceneNotifyListItemPress(scene::CBaseNode* list, s32 index, core::CNameId itemName)
        : list(list), index(index), itemName(itemName)
    {
    }

    scene::CBaseNode* list;
    s32 index;
    core::CNameId itemName;
};

class CEventSceneNotifyListItemCheck : public CEventScene
{
    KRV_EVENT_CLASS(CEventScene, 71)
    CEventSceneNotifyListItemCheck(scene::CBaseNode* list, s32 index, bool isChecked)
        : list(list), index(index), isChecked(isChecked)
    {
    }

    scene::CBaseNode* list;
    s32 index;
    bool isChecked;
};

// An animator finished or was stopped (flag clear), or a key-frame animator looped (flag set).
class CEventSceneAnimatorFinish : public CEventScene
{
    KRV_EVENT_CLASS(CEventScene, 75)
    CEventSceneAnimatorFinish(scene::CAnimator* animator, s32 timeMs, bool flag)
        : animator(animator), timeMs(timeMs), flag(flag)
    {
    }

    scene::CAnimator* animator;
    s32 timeMs;
    bool flag;
};

class CEventSceneStateStart : public CEventScene
{
    KRV_EVENT_CLASS(CEventScene, 76)
    CEventSceneStateStart(scene::CNodeState* state, core::CNameId stateName)
        : state(state), stateName(stateName)
    {
    }

    scene::CNodeState* state;
    core::CNameId stateName;
};

// A node state finished (stopped false) or was stopped (stopped true).
class CEventSceneStateFinish : public CEventScene
{
    KRV_EVENT_CLASS(CEventScene, 77)
    CEventSceneStateFinish(scene::CNodeState* state, core::CNameId stateName, bool stopped)
        : state(state), stateName(stateName), stopped(stopped)
    {
    }

    scene::CNodeState* state;
    core::CNameId stateName;
    bool stopped;
};

// Events about a node and one of its state names.
#define KRV_NODE_STATE_EVENT(Name, Id)                                                                       \
    class Name : public CEventScene                                                                          \
    {                                                                                                        \
        KRV_EVENT_CLASS(CEventScene, Id)                                                                     \
        Name(scene::CBaseNode* node, core::CNameId stateName) : node(node), stateName(stateName) {}          \
                                                                                                             \
        scene::CBaseNode* node;                                                                              \
        core::CNameId stateName;                                                                             \
    };

// A node asked for a state it does not have.
KRV_NODE_STATE_EVENT(CEventSceneNotifyStateStart, 78)
// A node's state finished; sent to its parent.
KRV_NODE_STATE_EVENT(CEventSceneNotifyStateFinish, 80)
// A node started a state on all its children.
KRV_NODE_STATE_EVENT(CEventSceneNotifyGroupStateStart, 82)
// All children of a node finished that state.
KRV_NODE_STATE_EVENT(CEventSceneNotifyGroupStateFinish, 84)

#undef KRV_NODE_STATE_EVENT

// ---- Sound events ----

// A playing sound ended.
class CEventSoundFinish : public CEventSound
{
    KRV_EVENT_CLASS(CEventSound, 88)
    explicit CEventSoundFinish(sound::ISound* sound) : sound(sound) {}

    sound::ISound* sound;
};

} // namespace krv
