#pragma once

#include "engine/core/Types.h"

struct SDL_Window;

namespace krv::platform
{

// What a context is asked for. The window system may give more than asked; what was given is
// read back with CGlContext::getPixelFormat.
struct SGlContextRequest
{
    // 16 asks for 5-6-5 colour, anything above for 8 bits per channel.
    s32 colorBits = 32;
    s32 depthBits = 24;
    s32 stencilBits = 0;
    // 0 or 1: no multisampling.
    s32 samples = 0;
};

struct SGlPixelFormat
{
    s32 redBits = 0;
    s32 greenBits = 0;
    s32 blueBits = 0;
    s32 alphaBits = 0;
    s32 depthBits = 0;
    s32 stencilBits = 0;
    s32 samples = 0;
};

// The SDL window that a window handle of the video parameters names: the handle is the window's
// X11 id (as the platform device stores it) or the SDL window itself. Null when no window of this
// process matches.
SDL_Window* findGlWindow(void* windowHandle);

// An OpenGL compatibility-profile context (the driver draws with the fixed-function pipeline) on
// an SDL window that was made for OpenGL. Used only by the thread that made it.
class CGlContext
{
public:
    // A new context on the window, made current; null when the window system cannot give one with
    // these attributes (getLastError tells why).
    static CGlContext* create(SDL_Window* window, const SGlContextRequest& request);
    ~CGlContext();
    CGlContext(const CGlContext&) = delete;
    CGlContext& operator=(const CGlContext&) = delete;

    bool makeCurrent();
    // Leaves the calling thread without a current context.
    bool releaseCurrent();
    void swapBuffers();
    // 1 waits for the vertical retrace, 0 does not; false when the window system refuses.
    bool setSwapInterval(s32 interval);
    // The buffers the context really has.
    SGlPixelFormat getPixelFormat() const;
    // The size of the drawable in pixels.
    void getDrawableSize(s32& width, s32& height) const;
    SDL_Window* getWindow() const { return m_window; }
    void* getNativeContext() const { return m_context; }

private:
    CGlContext(SDL_Window* window, void* context) : m_window(window), m_context(context) {}

    SDL_Window* m_window;
    void* m_context;
};

// The entry point of the current context by name; null when it does not exist.
void* getGlProcAddress(const char* name);

// The window system's last error text (for log lines).
const char* getLastGlError();

} // namespace krv::platform
