/*
 * Imitates loading a library and looking up its functions, using constant tables of entry points
 * built into the program. The handle is the address of a table entry, so it stays valid throughout
 * and needs no release.
 */
#include "engine/platform/d3d/BuiltInLibraries.h"

#include <cstring>

#include "engine/platform/d3d/SoftDirect3D8.h"
#include "engine/platform/d3d/SoftDirect3D9.h"

namespace krv::platform::d3d
{

namespace
{

struct SEntryPoint
{
    const char* name;
    void* address;
};

struct SLibrary
{
    const char* name;
    const SEntryPoint* entries;
    int entryCount;
};

const SEntryPoint D3D9_ENTRIES[] = {
    {"Direct3DCreate9", reinterpret_cast<void*>(&softDirect3DCreate9)},
};

const SEntryPoint D3D8_ENTRIES[] = {
    {"Direct3DCreate8", reinterpret_cast<void*>(&d3d8::softDirect3DCreate8)},
};

const SLibrary LIBRARIES[] = {
    {"d3d9.dll", D3D9_ENTRIES, 1},
    {"d3d8.dll", D3D8_ENTRIES, 1},
};

} // namespace

const void* loadBuiltInLibrary(const char* name)
{
    if (name == nullptr)
        return nullptr;
    // The match is exact and case-sensitive: "D3D9.DLL" finds nothing.
    for (const SLibrary& library : LIBRARIES)
        if (std::strcmp(library.name, name) == 0)
            return &library;
    return nullptr;
}

void* getBuiltInProcAddress(const void* library, const char* name)
{
    if (library == nullptr || name == nullptr)
        return nullptr;
    // The cast checks nothing, so library must be a pointer that loadBuiltInLibrary returned.
    const auto* known = static_cast<const SLibrary*>(library);
    for (int i = 0; i < known->entryCount; ++i)
        if (std::strcmp(known->entries[i].name, name) == 0)
            return known->entries[i].address;
    return nullptr;
}

} // namespace krv::platform::d3d
