#pragma once

#include "engine/platform/d3d/D3D9Types.h"
#include "engine/video/Material.h"

namespace krv::video
{

class CD3D9Driver;

// The base of the Direct3D 9 material shaders: the device and driver they set states on.
class CD3D9MaterialShader : public IMaterialShader
{
public:
    CD3D9MaterialShader(platform::d3d::IDirect3DDevice9* device, CD3D9Driver* driver)
        : m_device(device), m_driver(driver)
    {
    }

    // Sets a named shader variable; the fixed-function shaders have none.
    virtual bool setShaderVariable(bool vertex, const char* name, const f32* floats, s32 count);

protected:
    void setStage(platform::d3d::DWORD stage, platform::d3d::DWORD colourOp, platform::d3d::DWORD colourArg1,
                  platform::d3d::DWORD colourArg2, platform::d3d::DWORD alphaOp,
                  platform::d3d::DWORD alphaArg1, platform::d3d::DWORD alphaArg2);
    void setBlend(bool on, platform::d3d::DWORD source = 0, platform::d3d::DWORD destination = 0);
    void setState(platform::d3d::D3DRENDERSTATETYPE state, platform::d3d::DWORD value)
    {
        m_device->SetRenderState(state, value);
    }
    void setStageState(platform::d3d::DWORD stage, platform::d3d::D3DTEXTURESTAGESTATETYPE type,
                       platform::d3d::DWORD value)
    {
        m_device->SetTextureStageState(stage, type, value);
    }

    platform::d3d::IDirect3DDevice9* m_device;
    CD3D9Driver* m_driver;
};

// Registers the fourteen fixed-function material shaders (types 0, 1, 9 to 16 and 23 to 26) with
// the driver.
void createD3D9MaterialShaders(CD3D9Driver* driver);

} // namespace krv::video
