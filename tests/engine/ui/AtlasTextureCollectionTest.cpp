// Atlas texture collections: the description reader, what it enters into the cache, and the
// writer, which writes what the reader takes back.

#include <gtest/gtest.h>

#include "engine/ui/AtlasTextureCollection.h"
#include "engine/ui/SpriteNode.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace krv::test
{
namespace
{

using content::CAtlasTextureCollection;

// The body is inserted as it stands, so a test can even close the root element early and put
// elements after it.
std::string collection(const std::string& body)
{
    return "<?xml version=\"1.0\"?>\n<AtlasTextureCollection>" + body + "</AtlasTextureCollection>";
}

class AtlasTextureCollectionTest : public ::testing::Test
{
protected:
    // The path also sets the folder for the image names: with atlas/c.xml, "one.png" means
    // atlas/one.png.
    SHeld<CAtlasTextureCollection> read(const std::string& body, const std::u16string& path = u"atlas/c.xml")
    {
        fixture.files->add(path, collection(body));
        return SHeld<CAtlasTextureCollection>(
            fixture.load<CAtlasTextureCollection>(content::ECT_ATLAS_COLLECTION, path));
    }

    // Looks only at what is already in the cache, so null means that no reader entered the name.
    scene::SAtlasTexture* cached(const char16_t* name)
    {
        return static_cast<scene::SAtlasTexture*>(fixture.manager->findCached(
            content::ECT_ATLAS_TEXTURE, content::SContentKey(fixture.manager, SUiFixture::wide(name))));
    }

    SUiFixture fixture;
};

TEST_F(AtlasTextureCollectionTest, CutsNamedRectanglesOutOfItsImages)
{
    content::CTextureContent* first =
        fixture.addTexture(u"atlas/one.png", SUiFixture::makeImage(100, 50, 0xFFFFFFFFu));
    content::CTextureContent* second =
        fixture.addTexture(u"atlas/two.png", SUiFixture::makeImage(10, 10, 0xFFFFFFFFu));
    // The index i counts the image elements from 0, and a rectangle without i takes image 0. Of
    // the eight rectangles four are good; the others name an image that did not load, an index
    // past the end, a negative index, and no name at all.
    SHeld<CAtlasTextureCollection> atlas = read("<a f=\"one.png\"/><a f=\"two.png\"/><a f=\"none.png\"/>"
                                                "<t n=\"ok\" i=\"0\" r=\"10;5;60;45\" b=\"1;2\" a=\"3;4\"/>"
                                                "<t n=\"second\" i=\"1\" r=\"0,0,5,5\"/>"
                                                "<t n=\"fraction\" r=\"10.9;5.5;20.2;10.99\"/>"
                                                "<t n=\"swapped\" r=\"60;5;10;45\"/>"
                                                "<t n=\"missing\" i=\"2\" r=\"0;0;1;1\"/>"
                                                "<t n=\"past\" i=\"3\" r=\"0;0;1;1\"/>"
                                                "<t n=\"negative\" i=\"-1\" r=\"0;0;1;1\"/>"
                                                "<t n=\"\" r=\"0;0;1;1\"/>");
    ASSERT_NE(atlas.get(), nullptr);
    // The image that cannot be found still takes its slot, with a null texture, so the indexes of
    // later images would not shift.
    EXPECT_EQ(atlas->getFileCount(), 3u);
    EXPECT_EQ(atlas->getImageTexture(0), first);
    EXPECT_EQ(atlas->getImageTexture(1), second);
    EXPECT_EQ(atlas->getImageTexture(2), nullptr);
    EXPECT_EQ(atlas->getAtlasTextureCount(), 4u);

    struct SCase
    {
        const char16_t* name;
        f32 x1, y1, x2, y2;
    };
    // Each expected value is a pixel divided by the size of its image. For "ok" on 100 x 50
    // pixels: 10/100 = 0.1, 5/50 = 0.1, 60/100 = 0.6 and 45/50 = 0.9. For "fraction" the right
    // edge is 20/100 and the bottom 10/50, both 0.2.
    const SCase cases[] = {
        {u"ok", 0.1f, 0.1f, 0.6f, 0.9f},
        {u"second", 0, 0, 0.5f, 0.5f},
        // Truncated toward zero: 10.9 counts as 10.
        {u"fraction", 0.1f, 0.1f, 0.2f, 0.2f},
        // Swapped corners cover the whole image.
        {u"swapped", 0, 0, 1, 1},
    };
    for (const SCase& c : cases)
    {
        scene::SAtlasTexture* texture = cached(c.name);
        ASSERT_NE(texture, nullptr) << toU16(SUiFixture::wide(c.name)).size();
        EXPECT_FLOAT_EQ(texture->uvRect.x1, c.x1);
        EXPECT_FLOAT_EQ(texture->uvRect.y1, c.y1);
        EXPECT_FLOAT_EQ(texture->uvRect.x2, c.x2);
        EXPECT_FLOAT_EQ(texture->uvRect.y2, c.y2);
    }
    // The attribute b fills the offset before and a the offset after, each as x;y.
    EXPECT_EQ(cached(u"ok")->offsetBefore.y, 2.0f);
    EXPECT_EQ(cached(u"ok")->offsetAfter.x, 3.0f);
    EXPECT_EQ(cached(u"ok")->texture, first);
    EXPECT_EQ(cached(u"missing"), nullptr);
    EXPECT_EQ(cached(u"past"), nullptr);
    EXPECT_EQ(cached(u"negative"), nullptr);

    // A plain request by name finds the cut-out without any file.
    SHeld<scene::SAtlasTexture> found(fixture.load<scene::SAtlasTexture>(content::ECT_ATLAS_TEXTURE, u"ok"));
    EXPECT_EQ(found.get(), cached(u"ok"));
}

TEST_F(AtlasTextureCollectionTest, RectanglesAreRelativeToTheImageNotThePaddedTexture)
{
    fixture.addTexture(u"atlas/padded.png",
                       new CPaddedTexture(core::CDimension2d(100, 60), core::CDimension2d(128, 64)));
    // The image is 100 x 60 inside a 128 x 64 texture. Dividing by the image gives 50/100 = 0.5
    // and 60/60 = 1; dividing by the texture would give about 0.39 and 0.94.
    SHeld<CAtlasTextureCollection> atlas = read("<a f=\"padded.png\"/><t n=\"p\" r=\"50;30;100;60\"/>");
    ASSERT_EQ(atlas->getAtlasTextureCount(), 1u);
    EXPECT_FLOAT_EQ(cached(u"p")->uvRect.x1, 0.5f);
    EXPECT_FLOAT_EQ(cached(u"p")->uvRect.y2, 1.0f);
}

TEST_F(AtlasTextureCollectionTest, NumbersTooLargeForPixelsStayNumbers)
{
    fixture.addTexture(u"atlas/one.png", SUiFixture::makeImage(8, 8, 0xFFFFFFFFu));
    SHeld<CAtlasTextureCollection> atlas =
        read("<a f=\"one.png\"/><t n=\"huge\" r=\"0;5555555555550;9e30;99999999999999\"/>");
    ASSERT_NE(cached(u"huge"), nullptr);
    // 5555555555550 / 8 is about 6.9e11. Had the number been forced into a 32-bit integer first,
    // the result could not exceed about 2.7e8.
    EXPECT_GT(cached(u"huge")->uvRect.y1, 1e11f);
    // A sprite of it neither hits nor breaks.
    SHeld<scene::CSpriteNode> sprite(new scene::CSpriteNode(content::SContentKey(), nullptr, nullptr));
    sprite->setAtlasTexture(cached(u"huge"));
    sprite->refreshTransform();
    EXPECT_FALSE(sprite->isHit(core::CVector3d(1, 1, 0)));
}

TEST_F(AtlasTextureCollectionTest, ARectangleBeforeAnyImageMakesNothing)
{
    fixture.addTexture(u"atlas/one.png", SUiFixture::makeImage(8, 8, 0xFFFFFFFFu));
    // Elements count in document order: "early" comes when image 0 does not exist yet, and "after"
    // follows the closing tag of the root, where reading has ended.
    SHeld<CAtlasTextureCollection> atlas = read("<t n=\"early\" r=\"0;0;4;4\"/><a f=\"one.png\"/>"
                                                "</AtlasTextureCollection><t n=\"after\" r=\"0;0;4;4\"/>");
    EXPECT_EQ(atlas->getAtlasTextureCount(), 0u);
    EXPECT_EQ(cached(u"early"), nullptr);
    EXPECT_EQ(cached(u"after"), nullptr);
}

TEST_F(AtlasTextureCollectionTest, TheCollectionIsReadAgainForEveryRequest)
{
    fixture.addTexture(u"atlas/one.png", SUiFixture::makeImage(8, 8, 0xFFFFFFFFu));
    SHeld<CAtlasTextureCollection> first = read("<a f=\"one.png\"/><t n=\"x\" r=\"0;0;4;4\"/>");
    // The same path is requested while the first collection is still held, so a cached collection
    // would come back as the same pointer.
    SHeld<CAtlasTextureCollection> second(
        fixture.load<CAtlasTextureCollection>(content::ECT_ATLAS_COLLECTION, u"atlas/c.xml"));
    ASSERT_NE(second.get(), nullptr);
    EXPECT_NE(first.get(), second.get());
    // The first atlas texture of a name stays the one the cache hands out.
    EXPECT_EQ(cached(u"x"), first->getAtlasTexture(0));
}

TEST_F(AtlasTextureCollectionTest, WritesWhatItReadsBack)
{
    SHeld<CAtlasTextureCollection> written(
        new CAtlasTextureCollection(content::SContentKey(fixture.manager, SUiFixture::wide(u"atlas/w.xml"))));
    // The number after the name is 0 in all three entries, yet "beta" is read back from image 1:
    // the file name given here decides the image, not that number. The last four numbers are the
    // rectangle.
    written->addEntry(u"two.png", {"zeta", 0, 0, 0, 5, 5});
    written->addEntry(u"one.png", {"beta", 0, 1, 2, 3, 4});
    written->addEntry(u"two.png", {"alpha", 0, 2, 2, 6, 6});
    ASSERT_TRUE(
        fixture.manager->saveContent(content::ECT_ATLAS_COLLECTION, written.get(), u"atlas/w.xml", nullptr));
    const std::string& text = fixture.files->files[u"atlas/w.xml"];
    // Sorted by file, then by name (the document is UTF-16LE).
    const auto position = [&text](const std::string& word)
    {
        // Puts a zero byte after each ASCII character, which is its UTF-16LE form: "beta" is
        // searched as b, 0, e, 0, t, 0, a, 0.
        std::string units;
        for (char c : word)
            units += std::string(1, c) + '\0';
        return text.find(units);
    };
    ASSERT_NE(position("alpha"), std::string::npos);
    // Files keep the order in which they were first added and are not sorted by name: both entries
    // of two.png come before the one of one.png. Within two.png "alpha" moves ahead of "zeta",
    // although it was added later.
    EXPECT_LT(position("alpha"), position("zeta"));
    EXPECT_LT(position("zeta"), position("beta"));

    // The images are added only now, since writing needs just their names; reading needs their
    // sizes to work out the rectangles.
    fixture.addTexture(u"atlas/one.png", SUiFixture::makeImage(10, 10, 0xFFFFFFFFu));
    fixture.addTexture(u"atlas/two.png", SUiFixture::makeImage(10, 10, 0xFFFFFFFFu));
    SHeld<CAtlasTextureCollection> back(
        fixture.load<CAtlasTextureCollection>(content::ECT_ATLAS_COLLECTION, u"atlas/w.xml"));
    ASSERT_NE(back.get(), nullptr);
    EXPECT_EQ(back->getAtlasTextureCount(), 3u);
    ASSERT_NE(cached(u"beta"), nullptr);
    // The right edge of "beta" is 3 on an image 10 pixels wide.
    EXPECT_FLOAT_EQ(cached(u"beta")->uvRect.x2, 0.3f);
    EXPECT_EQ(cached(u"beta")->texture, back->getImageTexture(1));
}

} // namespace
} // namespace krv::test
