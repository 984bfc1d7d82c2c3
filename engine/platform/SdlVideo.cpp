#include "engine/platform/SdlVideo.h"

#include <algorithm>
#include <vector>

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <cstdlib>

#include "engine/core/Logger.h"

namespace krv::platform
{

namespace
{

s32 s_eventUsers = 0;
s32 s_videoUsers = 0;

void setHintsOnce()
{
    static bool done = false;
    if (done)
    {
        return;
    }
    done = true;
    // A close request that a handler refuses keeps the window open: SDL must not turn the close
    // of the last window into a quit of its own.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // The device captures the mouse itself while buttons are held.
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    // Software images are shown through the window system's own framebuffer, not through a
    // renderer SDL would make on an OpenGL context of its own (the OpenGL driver has the window's).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

Uint32 pixelFormatOfBits(s32 bits)
{
    return bits <= 16 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB888;
}

void toMode(const SDL_DisplayMode& sdl, SDisplayMode& mode)
{
    mode.width = sdl.w;
    mode.height = sdl.h;
    mode.bitsPerPixel = static_cast<s32>(SDL_BITSPERPIXEL(sdl.format));
    // SDL names 32-bit desktop formats by their 24 colour bits.
    if (mode.bitsPerPixel == 24 && SDL_BYTESPERPIXEL(sdl.format) == 4)
    {
        mode.bitsPerPixel = 32;
    }
}

// What SDL says went wrong, after what the engine was doing.
void logSdlError(const char* what)
{
    core::logLine(core::LogError, "%s: %s", what, SDL_GetError());
}

// How often, and how long apart, the video system is started before its failure counts. An X
// server that resets when its last client leaves (Xvfb does, unless told otherwise) refuses
// connections for a moment: stopping the video system closes SDL's last connection, so starting
// it again at once can meet the reset.
constexpr int kVideoStartAttempts = 20;
constexpr Uint32 kVideoStartWaitMs = 25;

} // namespace

bool acquireEvents()
{
    setHintsOnce();
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0)
    {
        return false;
    }
    ++s_eventUsers;
    return true;
}

void releaseEvents()
{
    if (s_eventUsers > 0)
    {
        --s_eventUsers;
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }
}

bool acquireVideo()
{
    setHintsOnce();
    // Without a display to name (and no video driver asked for by name) there is nothing to
    // open: SDL is not made to probe every window system it knows, and headless runs stay quiet.
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr &&
        std::getenv("SDL_VIDEODRIVER") == nullptr)
    {
        return false;
    }
    for (int attempt = 1; SDL_InitSubSystem(SDL_INIT_VIDEO) != 0; ++attempt)
    {
        if (attempt == kVideoStartAttempts)
        {
            logSdlError("Could not start the video system");
            return false;
        }
        SDL_Delay(kVideoStartWaitMs);
    }
    ++s_videoUsers;
    return true;
}

