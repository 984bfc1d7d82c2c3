/*
 * Turns SDL events into the engine's window messages; one event may give none, one or several. The
 * caller hands translate each event together with the one that follows. When a key press is
 * followed by text, both are merged and consumedNext tells the caller that the text event is
 * already used. m_heldCharacters remembers, by scancode, the character a press gave, so that the
 * release can report it again; events must therefore pass through the same translator in their
 * original order.
 */
#include "engine/platform/SdlEvents.h"

#include <SDL2/SDL_events.h>

#include "engine/platform/VirtualKeys.h"

namespace krv::platform
{

CSdlEventTranslator::CSdlEventTranslator()
{
    // With no key held yet, a release whose press was never seen reports character 0.
    for (wchar& unit : m_heldCharacters)
    {
        unit = 0;
    }
}

// Decodes up to a zero byte or maxBytes and returns the number of units stored; units beyond
// capacity are dropped. The bytes E2 82 AC show the steps: the lead gives 2, the second byte makes
// 0x82, and the third makes 0x20AC, the euro sign.
u32 utf8ToUtf16Units(const char* text, u32 maxBytes, wchar* units, u32 capacity)
{
    u32 stored = 0;
    u32 i = 0;
    auto put = [&](u32 unit)
    {
        if (stored < capacity)
        {
            units[stored++] = static_cast<wchar>(unit);
        }
    };
    while (i < maxBytes && text[i] != 0)
    {
        const u8 lead = static_cast<u8>(text[i]);
        // Length stays 0 for bytes that cannot start a character: 0x80 to 0xC1 and 0xF5 upwards.
        u32 length = 0;
        u32 code = 0;
        u32 minimum = 0;
        if (lead < 0x80)
        {
            length = 1;
            code = lead;
        }
        else if (lead >= 0xC2 && lead <= 0xDF)
        {
            length = 2;
            code = lead & 0x1Fu;
            minimum = 0x80;
        }
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            length = 3;
            code = lead & 0x0Fu;
            minimum = 0x800;
        }
        else if (lead >= 0xF0 && lead <= 0xF4)
        {
            length = 4;
            code = lead & 0x07u;
            minimum = 0x10000;
        }
        // The length test keeps the trail bytes within maxBytes. A terminating zero fails the
        // trail test, so the loop never reads past it.
        bool valid = length != 0 && i + length <= maxBytes;
        for (u32 k = 1; valid && k < length; ++k)
        {
            const u8 trail = static_cast<u8>(text[i + k]);
            valid = (trail & 0xC0u) == 0x80u;
            code = (code << 6) | (trail & 0x3Fu);
        }
        // Refuses codes written longer than needed (E0 80 AF would give 0x2F, below the minimum
        // 0x800), codes past the Unicode range and lone surrogates.
        if (valid && (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)))
        {
            valid = false;
        }
        if (!valid)
        {
            // Skipping one byte only, not the claimed length, saves what follows: E2 41 gives the
            // replacement character and then 'A'.
            put(0xFFFD);
            ++i;
            continue;
        }
        if (code >= 0x10000)
        {
            // Codes past 16 bits become a surrogate pair: 0x1F600 leaves 0xF600, whose upper bits
            // give 0xD83D and lower ten bits 0xDE00.
            code -= 0x10000;
            put(0xD800u + (code >> 10));
            put(0xDC00u + (code & 0x3FFu));
        }
        else
        {
            put(code);
        }
        i += length;
    }
    return stored;
}

