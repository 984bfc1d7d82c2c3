// The sprite node: its quad under the stretch modes, flips and pivot, its pixel hit test, drawing,
// properties and copies.

#include <gtest/gtest.h>

#include "engine/properties/PropertyCollection.h"
#include "engine/properties/PropertyFactory.h"
#include "engine/ui/SpriteNode.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace krv::test
{
namespace
{

using scene::CSpriteNode;

class SpriteNodeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // 40 x 20: the left half has alpha 20, the right half alpha 21.
        video::CSoftwareImage* image = SUiFixture::makeImage(40, 20, 0x14FFFFFFu);
        for (s32 y = 0; y < 20; ++y)
            for (s32 x = 20; x < 40; ++x)
                image->setPixel(x, y, core::CColor(0x15FFFFFFu));
        texture = fixture.addTexture(u"s.png", image);
        sprite = new CSpriteNode(content::SContentKey(fixture.manager, core::CStringW()), nullptr, nullptr);
    }
    void TearDown() override { sprite->release(); }

    // Sets the cut-out and brings the node's matrix and quad up to date.
    void show(core::CRect<f32> uv, core::CVector2d before = {}, core::CVector2d after = {})
    {
        SHeld<scene::SAtlasTexture> cut(SUiFixture::cutOut(texture, uv, before, after));
        sprite->setAtlasTexture(cut.get());
        sprite->refreshTransform();
    }

    f32 x(u32 corner) const { return sprite->getCorner(corner).x; }
    f32 y(u32 corner) const { return sprite->getCorner(corner).y; }
    f32 u(u32 corner) const { return sprite->getCorner(corner).u; }
    bool hits(f32 px, f32 py) const { return sprite->isHit(core::CVector3d(px, py, 0)); }

    SUiFixture fixture;
    content::CTextureContent* texture = nullptr;
    CSpriteNode* sprite = nullptr;
};

TEST_F(SpriteNodeTest, TheDefaultModeGivesTheNodeTheUntrimmedImageSize)
{
    show(core::CRect<f32>(0, 0, 1, 1), core::CVector2d(2, 3), core::CVector2d(4, 5));
    EXPECT_EQ(sprite->getBounds().x, 46.0f);
    EXPECT_EQ(sprite->getBounds().y, 28.0f);
    // The cut-out sits after its margin, at its natural size.
    EXPECT_EQ(x(0), 2.0f);
    EXPECT_EQ(y(0), 3.0f);
    EXPECT_EQ(x(2), 42.0f);
    EXPECT_EQ(y(2), 23.0f);
    EXPECT_EQ(sprite->getCorner(0).z, 1.0f);
}

TEST_F(SpriteNodeTest, StretchModesSizeAndCutTheQuad)
{
    struct SCase
    {
        s32 mode;
        u8 wrap;
        core::CRect<f32> uv;
        f32 nodeWidth;
        f32 x1, x2, uMin, uMax;
    };
    const SCase cases[] = {
        // Stretch across the node; a whole-texture image with repeat wrapping tiles.
        {1, 0, {0, 0, 1, 1}, 80, 0, 80, 0, 2},
        {1, 1, {0, 0, 1, 1}, 80, 0, 80, 0, 1},
        {1, 0, {0, 0, 0.5f, 1}, 80, 0, 80, 0, 0.5f},
        // Clip to a narrower node: the texture is cut in proportion, not squeezed.
        {3, 1, {0, 0, 1, 1}, 30, 0, 30, 0, 0.75f},
        {3, 1, {0.5f, 0, 1, 1}, 10, 0, 10, 0.5f, 0.75f},
        // Any other mode keeps the natural size whatever the node.
        {0, 1, {0, 0, 1, 1}, 10, 0, 40, 0, 1},
    };
    for (const SCase& c : cases)
    {
        sprite->setStretchX(c.mode);
        sprite->setWrapType(c.wrap);
        sprite->setBounds(core::CVector3d(c.nodeWidth, 20, 0));
        show(c.uv);
        EXPECT_FLOAT_EQ(x(0), c.x1) << "mode " << c.mode;
        EXPECT_FLOAT_EQ(x(1), c.x2) << "mode " << c.mode;
        EXPECT_FLOAT_EQ(u(0), c.uMin) << "mode " << c.mode;
        EXPECT_FLOAT_EQ(u(1), c.uMax) << "mode " << c.mode;
        EXPECT_EQ(sprite->getBounds().x, c.nodeWidth);
    }
    // Clipping moves the left edge to the node's when the pivot pushes the image out of it.
    sprite->setStretchX(3);
    sprite->setBounds(core::CVector3d(40, 20, 0));
    sprite->setPivot(core::CVector2d(10, 0));
    show(core::CRect<f32>(0, 0, 1, 1));
    EXPECT_FLOAT_EQ(x(0), 0.0f);
    EXPECT_FLOAT_EQ(u(0), 0.25f);
    EXPECT_FLOAT_EQ(x(1), 30.0f);
}

