#pragma once

#include "engine/platform/d3d/D3DX9Types.h"

namespace krv::video
{

// The shader functions of the D3DX 9 library, found at run time the first time each is needed.
// The library is asked for by its built-in name only (never a file from a path); when it or the
// function is missing, the failure is logged once and from then on the call does nothing and
// answers 0 with no code and no errors. The outcome is shared by every Direct3D 9 driver of the
// process.

// The library's name: "d3dx9_" with its number.
const char* d3dx9LibraryName();

// Assembles shader assembly text (no macros, no include handler, flags 0).
platform::d3d::HRESULT d3dxAssembleShader(const char* text, platform::d3d::UINT length,
                                          platform::d3d::ID3DXBuffer** code,
                                          platform::d3d::ID3DXBuffer** errors);
// Compiles high-level shader text at the entry point for the target, with its constant table.
platform::d3d::HRESULT d3dxCompileShader(const char* text, platform::d3d::UINT length, const char* entry,
                                         const char* target, platform::d3d::ID3DXBuffer** code,
                                         platform::d3d::ID3DXBuffer** errors,
                                         platform::d3d::ID3DXConstantTable** constants);

// Forgets both lookups, so that the next call looks again (for tests).
void forgetD3DX9Lookups();
// Takes these functions as found (for tests that stand in for the library).
void useD3DX9Functions(platform::d3d::D3DXAssembleShaderFunction assemble,
                       platform::d3d::D3DXCompileShaderFunction compile);

} // namespace krv::video
