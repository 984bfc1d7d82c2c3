#include "engine/video/ImageDecodeAhead.h"
#include "engine/video/ImageDecodeInBackground.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/content/ContentManager.h"
#include "engine/content/ContentProcessorsManager.h"
#include "engine/device/EngineContentProcessors.h"
#include "engine/scene/NodeFactory.h"
#include "engine/video/AtlasTexture.h"
#include "engine/video/NullVideoDriver.h"
#include "engine/video/SoftwareImage.h"
#include "engine/video/TextureContent.h"
#include "tests/engine/video/PictureContentFixture.h"
#include "tests/support/MemoryFileSystem.h"
#include "tests/support/StdoutCapture.h"

using namespace krv;
using namespace krv::content;
using krv::core::CStringW;

namespace
{

constexpr int PICTURES = 9;

std::u16string pictureName(int index)
{
    return u"images/p" + std::u16string(1, static_cast<char16_t>(u'0' + index)) + u".png";
}

// Each picture is filled with a colour of its own, so a mix-up between the workers shows.
u32 colourOf(int index)
{
    return 0xFF000000u | (u32(index + 1) * 0x1F0D07u & 0xFFFFFFu);
}

class ImageDecodeAheadTest : public test::CPictureContentFixture
{
protected:
    void SetUp() override
    {
        CPictureContentFixture::SetUp();
        for (int i = 0; i < PICTURES; ++i)
        {
            addPicture(pictureName(i), 40 + i, 30, colourOf(i));
        }
        fileSystem->add(u"images/bad.png", "\x89PNG\r\n\x1a\n not a picture");
        // Names are resolved against the file being read, as a scene file names its pictures.
        manager->pushDirectory(CStringW(u"scenes/a.kscn"));
    }

    video::CSoftwareImage* cachedImage(const std::u16string& path)
    {
        return dynamic_cast<video::CSoftwareImage*>(
            manager->findCached(ECT_IMAGE, SContentKey(manager, CStringW(path.c_str()))));
    }
};

} // namespace

TEST_F(ImageDecodeAheadTest, DecodesEachPictureOnceIntoTheImageCache)
{
    core::CArray<CStringW> paths;
    for (int i = 0; i < PICTURES; ++i)
        paths.pushBack(CStringW((u"../" + pictureName(i)).c_str()));
    // A name twice, a missing file, a damaged picture and an empty name.
    paths.pushBack(CStringW((u"../" + pictureName(0)).c_str()));
    paths.pushBack(CStringW(u"../images/missing.png"));
    paths.pushBack(CStringW(u"../images/bad.png"));
    paths.pushBack(CStringW());
    test::CStdoutCapture quiet;
    EXPECT_EQ(video::decodeImagesAhead(manager, paths), u32(PICTURES));
    EXPECT_EQ(quiet.text(), "");
    for (int i = 0; i < PICTURES; ++i)
    {
        video::CSoftwareImage* image = cachedImage(pictureName(i));
        ASSERT_NE(image, nullptr) << i;
        EXPECT_EQ(image->getSize(), core::CDimension2d(40 + i, 30));
        EXPECT_EQ(image->getPixel(3, 4).color, colourOf(i)) << i;
    }
    EXPECT_EQ(cachedImage(u"images/bad.png"), nullptr);
    // Nothing left to do a second time.
    EXPECT_EQ(video::decodeImagesAhead(manager, paths), 0u);

    // The atlas texture of a picture decoded ahead is made from the cached image.
    video::CSoftwareImage* first = cachedImage(pictureName(0));
    scene::SAtlasTexture* atlas =
        manager->createContent<scene::SAtlasTexture>(CStringW((u"../" + pictureName(0)).c_str()), true);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(cachedImage(pictureName(0)), first);
    atlas->release();

    // The damaged picture still fails where it is loaded, with its log line.
    test::CStdoutCapture log;
    EXPECT_EQ(manager->createContent<scene::SAtlasTexture>(CStringW(u"../images/bad.png"), true), nullptr);
    const std::string text = log.text();
    EXPECT_NE(text.find("Can't load image: images/bad.png"), std::string::npos) << text;
}

TEST_F(ImageDecodeAheadTest, LeavesCachedAndUncachingManagersAlone)
{
    core::CArray<CStringW> paths;
    paths.pushBack(CStringW((u"../" + pictureName(1)).c_str()));
    // A picture whose texture is made already needs no image again.
    scene::SAtlasTexture* atlas = manager->createContent<scene::SAtlasTexture>(paths[0], true);
    ASSERT_NE(atlas, nullptr);
    manager->removeFromCache(cachedImage(pictureName(1)));
    EXPECT_EQ(video::decodeImagesAhead(manager, paths), 0u);
    EXPECT_EQ(cachedImage(pictureName(1)), nullptr);
    // Nor does one whose atlas texture is cached under the name, as an atlas collection enters
    // its pictures.
    CTextureContent* texture = dynamic_cast<CTextureContent*>(
        manager->findCached(ECT_TEXTURE, SContentKey(manager, CStringW(pictureName(1).c_str()))));
    ASSERT_NE(texture, nullptr);
    manager->removeFromCache(texture);
    EXPECT_EQ(video::decodeImagesAhead(manager, paths), 0u);
    EXPECT_EQ(cachedImage(pictureName(1)), nullptr);
    atlas->release();

    manager->setCaching(false);
    paths.pushBack(CStringW((u"../" + pictureName(2)).c_str()));
    EXPECT_EQ(video::decodeImagesAhead(manager, paths), 0u);
    EXPECT_EQ(video::decodeImagesAhead(nullptr, paths), 0u);
}

TEST_F(ImageDecodeAheadTest, ABackgroundDecodeEntersItsPictureWhenFinished)
{
    const CStringW first((u"../" + pictureName(3)).c_str());
    const CStringW second((u"../" + pictureName(4)).c_str());
    {
        video::CImageDecodeInBackground decode;
        EXPECT_FALSE(decode.finish());
        ASSERT_TRUE(decode.start(manager, first));
        EXPECT_TRUE(decode.isRunning());
        // A second start finishes the first.
        ASSERT_TRUE(decode.start(manager, second));
        ASSERT_NE(cachedImage(pictureName(3)), nullptr);
        EXPECT_EQ(cachedImage(pictureName(3))->getPixel(0, 0).color, colourOf(3));
        EXPECT_TRUE(decode.finish());
        EXPECT_FALSE(decode.isRunning());
        EXPECT_EQ(cachedImage(pictureName(4))->getPixel(0, 0).color, colourOf(4));
        // Cached, missing and damaged pictures start nothing; the damaged one fails where it is
        // loaded, as before.
        EXPECT_FALSE(decode.start(manager, first));
        EXPECT_FALSE(decode.start(manager, CStringW(u"../images/missing.png")));
        ASSERT_TRUE(decode.start(manager, CStringW(u"../images/bad.png")));
        EXPECT_FALSE(decode.finish());
        EXPECT_EQ(cachedImage(u"images/bad.png"), nullptr);
        // Going away finishes a decode still running.
        ASSERT_TRUE(decode.start(manager, CStringW((u"../" + pictureName(5)).c_str())));
    }
    EXPECT_NE(cachedImage(pictureName(5)), nullptr);
}
