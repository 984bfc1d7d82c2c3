/*
 * Drives one particle system node through its life: choosing an emitter, emitting and ageing
 * particles, building the quad mesh and drawing it. The fixture owns a scene, a scheduler, a
 * recording driver and atlas textures. Tests either push particles straight into the node's pool
 * and call update, or let scheduler ticks run the emitter and the node. Order matters on the
 * second path: a collection of the visible node attaches both tasks to the scheduler, so ticks
 * before it emit and age nothing. Drawing is checked through the draws and world matrices the
 * driver kept, and the last test pins a whole seeded effect.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/particles/ParticleCollection.h"
#include "engine/particles/ParticleSystemNode.h"
#include "engine/particles/PointEmitter.h"
#include "engine/properties/PropertyCollection.h"
#include "engine/properties/PropertyFactory.h"
#include "engine/scene/SceneNode.h"
#include "engine/scene/TaskScheduler.h"
#include "engine/video/AtlasTexture.h"
#include "engine/video/PropertyDataAtlasTexture.h"
#include "engine/video/RenderBuffer.h"
#include "engine/video/SoftwareImage.h"
#include "engine/video/Texture.h"
#include "engine/video/TextureContent.h"
#include "tests/engine/particles/ParticleTestSupport.h"
#include "tests/engine/video/RecordingDriver.h"

using namespace krv;
using namespace krv::scene;
using krv::test::emitterXml;
using krv::test::property;
using krv::test::range;

namespace
{

// A null driver that also keeps every world matrix it is given.
class CTransformRecordingDriver : public test::CRecordingDriver
{
public:
    // Keeps world matrices only, so indices into the list count world changes alone, then passes
    // each call on so that the base driver still sees it.
    void setTransform(s32 state, const core::CMatrix4& matrix) override
    {
        if (state == video::ETS_WORLD)
            worlds.push_back(matrix);
        test::CRecordingDriver::setTransform(state, matrix);
    }
    // Matrices in the order they were set. The list grows until a test clears it, so clear it just
    // before the render call whose matrices are to be read by index.
    std::vector<core::CMatrix4> worlds;
};

// Builds a particle at rest: the empty braces zero the velocities, accelerations, rotation and
// growth, so an update changes only its age unless a test sets more. A size of 1 draws the atlas
// frame at its own pixel size.
SParticle particleAt(f32 x, f32 y, u32 lifetime, u32 age = 0)
{
    SParticle p{};
    p.x = x;
    p.y = y;
    p.lifetime = lifetime;
    p.age = age;
    p.size = 1.0f;
    p.baseSize = 1.0f;
    p.color = core::CColorf(1.0f, 1.0f, 1.0f, 1.0f);
    return p;
}

// A scene (its scheduler ticked by hand) holding one particle system over an 8 x 4 texture whose
// atlas frame is its left half, 4 x 4 pixels.
class ParticleSystem : public test::ParticleContentTest
{
protected:
    // The base set-up comes first because it creates the content manager and file system used
    // below. Afterwards the node has a parent and a file to load, but no atlas texture and no
    // emitter; each test sets what it needs.
    void SetUp() override
    {
        test::ParticleContentTest::SetUp();
        driver = new CTransformRecordingDriver();
        frame = makeAtlas(core::CRect<f32>(0.0f, 0.0f, 0.5f, 1.0f));
        scheduler = new core::CTaskScheduler();
        scene = new CSceneNode(key(u"scene.kscn"), nullptr, nullptr);
        scene->setTaskScheduler(scheduler);
        node = new CParticleSystemNode(key(u"scene.kscn"), scene, nullptr);
        node->release(); // the scene holds it
        node->setSceneManager(nullptr, scene);
        // Ten particles a second, each living 100 seconds, so none expires in the tests that use
        // this file, and counts follow from elapsed time alone. The two colour keys are enough to
        // switch on key interpolation.
        fileSystem->add(
            u"fx/fire.xml",
            emitterXml("PointEmitter", property("string", "Name", "Fire") + range("PPSRange", "10;10") +
                                           range("LifeTimeRange", "100000;100000") +
                                           property("string", "ColorsRange", "ff000000;ffffffff")));
    }

    void TearDown() override
    {
        // The scene goes first, taking the nodes it still holds while the scheduler, textures,
        // driver and content manager they refer to are alive. The base tear-down is last because
        // it releases that manager.
        scene->release();
        scheduler->release();
        for (SAtlasTexture* atlas : atlases)
            atlas->release();
        driver->release();
        test::ParticleContentTest::TearDown();
    }

    // Makes an atlas frame over a new 8 x 4 white image; uv is the part of the image the frame
    // covers. Each object drops its creation reference once the next one has taken over, and the
    // atlas itself stays in the list until TearDown, so callers must not release it. Without a
    // texture the content object wraps null.
    SAtlasTexture* makeAtlas(const core::CRect<f32>& uv, bool withTexture = true)
    {
        auto* image =
            new video::CSoftwareImage(content::SContentKey(), video::ECF_A8R8G8B8, core::CDimension2d(8, 4));
        image->fill(core::CColor(0xFFFFFFFFu));
        video::ITexture* texture = withTexture ? driver->addTexture(image) : nullptr;
        image->release();
        auto* content = new content::CTextureContent(content::SContentKey(), core::CStringW(u"dot"), texture);
        if (texture != nullptr)
            texture->release();
        auto* atlas =
            new SAtlasTexture(content::SContentKey(), content, uv, core::CVector2d(), core::CVector2d());
        content->release();
        atlases.push_back(atlas);
        return atlas;
    }

    // Not a plain query: collecting also attaches the node's and the emitter's tasks and runs any
    // pending pregeneration, so several tests call it for that effect and ignore the list.
    RenderList collect()
    {
        RenderList list;
        node->collectRenderables(list);
        return list;
    }

    // Runs the scheduler in equal steps, so tick(100, 10) is one second made of ten frames, not a
    // single frame of 1000 ms.
    void tick(u32 ms, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            scheduler->tick(ms);
    }

    // The age of the oldest living particle in milliseconds, or 0 when the pool is empty.
    u32 maxAge() const
    {
        u32 age = 0;
        for (u32 i = 0; i < node->getParticles().size(); ++i)
            age = std::max(age, node->getParticles()[i].age);
        return age;
    }

    CTransformRecordingDriver* driver = nullptr;
    SAtlasTexture* frame = nullptr;
    // One reference for each atlas made by makeAtlas, including those a test creates midway;
    // TearDown releases them.
    std::vector<SAtlasTexture*> atlases;
    core::CTaskScheduler* scheduler = nullptr;
    CSceneNode* scene = nullptr;
    CParticleSystemNode* node = nullptr;
};

TEST_F(ParticleSystem, ClassDefaultsAndMaterial)
{
    EXPECT_TRUE(node->getClassName() == core::CStringW(u"ParticleSystemNode"));
    EXPECT_TRUE(node->getTypeName() == core::CStringW(u"ParticleSystemNode"));
    EXPECT_EQ(node->getClassId(), 18);
    EXPECT_TRUE(node->isKindOf(18));
    EXPECT_TRUE(node->isKindOf(0));
    EXPECT_FALSE(node->isKindOf(6));
    EXPECT_EQ(node->getPeriod(), 30);
    // The pool has its full capacity from the start. The same 500 is the ceiling that the longest
    // pregeneration case runs into.
    EXPECT_EQ(node->getParticles().allocatedSize(), 500u);
    EXPECT_FALSE(node->isHit(core::CVector3d(0.0f, 0.0f, 0.0f)));
    const video::SRenderMaterial& m = node->getMaterial();
    EXPECT_EQ(m.type, video::EMT_SPRITE_COLOR_MODULATE);
    EXPECT_EQ(m.layerCount, 1u);
    EXPECT_EQ(m.layers[0].trilinear, 1);
    // Adding the flags checks them all at once: one that is switched on makes the sum differ from
    // 0.
    EXPECT_EQ(m.smoothShading + m.lighting + m.depthWrite + m.depthTest + m.additiveBlend, 0);
    EXPECT_EQ(node->getMesh()->primitiveType, video::EPT_TRIANGLES);
    EXPECT_TRUE(node->isEnabled());
    EXPECT_TRUE(node->isEmitterEnabled());

    node->setAtlasTexture(frame);
    EXPECT_EQ(node->getMaterial().layers[0].texture, frame->texture);
    // A null atlas texture keeps the material's texture but stops updates.
    node->setAtlasTexture(nullptr);
    EXPECT_EQ(node->getAtlasTexture(), nullptr);
    EXPECT_EQ(node->getMaterial().layers[0].texture, frame->texture);
    node->getParticles().pushBack(particleAt(0, 0, 1000));
    // The false result and the unchanged age belong together: without an atlas texture the update
    // stops before it ages anything.
    EXPECT_FALSE(node->update(30));
    EXPECT_EQ(node->getParticles()[0].age, 0u);
}

TEST_F(ParticleSystem, UpdateRemovesTheDeadByMovingTheLastIntoTheirPlace)
{
    node->setAtlasTexture(frame);
    EXPECT_FALSE(node->update(30)); // no particles
    ParticlePool& pool = node->getParticles();
    // A lifetime of 0 dies even when no time passes; the last particle then takes its place and
    // is aged in the same pass.
    pool.pushBack(particleAt(1, 0, 0));
    pool.pushBack(particleAt(2, 0, 1000));
    pool.pushBack(particleAt(3, 0, 1000, 500));
    // The pool goes from 1, 2, 3 to 3, 2: the last particle fills slot 0, so order is not kept and
    // an index does not identify a particle from one update to the next.
    EXPECT_TRUE(node->update(0));
    ASSERT_EQ(pool.size(), 2u);
    EXPECT_EQ(pool[0].x, 3.0f);
    EXPECT_EQ(pool[1].x, 2.0f);
    // The particle in slot 0 is at age 500 and reaches its lifetime of 1000 exactly, which already
    // counts as dead.
    EXPECT_TRUE(node->update(500));
    ASSERT_EQ(pool.size(), 1u); // the one at slot 0 died; the last moved in and was aged
    EXPECT_EQ(pool[0].x, 2.0f);
    EXPECT_EQ(pool[0].age, 500u);
    // True although the pool ends up empty: the result says that there were particles to process,
    // not that some survived. The next call starts with none and returns false.
    EXPECT_TRUE(node->update(500));
    EXPECT_EQ(pool.size(), 0u);
    EXPECT_FALSE(node->update(30));
}

TEST_F(ParticleSystem, UpdateMovesTurnsColoursAndGrows)
{
    node->setAtlasTexture(frame);
    ParticlePool& pool = node->getParticles();
    SParticle p = particleAt(0, 0, 10000);
    p.vx = 10.0f;
    p.ax = 100.0f;
    p.angularVelocity = 90.0f;
    p.angularAcceleration = 10.0f;
    p.color = core::CColorf(0.0f, 0.0f, 0.0f, 1.0f);
    p.colorVelocity = core::CColorf(1.0f, 0.5f, 0.0f, -1.0f);
    p.baseSize = 2.0f;
    p.growTotal = 100.0f;
    p.growLeft = 100.0f;
    p.growth = 1.0f;
    pool.pushBack(p);
    // A step of 50 ms is 0.05 s. The speed becomes 10 + 100 x 0.05 = 15, then x = 15 x 0.05 =
    // 0.75. Turning follows the same order: 90 + 10 x 0.05 = 90.5, then 90.5 x 0.05 = 4.525
    // degrees. With the position taken first, x would be 0.5.
    ASSERT_TRUE(node->update(50));
    // The velocity first, then the position with the new velocity.
    EXPECT_FLOAT_EQ(pool[0].vx, 15.0f);
    EXPECT_FLOAT_EQ(pool[0].x, 0.75f);
    EXPECT_FLOAT_EQ(pool[0].angularVelocity, 90.5f);
    EXPECT_FLOAT_EQ(pool[0].rotation, 4.525f);
    EXPECT_FLOAT_EQ(pool[0].color.r, 0.05f);
    EXPECT_FLOAT_EQ(pool[0].color.a, 0.95f);
    // The start growth: from 0 to the base size, then linear growth.
    EXPECT_EQ(pool[0].size, 0.0f);
    ASSERT_TRUE(node->update(50));
    // The 100 ms of start growth are used up, so the size is the base size. It was still 0 at the
    // halfway point, not 1. From here growth adds 1 a second: after 1000 ms more the size is 3.
    EXPECT_EQ(pool[0].size, 2.0f);
    ASSERT_TRUE(node->update(1000));
    EXPECT_FLOAT_EQ(pool[0].size, 3.0f);
}

TEST_F(ParticleSystem, ColourKeysSpreadOverTheLifetime)
{
    struct SCase
    {
        const char* keys;
        u32 age; // after the update of 10 ms
        u32 color;
    };
    // Keys divide the lifetime evenly. Three keys over 1000 ms make two spans of 500 ms, so age
    // 250 is halfway from black to white: 127.5 in each channel, cut to 7F. Age 750 is halfway
    // from white to blue, which gives 7F7FFF. With two keys the halfway point moves to age 500.
    const SCase cases[] = {
        {"ff000000;ffffffff;ff0000ff", 250, 0xFF7F7F7Fu},
        {"ff000000;ffffffff;ff0000ff", 750, 0xFF7F7FFFu},
        // Just below the end the last two keys give the colour.
        {"ff000000;ffffffff;ff0000ff", 999, 0xFF0000FFu},
        {"ff000000;ffffffff", 500, 0xFF7F7F7Fu},
        // One key behaves like none: the colour velocity applies (here 0: the start colour stays).
        {"ff00ff00", 500, 0x80402010u},
    };
    node->setAtlasTexture(frame);
    for (const SCase& c : cases)
    {
        // Each row replaces the file under the same path, so the cache must be cleared before the
        // name is set again; otherwise the emitter of the previous row could be found instead of
        // the new text.
        fileSystem->add(u"keys.xml", emitterXml("PointEmitter", property("string", "ColorsRange", c.keys)));
        manager->clearCache();
        node->setEmitterName(core::CStringW(u"keys.xml"));
        ASSERT_NE(node->getEmitter(), nullptr);
        ParticlePool& pool = node->getParticles();
        pool.setUsed(0);
        // The particle starts 10 ms short of the wanted age, and the update of 10 ms brings it
        // there.
        SParticle p = particleAt(0, 0, 1000, c.age - 10);
        // A start colour that no key produces, its alpha included, shows whether the keys replaced
        // it or left it alone.
        p.color = core::CColorf(core::CColor(0x80402010u));
        pool.pushBack(p);
        ASSERT_TRUE(node->update(10));
        EXPECT_EQ(pool[0].color.toColor().color, c.color) << c.keys << " at " << c.age;
    }
}

TEST_F(ParticleSystem, TheMeshHoldsOneTurnedTintedQuadPerParticleAndOnlyGrows)
{
    node->setAtlasTexture(frame);
    // The tint is half transparent so that its alpha shows in the vertices. updateAbsoluteColor
    // has to run before the update that builds the mesh, since the mesh takes the node's resulting
    // colour.
    node->setTintColor(core::CColor(0x80FFFFFFu));
    node->updateAbsoluteColor();
    ParticlePool& pool = node->getParticles();
    pool.pushBack(particleAt(10, 20, 1000));
    SParticle turned = particleAt(0, 0, 1000);
    turned.size = 2.0f;
    turned.rotation = 90.7f; // whole degrees toward zero: 90
    turned.color = core::CColorf(0.5f, 0.25f, 1.0f, 1.0f);
    pool.pushBack(turned);
    ASSERT_TRUE(node->update(0));

    video::CRenderBuffer* mesh = node->getMesh();
    // Each particle takes four vertices, six indices and two triangles.
    ASSERT_EQ(mesh->getVertexCount(), 8u);
    ASSERT_EQ(mesh->getIndexCount(), 12u);
    EXPECT_EQ(mesh->primitiveCount, 4u);
    struct SCorner
    {
        f32 x, y, u, v;
        u32 color;
    };
    // The frame is 4 x 4 pixels, so size 1 reaches 2 pixels to each side of (10, 20), and size 2
    // reaches 4 pixels around the origin. A turn of 90 degrees takes (x, y) to (-y, x): the corner
    // (-4, -4) lands on (4, -4) and keeps its texture coordinates. The colour is particle times
    // tint, cut to whole steps: 0.5 gives 7F, 0.25 gives 3F, and alpha 1 keeps the tint's 80.
    const SCorner expected[8] = {
        {8, 18, 0, 0, 0x80FFFFFFu},    {12, 18, 0.5f, 0, 0x80FFFFFFu}, {12, 22, 0.5f, 1, 0x80FFFFFFu},
        {8, 22, 0, 1, 0x80FFFFFFu},    {4, -4, 0, 0, 0x807F3FFFu},     {4, 4, 0.5f, 0, 0x807F3FFFu},
        {-4, 4, 0.5f, 1, 0x807F3FFFu}, {-4, -4, 0, 1, 0x807F3FFFu},
    };
    for (u32 i = 0; i < 8; ++i)
    {
        const video::SQuadVertex& v = mesh->getVertices()[i];
        EXPECT_FLOAT_EQ(v.x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(v.y, expected[i].y) << i;
        EXPECT_EQ(v.z, 0.0f);
        EXPECT_EQ(v.u, expected[i].u) << i;
        EXPECT_EQ(v.v, expected[i].v) << i;
        EXPECT_EQ(v.color, expected[i].color) << i;
    }
    // Both triangles of a quad share the diagonal from its first to its third corner, and the
    // second quad repeats the pattern with 4 added.
    const u16 indices[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    for (u32 i = 0; i < 12; ++i)
        EXPECT_EQ(mesh->getIndices()[i], indices[i]);

    // Fewer particles: the buffers keep their size and only the first quads are drawn.
    pool.setUsed(1);
    ASSERT_TRUE(node->update(0));
    EXPECT_EQ(mesh->getVertexCount(), 8u);
    EXPECT_EQ(mesh->primitiveCount, 2u);
    // Another frame rewrites the coordinates of every quad.
    node->setAtlasTexture(makeAtlas(core::CRect<f32>(0.25f, 0.5f, 0.75f, 1.0f)));
    // Vertices 4 to 6 belong to the second quad, which is no longer drawn, and no update has run
    // since the change. Setting the atlas texture must therefore rewrite the whole buffer itself,
    // or that quad would show the old frame once it is used again.
    EXPECT_EQ(mesh->getVertices()[4].u, 0.25f);
    EXPECT_EQ(mesh->getVertices()[6].v, 1.0f);
    EXPECT_EQ(mesh->getVertices()[5].v, 0.5f);
}

TEST_F(ParticleSystem, AnAtlasTextureWithoutATextureAgesButIsNotDrawn)
{
    node->setAtlasTexture(makeAtlas(core::CRect<f32>(0.0f, 0.0f, 1.0f, 1.0f), false));
    node->getParticles().pushBack(particleAt(0, 0, 1000));
    // The two checks are separate: having an atlas texture is enough for the particles to age,
    // while drawing also needs the texture behind it.
    EXPECT_TRUE(node->update(100));
    EXPECT_EQ(node->getParticles()[0].age, 100u);
    EXPECT_EQ(collect().size(), 0u);
}

TEST_F(ParticleSystem, RenderDrawsTheMeshOnceInTheParticleSpace)
{
    CBaseNode* holder = new CBaseNode(key(u"scene.kscn"), scene, nullptr);
    holder->release();
    holder->setName(core::CNameId("holder"));
    holder->setPosition(core::CVector3d(100.0f, 0.0f, 0.0f));
    node->setParent(holder);
    node->setPosition(core::CVector3d(10.0f, 20.0f, 5.0f));
    node->setAtlasTexture(frame);
    node->setAdditiveBlending(true);
    node->getParticles().pushBack(particleAt(0, 0, 1000));
    // An update of 0 ms ages nothing but builds the mesh that render draws.
    node->update(0);
    // Positions were set on both nodes, so the absolute matrices are refreshed from the holder
    // down before they are read.
    holder->updateAbsoluteTransformation();

    struct SCase
    {
        bool global;
        const char* parentName;
        f32 x, y;
    };
    // Moving with the node (its depth dropped), in world space, and in the holder's space.
    const SCase cases[] = {
        {false, "", 110, 20}, {true, "", 0, 0}, {true, "holder", 100, 0}, {true, "nobody", 0, 0}};
    for (const SCase& c : cases)
    {
        node->setGlobal(c.global);
        node->setGlobalParentName(core::CNameId(c.parentName));
        // The origin itself is not needed here. The call makes the node look up the ancestor named
        // in this row before it draws.
        node->getEmissionOrigin();
        driver->draws.clear();
        driver->worlds.clear();
        RenderList list = collect();
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].node, node);
        EXPECT_EQ(list[0].batchKey, nullptr);
        // The sorting depth comes from the node's z of 5 in every row, even though the matrix used
        // for drawing has no z offset.
        EXPECT_EQ(list[0].depth, 5.0f);
        node->render(driver, nullptr);
        ASSERT_EQ(driver->draws.size(), 1u);
        EXPECT_EQ(driver->draws[0].primitiveCount, 2u);
        EXPECT_EQ(driver->draws[0].vertexType, 0);
        EXPECT_EQ(driver->draws[0].material.additiveBlend, 1);
        EXPECT_EQ(driver->draws[0].material.type, video::EMT_SPRITE_COLOR_MODULATE);
        // The first matrix places the particles; elements 12 to 14 are its translation. The second
        // puts the identity back, so that whatever is drawn next does not inherit the particle
        // space.
        ASSERT_EQ(driver->worlds.size(), 2u);
        EXPECT_EQ(driver->worlds[0][12], c.x) << c.global << c.parentName;
        EXPECT_EQ(driver->worlds[0][13], c.y) << c.global << c.parentName;
        EXPECT_EQ(driver->worlds[0][14], 0.0f);
        EXPECT_TRUE(driver->worlds[1].checkIdentity());
    }
}

TEST_F(ParticleSystem, EmissionOriginFollowsGlobalAndTheNamedAncestor)
{
    CBaseNode* outer = new CBaseNode(key(u"scene.kscn"), scene, nullptr);
    outer->release();
    outer->setPosition(core::CVector3d(100.0f, 50.0f, 0.0f));
    outer->setScale(core::CVector3d(2.0f, 2.0f, 1.0f));
    node->setParent(outer);
    node->setPosition(core::CVector3d(10.0f, 20.0f, 0.0f));
    outer->updateAbsoluteTransformation();

    // A system that is not global emits around its own origin, wherever the node stands.
    EXPECT_EQ(node->getEmissionOrigin().x, 0.0f);
    node->setGlobal(true);
    // The parent's scale applies before its offset: 100 + 2 x 10 = 120 across and 50 + 2 x 20 = 90
    // down.
    EXPECT_EQ(node->getEmissionOrigin().x, 120.0f); // world
    EXPECT_EQ(node->getEmissionOrigin().y, 90.0f);
    // A name no ancestor has yet: world space, and the search runs again at the next call.
    node->setGlobalParentName(core::CNameId("outer"));
    EXPECT_EQ(node->getEmissionOrigin().x, 120.0f);
    // Only the ancestor's name changes; the name the node looks for is not set again. The origin
    // still switches to the ancestor's space, which shows that the earlier failed search was not
    // remembered.
    outer->setName(core::CNameId("outer"));
    EXPECT_EQ(node->getEmissionOrigin().x, 10.0f); // in the ancestor's space
    EXPECT_EQ(node->getEmissionOrigin().y, 20.0f);
    // An ancestor that cannot be inverted stands in as the zero matrix.
    outer->setScale(core::CVector3d(0.0f, 0.0f, 0.0f));
    outer->updateAbsoluteTransformation();
    EXPECT_EQ(node->getEmissionOrigin().x, 0.0f);
}

TEST_F(ParticleSystem, MovedToAnotherParentTheNodeForgetsTheAncestorItFound)
{
    // Unlike the second node, this one keeps the test's own reference, so that its destruction can
    // be timed exactly further down.
    CBaseNode* first = new CBaseNode(key(u"scene.kscn"), scene, nullptr);
    first->setName(core::CNameId("space"));
    first->setPosition(core::CVector3d(100.0f, 0.0f, 0.0f));
    CBaseNode* second = new CBaseNode(key(u"scene.kscn"), scene, nullptr);
    second->release();
    second->setName(core::CNameId("space"));
    second->setPosition(core::CVector3d(0.0f, 300.0f, 0.0f));
    node->setParent(first);
    node->setPosition(core::CVector3d(10.0f, 20.0f, 0.0f));
    node->setGlobal(true);
    node->setGlobalParentName(core::CNameId("space"));
    // The node lies below this ancestor, so refreshing it also brings the node's absolute matrix
    // up to date.
    first->updateAbsoluteTransformation();
    EXPECT_EQ(node->findGlobalParent(), first);
    EXPECT_EQ(node->getEmissionOrigin().x, 10.0f);

    // The old ancestor is destroyed once the node has left it: the new one gives the space.
    node->setParent(second);
    first->setParent(nullptr);
    first->release();
    second->updateAbsoluteTransformation();
    // Both ancestors carry the same name, so a search by name alone cannot tell them apart.
    // Changing the parent has to drop the remembered pointer, or the node would go on using a
    // destroyed object.
    EXPECT_EQ(node->findGlobalParent(), second);
    EXPECT_EQ(node->getEmissionOrigin().y, 20.0f);
    node->getParticles().pushBack(particleAt(0, 0, 1000));
    node->setAtlasTexture(frame);
    node->update(0);
    driver->worlds.clear();
    node->render(driver, nullptr);
    ASSERT_FALSE(driver->worlds.empty());
    // The drawing follows the new ancestor too: 300 is its y position.
    EXPECT_EQ(driver->worlds[0][13], 300.0f);
    // Under no ancestor of that name the particles are in world space.
    node->setParent(scene);
    EXPECT_EQ(node->findGlobalParent(), nullptr);
}

TEST_F(ParticleSystem, TheEmitterComesFromTheCacheByNameOrFromItsFile)
{
    fileSystem->add(u"fx/all.xml",
                    "<ParticleCollection>" +
                        emitterXml("RectangleEmitter", property("string", "Name", "Smoke") +
                                                           property("string", "ColorsRange", "ff112233")) +
                        "</ParticleCollection>");
    // Loading the collection puts its emitters into the cache under their own names, which is what
    // makes the plain name "Smoke" work as an emitter name below.
    content::IContentObject* particles =
        manager->getContent(content::ECT_PARTICLE_COLLECTION, core::CStringW(u"fx/all.xml"), true);
    ASSERT_NE(particles, nullptr);

    node->setEmitterName(core::CStringW(u"Smoke"));
    CBaseEmitter* cached = cachedEmitter(u"Smoke");
    ASSERT_NE(node->getEmitter(), nullptr);
    // The node runs a copy of its own. The cached emitter stays without a pool, so several nodes
    // can use the same description without emitting into each other's particles.
    EXPECT_NE(node->getEmitter(), cached);
    EXPECT_EQ(node->getEmitter()->getTypeId(), 2);
    EXPECT_EQ(node->getEmitter()->getParticlePool(), &node->getParticles());
    EXPECT_EQ(cached->getParticlePool(), nullptr);
    EXPECT_TRUE(node->getEmitterName() == core::CStringW(u"Smoke"));
    ASSERT_EQ(node->getColorKeys().size(), 1u);
    EXPECT_EQ(node->getColorKeys()[0].color, 0xFF112233u);

    // Nothing is cached under this text, so it is taken as a path and the file is loaded. The node
    // keeps the path it was given as the emitter name, not the "Fire" written in the file.
    node->setEmitterName(core::CStringW(u"fx/fire.xml"));
    ASSERT_NE(node->getEmitter(), nullptr);
    EXPECT_EQ(node->getEmitter()->getTypeId(), 1);
    EXPECT_TRUE(node->getEmitterName() == core::CStringW(u"fx/fire.xml"));
    EXPECT_EQ(node->getColorKeys().size(), 2u);

    // A failed lookup does not keep the previous emitter: both the emitter and its name are
    // cleared.
    node->setEmitterName(core::CStringW(u"fx/missing.xml"));
    EXPECT_EQ(node->getEmitter(), nullptr);
    EXPECT_TRUE(node->getEmitterName().empty());
    particles->release();

    // A node without a content manager finds nothing.
    CParticleSystemNode* lone = new CParticleSystemNode(content::SContentKey(), nullptr, nullptr);
    // The same file loads for the fixture's node; here the key carries no manager to ask.
    lone->setEmitterName(core::CStringW(u"fx/fire.xml"));
    EXPECT_EQ(lone->getEmitter(), nullptr);
    lone->release();
}

TEST_F(ParticleSystem, CollectionAttachesBothTasksAndEnabledFreezesTheParticles)
{
    node->setAtlasTexture(frame);
    node->setEmitterName(core::CStringW(u"fx/fire.xml"));
    node->setVisible(false);
    // An invisible node is skipped before its tasks are attached, so an effect that has never been
    // shown costs no updates.
    EXPECT_EQ(collect().size(), 0u);
    EXPECT_EQ(node->getScheduler(), nullptr);
    EXPECT_EQ(node->getEmitter()->getScheduler(), nullptr);
    node->setVisible(true);
    EXPECT_EQ(collect().size(), 0u); // nothing lives yet
    EXPECT_EQ(node->getScheduler(), scheduler);
    EXPECT_EQ(node->getEmitter()->getScheduler(), scheduler);

    tick(100, 10); // 1 s at 10 a second
    EXPECT_EQ(node->getParticles().size(), 10u);
    EXPECT_EQ(collect().size(), 1u);

    node->setEnabled(false);
    // Disabling detaches the task at once, without waiting for a collection.
    EXPECT_EQ(node->getScheduler(), nullptr);
    const u32 age = maxAge();
    // Another 0.5 s at 10 a second brings the count from 10 to 15, while the ages stand still.
    tick(100, 5);
    collect(); // collection does not attach a disabled node
    EXPECT_EQ(node->getScheduler(), nullptr);
    EXPECT_EQ(maxAge(), age);
    EXPECT_EQ(node->getParticles().size(), 15u); // the emitter goes on
    EXPECT_EQ(collect().size(), 1u);             // frozen, still drawn
    node->setEnabled(true);
    // Enabling attaches the task again directly; no collection is needed in between.
    EXPECT_EQ(node->getScheduler(), scheduler);
    tick(100);
    EXPECT_GT(maxAge(), age);

    node->setEmitterEnabled(false);
    EXPECT_EQ(node->getEmitter()->getScheduler(), nullptr);
    const u32 count = node->getParticles().size();
    tick(100, 5);
    // The emitter stays detached after a collection as well, so the count cannot grow again until
    // it is enabled.
    collect();
    EXPECT_EQ(node->getParticles().size(), count);
}

TEST_F(ParticleSystem, PregenerationRunsAheadInWholeStepsOnceAndIsBounded)
{
    struct SCase
    {
        s32 pregen;
        u32 particles;
        u32 oldest;
    };
    // The time is rounded up to whole steps: 450 ms needs three steps, 600 ms in all, and 0.2 s at
    // 10 a second gives two particles a step. The first particle is aged through the full 600 ms.
    // The largest value stops at 300 steps, 60 s, which would emit 600 particles, but the pool
    // holds 500. A time of 0 or less runs no step.
    const SCase cases[] = {
        {450, 6, 600}, // three steps of 200 ms, two particles each
        {0, 0, 0},
        {-200, 0, 0},
        {INT_MAX, 500, 60000}, // 300 steps at most: a minute of simulation
    };
    node->setAtlasTexture(frame);
    for (const SCase& c : cases)
    {
        // Each row starts over with a new emitter and an empty pool, so the pregeneration of the
        // row before cannot count towards it.
        node->setEmitterName(core::CStringW(u"fx/fire.xml"));
        node->getParticles().setUsed(0);
        node->setPregenTime(c.pregen);
        collect();
        EXPECT_EQ(node->getParticles().size(), c.particles) << c.pregen;
        EXPECT_EQ(maxAge(), c.oldest) << c.pregen;
        collect(); // once only
        EXPECT_EQ(node->getParticles().size(), c.particles) << c.pregen;
    }
}

TEST_F(ParticleSystem, PropertiesByNameAndInSceneFiles)
{
    const PropertyAccessorTable& table = node->getPropertyAccessors();
    // The node's own properties follow those of the base class, so their indices are offsets from
    // the base count. Taking it from a plain base node keeps the test right when the base class
    // gains a property.
    const u32 base = CBaseNode(content::SContentKey(), nullptr, nullptr).getPropertyAccessors().size();
    // The order matters: the numeric offsets used below are positions in this list, such as 3 for
    // "Enabled" and 5 for "PregenTime".
    const std::vector<std::string> own = {"EmitterName", "AtlasTexture",    "AdditiveBlending",
                                          "Enabled",     "EmitterEnabled",  "PregenTime",
                                          "Global",      "GlobalParentName"};
    ASSERT_EQ(table.size(), base + own.size());
    for (u32 i = 0; i < own.size(); ++i)
        EXPECT_EQ(std::string(table[base + i].name.cStr()), own[i]);

    // A value of another type sets the neutral value.
    table[base + 3].setter(node, makePropertyData(1));
    // The integer 1 is not converted to true. A setter that meets another type falls back to
    // false, 0 or null rather than keeping the old value.
    EXPECT_FALSE(node->isEnabled());
    table[base + 5].setter(node, makePropertyData(true));
    EXPECT_EQ(node->getPregenTime(), 0);
    table[base + 5].setter(node, makePropertyData(450));
    EXPECT_EQ(getPropertyInt(table[base + 5].getter(node)), 450);
    table[base + 7].setter(node, makePropertyData("holder"));
    EXPECT_EQ(getPropertyText(table[base + 7].getter(node)), "holder");
    table[base + 0].setter(node, makePropertyData(core::CStringW(u"fx/fire.xml")));
    EXPECT_TRUE(getPropertyTextW(table[base + 0].getter(node)) == core::CStringW(u"fx/fire.xml"));
    table[base + 1].setter(node, makePropertyData(frame));
    EXPECT_EQ(node->getAtlasTexture(), frame);
    table[base + 1].setter(node, makePropertyData(7));
    EXPECT_EQ(node->getAtlasTexture(), nullptr);

    // Written only where they differ from the defaults; read back in full.
    CPropertyCollection* none = new CPropertyCollection();
    // It has no parent but does have a key with the content manager, which it needs later to load
    // the emitter from the name it reads.
    CParticleSystemNode* plain = new CParticleSystemNode(key(u"scene.kscn"), nullptr, nullptr);
    plain->serialize(none);
    for (const char* name : {"EmitterName", "ParticleTexture", "AdditiveBlending", "Enabled",
                             "EmitterEnabled", "PregenTime", "Global", "GlobalParentName"})
        EXPECT_FALSE(none->has(name)) << name;
    none->release();

    // The emitter name, the disabled state, the 450 ms and the parent name are still set from the
    // accessor calls above. The atlas texture was cleared there by the wrong type, so it is set
    // again.
    node->setAtlasTexture(frame);
    node->setAdditiveBlending(true);
    node->setEmitterEnabled(false);
    node->setGlobal(true);
    CPropertyCollection* written = new CPropertyCollection();
    node->serialize(written);
    EXPECT_TRUE(written->getStringW("EmitterName") == core::CStringW(u"fx/fire.xml"));
    plain->deserialize(written);
    EXPECT_TRUE(plain->getEmitterName() == core::CStringW(u"fx/fire.xml"));
    EXPECT_EQ(plain->getAtlasTexture(), frame);
    EXPECT_TRUE(plain->getAdditiveBlending());
    EXPECT_FALSE(plain->isEnabled());
    EXPECT_FALSE(plain->isEmitterEnabled());
    EXPECT_EQ(plain->getPregenTime(), 450);
    EXPECT_TRUE(plain->isGlobal());
    EXPECT_EQ(plain->getGlobalParentName(), core::CNameId("holder"));
    written->release();
    plain->release();
}

TEST_F(ParticleSystem, ASceneFileMakesTheNodeByClassName)
{
    fileSystem->add(u"fx.kscn", "<SceneNode Type=\"ParticleSystemNode\"><Properties>"
                                "<stringw Name=\"EmitterName\" Value=\"fx/fire.xml\"/>"
                                "<bool Name=\"Enabled\" Value=\"1\"/>"
                                "<int Name=\"PregenTime\" Value=\"200\"/>"
                                "<string Name=\"GlobalParentName\" Value=\"root\"/>"
                                "</Properties></SceneNode>");
    content::IContentObject* object =
        manager->getContent(content::ECT_SCENE_NODE, core::CStringW(u"fx.kscn"), false);
    // The content manager returns the general content type, so the object is first cast to a node
    // and then to the class that the "Type" attribute asked for.
    CParticleSystemNode* loaded = nodeCast<CParticleSystemNode>(dynamic_cast<CBaseNode*>(object));
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded->getEmitter(), nullptr);
    EXPECT_EQ(loaded->getEmitter()->getScheduler(), nullptr); // attached by the first collection
    EXPECT_FALSE(loaded->isEnabled());                        // "1" is not "true"
    EXPECT_EQ(loaded->getPregenTime(), 200);
    EXPECT_EQ(loaded->getGlobalParentName(), core::CNameId("root"));
    object->release();
}

TEST_F(ParticleSystem, ACloneRunsItsOwnCopyOfTheEmitterWithoutTheParticles)
{
    node->setAtlasTexture(frame);
    node->setEmitterName(core::CStringW(u"fx/fire.xml"));
    node->setPregenTime(400);
    node->setGlobal(true);
    // With a living particle in the original, the empty pool of the clone shows that particles are
    // left out rather than merely absent.
    node->getParticles().pushBack(particleAt(0, 0, 1000));
    CBaseNode* copy = node->clone(nullptr, nullptr);
    auto* twin = nodeCast<CParticleSystemNode>(copy);
    ASSERT_NE(twin, nullptr);
    ASSERT_NE(twin->getEmitter(), nullptr);
    EXPECT_NE(twin->getEmitter(), node->getEmitter());
    // The copied emitter has to point to the clone's pool; with the old pointer it would fill the
    // original's.
    EXPECT_EQ(twin->getEmitter()->getParticlePool(), &twin->getParticles());
    EXPECT_EQ(twin->getAtlasTexture(), frame);
    EXPECT_EQ(twin->getPregenTime(), 400);
    EXPECT_TRUE(twin->isGlobal());
    EXPECT_EQ(twin->getColorKeys().size(), 2u);
    EXPECT_EQ(twin->getParticles().size(), 0u);
    copy->release();
}

} // namespace

namespace
{

// The whole effect from a fixed seed and fixed frames: a regression in the draws, the emission
// timing or the update shows as a changed count, position or colour.
TEST_F(ParticleSystem, ASeededEffectGivesTheSameParticlesFrameAfterFrame)
{
    struct SCase
    {
        const char* type;
        std::string properties;
        u32 count;
        f32 x0, y0;
        u32 color0;
        f32 xLast, yLast;
        u32 colorLast;
    };
    // Alpha and green both fall from ff to 00 over a lifetime while red stays at ff, so the two
    // channels match in every expected colour: c9ffc900 has c9 in both.
    const std::string common =
        range("PPSRange", "20;40") + range("LifeTimeRange", "300;600") + range("VelocityYRange", "-60;-30") +
        property("color", "ColorStart", "ffffff00") + property("color", "ColorEnd", "00ff0000");
    const SCase cases[] = {
        {"PointEmitter", common + range("RadiusRange", "0;10"), 12, 47.011429f, 50.247986f, 0xc9ffc900u,
         54.023827f, 64.645554f, 0xe1ffe100u},
        {"RectangleEmitter", common + range("XRange", "5;10") + range("YRange", "0;4"), 12, 55.441532f,
         42.478462f, 0x35ff3500u, 41.943764f, 60.493187f, 0xeaffea00u},
    };
    node->setAtlasTexture(frame);
    node->setPosition(core::CVector3d(50.0f, 60.0f, 0.0f));
    node->setGlobal(true);
    for (const SCase& c : cases)
    {
        // The generator is renewed for each row, so the second row does not depend on how many
        // numbers the first one drew and can be read alone.
        test::engineRandom() = core::CRandomGenerator();
        test::engineRandom().seed(SEED);
        fileSystem->add(u"seeded.xml", emitterXml(c.type, c.properties));
        manager->clearCache();
        node->getParticles().setUsed(0);
        node->setEmitterName(core::CStringW(u"seeded.xml"));
        ASSERT_NE(node->getEmitter(), nullptr);
        // Frames as the device runs them: the update (the scene's tasks), then the drawing.
        collect();
        // Twenty frames of 30 ms make 600 ms, the upper end of the lifetime range, so particles
        // can die along the way and removal is covered together with emission.
        for (int frame = 0; frame < 20; ++frame)
        {
            tick(30);
            collect();
        }
        const ParticlePool& pool = node->getParticles();
        ASSERT_EQ(pool.size(), c.count) << c.type;
        // Positions are compared with a small tolerance for float rounding, colours exactly. The
        // first and last slots also depend on the order of removals, because the last particle
        // moves into the place of a dead one.
        EXPECT_NEAR(pool[0].x, c.x0, 1e-4) << c.type;
        EXPECT_NEAR(pool[0].y, c.y0, 1e-4) << c.type;
        EXPECT_EQ(pool[0].color.toColor().color, c.color0) << c.type;
        EXPECT_NEAR(pool.getLast().x, c.xLast, 1e-4) << c.type;
        EXPECT_NEAR(pool.getLast().y, c.yLast, 1e-4) << c.type;
        EXPECT_EQ(pool.getLast().color.toColor().color, c.colorLast) << c.type;
    }
}

} // namespace