void releaseVideo()
{
    if (s_videoUsers > 0)
    {
        --s_videoUsers;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

bool isVideoAvailable()
{
    return s_videoUsers > 0;
}

bool getDisplayModes(core::CArray<SDisplayMode>& modes)
{
    if (!isVideoAvailable())
    {
        return false;
    }
    const int count = SDL_GetNumDisplayModes(0);
    if (count < 0)
    {
        return false;
    }
    for (int i = 0; i < count; ++i)
    {
        SDL_DisplayMode sdl{};
        if (SDL_GetDisplayMode(0, i, &sdl) == 0)
        {
            SDisplayMode mode;
            toMode(sdl, mode);
            modes.pushBack(mode);
        }
    }
    return true;
}

bool getDesktopDisplayMode(SDisplayMode& mode)
{
    SDL_DisplayMode sdl{};
    if (!isVideoAvailable() || SDL_GetDesktopDisplayMode(0, &sdl) != 0)
    {
        return false;
    }
    toMode(sdl, mode);
    return true;
}

bool getCurrentDisplayMode(SDisplayMode& mode)
{
    SDL_DisplayMode sdl{};
    if (!isVideoAvailable() || SDL_GetCurrentDisplayMode(0, &sdl) != 0)
    {
        return false;
    }
    toMode(sdl, mode);
    return true;
}

// ---- Window ----

namespace
{

// Every window alive, for the software graphics device, which finds its window by native id.
std::vector<CWindow*>& liveWindows()
{
    static std::vector<CWindow*> windows;
    return windows;
}

} // namespace

CWindow::CWindow(SDL_Window* window, bool adopted) : m_window(window), m_adopted(adopted)
{
    liveWindows().push_back(this);
}

CWindow* CWindow::findByNativeId(std::uintptr_t nativeId)
{
    if (nativeId == 0)
    {
        return nullptr;
    }
    for (CWindow* window : liveWindows())
    {
        if (window->getNativeId() == nativeId)
        {
            return window;
        }
    }
    return nullptr;
}

CWindow* CWindow::create(const char* caption, s32 x, s32 y, s32 width, s32 height, bool popup, bool resizable,
                         bool openGl)
{
    if (!isVideoAvailable())
    {
        return nullptr;
    }
    Uint32 flags = SDL_WINDOW_SHOWN;
    if (popup)
    {
        flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP;
    }
    else if (resizable)
    {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    if (openGl)
    {
        flags |= SDL_WINDOW_OPENGL;
    }
    SDL_Window* window = SDL_CreateWindow(caption, x, y, width, height, flags);
    if (window == nullptr)
    {
        logSdlError("Could not create a window");
        return nullptr;
    }
    return new CWindow(window, false);
}

CWindow* CWindow::adopt(std::uintptr_t nativeId)
{
    if (!isVideoAvailable() || nativeId == 0)
    {
        return nullptr;
    }
    SDL_Window* window = SDL_CreateWindowFrom(reinterpret_cast<const void*>(nativeId));
    if (window == nullptr)
    {
        logSdlError("Could not take over the window");
        return nullptr;
    }
    return new CWindow(window, true);
}

CWindow::~CWindow()
{
    std::vector<CWindow*>& windows = liveWindows();
    windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
    if (m_cursor != nullptr)
    {
        SDL_SetCursor(SDL_GetDefaultCursor());
        SDL_FreeCursor(m_cursor);
    }
    // SDL_DestroyWindow of an adopted window only detaches SDL from it: the foreign window stays.
    SDL_DestroyWindow(m_window);
}

std::uintptr_t CWindow::getNativeId() const
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(m_window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11)
    {
        return static_cast<std::uintptr_t>(info.info.x11.window);
    }
    return reinterpret_cast<std::uintptr_t>(m_window);
}

u32 CWindow::getId() const
{
    return SDL_GetWindowID(m_window);
}

void CWindow::getFrameSize(s32& left, s32& top) const
{
    int t = 0, l = 0, b = 0, r = 0;
    if (SDL_GetWindowBordersSize(m_window, &t, &l, &b, &r) != 0)
    {
        t = l = 0;
    }
    left = l;
    top = t;
}

bool CWindow::getOuterRect(s32& left, s32& top, s32& width, s32& height) const
{
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(m_window, &x, &y);
    SDL_GetWindowSize(m_window, &w, &h);
    int t = 0, l = 0, b = 0, r = 0;
    if (SDL_GetWindowBordersSize(m_window, &t, &l, &b, &r) != 0)
    {
        t = l = b = r = 0;
    }
    left = x - l;
    top = y - t;
    width = w + l + r;
    height = h + t + b;
    return true;
}

void CWindow::getClientSize(s32& width, s32& height) const
{
    int w = 0, h = 0;
    SDL_GetWindowSize(m_window, &w, &h);
    width = w;
    height = h;
}

void CWindow::setStyle(bool popup, bool resizable, bool topmost)
{
    SDL_SetWindowBordered(m_window, popup ? SDL_FALSE : SDL_TRUE);
    SDL_SetWindowResizable(m_window, (!popup && resizable) ? SDL_TRUE : SDL_FALSE);
    SDL_SetWindowAlwaysOnTop(m_window, topmost ? SDL_TRUE : SDL_FALSE);
}

void CWindow::place(s32 x, s32 y, s32 width, s32 height)
{
    SDL_SetWindowSize(m_window, width, height);
    SDL_SetWindowPosition(m_window, x, y);
}

void CWindow::show()
{
    SDL_ShowWindow(m_window);
}

void CWindow::hide()
{
    SDL_HideWindow(m_window);
}

void CWindow::raise()
{
    SDL_RaiseWindow(m_window);
}

bool CWindow::isMinimized() const
{
    return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MINIMIZED) != 0;
}

void CWindow::setCaption(const std::string& utf8)
{
    SDL_SetWindowTitle(m_window, utf8.c_str());
}

EFullscreenResult CWindow::enterFullscreen(s32 width, s32 height, s32 bitsPerPixel)
{
    SDL_DisplayMode wanted{};
    wanted.format = pixelFormatOfBits(bitsPerPixel);
    wanted.w = width;
    wanted.h = height;
    SDL_DisplayMode closest{};
    const int display = SDL_GetWindowDisplayIndex(m_window);
    if (SDL_GetClosestDisplayMode(display < 0 ? 0 : display, &wanted, &closest) == nullptr ||
        closest.w != width || closest.h != height)
    {
        return FULLSCREEN_BAD_MODE;
    }
    if (SDL_SetWindowDisplayMode(m_window, &closest) != 0)
    {
        return FULLSCREEN_FAILED;
    }
    // Full screen is the window manager's to grant. Without one (a bare X server) the window
    // would keep its windowed size while SDL reports the mode's, and the frame, drawn for the
    // mode, would show only its top-left part: the window first covers the display itself.
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds) == 0)
    {
        SDL_SetWindowPosition(m_window, bounds.x, bounds.y);
    }
    SDL_SetWindowSize(m_window, width, height);
    if (SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN) != 0)
    {
        return FULLSCREEN_FAILED;
    }
    return FULLSCREEN_OK;
}

