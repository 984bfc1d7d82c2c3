/*
 * Turns engine events into short texts and collects them, so that a test can compare a whole
 * sequence with a list of literals. The device calls the recorder's onEvent(), which passes the
 * event to describeEvent() and stores the result in order of arrival. Two switches, set by the
 * test, decide whether frame events are kept and whether a close request is taken.
 */
#pragma once

#include "tests/support/StdoutCapture.h"

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/EventHandler.h"

namespace krv::test
{

// An event as text: its type id and payload.
inline std::string describeEvent(CEvent* event)
{
    const s32 id = event->getTypeId();
    const std::string head = std::to_string(id);
    // isKindOf() covers key down and key up with one branch; the id in front tells them apart.
    if (event->isKindOf(CEventInputKey::staticTypeId()))
    {
        auto* key = static_cast<CEventInputKey*>(event);
        return head + ":" + std::to_string(key->character) + "/" + std::to_string(key->keyCode) +
               (key->shift ? "S" : "") + (key->control ? "C" : "") + (key->alt ? "A" : "");
    }
    // Stands before the general mouse branch, so a wheel event keeps its delta even where it also
    // counts as a mouse event.
    if (id == CEventInputMouseWheel::staticTypeId())
    {
        auto* wheel = static_cast<CEventInputMouseWheel*>(event);
        return head + ":" + std::to_string(wheel->x) + "," + std::to_string(wheel->y) + ":" +
               std::to_string(static_cast<int>(wheel->delta * 100));
    }
    if (event->isKindOf(CEventInputMouse::staticTypeId()))
    {
        auto* mouse = static_cast<CEventInputMouse*>(event);
        return head + ":" + std::to_string(mouse->x) + "," + std::to_string(mouse->y);
    }
    if (id == CEventSystemFlowWindowActivate::staticTypeId())
    {
        return head + ":" + (static_cast<CEventSystemFlowWindowActivate*>(event)->active ? "1" : "0");
    }
    if (id == CEventSystemFlowAppActivate::staticTypeId())
    {
        return head + ":" + (static_cast<CEventSystemFlowAppActivate*>(event)->active ? "1" : "0");
    }
    if (id == CEventSystemDeviceResize::staticTypeId())
    {
        auto* resize = static_cast<CEventSystemDeviceResize*>(event);
        return head + ":" + std::to_string(resize->width) + "x" + std::to_string(resize->height);
    }
    if (id == CEventSystemFlowUpdate::staticTypeId())
    {
        return head + ":" + std::to_string(static_cast<CEventSystemFlowUpdate*>(event)->elapsedMs);
    }
    // Other events are just their id, such as "24" for a close request.
    return head;
}

// Records every event it receives, except those it is told to skip; takes the close request
// when told to.
class CEventRecorder : public IEventHandler
{
public:
    CEventRecorder() { setCategoryMask(0xFFFFFFFFu); }

    bool onEvent(CEvent* event) override
    {
        const s32 id = event->getTypeId();
        // Update and render events depend on timing, so they would make exact comparisons
        // unsteady.
        const bool frame =
            id == CEventSystemFlowUpdate::staticTypeId() || id == CEventSystemFlowRender::staticTypeId();
        if (!frame || recordFrames)
        {
            events.push_back(describeEvent(event));
        }
        // True marks the event as taken. It was recorded above, so a taken request still shows in
        // the list.
        return takeCloseRequest && id == CEventSystemFlowCloseRequest::staticTypeId();
    }

    std::vector<std::string> events;
    bool recordFrames = false;
    bool takeCloseRequest = false;
};

} // namespace krv::test
