// The sprite node: its quad under the stretch modes, flips and pivot, its pixel hit test, drawing,
// properties and copies.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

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

// Within a frame's drawing (the batcher open) sprites leave their quads in the batch: consecutive
// sprites of one material are one draw of the same triangles the fans would be; whatever makes the
// middle one's material differ splits it off, whether the sprite changed it or game code did
// through getMaterial; and a sprite moved, recoloured or given another frame between two frames
// draws its new quad.
TEST_F(SpriteNodeTest, InAFrameSpritesOfOneMaterialAreOneDraw)
{
    content::CTextureContent* other = fixture.addTexture(u"t.png", SUiFixture::makeImage(8, 8, 0xFFFFFFFFu));
    SHeld<scene::SAtlasTexture> left(SUiFixture::cutOut(texture, core::CRect<f32>(0, 0, 0.5f, 1)));
    SHeld<scene::SAtlasTexture> right(SUiFixture::cutOut(texture, core::CRect<f32>(0.5f, 0, 1, 1)));
    SHeld<scene::SAtlasTexture> elsewhere(SUiFixture::cutOut(other, core::CRect<f32>(0, 0, 1, 1)));
    CRecordingDriver* driver = fixture.driver;
    video::CQuadBatcher* batcher = driver->getQuadBatcher();

    // Collects and draws the tree as the scene manager does; checks that every sprite's corners were
    // drawn in order, each with its material, and answers the number of draws.
    auto drawFrame = [&](scene::CBaseNode* root, CSpriteNode* const* sprites) -> size_t
    {
        driver->draws.clear();
        scene::RenderList list;
        root->collectRenderables(list);
        batcher->begin();
        for (u32 i = 0; i < list.size(); ++i)
            list[i].node->render(driver, nullptr);
        batcher->end();
        u32 quad = 0;
        for (const CRecordingDriver::SDraw& draw : driver->draws)
        {
            EXPECT_EQ(draw.primitiveType, video::EPT_TRIANGLES);
            for (u32 q = 0; q < draw.primitiveCount / 2; ++q, ++quad)
            {
                const u16 v = static_cast<u16>(4 * q);
                const std::vector<u16> triangles(draw.indices.begin() + 6 * q,
                                                 draw.indices.begin() + 6 * q + 6);
                EXPECT_EQ(triangles,
                          (std::vector<u16>{v, u16(v + 1), u16(v + 2), v, u16(v + 2), u16(v + 3)}));
                EXPECT_FALSE(draw.material != sprites[quad]->getMaterial());
                for (u32 k = 0; k < 4; ++k)
                {
                    const video::SQuadVertex& drawn = draw.vertices[4 * q + k];
                    const video::SQuadVertex& corner = sprites[quad]->getCorner(k);
                    EXPECT_EQ(std::vector<f32>({drawn.x, drawn.y, drawn.z, drawn.u, drawn.v}),
                              std::vector<f32>({corner.x, corner.y, corner.z, corner.u, corner.v}));
                    EXPECT_EQ(drawn.color, corner.color);
                }
            }
        }
        EXPECT_EQ(quad, list.size());
        return driver->draws.size();
    };

    struct SCase
    {
        const char* name;
        void (*change)(CSpriteNode& middle, scene::SAtlasTexture* elsewhere);
        size_t draws;
    };
    const SCase cases[] = {
        {"another frame of the page", [](CSpriteNode&, scene::SAtlasTexture*) {}, 1},
        {"another page", [](CSpriteNode& m, scene::SAtlasTexture* e) { m.setAtlasTexture(e); }, 3},
        {"additive", [](CSpriteNode& m, scene::SAtlasTexture*) { m.setBlendType(1); }, 3},
        {"blending flag", [](CSpriteNode& m, scene::SAtlasTexture*) { m.setAdditiveBlending(true); }, 3},
        {"wrap mode", [](CSpriteNode& m, scene::SAtlasTexture*) { m.setWrapType(2); }, 3},
        {"changed by game code", [](CSpriteNode& m, scene::SAtlasTexture*) { m.getMaterial().lineWidth = 2; },
         3},
        {"looked at by game code", [](CSpriteNode& m, scene::SAtlasTexture*) { (void)m.getMaterial(); }, 1},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SHeld<scene::CBaseNode> root(new scene::CBaseNode(content::SContentKey(), nullptr, nullptr));
        CSpriteNode* sprites[3];
        for (int i = 0; i < 3; ++i)
        {
            sprites[i] = new CSpriteNode(content::SContentKey(), root.get(), nullptr);
            sprites[i]->setAtlasTexture(i == 1 ? right.get() : left.get());
            sprites[i]->setPosition(core::CVector3d(f32(30 * i), f32(i), 0));
            sprites[i]->release();
        }
        c.change(*sprites[1], elsewhere.get());
        EXPECT_EQ(drawFrame(root.get(), sprites), c.draws);
        // The batch keeps the last material it drew once the frame is over.
        EXPECT_FALSE(batcher->getMaterial() != sprites[2]->getMaterial());

        // Moved, recoloured, another frame: the next frame draws the new quads, still as one.
        if (c.draws == 1)
        {
            const f32 wasX = sprites[0]->getCorner(0).x;
            const f32 wasU = sprites[2]->getCorner(0).u;
            sprites[0]->setPosition(core::CVector3d(5, 50, 0));
            sprites[1]->setTintColor(core::CColor(0x80FF0000u));
            sprites[2]->setAtlasTexture(right.get());
            EXPECT_EQ(drawFrame(root.get(), sprites), 1u);
            EXPECT_NE(sprites[0]->getCorner(0).x, wasX);
            EXPECT_EQ(sprites[1]->getCorner(3).color, 0x80FF0000u);
            EXPECT_NE(sprites[2]->getCorner(0).u, wasU);
        }
    }
}

