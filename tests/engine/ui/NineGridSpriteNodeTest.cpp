// The nine-grid sprite: its patches at several sizes, lazy updates, drawing and properties.

#include <gtest/gtest.h>

#include "engine/properties/PropertyCollection.h"
#include "engine/properties/PropertyFactory.h"
#include "engine/ui/NineGridSpriteNode.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace krv::test
{
namespace
{

using scene::CNineGridSpriteNode;

// Checks the nine-grid sprite by reading the vertices of its patches rather than any drawn pixels.
// SetUp makes a parentless grid over a 40 x 40 opaque white texture; a test sets deltas and bounds
// and calls show(), which cuts out the whole texture and brings the layout up to date. column(),
// row() and columnU() then turn patch corners into grid lines to compare. One test leaves the
// layout to render() instead, and the last sends the deltas through a property collection into a
// second node.
class NineGridSpriteNodeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        texture = fixture.addTexture(u"g.png", SUiFixture::makeImage(40, 40, 0xFFFFFFFFu));
        grid = new CNineGridSpriteNode(content::SContentKey(fixture.manager, core::CStringW()), nullptr,
                                       nullptr);
    }
    // Runs before the members are destroyed, so the grid is let go while the fixture's driver and
    // texture still exist.
    void TearDown() override { grid->release(); }

    // The order matters: the transformation has to be current before the patches are laid out from
    // it. Calling updatePatches() here spares the tests a render() before they read vertices.
    void show(core::CVector2d before = {}, core::CVector2d after = {})
    {
        SHeld<scene::SAtlasTexture> cut(
            SUiFixture::cutOut(texture, core::CRect<f32>(0, 0, 1, 1), before, after));
        grid->setAtlasTexture(cut.get());
        grid->refreshTransform();
        grid->updatePatches();
    }

    // The grid line between columns c - 1 and c (0 to 3), read off the top row's patches.
    f32 column(u32 c) const
    {
        // Patches are numbered row by row, three to a row, and vertex 0 is the top left corner.
        // The last line starts no patch, so column(3) is the right edge of patch 2, its vertex 1.
        return c < 3 ? grid->getPatch(c).vertices[0].x : grid->getPatch(2).vertices[1].x;
    }
    f32 row(u32 r) const
    {
        // Patch 3 * r is the first of row r; row(3) has to come from the bottom left corner of
        // patch 6, vertex 3.
        return r < 3 ? grid->getPatch(3 * r).vertices[0].y : grid->getPatch(6).vertices[3].y;
    }
    f32 columnU(u32 c) const
    {
        return c < 3 ? grid->getPatch(c).vertices[0].u : grid->getPatch(2).vertices[1].u;
    }

    SUiFixture fixture;
    content::CTextureContent* texture = nullptr;
    CNineGridSpriteNode* grid = nullptr;
};

TEST_F(NineGridSpriteNodeTest, CornersKeepTheirSizeEdgesAndCentreStretch)
{
    struct SCase
    {
        f32 width;
        f32 lines[4];
        f32 us[4];
    };
    // Deltas 10 (left) and 20 (right) on a 40-pixel image.
    const SCase cases[] = {
        {100, {0, 10, 80, 100}, {0, 0.25f, 0.5f, 1}},
        {30, {0, 10, 10, 30}, {0, 0.25f, 0.5f, 1}},
        // Narrower than both columns: each shrinks by its share, the centre has no width.
        {15, {0, 5, 5, 15}, {0, 0.125f, 0.75f, 1}},
    };
    grid->setTopLeftDelta(core::CVector2d(10, 10));
    grid->setBottomRightDelta(core::CVector2d(20, 10));
    for (const SCase& c : cases)
    {
        grid->setBounds(core::CVector3d(c.width, 50, 0));
        show();
        for (u32 k = 0; k < 4; ++k)
        {
            EXPECT_FLOAT_EQ(column(k), c.lines[k]) << "width " << c.width << " line " << k;
            EXPECT_FLOAT_EQ(columnU(k), c.us[k]) << "width " << c.width << " line " << k;
        }
        EXPECT_FLOAT_EQ(row(1), 10.0f);
        EXPECT_FLOAT_EQ(row(3), 50.0f);
    }
}

