/*
 * Translates SDL keys into Windows virtual-key codes, and some of those codes into control
 * characters. A key is tried by its layout symbol first and by its physical position afterwards,
 * with two constant tables covering the keys that have no run of consecutive codes. The second
 * function takes codes as the first one returns them, so letters are expected in upper case. Both
 * functions depend on their arguments and the tables alone.
 */
#include "engine/platform/VirtualKeys.h"

#include <SDL2/SDL_keyboard.h>

namespace krv::platform
{

namespace
{

// Several scancodes may share one code: left and right Shift both give VK_CODE_SHIFT, so the side
// is lost here.
struct SScancodeKey
{
    SDL_Scancode scancode;
    s32 virtualKey;
};

// Keys that keep their code whatever the layout, and the punctuation keys by their place on a US
// keyboard (the OEM codes).
constexpr SScancodeKey ScancodeKeys[] = {
    {SDL_SCANCODE_BACKSPACE, VK_CODE_BACK},
    {SDL_SCANCODE_TAB, VK_CODE_TAB},
    {SDL_SCANCODE_RETURN, VK_CODE_RETURN},
    {SDL_SCANCODE_RETURN2, VK_CODE_RETURN},
    {SDL_SCANCODE_KP_ENTER, VK_CODE_RETURN},
    {SDL_SCANCODE_LSHIFT, VK_CODE_SHIFT},
    {SDL_SCANCODE_RSHIFT, VK_CODE_SHIFT},
    {SDL_SCANCODE_LCTRL, VK_CODE_CONTROL},
    {SDL_SCANCODE_RCTRL, VK_CODE_CONTROL},
    {SDL_SCANCODE_LALT, VK_CODE_MENU},
    {SDL_SCANCODE_RALT, VK_CODE_MENU},
    {SDL_SCANCODE_PAUSE, VK_CODE_PAUSE},
    {SDL_SCANCODE_CAPSLOCK, VK_CODE_CAPITAL},
    {SDL_SCANCODE_ESCAPE, VK_CODE_ESCAPE},
    {SDL_SCANCODE_SPACE, VK_CODE_SPACE},
    {SDL_SCANCODE_PAGEUP, VK_CODE_PRIOR},
    {SDL_SCANCODE_PAGEDOWN, VK_CODE_NEXT},
    {SDL_SCANCODE_END, VK_CODE_END},
    {SDL_SCANCODE_HOME, VK_CODE_HOME},
    {SDL_SCANCODE_LEFT, VK_CODE_LEFT},
    {SDL_SCANCODE_UP, VK_CODE_UP},
    {SDL_SCANCODE_RIGHT, VK_CODE_RIGHT},
    {SDL_SCANCODE_DOWN, VK_CODE_DOWN},
    {SDL_SCANCODE_PRINTSCREEN, VK_CODE_SNAPSHOT},
    {SDL_SCANCODE_INSERT, VK_CODE_INSERT},
    {SDL_SCANCODE_DELETE, VK_CODE_DELETE},
    {SDL_SCANCODE_LGUI, VK_CODE_LWIN},
    {SDL_SCANCODE_RGUI, VK_CODE_RWIN},
    {SDL_SCANCODE_APPLICATION, VK_CODE_APPS},
    {SDL_SCANCODE_KP_MULTIPLY, VK_CODE_MULTIPLY},
    {SDL_SCANCODE_KP_PLUS, VK_CODE_ADD},
    {SDL_SCANCODE_KP_MINUS, VK_CODE_SUBTRACT},
    {SDL_SCANCODE_KP_DIVIDE, VK_CODE_DIVIDE},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK_CODE_NUMLOCK},
    {SDL_SCANCODE_SCROLLLOCK, VK_CODE_SCROLL},
    {SDL_SCANCODE_SEMICOLON, 186},
    {SDL_SCANCODE_EQUALS, 187},
    {SDL_SCANCODE_COMMA, 188},
    {SDL_SCANCODE_MINUS, 189},
    {SDL_SCANCODE_PERIOD, 190},
    {SDL_SCANCODE_SLASH, 191},
    {SDL_SCANCODE_GRAVE, 192},
    {SDL_SCANCODE_LEFTBRACKET, 219},
    {SDL_SCANCODE_BACKSLASH, 220},
    {SDL_SCANCODE_RIGHTBRACKET, 221},
    {SDL_SCANCODE_APOSTROPHE, 222},
    {SDL_SCANCODE_NONUSBACKSLASH, 226},
};

// The keypad's digits and its point: with Num Lock the number keys, without it the navigation keys
// printed beside them.
struct SKeypadKey
{
    SDL_Scancode scancode;
    s32 withNumLock;
    s32 withoutNumLock;
};

// With Num Lock, keypad 7 gives 96 + 7 = 103; without it, VK_CODE_HOME, 36.
constexpr SKeypadKey KeypadKeys[] = {
    {SDL_SCANCODE_KP_0, VK_CODE_NUMPAD0 + 0, VK_CODE_INSERT},
    {SDL_SCANCODE_KP_1, VK_CODE_NUMPAD0 + 1, VK_CODE_END},
    {SDL_SCANCODE_KP_2, VK_CODE_NUMPAD0 + 2, VK_CODE_DOWN},
    {SDL_SCANCODE_KP_3, VK_CODE_NUMPAD0 + 3, VK_CODE_NEXT},
    {SDL_SCANCODE_KP_4, VK_CODE_NUMPAD0 + 4, VK_CODE_LEFT},
    {SDL_SCANCODE_KP_5, VK_CODE_NUMPAD0 + 5, VK_CODE_CLEAR},
    {SDL_SCANCODE_KP_6, VK_CODE_NUMPAD0 + 6, VK_CODE_RIGHT},
    {SDL_SCANCODE_KP_7, VK_CODE_NUMPAD0 + 7, VK_CODE_HOME},
    {SDL_SCANCODE_KP_8, VK_CODE_NUMPAD0 + 8, VK_CODE_UP},
    {SDL_SCANCODE_KP_9, VK_CODE_NUMPAD0 + 9, VK_CODE_PRIOR},
    {SDL_SCANCODE_KP_PERIOD, VK_CODE_DECIMAL, VK_CODE_DELETE},
};

} // namespace

