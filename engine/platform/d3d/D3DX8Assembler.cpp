/*
 * Assembles Direct3D 8 shader source through the assembler in the software device's settings, or
 * reports its absence, and returns bytes in counted buffers.
 */
#include "engine/platform/d3d/D3DX8Assembler.h"

#include <cstring>
#include <vector>

#include "engine/platform/d3d/SoftDirect3D8.h"
#include "engine/platform/d3d/SoftObject.h"

namespace krv::platform::d3d8
{

namespace
{

class CSoftBuffer : public d3d::CSoftObject<ID3DXBuffer>
{
public:
    CSoftBuffer(const void* bytes, DWORD size) : m_bytes(size)
    {
        // Skipping the copy lets bytes be null when size is 0.
        if (size > 0)
            std::memcpy(m_bytes.data(), bytes, size);
    }
    void* GetBufferPointer() override { return m_bytes.data(); }
    DWORD GetBufferSize() override { return static_cast<DWORD>(m_bytes.size()); }

private:
    std::vector<unsigned char> m_bytes;
};

} // namespace

// The caller owns the new buffer and gives it back with Release.
ID3DXBuffer* makeD3DXBuffer(const void* bytes, DWORD size)
{
    return new CSoftBuffer(bytes, size);
}

HRESULT D3DXAssembleShader(const void* data, UINT length, DWORD flags, ID3DXBuffer** constants,
                           ID3DXBuffer** code, ID3DXBuffer** errors)
{
    (void)flags;
    // Outputs are cleared before any check, so a failed call leaves no stale pointer; constants
    // stays null throughout.
    if (constants)
        *constants = nullptr;
    if (code)
        *code = nullptr;
    if (errors)
        *errors = nullptr;
    if (data == nullptr || code == nullptr)
        return d3d::D3DERR_INVALIDCALL;
    if (auto assembler = softDirect3D8Settings().assembler)
        return assembler(static_cast<const char*>(data), length, code, errors);
    static const char message[] = "the software device has no shader assembler";
    // The size includes the terminating zero, so the buffer reads as a C string.
    if (errors)
        *errors = makeD3DXBuffer(message, sizeof message);
    return d3d::D3DERR_INVALIDCALL;
}

} // namespace krv::platform::d3d8
