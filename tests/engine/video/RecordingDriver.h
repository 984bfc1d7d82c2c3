/*
 * Records what drawing code submits, so a test without a screen can inspect it afterwards. The
 * state setters keep a copy of the material, transformations and clip planes, and drawPrimitives
 * snapshots that state together with the call's arguments, so state shows up only in draws made
 * after it was set. Two scope helpers go with it: one releases a reference at the end of a test,
 * the other collects the text written to standard output.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/video/Material.h"
#include "engine/video/NullVideoDriver.h"
#include "engine/video/QuadBatcher.h"

namespace krv::test
{

// A null driver that remembers every draw call: what a headless test of drawing code checks.
class CRecordingDriver : public video::CNullVideoDriver
{
public:
    struct SDraw
    {
        std::vector<video::SQuadVertex> vertices; // type-0 draws only
        std::vector<u16> indices;                 // 16-bit triangle lists only
        // The caller's own addresses, useful for comparing identity. The memory may be reused or
        // freed once the draw returns, so read the copied vectors instead.
        const void* vertexPointer = nullptr;
        const void* indexPointer = nullptr;
        u32 vertexCount = 0;
        u32 primitiveCount = 0;
        s32 vertexType = -1;
        s32 indexType = -1;
        s32 primitiveType = -1;
        video::SRenderMaterial material; // the material set last before the draw
        core::CMatrix4 world;            // the world transformation at the draw
        // The user clip planes enabled at the draw, by index.
        std::vector<std::pair<u32, video::SPlane>> clipPlanes;
    };

    struct SClipPlane
    {
        video::SPlane plane;
        bool enabled = false;
    };

    CRecordingDriver() : video::CNullVideoDriver(core::CDimension2d(800, 600), 32, nullptr) {}

    void drawPrimitives(const void* vertices, u32 vertexCount, const void* indices, u32 primitiveCount,
                        s32 vertexType, s32 indexType, s32 primitiveType) override
    {
        SDraw draw;
        draw.vertexPointer = vertices;
        draw.indexPointer = indices;
        draw.vertexCount = vertexCount;
        draw.primitiveCount = primitiveCount;
        draw.vertexType = vertexType;
        draw.indexType = indexType;
        draw.primitiveType = primitiveType;
        draw.material = currentMaterial;
        draw.world = getTransform(video::ETS_WORLD);
        // Disabled planes are left out, so each entry carries its index: with planes 0 and 3
        // enabled the list has two entries, marked 0 and 3.
        for (u32 i = 0; i < MaxClipPlanes; ++i)
        {
            if (clipPlanes[i].enabled)
                draw.clipPlanes.emplace_back(i, clipPlanes[i].plane);
        }
        if (vertices && vertexType == 0)
        {
            draw.vertices.resize(vertexCount);
            std::memcpy(draw.vertices.data(), vertices, sizeof(video::SQuadVertex) * vertexCount);
        }
        // Three indices make a triangle, so 2 primitives copy 6 indices or 12 bytes. The count is
        // widened before multiplying so that a large one doesn't wrap in 32 bits.
        if (indices && indexType == 0 && primitiveType == video::EPT_TRIANGLES)
        {
            draw.indices.resize(std::size_t(primitiveCount) * 3);
            std::memcpy(draw.indices.data(), indices, sizeof(u16) * draw.indices.size());
        }
        draws.push_back(std::move(draw));
        video::CNullVideoDriver::drawPrimitives(vertices, vertexCount, indices, primitiveCount, vertexType,
                                                indexType, primitiveType);
    }

    void setMaterial(const video::SRenderMaterial& material) override
    {
        // The material stays here and isn't passed on to the null driver. Setting an equal
        // material again still counts.
        currentMaterial = material;
        ++materialsSet;
    }

    // The transformations are kept (the null driver forgets them), so draws can show them.
    void setTransform(s32 state, const core::CMatrix4& matrix) override
    {
        if (state >= 0 && state < video::ETS_COUNT)
            transforms[state] = matrix;
        video::CNullVideoDriver::setTransform(state, matrix);
    }

    const core::CMatrix4& getTransform(s32 state) const override
    {
        if (state < 0 || state >= video::ETS_COUNT)
            return core::identityMatrix();
        return transforms[state];
    }

    bool setClipPlane(u32 index, const video::SPlane& plane, bool enable) override
    {
        // The plane is stored even when enable is false, so a later setClipPlaneEnabled can switch
        // it on without giving the equation again.
        if (index < MaxClipPlanes)
            clipPlanes[index] = {plane, enable};
        return video::CNullVideoDriver::setClipPlane(index, plane, enable);
    }

    void setClipPlaneEnabled(u32 index, bool enable) override
    {
        if (index < MaxClipPlanes)
            clipPlanes[index].enabled = enable;
        video::CNullVideoDriver::setClipPlaneEnabled(index, enable);
    }

    bool begin2DMode() override
    {
        ++twoDModes;
        return false;
    }

    // Tests lower maxPrimitives to reach the limit with few primitives; the default is the largest
    // u32.
    u32 getMaxPrimitives() const override { return maxPrimitives; }

    // Lets tests call the core's protected helpers.
    using video::CNullVideoDriver::addAndDropMaterialShader;
    using video::CNullVideoDriver::checkPrimitiveLimit;

    static constexpr u32 MaxClipPlanes = 6;

    std::vector<SDraw> draws;
    SClipPlane clipPlanes[MaxClipPlanes];
    core::CMatrix4 transforms[video::ETS_COUNT];
    video::SRenderMaterial currentMaterial;
    int materialsSet = 0;
    int twoDModes = 0;
    u32 maxPrimitives = 0xFFFFFFFFu;
};

// Holds one reference for the length of a test.
template <class T>
struct SHeld
{
    // Takes over the caller's reference without adding one, so the caller must not release it as
    // well.
    explicit SHeld(T* object) : p(object) {}
    ~SHeld()
    {
        if (p)
            p->release();
    }
    // A copy would release the same reference a second time.
    SHeld(const SHeld&) = delete;
    SHeld& operator=(const SHeld&) = delete;
    T* operator->() const { return p; }
    T* get() const { return p; }
    T* p;
};

// Captures what the logger writes to standard output while it lives.
class CLogLines
{
public:
    // GoogleTest allows one capture of standard output at a time, so two of these must not
    // overlap.
    CLogLines() { ::testing::internal::CaptureStdout(); }
    ~CLogLines()
    {
        // Without a take() the capture is still running; ending it here gives standard output back
        // to the tests that follow.
        if (!m_done)
            ::testing::internal::GetCapturedStdout();
    }
    // Ends the capture, so it can be called once; later output is no longer collected.
    std::string take()
    {
        m_done = true;
        return ::testing::internal::GetCapturedStdout();
    }

private:
    bool m_done = false;
};

} // namespace krv::test
