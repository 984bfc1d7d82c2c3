#pragma once

#include "engine/core/Types.h"

namespace krv::platform
{

// What the window system told the program, in the shape the device's window procedure handles:
// one kind for each window message that procedure knows. SDL events are turned into these by
// CSdlEventTranslator; the device turns them into engine events.
enum EWindowMessageKind : s32
{
    WINDOW_MESSAGE_NONE = 0,
    // The user asked to close the window (its close button, the window manager, a quit signal).
    WINDOW_MESSAGE_CLOSE,
    // The client area was minimised, or shown with a (new) size.
    WINDOW_MESSAGE_SIZE,
    // The window gained or lost the focus.
    WINDOW_MESSAGE_ACTIVATE,
    // The application became the active one, or stopped being it.
    WINDOW_MESSAGE_ACTIVATE_APP,
    // Part of the window must be drawn again.
    WINDOW_MESSAGE_PAINT,
    // The display's mode or layout changed.
    WINDOW_MESSAGE_DISPLAY_CHANGE,
    // A key went down or up without Alt (or with Alt and Control together).
    WINDOW_MESSAGE_KEY_DOWN,
    WINDOW_MESSAGE_KEY_UP,
    // A key went down while Alt was held without Control, or F10.
    WINDOW_MESSAGE_SYSTEM_KEY_DOWN,
    WINDOW_MESSAGE_MOUSE_MOVE,
    WINDOW_MESSAGE_BUTTON_DOWN,
    WINDOW_MESSAGE_BUTTON_UP,
    WINDOW_MESSAGE_MOUSE_WHEEL
};

enum EMouseButton : s32
{
    MOUSE_BUTTON_LEFT = 0,
    MOUSE_BUTTON_RIGHT = 1,
    MOUSE_BUTTON_MIDDLE = 2
};

struct SWindowMessage
{
    EWindowMessageKind kind = WINDOW_MESSAGE_NONE;
    // The window system's id of the window the message is for; 0 for messages of no window
    // (a quit signal, a display change).
    u32 windowId = 0;

    // SIZE: the window was minimised (rather than shown with a size).
    bool minimized = false;
    // ACTIVATE, ACTIVATE_APP: gained rather than lost.
    bool active = false;

    // Keys: the character the key produced (0 when none), its Windows virtual-key code (0 for a
    // character that came without a key), the modifiers at the time of the message, whether the
    // key was already down (auto-repeat) and whether it is the keypad's copy of a main key
    // (keypad Enter).
    wchar character = 0;
    s32 keyCode = 0;
    bool shift = false;
    bool control = false;
    bool alt = false;
    bool repeat = false;
    bool keypad = false;

    // Mouse: the pointer in client-area pixels (may lie outside while the mouse is captured), the
    // button, and the wheel's turn in notches (positive away from the user).
    s32 x = 0;
    s32 y = 0;
    EMouseButton button = MOUSE_BUTTON_LEFT;
    f32 wheelDelta = 0.0f;
};

// The messages one SDL event turns into; a text of many characters gives one message per
// UTF-16 unit.
struct SWindowMessageList
{
    static constexpr u32 CAPACITY = 40;

    SWindowMessage items[CAPACITY];
    u32 count = 0;

    // Appends a message and returns it; the last slot is reused when the list is full.
    SWindowMessage& add(EWindowMessageKind kind, u32 windowId)
    {
        SWindowMessage& message = items[count < CAPACITY ? count++ : CAPACITY - 1];
        message = SWindowMessage();
        message.kind = kind;
        message.windowId = windowId;
        return message;
    }
};

} // namespace krv::platform
