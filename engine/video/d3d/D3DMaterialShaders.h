#pragma once

#include "engine/platform/d3d/D3D9Types.h"
#include "engine/video/Material.h"

namespace krv::video
{

class CNullVideoDriver;

// The fixed-function states a material shader sets, on whichever Direct3D device the driver has:
// both device generations keep render states, stage states and texture transforms alike.
class ID3DFixedStates
{
public:
    virtual void setDeviceRenderState(platform::d3d::D3DRENDERSTATETYPE state,
                                      platform::d3d::DWORD value) = 0;
    virtual void setDeviceStageState(platform::d3d::DWORD stage, platform::d3d::D3DTEXTURESTAGESTATETYPE type,
                                     platform::d3d::DWORD value) = 0;
    virtual void setDeviceTransform(platform::d3d::D3DTRANSFORMSTATETYPE state,
                                    const platform::d3d::D3DMATRIX& matrix) = 0;

protected:
    ~ID3DFixedStates() = default;
};

// The base of the Direct3D material shaders: the device states they set.
class CD3DMaterialShader : public IMaterialShader
{
public:
    explicit CD3DMaterialShader(ID3DFixedStates* states) : m_states(states) {}

    // Sets a named shader variable; the fixed-function shaders have none.
    virtual bool setShaderVariable(bool vertex, const char* name, const f32* floats, s32 count);

    // The identity and the sphere-map texture matrix, as the device receives them.
    static const platform::d3d::D3DMATRIX& identity();
    static const platform::d3d::D3DMATRIX& sphereMapMatrix();

protected:
    void setStage(platform::d3d::DWORD stage, platform::d3d::DWORD colourOp, platform::d3d::DWORD colourArg1,
                  platform::d3d::DWORD colourArg2, platform::d3d::DWORD alphaOp,
                  platform::d3d::DWORD alphaArg1, platform::d3d::DWORD alphaArg2);
    void setBlend(bool on, platform::d3d::DWORD source = 0, platform::d3d::DWORD destination = 0);
    void setState(platform::d3d::D3DRENDERSTATETYPE state, platform::d3d::DWORD value)
    {
        m_states->setDeviceRenderState(state, value);
    }
    void setStageState(platform::d3d::DWORD stage, platform::d3d::D3DTEXTURESTAGESTATETYPE type,
                       platform::d3d::DWORD value)
    {
        m_states->setDeviceStageState(stage, type, value);
    }
    void setTextureTransform(platform::d3d::D3DTRANSFORMSTATETYPE state,
                             const platform::d3d::D3DMATRIX& matrix)
    {
        m_states->setDeviceTransform(state, matrix);
    }

    ID3DFixedStates* m_states;
};

// Registers the fourteen fixed-function material shaders (types 0, 1, 9 to 16 and 23 to 26) with
// the driver, setting their states through its device.
void createD3DMaterialShaders(CNullVideoDriver* driver, ID3DFixedStates* states);

} // namespace krv::video