void CSdlEventTranslator::translate(const SDL_Event& event, const SDL_Event* next,
                                    SWindowMessageList& messages, bool& consumedNext)
{
    // Cleared first, so that every path except a key press with text leaves the next event to the
    // caller.
    consumedNext = false;
    switch (event.type)
    {
        case SDL_QUIT:
            // A quit signal or the session ending: the same request as the close button.
            messages.add(WINDOW_MESSAGE_CLOSE, 0);
            break;

        case SDL_WINDOWEVENT:
            translateWindowEvent(event, messages);
            break;

        case SDL_DISPLAYEVENT:
            messages.add(WINDOW_MESSAGE_DISPLAY_CHANGE, 0);
            break;

        case SDL_KEYDOWN:
        case SDL_KEYUP:
            translateKey(event, next, messages, consumedNext);
            break;

        case SDL_TEXTINPUT:
        {
            // Text that came without a key of its own (an input method, a compose sequence).
            wchar units[SWindowMessageList::CAPACITY];
            const u32 count = utf8ToUtf16Units(event.text.text, sizeof(event.text.text), units,
                                               SWindowMessageList::CAPACITY);
            for (u32 i = 0; i < count; ++i)
            {
                // Each UTF-16 unit gets its own message, so a character outside the 16-bit range
                // arrives as two.
                SWindowMessage& message = messages.add(WINDOW_MESSAGE_KEY_DOWN, event.text.windowID);
                message.character = units[i];
            }
            break;
        }

        case SDL_MOUSEMOTION:
        {
            SWindowMessage& message = messages.add(WINDOW_MESSAGE_MOUSE_MOVE, event.motion.windowID);
            message.x = event.motion.x;
            message.y = event.motion.y;
            break;
        }

        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        {
            EMouseButton button;
            switch (event.button.button)
            {
                case SDL_BUTTON_LEFT:
                    button = MOUSE_BUTTON_LEFT;
                    break;
                case SDL_BUTTON_RIGHT:
                    button = MOUSE_BUTTON_RIGHT;
                    break;
                case SDL_BUTTON_MIDDLE:
                    button = MOUSE_BUTTON_MIDDLE;
                    break;
                default:
                    // The extra buttons have no message of their own.
                    return;
            }
            // A second click counts as another press: the window asks for no double clicks.
            SWindowMessage& message = messages.add(
                event.type == SDL_MOUSEBUTTONDOWN ? WINDOW_MESSAGE_BUTTON_DOWN : WINDOW_MESSAGE_BUTTON_UP,
                event.button.windowID);
            message.button = button;
            message.x = event.button.x;
            message.y = event.button.y;
            break;
        }

        case SDL_MOUSEWHEEL:
        {
            // Only the vertical wheel has a message; a purely sideways turn gives nothing.
            f32 delta = event.wheel.preciseY;
            if (delta == 0.0f)
            {
                delta = static_cast<f32>(event.wheel.y);
            }
            if (delta == 0.0f)
            {
                return;
            }
            // A flipped wheel reports the opposite sign, so -1 becomes 1 and the direction means
            // the same on either setting.
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            {
                delta = -delta;
            }
            SWindowMessage& message = messages.add(WINDOW_MESSAGE_MOUSE_WHEEL, event.wheel.windowID);
            message.x = event.wheel.mouseX;
            message.y = event.wheel.mouseY;
            message.wheelDelta = delta;
            break;
        }

        default:
            break;
    }
}

void CSdlEventTranslator::translateWindowEvent(const SDL_Event& event, SWindowMessageList& messages)
{
    const u32 window = event.window.windowID;
    switch (event.window.event)
    {
        case SDL_WINDOWEVENT_CLOSE:
            messages.add(WINDOW_MESSAGE_CLOSE, window);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            messages.add(WINDOW_MESSAGE_SIZE, window).minimized = true;
            break;
        // Restoring a minimized window need not change its size, so it sends a size message of its
        // own.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_RESTORED:
            // SIZE_CHANGED follows every change of the client size, RESIZED only those the user
            // made: the first alone gives one message per change.
            messages.add(WINDOW_MESSAGE_SIZE, window);
            break;
        case SDL_WINDOWEVENT_EXPOSED:
            messages.add(WINDOW_MESSAGE_PAINT, window);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            // The program has one window: its focus is the application's activation too. An
            // application is made active before its window.
            messages.add(WINDOW_MESSAGE_ACTIVATE_APP, window).active = true;
            messages.add(WINDOW_MESSAGE_ACTIVATE, window).active = true;
            break;
        // The reverse of the order on gaining focus: the window goes inactive before its
        // application.
        case SDL_WINDOWEVENT_FOCUS_LOST:
            messages.add(WINDOW_MESSAGE_ACTIVATE, window).active = false;
            messages.add(WINDOW_MESSAGE_ACTIVATE_APP, window).active = false;
            break;
        default:
            break;
    }
}

