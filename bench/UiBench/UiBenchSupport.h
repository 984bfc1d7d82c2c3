#pragma once

// A content manager over files in memory with the UI processors and a null driver, and a font of
// 96 glyphs (printable ASCII) whose advances differ, on one cached 256 x 256 page.

#include <string>

#include "engine/content/ContentManager.h"
#include "engine/content/ContentProcessorsManager.h"
#include "engine/core/Logger.h"
#include "engine/device/EngineContentProcessors.h"
#include "engine/ui/BitmapFont.h"
#include "engine/video/AtlasTexture.h"
#include "engine/video/NullVideoDriver.h"
#include "engine/video/SoftwareImage.h"
#include "engine/video/Texture.h"
#include "engine/video/TextureContent.h"
#include "tests/support/ContentCache.h"
#include "tests/support/MemoryFileSystem.h"

namespace krv::bench
{

struct SUiBench
{
    SUiBench()
        : files(new test::CMemoryFileSystem()),
          driver(video::createNullDriver(core::CDimension2d(1024, 768), 32, nullptr)),
          processors(new content::CContentProcessorsManager())
    {
        core::CLogger::instance()->setMinLevel(core::LogError);
        registerEngineContentProcessors(*processors, driver, nullptr, files, nullptr);
        manager = new content::CContentManager(driver, files, processors);
        page = addImage(u"page.png", 256, 256);
    }
    ~SUiBench()
    {
        manager->release();
        processors->release();
        driver->release();
        files->release();
    }

    // The image as an 'itex' and a whole-image 'atex' under the path, both cached.
    scene::SAtlasTexture* addImage(const char16_t* path, s32 w, s32 h)
    {
        return test::cacheWholeAtlasTexture(
            manager, test::cacheImage(manager, driver, core::CStringW(path), test::filledImage(w, h, 0u)));
    }

    // A frame of the page (x, y, w, h in texels) as an 'atex' cached under the path.
    scene::SAtlasTexture* addFrame(const char16_t* path, s32 x, s32 y, s32 w, s32 h)
    {
        const f32 size = 256.0f;
        auto* frame =
            new scene::SAtlasTexture(content::SContentKey(manager, core::CStringW(path)), page->texture,
                                     core::CRect<f32>(x / size, y / size, (x + w) / size, (y + h) / size),
                                     core::CVector2d(), core::CVector2d());
        manager->addToCache(frame);
        frame->release();
        return frame;
    }

    // Glyph widths 4 to 15 by character, 16 x 24 cells; the caller owns the font.
    content::CFont* makeFont()
    {
        std::string description = "<Font Type=\"Bitmap\"><Texture Filename=\"page.png\"/>";
        for (int c = 32; c < 128; ++c)
        {
            const int x = (c - 32) % 16 * 16;
            const int y = (c - 32) / 16 * 24;
            const int width = 4 + c % 12;
            std::string character(1, static_cast<char>(c));
            if (c == '"')
                character = "&quot;";
            else if (c == '&')
                character = "&amp;";
            else if (c == '<')
                character = "&lt;";
            description += "<c c=\"" + character + "\" r=\"" + std::to_string(x) + ";" + std::to_string(y) +
                           ";" + std::to_string(x + width) + ";" + std::to_string(y + 20) +
                           "\" b=\"0;2\" a=\"1;2\"/>";
        }
        description += "<k c=\"AV\" k=\"-2\"/><k c=\"To\" k=\"-1\"/></Font>";
        files->add(u"bench.kfnt", description);
        return static_cast<content::CFont*>(
            manager->getContent(content::ECT_FONT, core::CStringW(u"bench.kfnt"), false));
    }

    test::CMemoryFileSystem* files;
    video::IVideoDriver* driver;
    content::CContentProcessorsManager* processors;
    content::CContentManager* manager;
    scene::SAtlasTexture* page = nullptr;
};

} // namespace krv::bench
