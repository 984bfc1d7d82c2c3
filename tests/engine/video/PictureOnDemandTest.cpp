#include "engine/video/PictureOnDemand.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/content/ContentManager.h"
#include "engine/content/ContentProcessorsManager.h"
#include "engine/core/ReferenceHolder.h"
#include "engine/device/EngineContentProcessors.h"
#include "engine/scene/NodeFactory.h"
#include "engine/video/AtlasTexture.h"
#include "engine/video/ImageDecodeInBackground.h"
#include "engine/video/NullVideoDriver.h"
#include "engine/video/PropertyDataAtlasTexture.h"
#include "engine/video/SoftwareImage.h"
#include "engine/video/Texture.h"
#include "engine/video/TextureContent.h"
#include "tests/engine/video/PictureContentFixture.h"
#include "tests/support/MemoryFileSystem.h"
#include "tests/support/StdoutCapture.h"

using namespace krv;
using namespace krv::content;
using krv::core::CStringW;

namespace
{

class PictureOnDemandTest : public test::CPictureContentFixture
{
protected:
    void SetUp() override
    {
        CPictureContentFixture::SetUp();
        addPicture(u"images/a.png", 40, 30, 0xFF336699u);
        addPicture(u"images/b.png", 40, 30, 0xFF336699u);
        // Names are resolved against the file being read, as a scene file names its pictures.
        manager->pushDirectory(CStringW(u"scenes/a.kscn"));
    }

    // The atlas texture a scene file's "atlasTexture" value with the text reads, with a reference.
    scene::SAtlasTexture* readValue(const char16_t* text)
    {
        CPropertyDataAtlasTexture value(manager);
        value.fromStringW(CStringW(text));
        IReferenceCounted::addReferenceIfNotNull(value.getValue());
        return value.getValue();
    }

    bool cached(u32 type, const char16_t* name)
    {
        return manager->findCached(type, SContentKey(manager, CStringW(name))) != nullptr;
    }
};

} // namespace

TEST_F(PictureOnDemandTest, APictureOnDemandHasItsPixelsOnlyWhileLoaded)
{
    manager->setPicturesOnDemand(true);
    CReferenceHolder<scene::SAtlasTexture> picture(readValue(u"../images/a.png"));
    CReferenceHolder<scene::SAtlasTexture> twin(readValue(u"../images/a.png"));
    ASSERT_NE(picture.get(), nullptr);
    EXPECT_TRUE(picture->onDemand);
    EXPECT_NE(picture.get(), twin.get()) << "pictures on demand are never shared through the cache";
    EXPECT_EQ(picture->getContentKey().getName(), CStringW(u"images/a.png"));
    EXPECT_FALSE(video::isPictureLoaded(picture.get()));
    EXPECT_FALSE(cached(ECT_IMAGE, u"images/a.png"));
    EXPECT_FALSE(cached(ECT_ATLAS_TEXTURE, u"images/a.png"));
    EXPECT_FALSE(cached(ECT_TEXTURE, u"images/a.png"));

    // The source of both is listed once, and its decode ahead is what the load then uses.
    core::CArray<scene::SAtlasTexture*> both;
    both.pushBack(picture.get());
    both.pushBack(twin.get());
    const core::CArray<CStringW> sources = video::sourcesToLoad(both);
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(sources[0], CStringW(u"images/a.png"));
    manager->popDirectory();
    video::CImageDecodeInBackground ahead;
    ASSERT_TRUE(ahead.start(manager, sources));
    ahead.finish();
    const IContentObject* decoded = manager->findCached(ECT_IMAGE, SContentKey(manager, sources[0]));
    ASSERT_NE(decoded, nullptr);

    ASSERT_TRUE(video::loadPicture(picture.get()));
    EXPECT_TRUE(video::isPictureLoaded(picture.get()));
    EXPECT_EQ(picture->texture->texture->getImage(), decoded);
    EXPECT_EQ(picture->texture->texture->getSourceSize(), core::CDimension2d(40, 30));
    EXPECT_EQ(picture->uvRect, video::wholeTextureRectangle(picture->texture->texture));
    EXPECT_EQ(video::sourcesToLoad(both).size(), 1u) << "the twin is still to load";
    ASSERT_TRUE(video::loadPicture(twin.get()));
    EXPECT_EQ(video::sourcesToLoad(both).size(), 0u);

    // Unloaded, a picture lets its texture go; the image goes with the last of them.
    video::unloadPicture(picture.get());
    EXPECT_FALSE(video::isPictureLoaded(picture.get()));
    EXPECT_TRUE(cached(ECT_IMAGE, u"images/a.png"));
    video::unloadPicture(twin.get());
    EXPECT_FALSE(cached(ECT_IMAGE, u"images/a.png"));
    // And comes back, decoded again.
    ASSERT_TRUE(video::loadPicture(picture.get()));
    EXPECT_TRUE(video::isPictureLoaded(picture.get()));
}

