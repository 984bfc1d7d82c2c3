/*
 * Finds the two D3DX shader functions at their first use and forwards calls to them. Both wrappers
 * clear their outputs, ask find for the address, and then either pass the call on or answer D3D_OK
 * with the outputs still null. The result of each search lives in a static SLookup of its own,
 * which the two functions at the end of the file overwrite.
 */
#include "engine/video/d3d/D3DX9Functions.h"

#include <string>

#include "engine/core/Logger.h"
#include "engine/platform/d3d/BuiltInLibraries.h"

namespace krv::video
{

using namespace platform::d3d;

namespace
{

// One function's lookup: done once, then either found or failed for good.
struct SLookup
{
    const char* name;
    void* address = nullptr;
    bool done = false;
};

// The lookup is created at the first call and returned by reference, so that it can be filled or
// replaced in place.
SLookup& assembleLookup()
{
    static SLookup lookup{"D3DXAssembleShader"};
    return lookup;
}

SLookup& compileLookup()
{
    static SLookup lookup{"D3DXCompileShader"};
    return lookup;
}

void* find(SLookup& lookup)
{
    if (lookup.done)
        return lookup.address;
    // Marked before the attempt, so that a failed search is neither repeated nor logged again.
    lookup.done = true;
    const void* library = loadBuiltInLibrary(d3dx9LibraryName());
    lookup.address = library ? getBuiltInProcAddress(library, lookup.name) : nullptr;
    if (lookup.address == nullptr)
    {
        std::string line = "Could not load shader function ";
        line += lookup.name;
        line += " from dll, shaders disabled: ";
        line += d3dx9LibraryName();
        core::CLogger::instance()->log(line.c_str(), core::LogError);
    }
    return lookup.address;
}

template <typename T>
void clear(T** out)
{
    if (out)
        *out = nullptr;
}

} // namespace

const char* d3dx9LibraryName()
{
    // Static, so that the returned pointer stays valid after the call; the name comes to
    // d3dx9_30.dll.
    static const std::string name = std::string("d3dx9_") + std::to_string(30) + ".dll";
    return name.c_str();
}

HRESULT d3dxAssembleShader(const char* text, UINT length, ID3DXBuffer** code, ID3DXBuffer** errors)
{
    // A missing function still answers D3D_OK, so null code is how a caller can tell that nothing
    // was assembled.
    clear(code);
    clear(errors);
    auto* function = reinterpret_cast<D3DXAssembleShaderFunction>(find(assembleLookup()));
    if (function == nullptr)
        return D3D_OK;
    return function(text, length, nullptr, nullptr, 0, code, errors);
}

HRESULT d3dxCompileShader(const char* text, UINT length, const char* entry, const char* target,
                          ID3DXBuffer** code, ID3DXBuffer** errors, ID3DXConstantTable** constants)
{
    clear(code);
    clear(errors);
    clear(constants);
    auto* function = reinterpret_cast<D3DXCompileShaderFunction>(find(compileLookup()));
    if (function == nullptr)
        return D3D_OK;
    return function(text, length, nullptr, nullptr, entry, target, 0, code, errors, constants);
}

void forgetD3DX9Lookups()
{
    assembleLookup() = SLookup{"D3DXAssembleShader"};
    compileLookup() = SLookup{"D3DXCompileShader"};
}

void useD3DX9Functions(D3DXAssembleShaderFunction assemble, D3DXCompileShaderFunction compile)
{
    // With done already true, find returns these without loading the library; a null function acts
    // as a failed lookup, but without the log line.
    assembleLookup() = SLookup{"D3DXAssembleShader", reinterpret_cast<void*>(assemble), true};
    compileLookup() = SLookup{"D3DXCompileShader", reinterpret_cast<void*>(compile), true};
}

} // namespace krv::video
