#pragma once

// A content manager with the engine's and the UI's processors over files in memory and a null
// driver that records its draws; pages and images are entered into the cache directly, so that
// fonts, atlas collections and image nodes find them without image files.

#include <string>

#include "engine/content/ContentManager.h"
#include "engine/content/ContentProcessorsManager.h"
#include "engine/core/String.h"
#include "engine/device/EngineContentProcessors.h"
#include "engine/ui/BitmapFont.h"
#include "engine/video/AtlasTexture.h"
#include "engine/video/SoftwareImage.h"
#include "engine/video/Texture.h"
#include "engine/video/TextureContent.h"
#include "tests/engine/video/RecordingDriver.h"
#include "tests/support/ContentCache.h"
#include "tests/support/MemoryFileSystem.h"

namespace krv::test
{

// A texture whose size differs from its image's, as a driver that pads to powers of two makes.
class CPaddedTexture : public video::ITexture
{
public:
    CPaddedTexture(core::CDimension2d source, core::CDimension2d size) : m_source(source), m_size(size) {}

    void* lock(bool) override { return nullptr; }
    void unlock() override {}
    const core::CDimension2d& getSourceSize() const override { return m_source; }
    const core::CDimension2d& getSize() const override { return m_size; }
    s32 getDriverType() const override { return 0; }
    video::EColorFormat getFormat() const override { return video::ECF_A8R8G8B8; }
    u32 getPitch() const override { return 0; }
    void rebuildMipMaps() override {}
    video::CSoftwareImage* getImage() const override { return nullptr; }
    void releaseImage() override {}

private:
    core::CDimension2d m_source;
    core::CDimension2d m_size;
};

struct SUiFixture
{
    SUiFixture()
        : driver(new CRecordingDriver()), files(new CMemoryFileSystem()),
          processors(new content::CContentProcessorsManager())
    {
        registerEngineContentProcessors(*processors, driver, nullptr, files, nullptr);
        manager = new content::CContentManager(driver, files, processors);
    }
    ~SUiFixture()
    {
        manager->release();
        processors->release();
        files->release();
        driver->release();
    }
    SUiFixture(const SUiFixture&) = delete;
    SUiFixture& operator=(const SUiFixture&) = delete;

    static core::CStringW wide(const std::u16string& text) { return core::CStringW(text.c_str()); }

    static video::CSoftwareImage* makeImage(s32 w, s32 h, u32 colour) { return filledImage(w, h, colour); }

    // The image as an 'itex' cached under the path; the cache keeps the only reference.
    content::CTextureContent* addTexture(const std::u16string& path, video::CSoftwareImage* image)
    {
        return cacheImage(manager, driver, wide(path), image);
    }

    // Takes over the caller's reference on the texture.
    content::CTextureContent* addTexture(const std::u16string& path, video::ITexture* texture)
    {
        return cacheTexture(manager, wide(path), texture);
    }

    // The whole texture as an 'atex' cached under the path.
    scene::SAtlasTexture* addPage(const std::u16string& path, video::CSoftwareImage* image)
    {
        return cacheWholeAtlasTexture(manager, addTexture(path, image));
    }

    // An atlas texture over a part of a texture, not cached; the caller owns it.
    static scene::SAtlasTexture* cutOut(content::CTextureContent* texture, core::CRect<f32> uv,
                                        core::CVector2d before = {}, core::CVector2d after = {})
    {
        return new scene::SAtlasTexture(content::SContentKey(), texture, uv, before, after);
    }

    // The content of the type under the path, with the caller's reference.
    template <class T>
    T* load(u32 type, const std::u16string& path)
    {
        return static_cast<T*>(manager->getContent(type, wide(path), false));
    }

    // A font read from the description given as a file at the path.
    content::CFont* loadFont(const std::u16string& path, const std::string& description)
    {
        files->add(path, description);
        return load<content::CFont>(content::ECT_FONT, path);
    }

    CRecordingDriver* driver;
    CMemoryFileSystem* files;
    content::CContentProcessorsManager* processors;
    content::CContentManager* manager;
};

// One glyph element of a font description.
inline std::string glyphElement(char c, int page, int x1, int y1, int x2, int y2, const char* before = "0;0",
                                const char* after = "0;0")
{
    return "<c i=\"" + std::to_string(page) + "\" c=\"" + std::string(1, c) + "\" r=\"" + std::to_string(x1) +
           ";" + std::to_string(y1) + ";" + std::to_string(x2) + ";" + std::to_string(y2) + "\" b=\"" +
           before + "\" a=\"" + after + "\"/>";
}

// The layout fixture: every printable character of "a".."z", "A".."Z", the space and "-.,;:!?"
// is 10 wide and 20 high on page 0 ("page.png", 256 x 256), so that each advance is 10 and each
// case of wrapping shows in the counts. "x" lies on page 1, which does not load.
inline std::string gridFontDescription(const std::string& extra = "")
{
    std::string glyphs;
    const std::string characters = "abcdefghijklmnopqrstuvwyzABCDEFGHIJKLMNOPQRSTUVWXYZ -.,;:!?";
    for (std::size_t i = 0; i < characters.size(); ++i)
    {
        const int x = static_cast<int>(i % 20) * 10;
        const int y = static_cast<int>(i / 20) * 20;
        glyphs += glyphElement(characters[i], 0, x, y, x + 10, y + 20);
    }
    glyphs += glyphElement('x', 1, 0, 0, 10, 20);
    return "<?xml version=\"1.0\"?>\n<Font Type=\"Bitmap\"><Texture Filename=\"page.png\"/>"
           "<Texture Filename=\"missing.png\"/>" +
           glyphs + extra + "</Font>";
}

} // namespace krv::test
