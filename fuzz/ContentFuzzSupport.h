#pragma once

// What the fuzz targets that read one content file through the content manager share: the input
// as the only file of an in-memory file system, a null video driver, and the engine's content
// processors over both.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/content/ContentManager.h"
#include "engine/content/ContentProcessorsManager.h"
#include "engine/device/EngineContentProcessors.h"
#include "engine/video/NullVideoDriver.h"
#include "tests/support/MemoryFileSystem.h"

namespace krv::fuzz
{

// Holds one reference on each part and releases them in the reverse order of their making.
struct SFuzzContent
{
    SFuzzContent(const char16_t* path, const uint8_t* data, size_t size)
    {
        files->add(path, std::string(reinterpret_cast<const char*>(data), size));
        registerEngineContentProcessors(*processors, driver, nullptr, files, nullptr);
        manager = new content::CContentManager(driver, files, processors);
    }
    ~SFuzzContent()
    {
        manager->release();
        processors->release();
        driver->release();
        files->release();
    }
    SFuzzContent(const SFuzzContent&) = delete;
    SFuzzContent& operator=(const SFuzzContent&) = delete;

    test::CMemoryFileSystem* files = new test::CMemoryFileSystem();
    video::CNullVideoDriver* driver = new video::CNullVideoDriver(core::CDimension2d(64, 64), 32, nullptr);
    content::CContentProcessorsManager* processors = new content::CContentProcessorsManager();
    content::CContentManager* manager = nullptr;
};

} // namespace krv::fuzz
