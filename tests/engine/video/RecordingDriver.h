#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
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
        const void* vertexPointer = nullptr;
        const void* indexPointer = nullptr;
        u32 vertexCount = 0;
        u32 primitiveCount = 0;
        s32 vertexType = -1;
        s32 indexType = -1;
        s32 primitiveType = -1;
        video::SRenderMaterial material; // the material set last before the draw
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
        if (vertices && vertexType == 0)
        {
            draw.vertices.resize(vertexCount);
            std::memcpy(draw.vertices.data(), vertices, sizeof(video::SQuadVertex) * vertexCount);
        }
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
        currentMaterial = material;
        ++materialsSet;
    }

    bool begin2DMode() override
    {
        ++twoDModes;
        return false;
    }

    u32 getMaxPrimitives() const override { return maxPrimitives; }

    // Lets tests call the core's protected helpers.
    using video::CNullVideoDriver::addAndDropMaterialShader;
    using video::CNullVideoDriver::checkPrimitiveLimit;

    std::vector<SDraw> draws;
    video::SRenderMaterial currentMaterial;
    int materialsSet = 0;
    int twoDModes = 0;
    u32 maxPrimitives = 0xFFFFFFFFu;
};

// Holds one reference for the length of a test.
template <class T>
struct SHeld
{
    explicit SHeld(T* object) : p(object) {}
    ~SHeld()
    {
        if (p)
            p->release();
    }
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
    CLogLines() { ::testing::internal::CaptureStdout(); }
    ~CLogLines()
    {
        if (!m_done)
            ::testing::internal::GetCapturedStdout();
    }
    std::string take()
    {
        m_done = true;
        return ::testing::internal::GetCapturedStdout();
    }

private:
    bool m_done = false;
};

} // namespace krv::test