void CSdlEventTranslator::translateKey(const SDL_Event& event, const SDL_Event* next,
                                       SWindowMessageList& messages, bool& consumedNext)
{
    const SDL_KeyboardEvent& key = event.key;
    const u16 mod = key.keysym.mod;
    const bool shift = (mod & KMOD_SHIFT) != 0;
    const bool control = (mod & KMOD_CTRL) != 0;
    const bool alt = (mod & KMOD_ALT) != 0;
    const s32 virtualKey = virtualKeyFromSdl(key.keysym.sym, key.keysym.scancode, (mod & KMOD_NUM) != 0);
    // Codes outside the table share slot 0, which keeps the index below SCANCODE_COUNT.
    const u32 scancode = static_cast<u32>(key.keysym.scancode) < SCANCODE_COUNT ? key.keysym.scancode : 0;
    const bool down = event.type == SDL_KEYDOWN;

    if (down)
    {
        // Windows names keys pressed with Alt (but not with Control, as AltGr is) and F10
        // system keys; they give no key-down of their own.
        const bool system = (alt && !control) || virtualKey == VK_CODE_F10;
        wchar character = 0;
        wchar extraUnits[SWindowMessageList::CAPACITY];
        u32 extraCount = 0;
        // SDL reports the text a key types as a separate event after the press, so text directly
        // behind this press is taken as its own.
        if (next != nullptr && next->type == SDL_TEXTINPUT)
        {
            wchar units[SWindowMessageList::CAPACITY];
            const u32 count = utf8ToUtf16Units(next->text.text, sizeof(next->text.text), units,
                                               SWindowMessageList::CAPACITY);
            // Set even if the text decodes to nothing; otherwise the caller would translate the
            // same event again.
            consumedNext = true;
            if (count > 0)
            {
                character = units[0];
                for (u32 i = 1; i < count; ++i)
                {
                    // At most CAPACITY units were decoded and the first is kept apart, so the rest
                    // fit in extraUnits.
                    extraUnits[extraCount++] = units[i];
                }
            }
        }
        else
        {
            // Without text the character is worked out from the key and the Control state.
            character = controlCharacterOfKey(virtualKey, control);
        }

        SWindowMessage& message =
            messages.add(system ? WINDOW_MESSAGE_SYSTEM_KEY_DOWN : WINDOW_MESSAGE_KEY_DOWN, key.windowID);
        message.character = character;
        message.keyCode = virtualKey;
        message.shift = shift;
        message.control = control;
        message.alt = alt;
        message.repeat = key.repeat != 0;
        // Marks only the keypad's Enter, telling it from the main one; other keypad keys leave
        // this false.
        message.keypad = key.keysym.scancode == SDL_SCANCODE_KP_ENTER;
        // Stored for system keys too, and again on each repeat. Only the first unit is kept, so a
        // key that types several units reports just that one on release.
        m_heldCharacters[scancode] = character;
        for (u32 i = 0; i < extraCount; ++i)
        {
            // These carry a character but no key code or modifiers, and are ordinary key-downs
            // even after a system key.
            messages.add(WINDOW_MESSAGE_KEY_DOWN, key.windowID).character = extraUnits[i];
        }
        return;
    }

    // Releases made while Alt is held are system keys, which have no message the device handles.
    if (alt && !control)
    {
        // The slot is emptied although no message goes out. If A is pressed, then Alt, and A is
        // released first, the 'a' must not linger for a later release.
        m_heldCharacters[scancode] = 0;
        return;
    }
    SWindowMessage& message = messages.add(WINDOW_MESSAGE_KEY_UP, key.windowID);
    // SDL sends no text with a release, so the character comes from the press. It holds even if
    // Shift changed in between: 'A' pressed with Shift is released as 'A'.
    message.character = m_heldCharacters[scancode];
    message.keyCode = virtualKey;
    message.shift = shift;
    message.control = control;
    message.alt = alt;
    message.keypad = key.keysym.scancode == SDL_SCANCODE_KP_ENTER;
    m_heldCharacters[scancode] = 0;
}

} // namespace krv::platform