TEST_F(SpriteNodeTest, FlipsAndPivotTakeEffectAtTheNextTransformationUpdate)
{
    sprite->setPosition(core::CVector3d(100, 50, 0));
    show(core::CRect<f32>(0, 0, 1, 1), core::CVector2d(2, 0), core::CVector2d(6, 0));
    EXPECT_EQ(u(0), 0.0f);
    sprite->setFlipX(true);
    EXPECT_EQ(u(0), 0.0f);
    sprite->setPivot(core::CVector2d(4, 5));
    EXPECT_TRUE(sprite->isTransformDirty());
    sprite->refreshTransform();
    EXPECT_EQ(u(0), 1.0f);
    EXPECT_EQ(u(1), 0.0f);
    // Flipped, the margin after the cut-out comes first; the pivot lands on the node's position.
    EXPECT_EQ(x(0), 100.0f + 6 - 4);
    EXPECT_EQ(y(0), 50.0f - 5);
    sprite->setFlipY(true);
    sprite->refreshTransform();
    EXPECT_EQ(sprite->getCorner(0).v, 1.0f);
    EXPECT_EQ(sprite->getCorner(3).v, 0.0f);
}

TEST_F(SpriteNodeTest, HitsWherePixelsAreMoreThanFaintlyOpaque)
{
    show(core::CRect<f32>(0, 0, 1, 1));
    EXPECT_FALSE(hits(10, 10));
    EXPECT_TRUE(hits(30, 10));
    EXPECT_FALSE(hits(45, 10));
    EXPECT_FALSE(hits(-1, 10));

    // Flipped, the opaque half is on the left.
    sprite->setFlipX(true);
    EXPECT_TRUE(hits(10, 10));
    EXPECT_FALSE(hits(30, 10));
    sprite->setFlipX(false);

    // The sprite's own tint decides, whatever its parents' colours.
    sprite->setTintColor(core::CColor(0x14FFFFFFu));
    EXPECT_FALSE(hits(30, 10));
    sprite->setTintColor(core::CColor(0x15FFFFFFu));
    EXPECT_TRUE(hits(30, 10));
    sprite->setCanBeHit(false);
    EXPECT_FALSE(hits(30, 10));
    sprite->setCanBeHit(true);

    // Stretched, the point is taken back into the image.
    sprite->setStretchX(1);
    sprite->setBounds(core::CVector3d(80, 20, 0));
    show(core::CRect<f32>(0, 0, 1, 1));
    EXPECT_FALSE(hits(30, 10));
    EXPECT_TRUE(hits(50, 10));

    // Without a kept image every point of the cut-out hits.
    texture->texture->releaseImage();
    EXPECT_TRUE(hits(10, 10));
    // Without a texture nothing does.
    sprite->setAtlasTexture(nullptr);
    EXPECT_FALSE(hits(50, 10));
}

