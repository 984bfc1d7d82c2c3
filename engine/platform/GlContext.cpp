/*
 * Finds the SDL window behind a handle and runs an OpenGL context on it. The window from
 * findGlWindow goes to CGlContext::create, and the resulting object owns the context but not the
 * window, which must outlive it. Pixel format queries and entry point lookups concern whichever
 * context is current, so the wanted one must be made current first. Failures show as null, false
 * or zero, with SDL's error text available through getLastGlError.
 */
#include "engine/platform/GlContext.h"

#include <cstdint>

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

namespace krv::platform
{

namespace
{

// SDL hands out window ids counting up from 1 and offers no list of its windows; the ids of a
// process stay far below this.
constexpr Uint32 WINDOW_ID_LIMIT = 1u << 16;

bool matchesHandle(SDL_Window* window, void* windowHandle)
{
    if (static_cast<void*>(window) == windowHandle)
        return true;
    SDL_SysWMinfo info;
    // SDL reads the version field to learn which structure layout the caller was built with, so it
    // must be filled before the query.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info))
        return false;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11)
        return static_cast<std::uintptr_t>(info.info.x11.window) ==
               reinterpret_cast<std::uintptr_t>(windowHandle);
#endif
    return false;
}

s32 readAttribute(SDL_GLattr attribute)
{
    int value = 0;
    // A failed query reads as 0, the same as a buffer that is absent.
    if (SDL_GL_GetAttribute(attribute, &value) != 0)
        return 0;
    return value;
}

} // namespace

SDL_Window* findGlWindow(void* windowHandle)
{
    if (!windowHandle || SDL_WasInit(SDL_INIT_VIDEO) == 0)
        return nullptr;
    for (Uint32 id = 1; id < WINDOW_ID_LIMIT; ++id)
    {
        // Ids of closed windows give null, so the search goes on past gaps.
        SDL_Window* window = SDL_GetWindowFromID(id);
        if (window && matchesHandle(window, windowHandle))
            return window;
    }
    return nullptr;
}

CGlContext* CGlContext::create(SDL_Window* window, const SGlContextRequest& request)
{
    if (!window)
        return nullptr;
    // SDL keeps these attributes for the whole process. The reset stops values set elsewhere from
    // leaking into this request, and the new ones must be in place before the context is created.
    SDL_GL_ResetAttributes();
    const bool full = request.colorBits > 16;
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, full ? 8 : 5);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, full ? 8 : 6);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, full ? 8 : 5);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, request.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, request.stencilBits);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, request.samples > 1 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, request.samples > 1 ? request.samples : 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context)
        return nullptr;
    return new CGlContext(window, context);
}

CGlContext::~CGlContext()
{
    if (m_context)
    {
        // The current context is tracked per thread, so this detaches it only from the calling
        // thread, and only if it is this object's; another context stays current.
        if (SDL_GL_GetCurrentContext() == m_context)
            SDL_GL_MakeCurrent(m_window, nullptr);
        SDL_GL_DeleteContext(m_context);
    }
}

bool CGlContext::makeCurrent()
{
    return SDL_GL_MakeCurrent(m_window, m_context) == 0;
}

bool CGlContext::releaseCurrent()
{
    return SDL_GL_MakeCurrent(m_window, nullptr) == 0;
}

void CGlContext::swapBuffers()
{
    SDL_GL_SwapWindow(m_window);
}

bool CGlContext::setSwapInterval(s32 interval)
{
    return SDL_GL_SetSwapInterval(interval) == 0;
}

SGlPixelFormat CGlContext::getPixelFormat() const
{
    SGlPixelFormat format;
    format.redBits = readAttribute(SDL_GL_RED_SIZE);
    format.greenBits = readAttribute(SDL_GL_GREEN_SIZE);
    format.blueBits = readAttribute(SDL_GL_BLUE_SIZE);
    format.alphaBits = readAttribute(SDL_GL_ALPHA_SIZE);
    format.depthBits = readAttribute(SDL_GL_DEPTH_SIZE);
    format.stencilBits = readAttribute(SDL_GL_STENCIL_SIZE);
    format.samples = readAttribute(SDL_GL_MULTISAMPLESAMPLES);
    return format;
}

void CGlContext::getDrawableSize(s32& width, s32& height) const
{
    int w = 0, h = 0;
    // On high-density displays this can be larger than the window size, which SDL gives in screen
    // units.
    SDL_GL_GetDrawableSize(m_window, &w, &h);
    width = w;
    height = h;
}

void* getGlProcAddress(const char* name)
{
    return name ? SDL_GL_GetProcAddress(name) : nullptr;
}

const char* getLastGlError()
{
    // A successful SDL call need not clear this text, so it is meaningful only right after a
    // failure.
    return SDL_GetError();
}

} // namespace krv::platform
