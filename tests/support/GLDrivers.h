#pragma once

// Mesa unloads its renderer when the last context goes, before the leak checker of the sanitizer
// build runs; the allocations the renderer keeps for the process would then show as leaks from an
// unknown module, which no suppression can name. Loaded once more and never unloaded, they are
// reported under the renderer's name (tests/lsan.supp suppresses them). Call while a context
// exists.

#include <dlfcn.h>
#include <link.h>

#include <cstring>

namespace krv::test
{

inline void keepGLDriversLoaded()
{
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*)
        {
            const char* name = info->dlpi_name;
            if (name && (std::strstr(name, "_dri.so") || std::strstr(name, "libLLVM") ||
                         std::strstr(name, "libGLX_mesa") || std::strstr(name, "libglapi")))
                dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

} // namespace krv::test