// A group of many children keeps what they collected between frames. Whatever changes in the tree
// between two frames, the next frame draws what a tree built with the change already made draws:
// the same entries (depths, textures) in the same order and the same quads.
TEST_F(SpriteNodeTest, AKeptCollectionDrawsWhatAFreshTreeDraws)
{
    SHeld<scene::SAtlasTexture> left(SUiFixture::cutOut(texture, core::CRect<f32>(0, 0, 0.5f, 1)));
    SHeld<scene::SAtlasTexture> right(SUiFixture::cutOut(texture, core::CRect<f32>(0.5f, 0, 1, 1)));
    CRecordingDriver* driver = fixture.driver;
    video::CQuadBatcher* batcher = driver->getQuadBatcher();

    // A root of 80 children, the first of them a group of 100 sprites, the others sprites; the
    // caller owns the root.
    auto build = [&]()
    {
        auto* root = new scene::CBaseNode(content::SContentKey(), nullptr, nullptr);
        auto* group = new scene::CBaseNode(content::SContentKey(), root, nullptr);
        group->setPosition(core::CVector3d(3, 4, 0));
        group->release();
        for (int i = 0; i < 179; ++i)
        {
            auto* sprite = new CSpriteNode(content::SContentKey(), i < 100 ? group : root, nullptr);
            sprite->setAtlasTexture(i % 2 ? right.get() : left.get());
            sprite->setPosition(core::CVector3d(f32(i % 10 * 25), f32(i / 10 * 9), f32(i % 3)));
            sprite->release();
        }
        return root;
    };
    // One frame as the scene manager draws it, written down as numbers.
    auto drawFrame = [&](scene::CBaseNode* root)
    {
        driver->draws.clear();
        scene::RenderList list;
        root->collectRenderables(list);
        batcher->begin();
        scene::drawRenderList(list, driver);
        batcher->end();
        std::vector<double> drawn;
        for (u32 i = 0; i < list.size(); ++i)
        {
            drawn.push_back(list[i].depth);
            drawn.push_back(static_cast<double>(reinterpret_cast<std::uintptr_t>(list[i].batchKey)));
        }
        for (const CRecordingDriver::SDraw& draw : driver->draws)
        {
            drawn.insert(drawn.end(), {static_cast<double>(draw.material.type),
                                       static_cast<double>(draw.material.additiveBlend),
                                       static_cast<double>(draw.material.layers[0].wrapMode)});
            for (u32 k = 0; k < draw.vertexCount; ++k)
            {
                const video::SQuadVertex& v = draw.vertices[k];
                drawn.insert(drawn.end(), {v.x, v.y, v.u, v.v, static_cast<double>(v.color)});
            }
        }
        return drawn;
    };
    // The group and the root's children by index.
    auto group = [](scene::CBaseNode* root) { return root->getChild(0); };
    auto sprite = [](scene::CBaseNode* parent, u32 index)
    { return static_cast<CSpriteNode*>(parent->getChild(index)); };

    struct SCase
    {
        const char* name;
        std::function<void(scene::CBaseNode*)> change;
    };
    const SCase cases[] = {
        {"nothing", [](scene::CBaseNode*) {}},
        {"a sprite moved",
         [&](scene::CBaseNode* t) { sprite(group(t), 7)->setPosition(core::CVector3d(500, 1, 0)); }},
        {"a sprite's depth", [&](scene::CBaseNode* t) { sprite(t, 9)->setPositionZ(-4); }},
        {"a sprite recoloured",
         [&](scene::CBaseNode* t) { sprite(group(t), 3)->setTintColor(core::CColor(0x80FF0000u)); }},
        {"a sprite made transparent",
         [&](scene::CBaseNode* t) { sprite(group(t), 4)->setTintColor(core::CColor(0x00FFFFFFu)); }},
        {"a sprite re-framed",
         [&](scene::CBaseNode* t) { sprite(group(t), 5)->setAtlasTexture(right.get()); }},
        {"a sprite flipped, its quad made again",
         [&](scene::CBaseNode* t)
         {
             CSpriteNode* flipped = sprite(group(t), 11);
             flipped->setFlipX(true);
             flipped->setStretchY(flipped->getStretchY());
         }},
        {"a sprite made additive", [&](scene::CBaseNode* t) { sprite(group(t), 12)->setBlendType(1); }},
        {"a sprite's material changed by game code",
         [&](scene::CBaseNode* t) { sprite(t, 13)->getMaterial().layers[0].wrapMode = 3; }},
        {"a sprite hidden", [&](scene::CBaseNode* t) { sprite(group(t), 6)->setVisible(false); }},
        {"a sprite hidden as a property",
         [&](scene::CBaseNode* t)
         {
             CSpriteNode* hidden = sprite(t, 12);
             const PropertyAccessorTable& table = hidden->getPropertyAccessors();
             for (u32 i = 0; i < table.size(); ++i)
                 if (table[i].name == core::CString("Visible"))
                     hidden->setPropertyByIndex(static_cast<s32>(i), makePropertyData(false));
         }},
        {"a sprite reparented", [&](scene::CBaseNode* t) { t->addChild(sprite(group(t), 8)); }},
        {"a sprite removed", [&](scene::CBaseNode* t) { group(t)->removeChild(sprite(group(t), 9)); }},
        {"a child added",
         [&](scene::CBaseNode* t)
         {
             auto* added = new CSpriteNode(content::SContentKey(), nullptr, nullptr);
             added->setAtlasTexture(left.get());
             added->setPosition(core::CVector3d(7, 7, 1));
             group(t)->insertChild(added, sprite(group(t), 20));
             added->release();
         }},
        {"the parent moved", [&](scene::CBaseNode* t) { group(t)->setPosition(core::CVector3d(40, -3, 2)); }},
        {"the parent recoloured",
         [&](scene::CBaseNode* t) { group(t)->setTintColor(core::CColor(0x40FFFFFFu)); }},
        {"the parent hidden", [&](scene::CBaseNode* t) { group(t)->setVisible(false); }},
        {"the page's driver texture let go", [&](scene::CBaseNode*) { texture->setTexture(nullptr); }},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        video::ITexture* page = texture->texture;
        page->addReference();
        SHeld<scene::CBaseNode> kept(build());
        drawFrame(kept.get());
        drawFrame(kept.get());
        c.change(kept.get());
        const std::vector<double> afterChange = drawFrame(kept.get());
        SHeld<scene::CBaseNode> fresh(build());
        c.change(fresh.get());
        EXPECT_EQ(afterChange, drawFrame(fresh.get()));
        // And the frame after that, with nothing changed.
        EXPECT_EQ(drawFrame(kept.get()), afterChange);
        texture->setTexture(page);
        page->release();
    }
}

