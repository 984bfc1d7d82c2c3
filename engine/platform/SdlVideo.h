#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Array.h"
#include "engine/core/Types.h"
#include "engine/platform/SdlEvents.h"
#include "engine/platform/WindowMessage.h"

struct SDL_Window;
struct SDL_Cursor;

namespace krv::platform
{

// SDL's event queue, counted: every user calls acquireEvents once and releaseEvents once. Works
// without a display.
bool acquireEvents();
void releaseEvents();

// SDL's video part, counted the same way. False when no display can be opened (headless runs, and
// runs where neither DISPLAY, WAYLAND_DISPLAY nor SDL_VIDEODRIVER names one).
bool acquireVideo();
void releaseVideo();
bool isVideoAvailable();

struct SDisplayMode
{
    s32 width = 0;
    s32 height = 0;
    s32 bitsPerPixel = 0;
};

// The modes of the first display, in SDL's order; false without video.
bool getDisplayModes(core::CArray<SDisplayMode>& modes);
// The mode of the desktop (what the display shows outside full screen).
bool getDesktopDisplayMode(SDisplayMode& mode);
// The mode the display shows right now.
bool getCurrentDisplayMode(SDisplayMode& mode);

// How a full-screen switch failed.
enum EFullscreenResult : s32
{
    FULLSCREEN_OK = 0,
    // No display mode of that size and depth exists.
    FULLSCREEN_BAD_MODE,
    // The display refused the mode.
    FULLSCREEN_FAILED,
    FULLSCREEN_NO_WINDOW
};

// A top-level window: made here or adopted from its X11 id.
class CWindow
{
public:
    // A new window with its client area at (x, y) and of (width, height); borderless when
    // popup, with a sizing frame when resizable, ready for OpenGL when openGl. Null when it cannot
    // be made (no display).
    static CWindow* create(const char* caption, s32 x, s32 y, s32 width, s32 height, bool popup,
                           bool resizable, bool openGl);
    // An existing window by its X11 id; null when it cannot be adopted.
    static CWindow* adopt(std::uintptr_t nativeId);
    // The live window (made or adopted here) of that native id, or null.
    static CWindow* findByNativeId(std::uintptr_t nativeId);
    // Destroys a window made here; an adopted window is only let go.
    ~CWindow();

    CWindow(const CWindow&) = delete;
    CWindow& operator=(const CWindow&) = delete;

    // The X11 id (what the single-instance guard publishes and the video parameters carry); the
    // SDL window's own address when the window system has no such id.
    std::uintptr_t getNativeId() const;
    // SDL's id of the window, which its events carry.
    u32 getId() const;
    SDL_Window* getSdlWindow() const { return m_window; }
    bool isAdopted() const { return m_adopted; }

    // The outer rectangle, frame included (the client area's position less the frame's left and
    // top widths). False when it cannot be read.
    bool getOuterRect(s32& left, s32& top, s32& width, s32& height) const;
    // The widths of the frame's left edge and of its top edge with the caption; 0 when there is
    // no frame (or the window manager does not tell).
    void getFrameSize(s32& left, s32& top) const;
    void getClientSize(s32& width, s32& height) const;

    // Style: borderless and above other windows (full screen), or framed, with a sizing frame when
    // resizable.
    void setStyle(bool popup, bool resizable, bool topmost);
    // Places the client area.
    void place(s32 x, s32 y, s32 width, s32 height);
    void show();
    void hide();
    void raise();
    bool isMinimized() const;
    void setCaption(const std::string& utf8);

    // Takes over the display in the mode nearest to width x height x bits.
    EFullscreenResult enterFullscreen(s32 width, s32 height, s32 bitsPerPixel);
    // Back to the desktop mode.
    void leaveFullscreen();

    // 256 entries per channel.
    bool setGammaRamp(const u16* red, const u16* green, const u16* blue);
    bool getGammaRamp(u16* red, u16* green, u16* blue) const;

    // Mouse capture: the window keeps receiving the mouse while a button is held outside it.
    void captureMouse(bool capture);
    bool hasMouseCapture() const;

    // Copies pixels (rows top to bottom, channels by the masks) into the client area, scaled to
    // fill it; the source rectangle (x, y, width, height) or, when null, the whole image.
    bool presentPixels(const void* pixels, s32 width, s32 height, s32 pitch, s32 bitsPerPixel, u32 redMask,
                       u32 greenMask, u32 blueMask, u32 alphaMask, const s32* sourceRect);

    // Installs the cursor for this window; the window keeps its own reference to it.
    void setCursorArgb(const u32* pixels, s32 width, s32 height, s32 hotX, s32 hotY);
    void setDefaultCursor();

private:
    CWindow(SDL_Window* window, bool adopted);

    SDL_Window* m_window;
    bool m_adopted;
    SDL_Cursor* m_cursor = nullptr;
};

// The pointer and its visibility (the whole screen).
void showCursor(bool visible);
bool isCursorShown();
bool getGlobalMousePosition(s32& x, s32& y);
void warpMouseGlobal(s32 x, s32 y);

// The clipboard, as UTF-8 text. Setting needs a display; reading gives empty text without one.
bool setClipboardText(const std::string& utf8);
std::string getClipboardText();

// Takes the next SDL event and turns it into window messages. With wait set it waits for one;
// otherwise it returns false at once when none is pending. True when an event was taken (its
// messages may be none).
bool takeWindowMessages(CSdlEventTranslator& translator, bool wait, SWindowMessageList& messages);

// Puts a quit request at the end of the queue (for a signal or a test).
void pushQuitRequest();

} // namespace krv::platform
