#pragma once

#include "engine/core/Types.h"
#include "engine/platform/WindowMessage.h"

union SDL_Event;

namespace krv::platform
{

// Turns SDL events into window messages. Pure: it calls nothing of SDL, so tables of hand-made
// events test it. It keeps one piece of state, the character each held key produced, so that the
// key's release reports it again as the key-down did.
class CSdlEventTranslator
{
public:
    CSdlEventTranslator();

    // Appends the messages of the event. A key-down takes its character from the text-input event
    // SDL queues right after it (next, when there is one; consumedNext then tells that it was
    // used up); keys that give no text input get the control characters Windows gives them. A
    // text input without a key before it gives one key-down of key code 0 per UTF-16 unit.
    void translate(const SDL_Event& event, const SDL_Event* next, SWindowMessageList& messages,
                   bool& consumedNext);

private:
    void translateWindowEvent(const SDL_Event& event, SWindowMessageList& messages);
    void translateKey(const SDL_Event& event, const SDL_Event* next, SWindowMessageList& messages,
                      bool& consumedNext);

    static constexpr u32 SCANCODE_COUNT = 512;
    wchar m_heldCharacters[SCANCODE_COUNT];
};

// Appends every UTF-16 unit of the UTF-8 text (at most maxBytes bytes, stopping at a zero byte) to
// units, up to capacity units; returns how many it stored. Invalid bytes become U+FFFD.
u32 utf8ToUtf16Units(const char* text, u32 maxBytes, wchar* units, u32 capacity);

} // namespace krv::platform