void CWindow::leaveFullscreen()
{
    SDL_SetWindowFullscreen(m_window, 0);
}

bool CWindow::setGammaRamp(const u16* red, const u16* green, const u16* blue)
{
    return SDL_SetWindowGammaRamp(m_window, red, green, blue) == 0;
}

bool CWindow::getGammaRamp(u16* red, u16* green, u16* blue) const
{
    return SDL_GetWindowGammaRamp(m_window, red, green, blue) == 0;
}

void CWindow::captureMouse(bool capture)
{
    SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
}

bool CWindow::hasMouseCapture() const
{
    return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MOUSE_CAPTURE) != 0;
}

bool CWindow::presentPixels(const void* pixels, s32 width, s32 height, s32 pitch, s32 bitsPerPixel,
                            u32 redMask, u32 greenMask, u32 blueMask, u32 alphaMask, const s32* sourceRect)
{
    SDL_Surface* target = SDL_GetWindowSurface(m_window);
    if (target == nullptr || pixels == nullptr)
    {
        return false;
    }
    SDL_Surface* source = SDL_CreateRGBSurfaceFrom(const_cast<void*>(pixels), width, height, bitsPerPixel,
                                                   pitch, redMask, greenMask, blueMask, alphaMask);
    if (source == nullptr)
    {
        return false;
    }
    // The picture replaces what the window shows; its alpha is not blended.
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    SDL_Rect area{0, 0, width, height};
    if (sourceRect != nullptr)
    {
        area = SDL_Rect{sourceRect[0], sourceRect[1], sourceRect[2], sourceRect[3]};
    }
    const bool done = SDL_BlitScaled(source, &area, target, nullptr) == 0;
    SDL_FreeSurface(source);
    return done && SDL_UpdateWindowSurface(m_window) == 0;
}

void CWindow::setCursorArgb(const u32* pixels, s32 width, s32 height, s32 hotX, s32 hotY)
{
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<u32*>(pixels), width, height, 32,
                                                              width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (surface == nullptr)
    {
        return;
    }
    SDL_Cursor* cursor = SDL_CreateColorCursor(surface, hotX, hotY);
    SDL_FreeSurface(surface);
    if (cursor == nullptr)
    {
        return;
    }
    SDL_SetCursor(cursor);
    // The old shape is freed only once the new one is in place.
    if (m_cursor != nullptr)
    {
        SDL_FreeCursor(m_cursor);
    }
    m_cursor = cursor;
}

void CWindow::setDefaultCursor()
{
    SDL_SetCursor(SDL_GetDefaultCursor());
    if (m_cursor != nullptr)
    {
        SDL_FreeCursor(m_cursor);
        m_cursor = nullptr;
    }
}

// ---- Pointer and clipboard ----

void showCursor(bool visible)
{
    if (isVideoAvailable())
    {
        SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
    }
}

bool isCursorShown()
{
    return isVideoAvailable() && SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
}

bool getGlobalMousePosition(s32& x, s32& y)
{
    if (!isVideoAvailable())
    {
        return false;
    }
    int gx = 0, gy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    x = gx;
    y = gy;
    return true;
}

void warpMouseGlobal(s32 x, s32 y)
{
    if (isVideoAvailable())
    {
        SDL_WarpMouseGlobal(x, y);
    }
}

bool setClipboardText(const std::string& utf8)
{
    return isVideoAvailable() && SDL_SetClipboardText(utf8.c_str()) == 0;
}

std::string getClipboardText()
{
    if (!isVideoAvailable() || SDL_HasClipboardText() != SDL_TRUE)
    {
        return std::string();
    }
    char* text = SDL_GetClipboardText();
    std::string result = text != nullptr ? text : "";
    SDL_free(text);
    return result;
}

// ---- Events ----

bool takeWindowMessages(CSdlEventTranslator& translator, bool wait, SWindowMessageList& messages)
{
    SDL_Event event;
    if (wait ? SDL_WaitEvent(&event) != 1 : SDL_PollEvent(&event) != 1)
    {
        return false;
    }
    SDL_Event next;
    const bool hasNext = event.type == SDL_KEYDOWN &&
                         SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1;
    bool consumedNext = false;
    translator.translate(event, hasNext ? &next : nullptr, messages, consumedNext);
    if (consumedNext)
    {
        // The peeked event heads the queue, so the first text input is that one.
        SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
    }
    return true;
}

void pushQuitRequest()
{
    SDL_Event event{};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}

} // namespace krv::platform
