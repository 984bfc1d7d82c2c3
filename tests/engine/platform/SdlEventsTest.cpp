/*
 * Feeds hand-made SDL events to the translator and compares the resulting window messages, written
 * as short texts. The event builders fill in the fields a case needs, translateQueue plays the
 * part of the event pump, and describe turns each message into text, so that a whole case fits in
 * a table row. A key press may use up the text event that follows it, so the order of events
 * within a queue is part of each case. The last tests check the UTF-8 decoder and the key code
 * mapping directly, without a translator.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL_events.h>
#include <cstring>
#include <string>
#include <vector>

#include "engine/platform/SdlEvents.h"
#include "engine/platform/VirtualKeys.h"

using namespace krv;
using namespace krv::platform;

namespace
{

// Not 0, so that a message for this window can be told from one that belongs to no window.
constexpr u32 Window = 7;

SDL_Event windowEvent(u8 kind)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = Window;
    event.window.event = kind;
    return event;
}

SDL_Event keyEvent(bool down, SDL_Keycode sym, SDL_Scancode scancode, u16 mod = KMOD_NONE,
                   bool repeat = false)
{
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = Window;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.sym = sym;
    event.key.keysym.scancode = scancode;
    event.key.keysym.mod = mod;
    return event;
}

// The event starts zeroed and the last byte is never written, so the text stays terminated; longer
// text would be cut.
SDL_Event textEvent(const char* utf8)
{
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = Window;
    std::strncpy(event.text.text, utf8, sizeof(event.text.text) - 1);
    return event;
}

SDL_Event buttonEvent(bool down, u8 button, s32 x, s32 y)
{
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = Window;
    event.button.button = button;
    event.button.x = x;
    event.button.y = y;
    // Set on every button event, so the expected plain presses also show that a double click gets
    // no message of its own.
    event.button.clicks = 2;
    return event;
}

// x and mouseY are the pointer position, not a sideways scroll. y and preciseY are set separately
// because a fractional turn, such as 0.5, can come with a whole step count of 0.
SDL_Event wheelEvent(f32 preciseY, s32 y, u32 direction, s32 x = 5, s32 mouseY = 6)
{
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.windowID = Window;
    event.wheel.y = y;
    event.wheel.preciseY = preciseY;
    event.wheel.direction = direction;
    event.wheel.mouseX = x;
    event.wheel.mouseY = mouseY;
    return event;
}

// One message as text: kind and the fields that kind uses.
std::string describe(const SWindowMessage& m)
{
    // The letters come in the fixed order S, C, A, R, K, so Alt with a repeated key reads "AR" and
    // Alt with a keypad key "AK".
    auto flags = [&m]()
    {
        return std::string(m.shift ? "S" : "") + (m.control ? "C" : "") + (m.alt ? "A" : "") +
               (m.repeat ? "R" : "") + (m.keypad ? "K" : "");
    };
    switch (m.kind)
    {
        case WINDOW_MESSAGE_CLOSE:
            return "close";
        case WINDOW_MESSAGE_SIZE:
            return m.minimized ? "size-min" : "size";
        case WINDOW_MESSAGE_ACTIVATE:
            return std::string("activate:") + (m.active ? "1" : "0");
        case WINDOW_MESSAGE_ACTIVATE_APP:
            return std::string("app:") + (m.active ? "1" : "0");
        case WINDOW_MESSAGE_PAINT:
            return "paint";
        case WINDOW_MESSAGE_DISPLAY_CHANGE:
            return "display";
        case WINDOW_MESSAGE_KEY_DOWN:
            // The character comes before the slash and the virtual key code after it: "down:97/65"
            // is a typed 'a' on the A key. A 0 on either side means there is none.
            return "down:" + std::to_string(m.character) + "/" + std::to_string(m.keyCode) + flags();
        case WINDOW_MESSAGE_KEY_UP:
            return "up:" + std::to_string(m.character) + "/" + std::to_string(m.keyCode) + flags();
        case WINDOW_MESSAGE_SYSTEM_KEY_DOWN:
            return "sys:" + std::to_string(m.character) + "/" + std::to_string(m.keyCode) + flags();
        case WINDOW_MESSAGE_MOUSE_MOVE:
            return "move:" + std::to_string(m.x) + "," + std::to_string(m.y);
        case WINDOW_MESSAGE_BUTTON_DOWN:
            return "bdown" + std::to_string(m.button) + ":" + std::to_string(m.x) + "," + std::to_string(m.y);
        case WINDOW_MESSAGE_BUTTON_UP:
            return "bup" + std::to_string(m.button) + ":" + std::to_string(m.x) + "," + std::to_string(m.y);
        case WINDOW_MESSAGE_MOUSE_WHEEL:
            // Hundredths of a notch as a whole number, so half a notch reads 50 and the sign gives
            // the direction.
            return "wheel:" + std::to_string(m.x) + "," + std::to_string(m.y) + ":" +
                   std::to_string(static_cast<int>(m.wheelDelta * 100));
        case WINDOW_MESSAGE_NONE:
            break;
    }
    return "none";
}

// Translates a queue of events the way the pump takes them: one event at a time, with the event
// after it in view; a used-up follower is skipped.
std::vector<std::string> translateQueue(CSdlEventTranslator& translator, const std::vector<SDL_Event>& queue)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < queue.size(); ++i)
    {
        SWindowMessageList messages;
        bool consumed = false;
        // The last event gets a null follower, as when the pump has nothing more waiting.
        translator.translate(queue[i], i + 1 < queue.size() ? &queue[i + 1] : nullptr, messages, consumed);
        std::string step;
        for (u32 k = 0; k < messages.count; ++k)
        {
            // Messages from events without a window, such as quit, may carry 0.
            EXPECT_TRUE(messages.items[k].windowId == Window || messages.items[k].windowId == 0);
            step += (k ? " " : "") + describe(messages.items[k]);
        }
        // An event without messages still adds an empty string, so the expected lists show that it
        // was taken and gave nothing. A used-up follower adds no entry at all.
        out.push_back(step);
        if (consumed)
        {
            // Together with the loop's own step this passes over the follower, whose text is
            // already in the key message; translating it again would type the character twice.
            ++i;
        }
    }
    return out;
}

// One table row: a queue played through a new translator, and the text expected from it. The name
// appears only when the comparison fails.
struct SCase
{
    const char* name;
    std::vector<SDL_Event> queue;
    std::vector<std::string> expected; // one entry per event taken
};

} // namespace

TEST(SdlEventTranslatorTest, TranslatesEachEventIntoTheWindowMessagesOfTheSameCase)
{
    // A resize arrives as two SDL events, RESIZED and SIZE_CHANGED; only the second gives a
    // message, so the window is not resized twice. The order within one step counts too: gaining
    // focus gives "app:1 activate:1", losing it the reverse order. A flipped wheel has its sign
    // turned, so +1 becomes -100, and a turn of 0 gives no message.
    const SCase cases[] = {
        {"close button", {windowEvent(SDL_WINDOWEVENT_CLOSE)}, {"close"}},
        {"quit signal",
         {[]
          {
              SDL_Event e{};
              e.type = SDL_QUIT;
              return e;
          }()},
         {"close"}},
        {"minimise and restore",
         {windowEvent(SDL_WINDOWEVENT_MINIMIZED), windowEvent(SDL_WINDOWEVENT_RESTORED)},
         {"size-min", "size"}},
        {"size change counted once",
         {windowEvent(SDL_WINDOWEVENT_RESIZED), windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED)},
         {"", "size"}},
        {"focus: the application before its window, and back",
         {windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)},
         {"app:1 activate:1", "activate:0 app:0"}},
        {"exposed", {windowEvent(SDL_WINDOWEVENT_EXPOSED)}, {"paint"}},
        {"moved has no message", {windowEvent(SDL_WINDOWEVENT_MOVED)}, {""}},
        {"display",
         {[]
          {
              SDL_Event e{};
              e.type = SDL_DISPLAYEVENT;
              return e;
          }()},
         {"display"}},
        {"mouse motion, outside the client area while captured",
         {[]
          {
              SDL_Event e{};
              e.type = SDL_MOUSEMOTION;
              e.motion.windowID = Window;
              // Left of the client area, so the coordinate has to stay signed all the way through.
              e.motion.x = -12;
              e.motion.y = 40;
              return e;
          }()},
         {"move:-12,40"}},
        {"buttons; a double click is another press; extra buttons give nothing",
         {buttonEvent(true, SDL_BUTTON_LEFT, 1, 2), buttonEvent(true, SDL_BUTTON_RIGHT, 3, 4),
          buttonEvent(false, SDL_BUTTON_MIDDLE, 5, 6), buttonEvent(true, SDL_BUTTON_X1, 7, 8)},
         {"bdown0:1,2", "bdown1:3,4", "bup2:5,6", ""}},
        {"wheel: one notch away, one towards, flipped, fractional, sideways",
         {wheelEvent(1.0f, 1, SDL_MOUSEWHEEL_NORMAL), wheelEvent(-1.0f, -1, SDL_MOUSEWHEEL_NORMAL),
          wheelEvent(1.0f, 1, SDL_MOUSEWHEEL_FLIPPED), wheelEvent(0.5f, 0, SDL_MOUSEWHEEL_NORMAL),
          wheelEvent(0.0f, 0, SDL_MOUSEWHEEL_NORMAL)},
         {"wheel:5,6:100", "wheel:5,6:-100", "wheel:5,6:-100", "wheel:5,6:50", ""}},
    };
    for (const SCase& c : cases)
    {
        // A new translator for each case: it remembers characters from key presses for the later
        // releases, and these must not leak into the next row.
        CSdlEventTranslator translator;
        EXPECT_EQ(translateQueue(translator, c.queue), c.expected) << c.name;
    }
}

// SDL reports a key and the text it types as two events, while a window message carries both. The
// translator therefore looks one event ahead, and remembers the character so that the release can
// repeat it.
TEST(SdlEventTranslatorTest, KeysTakeTheirCharacterFromTheTextInputThatFollowsThem)
{
    // Only text directly after the key press is joined to it; after a release in between, "x"
    // arrives as "down:120/0", without a key code. Keys that SDL gives no text get their control
    // character, so Control+C gives 3. The bytes F0 9F 98 80 are U+1F600, which takes the two
    // units 55357 and 56832: the first goes with key code 69, the second follows with key code 0.
    const SCase cases[] = {
        {"letter with its text; the release repeats the character",
         {keyEvent(true, SDLK_a, SDL_SCANCODE_A), textEvent("a"), keyEvent(false, SDLK_a, SDL_SCANCODE_A)},
         {"down:97/65", "up:97/65"}},
        {"shifted letter",
         {keyEvent(true, SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT), textEvent("A")},
         {"down:65/65S"}},
        {"a key without text, and text after another event is not taken",
         {keyEvent(true, SDLK_LEFT, SDL_SCANCODE_LEFT), keyEvent(false, SDLK_LEFT, SDL_SCANCODE_LEFT),
          textEvent("x")},
         {"down:0/37", "up:0/37", "down:120/0"}},
        {"keys SDL gives no text get the control characters",
         {keyEvent(true, SDLK_RETURN, SDL_SCANCODE_RETURN),
          keyEvent(true, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE), keyEvent(true, SDLK_TAB, SDL_SCANCODE_TAB),
          keyEvent(true, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE),
          keyEvent(true, SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL)},
         {"down:13/13", "down:8/8", "down:9/9", "down:27/27", "down:3/67C"}},
        {"text of a character outside the basic plane comes as two units",
         {keyEvent(true, SDLK_e, SDL_SCANCODE_E), textEvent("\xF0\x9F\x98\x80")},
         {"down:55357/69 down:56832/0"}},
        {"text without a key: one key-down per unit", {textEvent("\xC3\xA9z")}, {"down:233/0 down:122/0"}},
        {"the release reports the modifiers at the release, not at the press",
         {keyEvent(true, SDLK_x, SDL_SCANCODE_X, KMOD_LSHIFT), textEvent("X"),
          keyEvent(false, SDLK_x, SDL_SCANCODE_X, KMOD_NONE)},
         {"down:88/88S", "up:88/88"}},
        {"auto-repeat is marked",
         {keyEvent(true, SDLK_DOWN, SDL_SCANCODE_DOWN, KMOD_NONE, true)},
         {"down:0/40R"}},
    };
    for (const SCase& c : cases)
    {
        CSdlEventTranslator translator;
        EXPECT_EQ(translateQueue(translator, c.queue), c.expected) << c.name;
    }
}

// Alt turns a key press into a system key message and F10 is one even without Alt, as on Windows.
// Control together with Alt is the exception, because AltGr arrives that way and has to type
// characters.
TEST(SdlEventTranslatorTest, KeysWithAltAreSystemKeys)
{
    // For Alt+F the queue holds two events but one result is expected: the "f" is used up by the
    // system key and is not typed as well. With AltGr, "@" comes out as an ordinary key-down,
    // "down:64/81CA". A release with Alt held gives an empty entry.
    const SCase cases[] = {
        {"Alt+Enter, main key",
         {keyEvent(true, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT)},
         {"sys:13/13A"}},
        {"Alt+Enter repeated",
         {keyEvent(true, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_RALT, true)},
         {"sys:13/13AR"}},
        {"Alt with the keypad's Enter",
         {keyEvent(true, SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_LALT)},
         {"sys:13/13AK"}},
        {"Alt+letter eats its text",
         {keyEvent(true, SDLK_f, SDL_SCANCODE_F, KMOD_LALT), textEvent("f")},
         {"sys:102/70A"}},
        {"F10 alone", {keyEvent(true, SDLK_F10, SDL_SCANCODE_F10)}, {"sys:0/121"}},
        {"Control with Alt (AltGr) types",
         {keyEvent(true, SDLK_q, SDL_SCANCODE_Q, KMOD_LCTRL | KMOD_RALT), textEvent("@")},
         {"down:64/81CA"}},
        {"a release with Alt held has no message",
         {keyEvent(false, SDLK_f, SDL_SCANCODE_F, KMOD_LALT)},
         {""}},
    };
    for (const SCase& c : cases)
    {
        CSdlEventTranslator translator;
        EXPECT_EQ(translateQueue(translator, c.queue), c.expected) << c.name;
    }
}

TEST(SdlEventTranslatorTest, Utf8UnitsAreDecodedSafely)
{
    struct SText
    {
        const char* bytes;
        std::vector<wchar> units;
    };
    // Each byte that cannot be decoded gives one U+FFFD, and decoding goes on at the next byte: C0
    // AF gives two of them, ED A0 80 gives three, and the "!" after FF is kept. Four-byte text
    // becomes a surrogate pair, so one character may need two units.
    const SText cases[] = {
        {"az", {u'a', u'z'}},
        {"\xC3\xA9", {0xE9}},
        {"\xE2\x82\xAC", {0x20AC}},
        {"\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
        {"\xC3", {0xFFFD}},                         // cut short
        {"\xC0\xAF", {0xFFFD, 0xFFFD}},             // overlong
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}}, // an encoded surrogate
        {"\xFF!", {0xFFFD, u'!'}},
    };
    for (const SText& c : cases)
    {
        wchar units[8] = {};
        // The length is given in bytes and leaves out the terminator.
        const u32 count = utf8ToUtf16Units(c.bytes, static_cast<u32>(std::strlen(c.bytes)), units, 8);
        EXPECT_EQ(std::vector<wchar>(units, units + count), c.units) << c.bytes;
    }
    // The capacity is never passed, and the byte limit holds without a terminator.
    wchar two[2] = {};
    // The result counts the units written, not those the text would need: 2 of 6 here.
    EXPECT_EQ(utf8ToUtf16Units("abcdef", 6, two, 2), 2u);
    const char unterminated[3] = {'x', 'y', 'z'};
    wchar units[8] = {};
    // With a limit of 2 bytes the 'z' is left alone, and no terminator is looked for.
    EXPECT_EQ(utf8ToUtf16Units(unterminated, 2, units, 8), 2u);
}

// Both the key code, which depends on the layout, and the scancode, which names the position, are
// needed to find the Windows code; neither is enough for every key.
TEST(VirtualKeysTest, SdlKeysBecomeWindowsVirtualKeyCodes)
{
    struct SKey
    {
        SDL_Keycode sym;
        SDL_Scancode scancode;
        // Matters for keypad keys: 5 with Num Lock gives 101, while 8 without it gives 38, the
        // same code as the Up arrow.
        bool numLock;
        s32 expected;
    };
    // Letters follow the layout: keycode q at the position of A gives 'Q'. The digit row follows
    // the position: "&" on the key of 1 still gives '1'. Left and right modifiers share one code,
    // such as 16 for Shift, and an unknown key gives 0.
    const SKey cases[] = {
        {SDLK_RETURN, SDL_SCANCODE_RETURN, false, 13},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, false, 13},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, false, 27},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, false, 37},
        {SDLK_UP, SDL_SCANCODE_UP, false, 38},
        {SDLK_RIGHT, SDL_SCANCODE_RIGHT, false, 39},
        {SDLK_DOWN, SDL_SCANCODE_DOWN, false, 40},
        {SDLK_a, SDL_SCANCODE_A, false, 'A'},
        {SDLK_z, SDL_SCANCODE_Z, false, 'Z'},
        {SDLK_q, SDL_SCANCODE_A, false, 'Q'}, // a layout with Q where US has A
        {SDLK_0, SDL_SCANCODE_0, false, '0'},
        {SDLK_9, SDL_SCANCODE_9, false, '9'},
        {SDLK_AMPERSAND, SDL_SCANCODE_1, false, '1'}, // the digit row of a layout that shifts digits
        {SDLK_F1, SDL_SCANCODE_F1, false, 112},
        {SDLK_F12, SDL_SCANCODE_F12, false, 123},
        {SDLK_F13, SDL_SCANCODE_F13, false, 124},
        {SDLK_SPACE, SDL_SCANCODE_SPACE, false, 32},
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, false, 8},
        {SDLK_TAB, SDL_SCANCODE_TAB, false, 9},
        {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, false, 16},
        {SDLK_RCTRL, SDL_SCANCODE_RCTRL, false, 17},
        {SDLK_LALT, SDL_SCANCODE_LALT, false, 18},
        {SDLK_DELETE, SDL_SCANCODE_DELETE, false, 46},
        {SDLK_HOME, SDL_SCANCODE_HOME, false, 36},
        {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, false, 34},
        {SDLK_KP_5, SDL_SCANCODE_KP_5, true, 101},
        {SDLK_KP_8, SDL_SCANCODE_KP_8, false, 38},
        {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, true, 110},
        {SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, false, 107},
        {SDLK_MINUS, SDL_SCANCODE_MINUS, false, 189},
        {SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, false, 192},
        {SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, false, 0},
    };
    for (const SKey& c : cases)
    {
        EXPECT_EQ(virtualKeyFromSdl(c.sym, c.scancode, c.numLock), c.expected) << "scancode " << c.scancode;
    }
}