TEST_F(SpriteNodeTest, DrawsOneFanOfItsFourCorners)
{
    sprite->setTintColor(core::CColor(0x80FFFFFFu));
    show(core::CRect<f32>(0, 0, 1, 1));
    scene::RenderList list;
    sprite->collectRenderables(list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].batchKey, texture->texture);
    sprite->render(fixture.driver, nullptr);
    ASSERT_EQ(fixture.driver->draws.size(), 1u);
    const CRecordingDriver::SDraw& draw = fixture.driver->draws[0];
    EXPECT_EQ(draw.vertexCount, 4u);
    EXPECT_EQ(draw.primitiveCount, 2u);
    EXPECT_EQ(draw.primitiveType, video::EPT_TRIANGLE_FAN);
    EXPECT_EQ(draw.indexPointer, nullptr);
    EXPECT_EQ(draw.vertices[2].color, 0x80FFFFFFu);
    EXPECT_EQ(draw.material.layers[0].texture, texture);

    // A transparent sprite or one without a texture is not collected.
    sprite->setTintColor(core::CColor(0x00FFFFFFu));
    list.clear();
    sprite->collectRenderables(list);
    EXPECT_EQ(list.size(), 0u);
}

TEST_F(SpriteNodeTest, PropertiesWriteWhatDiffersAndReadBack)
{
    sprite->setStretchY(3);
    sprite->setWrapType(0);
    sprite->setWrapType(9);
    sprite->setFlipY(true);
    sprite->setBlendType(7);
    EXPECT_EQ(sprite->getBlendType(), 0);
    sprite->setBlendType(1);
    EXPECT_EQ(sprite->getMaterial().type, video::EMT_SPRITE_COLOR_ADD);
    sprite->setAdditiveBlending(true);
    SHeld<CPropertyCollection> written(new CPropertyCollection(fixture.manager));
    sprite->serialize(written.get());
    EXPECT_FALSE(written->has("ImageStretchX"));
    EXPECT_EQ(written->getInt("ImageStretchY"), 3);
    EXPECT_EQ(written->getInt("WrapType"), 0);
    EXPECT_FALSE(written->has("FlipX"));
    EXPECT_TRUE(written->getBool("FlipY"));
    EXPECT_EQ(written->getInt("BlendType"), 1);
    EXPECT_TRUE(written->getBool("AdditiveBlending"));
    EXPECT_FALSE(written->has("AtlasTexture"));

    SHeld<CSpriteNode> read(new CSpriteNode(content::SContentKey(), nullptr, nullptr));
    read->deserialize(written.get());
    EXPECT_EQ(read->getStretchY(), 3);
    EXPECT_EQ(read->getWrapType(), 0);
    EXPECT_TRUE(read->getFlipY());
    EXPECT_EQ(read->getMaterial().type, video::EMT_SPRITE_COLOR_ADD);
    EXPECT_TRUE(read->getAdditiveBlending());

    SHeld<CPropertyCollection> none(new CPropertyCollection());
    SHeld<CSpriteNode> plain(new CSpriteNode(content::SContentKey(), nullptr, nullptr));
    plain->serialize(none.get());
    EXPECT_EQ(none->getCount(), 0u);
}

TEST_F(SpriteNodeTest, CopiesCarryTheImageAndItsModes)
{
    sprite->setFlipX(true);
    sprite->setPivot(core::CVector2d(1, 2));
    sprite->setStretchX(1);
    show(core::CRect<f32>(0, 0, 1, 1));
    SHeld<scene::CBaseNode> copy(sprite->clone(nullptr, nullptr));
    CSpriteNode* other = scene::nodeCast<CSpriteNode>(copy.get());
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->getAtlasTexture(), sprite->getAtlasTexture());
    EXPECT_TRUE(other->getFlipX());
    EXPECT_EQ(other->getPivot().y, 2.0f);
    EXPECT_EQ(other->getStretchX(), 1);
    EXPECT_TRUE(other->isKindOf(3));
    EXPECT_FALSE(other->isKindOf(2));
}

} // namespace
} // namespace krv::test
