#pragma once

// The comparison of captured frames with the reference images of the test tree (tests/data/<folder>,
// drawn by the OpenGL driver; tests/data/video/opengl unless a test names another folder). Setting
// KRV_UPDATE_REFERENCE_IMAGES writes the captures as the new references instead.

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/String.h"
#include "engine/io/DiskFile.h"
#include "engine/video/ImageLoaderPng.h"
#include "engine/video/ImageWriterPng.h"
#include "engine/video/SoftwareImage.h"

namespace krv::video::reftest
{

// The capture's pixel as ARGB.
inline u32 pixelAt(CSoftwareImage* image, s32 x, s32 y)
{
    return image->getPixel(x, y).color;
}

inline bool channelsNear(u32 a, u32 b, u32 tolerance)
{
    for (int shift = 0; shift < 24; shift += 8)
    {
        const s32 ca = static_cast<s32>((a >> shift) & 0xFFu);
        const s32 cb = static_cast<s32>((b >> shift) & 0xFFu);
        if (static_cast<u32>(ca > cb ? ca - cb : cb - ca) > tolerance)
            return false;
    }
    return true;
}

inline std::string referencePath(const char* name, const char* folder = "video/opengl")
{
    return std::string(KRV_TEST_DATA_DIR) + "/" + folder + "/" + name + ".png";
}

inline core::CStringW widen(const std::string& text)
{
    return core::CStringW(core::CString(text.c_str()));
}

// Compares the capture with the reference image of that name, RGB only: every channel within
// tolerance, except at most allowedOff pixels and those inside ignored. Only the driver that drew
// the references writes them anew (update).
inline ::testing::AssertionResult matchesReference(CSoftwareImage* capture, const char* name, u32 tolerance,
                                                   u32 allowedOff, bool update = true,
                                                   const core::CRect<s32>* ignored = nullptr,
                                                   const char* folder = "video/opengl")
{
    if (!capture)
        return ::testing::AssertionFailure() << "no capture";
    const std::string path = referencePath(name, folder);
    if (update && std::getenv("KRV_UPDATE_REFERENCE_IMAGES"))
    {
        io::CDiskOutputFile file(widen(path), false);
        CPngImageEncoder encoder;
        if (!file.isOpen() || !encoder.writeImage(&file, capture, 0))
            return ::testing::AssertionFailure() << "cannot write " << path;
        return ::testing::AssertionSuccess();
    }
    io::CDiskInputFile file(widen(path));
    if (!file.isOpen())
        return ::testing::AssertionFailure() << "no reference image " << path;
    CPngImageDecoder decoder;
    CSoftwareImage* reference = decoder.loadImage(&file, content::SContentKey());
    if (!reference)
        return ::testing::AssertionFailure() << "unreadable reference image " << path;
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    if (!(reference->getSize() == capture->getSize()))
    {
        result = ::testing::AssertionFailure() << "size differs from " << path;
    }
    else
    {
        u32 wrong = 0;
        for (s32 y = 0; y < capture->getSize().height; ++y)
        {
            for (s32 x = 0; x < capture->getSize().width; ++x)
            {
                if (ignored && x >= ignored->x1 && x < ignored->x2 && y >= ignored->y1 && y < ignored->y2)
                    continue;
                const u32 got = pixelAt(capture, x, y);
                const u32 want = pixelAt(reference, x, y);
                if (!channelsNear(got, want, tolerance))
                {
                    if (wrong < 12)
                    {
                        char line[64];
                        std::snprintf(line, sizeof line, " (%d,%d) got %06x want %06x", x, y, got & 0xFFFFFFu,
                                      want & 0xFFFFFFu);
                        result << line;
                    }
                    ++wrong;
                }
            }
        }
        if (wrong > allowedOff)
            result = ::testing::AssertionFailure()
                     << wrong << " pixels differ from " << path << result.message();
    }
    reference->release();
    return result;
}

} // namespace krv::video::reftest
