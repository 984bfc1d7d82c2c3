#pragma once

#include "engine/platform/d3d/D3D8Types.h"
#include "engine/platform/d3d/D3DX9Types.h"

namespace krv::platform::d3d8
{

using d3d::ID3DXBuffer;

// The shader assembler of the Direct3D 8 extension library, as the Direct3D 8 driver calls it:
// text and length, flags, the constant declarations, the code and the error text it makes. The
// software device has no assembler: every program fails with an error text saying so, unless a
// test has put an assembler of its own in the settings (softDirect3D8Settings().assembler).
HRESULT D3DXAssembleShader(const void* data, UINT length, DWORD flags, ID3DXBuffer** constants,
                           ID3DXBuffer** code, ID3DXBuffer** errors);

// A buffer holding a copy of the bytes, with one reference.
ID3DXBuffer* makeD3DXBuffer(const void* bytes, DWORD size);

} // namespace krv::platform::d3d8
