#pragma once

// The engine's content processors over a file system in memory and the null video driver, with
// one solid PNG picture after another added by name: what the tests of decoding pictures ahead and
// of pictures on demand share.

#include <gtest/gtest.h>

#include <string>

#include "engine/content/ContentManager.h"
#include "engine/content/ContentProcessorsManager.h"
#include "engine/device/EngineContentProcessors.h"
#include "engine/scene/NodeFactory.h"
#include "engine/video/NullVideoDriver.h"
#include "engine/video/SoftwareImage.h"
#include "tests/engine/video/ImageTestFiles.h"
#include "tests/support/MemoryFileSystem.h"

namespace krv::test
{

class CPictureContentFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fileSystem = new CMemoryFileSystem();
        driver = new video::CNullVideoDriver(core::CDimension2d(800, 600), 32, nullptr);
        factory = new scene::CNodeFactory();
        processors = new content::CContentProcessorsManager();
        registerEngineContentProcessors(*processors, driver, nullptr, fileSystem, factory);
        manager = new content::CContentManager(driver, fileSystem, processors);
    }
    void TearDown() override
    {
        manager->release();
        processors->release();
        factory->release();
        driver->release();
        fileSystem->release();
    }

    // A PNG of that size in one colour under the name.
    void addPicture(const std::u16string& name, s32 width, s32 height, u32 colour)
    {
        video::CSoftwareImage* image =
            makeImage(video::ECF_A8R8G8B8, width, height, [colour](s32, s32) { return colour; });
        const Bytes png = encodePng(image);
        image->release();
        fileSystem->add(name, std::string(png.begin(), png.end()));
    }

    CMemoryFileSystem* fileSystem = nullptr;
    video::CNullVideoDriver* driver = nullptr;
    scene::CNodeFactory* factory = nullptr;
    content::CContentProcessorsManager* processors = nullptr;
    content::CContentManager* manager = nullptr;
};

} // namespace krv::test
