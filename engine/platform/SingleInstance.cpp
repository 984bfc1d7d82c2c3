// The single-instance guard over a lock file held with flock, and raising the running copy's
// window through the X11 window manager protocol.
#include "engine/platform/SingleInstance.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace krv
{
namespace
{

// Asks the window manager to bring the window to the front, restoring it when it is minimised.
void raiseWindow(unsigned long window)
{
    if (!std::getenv("DISPLAY"))
        return;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return;
    Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    // A window that no longer exists raises an X error; the default handler would end the process.
    XErrorHandler previous = XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    if (XGetWindowAttributes(display, window, &attributes))
    {
        // Mapping a minimised (iconic) window restores it; _NET_ACTIVE_WINDOW asks the window manager
        // to activate it, which also raises it.
        XMapRaised(display, window);
        XEvent event = {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 1; // request from a normal application
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XFlush(display);
    }
    XSync(display, False);
    XSetErrorHandler(previous);
    XCloseDisplay(display);
}

// $XDG_RUNTIME_DIR, else the base of the user data folder ($XDG_DATA_HOME or ~/.local/share).
std::string lockFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime == '/')
        return runtime;
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && *data == '/')
        return data;
    const char* home = std::getenv("HOME");
    if (home && *home == '/')
        return std::string(home) + "/.local/share";
    return {};
}

void makeFolders(const std::string& path)
{
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1))
    {
        ::mkdir(path.substr(0, slash).c_str(), 0700);
        if (slash == std::string::npos)
            break;
    }
}

std::string lockFilePath(const char* name)
{
    const std::string folder = lockFolder();
    if (folder.empty())
        return {};
    std::string file;
    for (const char* c = name; *c; ++c)
        file += (*c == '/' || static_cast<unsigned char>(*c) < 32) ? '_' : *c;
    return folder + "/" + file + ".lock";
}

} // namespace

CSingleInstance::CSingleInstance(const char* name)
{
    const std::string path = lockFilePath(name ? name : "");
    if (path.empty())
        return;
    makeFolders(path.substr(0, path.rfind('/')));
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return; // no lock can be made: this copy runs alone

    if (::flock(fd, LOCK_EX | LOCK_NB) != 0)
    {
        if (errno == EWOULDBLOCK)
        {
            m_running = true;
            char text[32] = {};
            const ssize_t got = ::pread(fd, text, sizeof text - 1, 0);
            const unsigned long window = got > 0 ? std::strtoul(text, nullptr, 10) : 0;
            if (window != 0)
                raiseWindow(window);
        }
        ::close(fd);
        return;
    }

    m_mapping = fd;
    setWindowHandle(0);
}

CSingleInstance::~CSingleInstance()
{
    // The file stays: removing it while a starting copy has it open would let two copies own
    // different files of the same name.
    if (m_mapping >= 0)
        ::close(m_mapping);
}

void CSingleInstance::setWindowHandle(std::uintptr_t window)
{
    if (m_mapping < 0)
        return;
    char text[32];
    const int length = std::snprintf(text, sizeof text, "%lu\n", static_cast<unsigned long>(window));
    if (::ftruncate(m_mapping, 0) == 0 && ::pwrite(m_mapping, text, static_cast<size_t>(length), 0) == length)
        ::fsync(m_mapping);
}

} // namespace krv
