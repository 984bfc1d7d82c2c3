#pragma once

// The content manager over the sample's built "assets" folder, for the tests of the tools that
// made it: what the engine reads back from their output.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/content/ContentManager.h"
#include "engine/content/ContentProcessorsManager.h"
#include "engine/device/EngineContentProcessors.h"
#include "engine/io/VirtualFileSystemPosix.h"
#include "engine/video/NullVideoDriver.h"

namespace krv::test
{

// The bytes of a file; empty when it cannot be read.
inline std::string contentsOf(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

class CBuiltAssetsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        driver = new video::CNullVideoDriver(core::CDimension2d(64, 64), 32, nullptr);
        files = new io::CVirtualFileSystemPosix();
        ASSERT_NE(files->addArchive(core::CStringW(KRV_ASSETS_BUILD_DIR)), nullptr);
        processors = new content::CContentProcessorsManager();
        registerEngineContentProcessors(*processors, driver, nullptr, files, nullptr);
        manager = new content::CContentManager(driver, files, processors);
    }
    void TearDown() override
    {
        manager->release();
        processors->release();
        files->release();
        driver->release();
    }

    video::CNullVideoDriver* driver = nullptr;
    io::CVirtualFileSystemPosix* files = nullptr;
    content::CContentProcessorsManager* processors = nullptr;
    content::CContentManager* manager = nullptr;
};

} // namespace krv::test