// Game code that keeps a sprite's material and changes it between frames, telling the material
// alone (markChanged), sees the change drawn though the sprite's kept quad still carries the
// generation of before: the batch does not take a frame's first quad for last frame's material.
TEST_F(SpriteNodeTest, AMaterialChangedBetweenFramesBehindAKeptQuadIsDrawn)
{
    SHeld<scene::SAtlasTexture> cut(SUiFixture::cutOut(texture, core::CRect<f32>(0, 0, 1, 1)));
    SHeld<scene::CBaseNode> group(new scene::CBaseNode(content::SContentKey(), nullptr, nullptr));
    for (int i = 0; i < 99; ++i)
        (new scene::CBaseNode(content::SContentKey(), group.get(), nullptr))->release();
    auto* only = new CSpriteNode(content::SContentKey(), group.get(), nullptr);
    only->setAtlasTexture(cut.get());
    only->release();
    video::SRenderMaterial& held = only->getMaterial();
    held.markChanged();
    CRecordingDriver* driver = fixture.driver;
    video::CQuadBatcher* batcher = driver->getQuadBatcher();
    auto drawnType = [&]()
    {
        driver->draws.clear();
        scene::RenderList list;
        group->collectRenderables(list);
        batcher->begin();
        scene::drawRenderList(list, driver);
        batcher->end();
        return driver->draws.size() == 1 ? driver->draws[0].material.type : -1;
    };
    EXPECT_EQ(drawnType(), video::EMT_SPRITE_COLOR_MODULATE);
    EXPECT_EQ(drawnType(), video::EMT_SPRITE_COLOR_MODULATE);
    held.type = video::EMT_SPRITE_COLOR_ADD;
    held.markChanged();
    EXPECT_EQ(drawnType(), video::EMT_SPRITE_COLOR_ADD);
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
