/*
 * Supplies the out-of-line getClassName bodies for the engine's event classes, from the CEvent
 * base through the system, input, scene and sound families. A single macro stamps out one body per
 * class, so the definitions differ only in the class they belong to. Each body builds its string
 * on the first call and hands back a reference to that same object on later calls, so a caller
 * gets no copy and owns nothing. Because the text is equal across classes, comparing it can't tell
 * one event type from another: a CEventInputKeyDown and a CEventInputKeyUp give equal strings held
 * in two separate objects.
 */
#include "engine/scene/Event.h"

namespace krv
{

// Every engine event answers the same text, each class from a static of its own.
#define KRV_EVENT_CLASS_NAME(Name)                                                                           \
    const core::CStringW& Name::getClassName() const                                                         \
    {                                                                                                        \
        static const core::CStringW className(u"#thisClassName");                                            \
        return className;                                                                                    \
    }

// Each line expands to a complete member function definition, which is why none ends in a
// semicolon. The class must already declare a matching const getClassName, or its line won't
// compile, and naming a class twice is a redefinition error. A class that declares the function
// without a body needs its line here, or the program fails to link once the function is needed.
// The order of the lines has no effect, since each static is local to its function and is built
// when that function first runs, not at program start.
KRV_EVENT_CLASS_NAME(CEvent)
KRV_EVENT_CLASS_NAME(CEventSystemDevice)
KRV_EVENT_CLASS_NAME(CEventSystemFlow)
KRV_EVENT_CLASS_NAME(CEventInput)
KRV_EVENT_CLASS_NAME(CEventInputKey)
KRV_EVENT_CLASS_NAME(CEventInputMouse)
KRV_EVENT_CLASS_NAME(CEventScene)
KRV_EVENT_CLASS_NAME(CEventSound)
KRV_EVENT_CLASS_NAME(CEventSystemDeviceVideoDriverRelease)
KRV_EVENT_CLASS_NAME(CEventSystemDeviceVideoDriverCreate)
KRV_EVENT_CLASS_NAME(CEventSystemDeviceAudioDriverRelease)
KRV_EVENT_CLASS_NAME(CEventSystemDeviceAudioDriverCreate)
KRV_EVENT_CLASS_NAME(CEventSystemDeviceDisplayChange)
KRV_EVENT_CLASS_NAME(CEventSystemDeviceResize)
KRV_EVENT_CLASS_NAME(CEventSystemFlowUpdate)
KRV_EVENT_CLASS_NAME(CEventSystemFlowRender)
KRV_EVENT_CLASS_NAME(CEventSystemFlowWindowActivate)
KRV_EVENT_CLASS_NAME(CEventSystemFlowAppActivate)
KRV_EVENT_CLASS_NAME(CEventSystemFlowCloseRequest)
KRV_EVENT_CLASS_NAME(CEventSystemFlowClose)
KRV_EVENT_CLASS_NAME(CEventInputMouseMove)
KRV_EVENT_CLASS_NAME(CEventInputMouseLeftDown)
KRV_EVENT_CLASS_NAME(CEventInputMouseRightDown)
KRV_EVENT_CLASS_NAME(CEventInputMouseMiddleDown)
KRV_EVENT_CLASS_NAME(CEventInputMouseLeftUp)
KRV_EVENT_CLASS_NAME(CEventInputMouseRightUp)
KRV_EVENT_CLASS_NAME(CEventInputMouseMiddleUp)
KRV_EVENT_CLASS_NAME(CEventInputMouseWheel)
KRV_EVENT_CLASS_NAME(CEventInputKeyDown)
KRV_EVENT_CLASS_NAME(CEventInputKeyUp)
KRV_EVENT_CLASS_NAME(CEventSceneAttach)
KRV_EVENT_CLASS_NAME(CEventSceneTemplatesChange)
KRV_EVENT_CLASS_NAME(CEventSceneNavigate)
KRV_EVENT_CLASS_NAME(CEventSceneNotifyNavigateDone)
KRV_EVENT_CLASS_NAME(CEventSceneNotifyNavigatePreview)
KRV_EVENT_CLASS_NAME(CEventSceneMessageBoxResult)
KRV_EVENT_CLASS_NAME(CEventSceneTabChange)
KRV_EVENT_CLASS_NAME(CEventSceneNotifyTabChangeDone)
KRV_EVENT_CLASS_NAME(CEventSceneNotifyTabChange)
KRV_EVENT_CLASS_NAME(CEventScenePressedSet)
KRV_EVENT_CLASS_NAME(CEventSceneNotifyPressedSet)
KRV_EVENT_CLASS_NAME(CEventScenePressedKill)
KRV_EVENT_CLASS_NAME(CEventSceneNotifyPressedKill)
KRV_EVENT_CLASS_NAME(CEventSceneHoverSet)
KRV_EVENT_CLASS_NAME(CEventSceneNotifyHoverSet)
KRV_EVENT_CLASS_NAME(CEventSceneHoverKill)
KRV_EVENT_CLASS_NAME(CEventSceneNotifyHoverKill)
KRV_EVENT_CLASS_NAME(CEventSceneFocusSet)
KRV_EVENT_CLASS_NAME(CEventSceneNotifyFocusSet)
KRV_EVENT_CLASS_NAME(CEventSceneFocusKill)
KRV_EVENT_CLASS_NAME(CEventSceneNotifyFocusKill)
KRV_EVENT_CLASS_NAME(CEventScenePressPreview)
KRV_EVENT_CLASS_NAME(CEventSceneNotifyPressPreview)
KRV_EVENT_CLASS_NAME(CEventScenePress)
KRV_EVENT_CLASS_NAME(CEventSceneNotifyPress)
KRV_EVENT_CLASS_NAME(CEventSceneNotifyValueChange)
KRV_EVENT_CLASS_NAME(CEventSceneNotifyListSelect)
KRV_EVENT_CLASS_NAME(CEventSceneNotifyListItemHoverSet)
KRV_EVENT_CLASS_NAME(CEventSceneNotifyListItemHoverKill)
KRV_EVENT_CLASS_NAME(CEventSceneNotifyListItemPress)
KRV_EVENT_CLASS_NAME(CEventSceneNotifyListItemCheck)
KRV_EVENT_CLASS_NAME(CEventSceneAnimatorFinish)
KRV_EVENT_CLASS_NAME(CEventSceneStateStart)
KRV_EVENT_CLASS_NAME(CEventSceneStateFinish)
KRV_EVENT_CLASS_NAME(CEventSceneNotifyStateStart)
KRV_EVENT_CLASS_NAME(CEventSceneNotifyStateFinish)
KRV_EVENT_CLASS_NAME(CEventSceneNotifyGroupStateStart)
KRV_EVENT_CLASS_NAME(CEventSceneNotifyGroupStateFinish)
KRV_EVENT_CLASS_NAME(CEventSoundFinish)

#undef KRV_EVENT_CLASS_NAME

} // namespace krv
