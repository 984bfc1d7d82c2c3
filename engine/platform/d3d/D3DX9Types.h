#pragma once

#include "engine/platform/d3d/D3D9Types.h"

namespace krv::platform::d3d
{

// The shader-assembly and shader-compiler interfaces the Direct3D 9 driver calls. No library of
// ours provides them: the driver looks the functions up at run time and goes without shader
// materials when they are not found.

// A block of bytes the shader functions hand out: compiled code or an error text.
class ID3DXBuffer : public IUnknown
{
public:
    virtual void* GetBufferPointer() = 0;
    virtual DWORD GetBufferSize() = 0;
};

using D3DXHANDLE = const char*;

enum D3DXREGISTER_SET : DWORD
{
    D3DXRS_BOOL = 0,
    D3DXRS_INT4 = 1,
    D3DXRS_FLOAT4 = 2,
    D3DXRS_SAMPLER = 3,
};

struct D3DXCONSTANTTABLE_DESC
{
    const char* Creator = nullptr;
    DWORD Version = 0;
    UINT Constants = 0;
};

struct D3DXCONSTANT_DESC
{
    const char* Name = nullptr;
    D3DXREGISTER_SET RegisterSet = D3DXRS_FLOAT4;
    UINT RegisterIndex = 0;
    UINT RegisterCount = 0;
};

// The constants of a compiled program, found by name or by index.
class ID3DXConstantTable : public IUnknown
{
public:
    virtual HRESULT GetDesc(D3DXCONSTANTTABLE_DESC* desc) = 0;
    // count: in, the room in desc; out, the descriptions written.
    virtual HRESULT GetConstantDesc(D3DXHANDLE constant, D3DXCONSTANT_DESC* desc, UINT* count) = 0;
    // Top-level constants when parent is null; null when there is none.
    virtual D3DXHANDLE GetConstant(D3DXHANDLE parent, UINT index) = 0;
    virtual D3DXHANDLE GetConstantByName(D3DXHANDLE parent, const char* name) = 0;
    virtual HRESULT SetDefaults(IDirect3DDevice9* device) = 0;
    virtual HRESULT SetFloatArray(IDirect3DDevice9* device, D3DXHANDLE constant, const float* values,
                                  UINT count) = 0;
};

// D3DXAssembleShader (text, length, macros, include handler, flags, code, errors).
using D3DXAssembleShaderFunction = HRESULT (*)(const char* data, UINT length, const void* defines,
                                               void* include, DWORD flags, ID3DXBuffer** shader,
                                               ID3DXBuffer** errors);
// D3DXCompileShader (text, length, macros, include handler, entry point, target, flags, code,
// errors, constant table).
using D3DXCompileShaderFunction = HRESULT (*)(const char* source, UINT length, const void* defines,
                                              void* include, const char* function, const char* profile,
                                              DWORD flags, ID3DXBuffer** shader, ID3DXBuffer** errors,
                                              ID3DXConstantTable** constantTable);

} // namespace krv::platform::d3d