s32 virtualKeyFromSdl(s32 keycode, s32 scancode, bool numLock)
{
    // Symbols go before positions so that a letter follows the layout. On a French keyboard the
    // key in the US Q position reports 'a' and gives 'A', and M, which sits in the US semicolon
    // position, gives 'M' instead of 186 from the table.
    if (keycode >= SDLK_a && keycode <= SDLK_z)
    {
        return 'A' + (keycode - SDLK_a);
    }
    if (keycode >= SDLK_0 && keycode <= SDLK_9)
    {
        return '0' + (keycode - SDLK_0);
    }
    // SDL numbers F1 to F12 in one run and F13 to F24 in another, so each needs its own base. The
    // Windows codes run on without a gap: F13 gives 112 + 12 = 124.
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
    {
        return VK_CODE_F1 + (scancode - SDL_SCANCODE_F1);
    }
    if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24)
    {
        return VK_CODE_F1 + 12 + (scancode - SDL_SCANCODE_F13);
    }
    for (const SKeypadKey& key : KeypadKeys)
    {
        // Keypad digits get past the digit test above because SDL gives them keycodes of their
        // own, not those of the main row.
        if (key.scancode == scancode)
        {
            return numLock ? key.withNumLock : key.withoutNumLock;
        }
    }
    for (const SScancodeKey& key : ScancodeKeys)
    {
        if (key.scancode == scancode)
        {
            return key.virtualKey;
        }
    }
    // A layout whose letter keys carry other symbols still has its letters and digits in place.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
    {
        return 'A' + (scancode - SDL_SCANCODE_A);
    }
    // On a French layout the first key of the digit row reports '&' unshifted; its position still
    // gives '1'.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
    {
        return '1' + (scancode - SDL_SCANCODE_1);
    }
    // SDL places 0 after 9, so it cannot join the run starting at '1'.
    if (scancode == SDL_SCANCODE_0)
    {
        return '0';
    }
    return 0;
}

wchar controlCharacterOfKey(s32 virtualKey, bool control)
{
    switch (virtualKey)
    {
        case VK_CODE_BACK:
        case VK_CODE_TAB:
        case VK_CODE_RETURN:
        case VK_CODE_ESCAPE:
            // These four codes equal their ASCII control characters, so the code itself is the
            // answer, with or without Control.
            return static_cast<wchar>(virtualKey);
        default:
            break;
    }
    if (control && virtualKey >= 'A' && virtualKey <= 'Z')
    {
        // Control with C gives 67 - 65 + 1 = 3.
        return static_cast<wchar>(virtualKey - 'A' + 1);
    }
    return 0;
}

} // namespace krv::platform