TEST_F(PictureOnDemandTest, WhatTheCacheHoldsOrNoFileOpensIsReadAsEver)
{
    // A picture cached under the path (an atlas collection's entry, say) is that picture.
    CReferenceHolder<scene::SAtlasTexture> ordinary(
        manager->createContent<scene::SAtlasTexture>(CStringW(u"../images/b.png"), true));
    ASSERT_NE(ordinary.get(), nullptr);
    manager->setPicturesOnDemand(true);
    CReferenceHolder<scene::SAtlasTexture> same(readValue(u"../images/b.png"));
    EXPECT_EQ(same.get(), ordinary.get());
    EXPECT_FALSE(same->onDemand);
    // Loading and unloading leave any other picture alone.
    EXPECT_TRUE(video::loadPicture(same.get()));
    video::unloadPicture(same.get());
    EXPECT_TRUE(video::isPictureLoaded(same.get()));

    // A missing picture is reported where it is read, as before.
    test::CStdoutCapture log;
    EXPECT_EQ(readValue(u"../images/missing.png"), nullptr);
    const std::string text = log.text();
    EXPECT_NE(text.find("images/missing.png\" does not exist"), std::string::npos) << text;
    // Off, a value reads its picture whole.
    manager->setPicturesOnDemand(false);
    CReferenceHolder<scene::SAtlasTexture> whole(readValue(u"../images/a.png"));
    ASSERT_NE(whole.get(), nullptr);
    EXPECT_FALSE(whole->onDemand);
    EXPECT_TRUE(video::isPictureLoaded(whole.get()));
}

TEST_F(PictureOnDemandTest, ACachedPictureIsReleasedWholeOnceOnlyTheCacheHoldsIt)
{
    manager->popDirectory();
    scene::SAtlasTexture* shown =
        manager->createContent<scene::SAtlasTexture>(CStringW(u"images/a.png"), true);
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(video::releaseCachedPicture(manager, CStringW(u"images/a.png")));
    EXPECT_TRUE(cached(ECT_ATLAS_TEXTURE, u"images/a.png"));
    EXPECT_TRUE(cached(ECT_IMAGE, u"images/a.png"));
    shown->release();
    EXPECT_TRUE(video::releaseCachedPicture(manager, CStringW(u"images/a.png")));
    for (u32 type : {ECT_ATLAS_TEXTURE, ECT_TEXTURE, ECT_IMAGE})
    {
        EXPECT_FALSE(cached(type, u"images/a.png")) << type;
    }
    // A picture only decoded ahead goes too; an unknown one changes nothing.
    video::CImageDecodeInBackground ahead;
    ASSERT_TRUE(ahead.start(manager, CStringW(u"images/b.png")));
    ahead.finish();
    EXPECT_TRUE(video::releaseCachedPicture(manager, CStringW(u"images/b.png")));
    EXPECT_FALSE(cached(ECT_IMAGE, u"images/b.png"));
    EXPECT_FALSE(video::releaseCachedPicture(manager, CStringW(u"images/none.png")));
}
