#pragma once

#include "engine/core/CountedPointer.h"
#include "engine/core/NameRegistry.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace krv::video
{
class IVideoDriver;
} // namespace krv::video

namespace krv::sound
{
class IAudioDriver;
} // namespace krv::sound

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
    explicit CEventSystemDeviceVideoDriverCreate(CCountedPointer<video::IVideoDriver> newDriver)
        : driver(newDriver.get()), countedDriver(newDriver)
    {
    }

    video::IVideoDriver* driver;
    // The same driver with its counted base, for handlers below the video layer that hold it.
    CCountedPointer<video::IVideoDriver> countedDriver;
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

} // namespace krv

// Defines an event class's getClassName: every engine event answers the same text, each class
// from a static of its own.
#define KRV_EVENT_CLASS_NAME(Name)                                                                           \
    const ::krv::core::CStringW& Name::getClassName() const                                                  \
    {                                                                                                        \
        static const ::krv::core::CStringW className(u"#thisClassName");                                     \
        return className;                                                                                    \
    }