TEST_F(NineGridSpriteNodeTest, DeltasEqualToTheMarginsLeaveNoOuterColumns)
{
    grid->setTopLeftDelta(core::CVector2d(3, 3));
    grid->setBottomRightDelta(core::CVector2d(5, 5));
    grid->setBounds(core::CVector3d(60, 60, 0));
    // Deltas count from the node's edges, margins included. The cut-out spans 3 to 60 - 5 = 55,
    // exactly where the inner lines fall, so the outer columns have zero width.
    show(core::CVector2d(3, 3), core::CVector2d(5, 5));
    EXPECT_FLOAT_EQ(column(0), 3.0f);
    EXPECT_FLOAT_EQ(column(1), 3.0f);
    EXPECT_FLOAT_EQ(column(2), 55.0f);
    EXPECT_FLOAT_EQ(column(3), 55.0f);
}

TEST_F(NineGridSpriteNodeTest, ChangesAreLaidOutAtTheNextDraw)
{
    grid->setPosition(core::CVector3d(5, 7, 0));
    grid->setBounds(core::CVector3d(100, 50, 0));
    show();
    // Set after show(), so the new colour can reach the vertices only through the layout that
    // render() does.
    grid->setTintColor(core::CColor(0x7F00FF00u));
    scene::RenderList list;
    grid->collectRenderables(list);
    ASSERT_EQ(list.size(), 1u);
    grid->render(fixture.driver, nullptr);
    EXPECT_FALSE(grid->arePatchesDirty());
    EXPECT_EQ(column(3), 105.0f);
    EXPECT_EQ(grid->getPatch(4).vertices[2].color, 0x7F00FF00u);

    // New bounds mark the transformation; the patches follow when it is drawn.
    grid->setBounds(core::CVector3d(200, 50, 0));
    list.clear();
    grid->collectRenderables(list);
    // Collecting leaves the old vertices in place; only render() moves the right edge to 5 + 200.
    EXPECT_TRUE(grid->arePatchesDirty());
    EXPECT_EQ(column(3), 105.0f);
    grid->render(fixture.driver, nullptr);
    EXPECT_EQ(column(3), 205.0f);

    // The nine patches wait in the batcher for the next flush: one batch, eighteen triangles.
    EXPECT_EQ(fixture.driver->draws.size(), 0u);
    fixture.driver->getQuadBatcher()->flush();
    ASSERT_EQ(fixture.driver->draws.size(), 1u);
    // Both render() calls above are still queued: 2 x 9 quads x 2 triangles = 36.
    EXPECT_EQ(fixture.driver->draws[0].primitiveCount, 36u);
}

TEST_F(NineGridSpriteNodeTest, HitsItsRectangleWhenItsOwnTintAllows)
{
    grid->setBounds(core::CVector3d(50, 50, 0));
    show();
    EXPECT_TRUE(grid->isHit(core::CVector3d(25, 25, 0)));
    EXPECT_FALSE(grid->isHit(core::CVector3d(60, 25, 0)));
    // Alpha 0x14 is 20 of 255, which counts as too faint to hit even though the image itself is
    // opaque.
    grid->setTintColor(core::CColor(0x14FFFFFFu));
    EXPECT_FALSE(grid->isHit(core::CVector3d(25, 25, 0)));
}

TEST_F(NineGridSpriteNodeTest, PropertiesAcceptResetAndWriteWhatDiffers)
{
    grid->setTopLeftDelta(core::CVector2d(10, 12));
    SHeld<CPropertyCollection> written(new CPropertyCollection(fixture.manager));
    grid->serialize(written.get());
    EXPECT_TRUE(written->has("TopLeftDelta"));
    EXPECT_FALSE(written->has("BottomRightDelta"));
    EXPECT_FALSE(written->has("Reset"));

    // Reset is put in by hand because serialize() leaves it out; reading it must not wipe the
    // deltas that come with it.
    written->setBool("Reset", true);
    written->setVector2d("BottomRightDelta", core::CVector2d(4, 4));
    SHeld<CNineGridSpriteNode> read(new CNineGridSpriteNode(content::SContentKey(), nullptr, nullptr));
    read->deserialize(written.get());
    EXPECT_EQ(read->getTopLeftDelta().y, 12.0f);
    EXPECT_EQ(read->getBottomRightDelta().x, 4.0f);
    EXPECT_TRUE(read->arePatchesDirty());

    const PropertyAccessorTable& table = read->getPropertyAccessors();
    bool sawReset = false;
    for (u32 i = 0; i < table.size(); ++i)
    {
        if (table[i].name == "Reset")
        {
            sawReset = true;
            table[i].setter(read.get(), makePropertyData(true));
            // Reset keeps no state: it reads false even straight after being set to true.
            EXPECT_FALSE(getPropertyBool(table[i].getter(read.get())));
        }
    }
    // Without this the loop would pass silently if the table had no Reset entry.
    EXPECT_TRUE(sawReset);
}

} // namespace
} // namespace krv::test
