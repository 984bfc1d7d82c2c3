#pragma once

#include "engine/core/Types.h"

namespace krv::platform
{

// Windows virtual-key codes the engine uses as its key codes.
enum EVirtualKey : s32
{
    VK_CODE_BACK = 8,
    VK_CODE_TAB = 9,
    VK_CODE_CLEAR = 12,
    VK_CODE_RETURN = 13,
    VK_CODE_SHIFT = 16,
    VK_CODE_CONTROL = 17,
    VK_CODE_MENU = 18,
    VK_CODE_PAUSE = 19,
    VK_CODE_CAPITAL = 20,
    VK_CODE_ESCAPE = 27,
    VK_CODE_SPACE = 32,
    VK_CODE_PRIOR = 33,
    VK_CODE_NEXT = 34,
    VK_CODE_END = 35,
    VK_CODE_HOME = 36,
    VK_CODE_LEFT = 37,
    VK_CODE_UP = 38,
    VK_CODE_RIGHT = 39,
    VK_CODE_DOWN = 40,
    VK_CODE_SNAPSHOT = 44,
    VK_CODE_INSERT = 45,
    VK_CODE_DELETE = 46,
    VK_CODE_LWIN = 91,
    VK_CODE_RWIN = 92,
    VK_CODE_APPS = 93,
    VK_CODE_NUMPAD0 = 96,
    VK_CODE_MULTIPLY = 106,
    VK_CODE_ADD = 107,
    VK_CODE_SUBTRACT = 109,
    VK_CODE_DECIMAL = 110,
    VK_CODE_DIVIDE = 111,
    VK_CODE_F1 = 112,
    VK_CODE_F10 = 121,
    VK_CODE_NUMLOCK = 144,
    VK_CODE_SCROLL = 145
};

// The Windows virtual-key code of an SDL key: letters and digits by the key's symbol under the
// current layout ('A' to 'Z', '0' to '9'), everything else by its position (SDL scancode). Keypad
// digits give the navigation keys when Num Lock is off, as on Windows. 0 for keys without a code.
s32 virtualKeyFromSdl(s32 keycode, s32 scancode, bool numLock);

// The character Windows gives a key that SDL's text input does not report: Enter 13, Backspace
// 8, Tab 9, Escape 27, and Control with a letter 1 to 26. 0 for every other key.
wchar controlCharacterOfKey(s32 virtualKey, bool control);

} // namespace krv::platform
