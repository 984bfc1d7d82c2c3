/*
 * Runs and draws one particle system: the emitter appends particles to m_particles, update ages
 * them and rewrites one quad for each in m_mesh, and render draws that mesh. Node and emitter are
 * separate scheduler tasks, switched by setEnabled and setEmitterEnabled; collectRenderables
 * attaches an enabled one that has no scheduler yet. The emitter holds a plain pointer to the
 * pool, so dropEmitter must cut it off before the node goes. In global mode particles live in the
 * space of a named ancestor, or of the world, instead of the node's own.
 */
#include "engine/particles/ParticleSystemNode.h"

#include <cmath>

#include "engine/content/ContentManager.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Vector2d.h"
#include "engine/particles/BaseEmitter.h"
#include "engine/scene/NodeState.h"
#include "engine/video/AtlasTexture.h"
#include "engine/video/QuadBatcher.h"
#include "engine/video/RenderBuffer.h"
#include "engine/video/Texture.h"
#include "engine/video/TextureContent.h"
#include "engine/video/VideoDriver.h"

namespace krv::scene
{

namespace
{

// Whole degrees toward zero; only the remainder modulo 360 matters to a turn.
s32 truncatedDegrees(f32 angle)
{
    // 2147483520 is the largest float below 2^31; converting a value outside the range of s32 is
    // undefined, so larger angles are reduced first.
    if (angle > -2147483520.0f && angle < 2147483520.0f)
    {
        return static_cast<s32>(angle);
    }
    // An angle of 1e10 gives 280. An infinite or NaN angle gives NaN here, which is unequal to
    // itself and ends as 0.
    const f32 remainder = std::fmod(angle, 360.0f);
    return remainder == remainder ? static_cast<s32>(remainder) : 0;
}

core::CVector3d translationOf(const core::CMatrix4& matrix)
{
    return core::CVector3d(matrix[12], matrix[13], matrix[14]);
}

} // namespace

CParticleSystemNode::CParticleSystemNode(const content::SContentKey& key, CBaseNode* parent,
                                         CSceneManager* sceneManager)
    : CBaseNode(key, parent, sceneManager)
{
    m_material.type = video::EMT_SPRITE_COLOR_MODULATE;
    m_material.layerCount = 1;
    m_material.layers[0].trilinear = 1;
    m_material.smoothShading = 0;
    m_material.lighting = 0;
    m_material.depthWrite = 0;
    m_material.depthTest = 0;
    m_material.additiveBlend = 0;
    // Reserves the whole pool up front, because the emitter takes the reserved storage as the
    // limit on live particles.
    m_particles.reallocate(m_capacity);
    m_mesh = new video::CRenderBuffer();
    m_mesh->primitiveType = video::EPT_TRIANGLES;
}

CParticleSystemNode::~CParticleSystemNode()
{
    safeDrop(m_mesh);
    // Has to happen while m_particles still exists, since the emitter points to it.
    dropEmitter();
    safeDrop(m_atlasTexture);
    detach();
}

const core::CStringW& CParticleSystemNode::getClassName() const
{
    static const core::CStringW name(u"ParticleSystemNode");
    return name;
}

CBaseNode* CParticleSystemNode::clone(CBaseNode* parent, CSceneManager* sceneManager)
{
    return cloneAs<CParticleSystemNode>(parent, sceneManager);
}

void CParticleSystemNode::copyFrom(const CBaseNode* source, CSceneManager* sceneManager)
{
    CBaseNode::copyFrom(source, sceneManager);
    const CParticleSystemNode* other = nodeCast<CParticleSystemNode>(source);
    if (other == nullptr || other == this)
    {
        return;
    }
    dropEmitter();
    if (other->m_emitter != nullptr)
    {
        m_emitter = static_cast<CBaseEmitter*>(other->m_emitter->cloneAsContent());
        // The clone must fill this node's pool, not the one of the node it was copied from.
        m_emitter->setParticlePool(&m_particles);
    }
    m_material = other->m_material;
    setAtlasTexture(other->m_atlasTexture);
    m_material.additiveBlend = other->m_material.additiveBlend;
    setEnabled(other->m_enabled);
    setEmitterEnabled(other->m_emitterEnabled);
    setPregenTime(other->m_pregenTime);
    m_global = other->m_global;
    setGlobalParentName(other->m_globalParentName);
    // Copied on its own because the clone above does not pass through setEmitterName, the place
    // where a node takes its keys from an emitter. Ageing reads the node's keys, not the
    // emitter's.
    m_colorKeys = other->m_colorKeys;
}

void CParticleSystemNode::dropEmitter()
{
    if (m_emitter == nullptr)
    {
        return;
    }
    // A scheduler in the middle of a tick may still hold the emitter: it must not reach the pool.
    m_emitter->setParticlePool(nullptr);
    m_emitter->detachFromScheduler();
    safeDrop(m_emitter);
}

bool CParticleSystemNode::hasDrawableTexture() const
{
    return m_atlasTexture != nullptr && m_atlasTexture->texture != nullptr &&
           m_atlasTexture->texture->getTexture() != nullptr;
}

core::ITaskScheduler* CParticleSystemNode::sceneScheduler() const
{
    return getSceneTaskScheduler(getScene());
}

void CParticleSystemNode::setEnabled(bool enabled)
{
    m_enabled = enabled;
    if (enabled)
    {
        setScheduler(sceneScheduler());
    }
    else
    {
        detach();
    }
}

void CParticleSystemNode::setEmitterEnabled(bool enabled)
{
    // Kept even without an emitter: one set later is started by collectRenderables if this flag is
    // on.
    m_emitterEnabled = enabled;
    if (m_emitter == nullptr)
    {
        return;
    }
    const core::CVector3d origin = getEmissionOrigin();
    m_emitter->setPosition(origin.x, origin.y);
    if (enabled)
    {
        m_emitter->attachToScheduler(sceneScheduler());
    }
    else
    {
        m_emitter->detachFromScheduler();
    }
}

void CParticleSystemNode::setAtlasTexture(SAtlasTexture* texture)
{
    // The new texture is referenced before the old one is dropped. Passing the current one again
    // skips the counting but still refreshes the material layer and the coordinates below.
    if (texture != m_atlasTexture)
    {
        IReferenceCounted::addReferenceIfNotNull(texture);
        safeDrop(m_atlasTexture);
        m_atlasTexture = texture;
    }
    if (m_atlasTexture == nullptr)
    {
        return;
    }
    m_material.layers[0].texture = m_atlasTexture->texture;
    updateTextureCoordinates();
}

void CParticleSystemNode::setEmitterName(const core::CStringW& path)
{
    dropEmitter();
    content::CContentManager* manager = contentKey.contentManager;
    if (manager == nullptr)
    {
        return;
    }
    // A name registered by a collection or an emitter file is found exactly as written; the cached
    // emitter stays untouched and never runs.
    if (content::IContentObject* cached =
            manager->findCached(CBaseEmitter::CONTENT_TYPE, content::SContentKey(manager, path)))
    {
        // The copy is this node's own, so its pool, position and scheduler don't affect other
        // systems using the same name.
        m_emitter = dynamic_cast<CBaseEmitter*>(cached->cloneAsContent());
    }
    else
    {
        content::IContentObject* loaded = manager->getContent(CBaseEmitter::CONTENT_TYPE, path, true);
        m_emitter = dynamic_cast<CBaseEmitter*>(loaded);
        if (m_emitter == nullptr && loaded != nullptr)
        {
            // Content that is not an emitter is of no use here, so the reference that came with it
            // is given back.
            loaded->release();
        }
    }
    if (m_emitter == nullptr)
    {
        return;
    }
    // The emitter is made ready but not scheduled here; collectRenderables attaches it once the
    // node is visible and emission is enabled.
    m_emitter->setParticlePool(&m_particles);
    const core::CVector3d origin = getEmissionOrigin();
    m_emitter->setPosition(origin.x, origin.y);
    m_colorKeys = m_emitter->getColors();
}

core::CStringW CParticleSystemNode::getEmitterName() const
{
    if (m_emitter == nullptr)
    {
        return core::CStringW();
    }
    const content::SContentKey& key = m_emitter->getContentKey();
    const core::CStringW& path = key.getName();
    // Emitters read by a collection have a key with an empty name, so their Name stands in for the
    // path.
    if (path.empty())
    {
        return core::CStringW(m_emitter->getName());
    }
    return key.contentManager != nullptr ? key.contentManager->makeRelativePath(path) : path;
}

const CBaseNode* CParticleSystemNode::findGlobalParent() const
{
    if (m_globalParentName.getId() == -1)
    {
        return nullptr;
    }
    // Looked up on every use rather than kept: the node or one of its ancestors may have moved to
    // another parent since, and the ancestor found before may be gone.
    for (const CBaseNode* ancestor = getParent(); ancestor != nullptr; ancestor = ancestor->getParent())
    {
        if (ancestor->getName() == m_globalParentName)
        {
            return ancestor;
        }
    }
    return nullptr;
}

core::CVector3d CParticleSystemNode::getEmissionOrigin()
{
    if (!m_global)
    {
        return core::CVector3d(0.0f, 0.0f, 0.0f);
    }
    if (const CBaseNode* parent = findGlobalParent())
    {
        core::CMatrix4 inverse;
        // A parent scaled to zero, for example, has no inverse. The zero matrix used instead makes
        // the product zero, which puts the origin at (0, 0, 0).
        if (!parent->getAbsoluteTransformation().getInverse(inverse))
        {
            inverse = core::CMatrix4();
            for (int i = 0; i < 16; ++i)
            {
                inverse[i] = 0.0f;
            }
        }
        // Expresses the node's position in the ancestor's space, the same space render draws
        // global particles in.
        return translationOf(inverse * getAbsoluteTransformation());
    }
    return translationOf(getAbsoluteTransformation());
}

void CParticleSystemNode::collectRenderables(RenderList& list)
{
    if (!isVisible())
    {
        return;
    }
    CBaseNode::collectRenderables(list);
    core::ITaskScheduler* scheduler = sceneScheduler();
    // Covers a node enabled before a scheduler could be had: it is attached the first time it is
    // collected while visible.
    if (m_enabled && getScheduler() == nullptr)
    {
        setScheduler(scheduler);
    }
    if (m_emitterEnabled && m_emitter != nullptr)
    {
        if (m_emitter->getScheduler() == nullptr)
        {
            m_emitter->attachToScheduler(scheduler);
        }
        // Runs the system ahead so that it appears already filled. Each step emits first and then
        // ages, so particles born in a step are also moved by it.
        if (m_pregenTime > 0 && m_pregenLeft > 0)
        {
            for (s32 step = 0; m_pregenLeft > 0 && step < MAX_PREGEN_STEPS; ++step)
            {
                m_emitter->execute(PREGEN_STEP_MS);
                update(PREGEN_STEP_MS);
                m_pregenLeft -= PREGEN_STEP_MS;
            }
            // Drops what the step limit left over, or a negative rest from the last step, so later
            // frames don't go on pregenerating.
            m_pregenLeft = 0;
        }
    }
    if (hasDrawableTexture() && m_particles.size() != 0)
    {
        SRenderEntry entry;
        entry.node = this;
        entry.depth = getAbsoluteTransformation()[14];
        list.pushBack(entry);
    }
}

bool CParticleSystemNode::update(u32 elapsedMs)
{
    if (m_particles.size() == 0 || m_atlasTexture == nullptr)
    {
        return false;
    }
    if (m_emitter != nullptr)
    {
        const core::CVector3d origin = getEmissionOrigin();
        // Keeps the birth place in line with a node that has moved; particles already in the pool
        // keep their coordinates.
        m_emitter->setPosition(origin.x, origin.y);
    }
    ageParticles(elapsedMs);
    // Ageing may have removed particles, even all of them, so the size is read anew. The mesh must
    // be large enough before writeQuads, which doesn't check it.
    prepareMesh(m_particles.size());
    writeQuads();
    return true;
}

void CParticleSystemNode::ageParticles(u32 elapsedMs)
{
    const f32 dt = static_cast<f32>(elapsedMs) * 0.001f;
    const u32 keys = m_colorKeys.size();
    // The share of a lifetime between two neighbouring keys: 3 keys give 0.5. With fewer than two
    // keys it isn't used.
    const f32 step = keys >= 2 ? 1.0f / static_cast<f32>(keys - 1) : 1.0f;
    for (u32 i = 0; i < m_particles.size();)
    {
        SParticle& p = m_particles[i];
        // Stops at the largest u32 instead of wrapping round, which would make an old particle
        // young again.
        p.age = p.age > 0xFFFFFFFFu - elapsedMs ? 0xFFFFFFFFu : p.age + elapsedMs;
        // A particle with lifetime 0 goes here at once, so the division by the lifetime below
        // never meets zero.
        if (p.age >= p.lifetime)
        {
            // The pool is unordered: the last particle takes the place and is aged in this pass.
            p = m_particles.getLast();
            m_particles.setUsed(m_particles.size() - 1);
            // The index stays, since the particle moved into this place has not been aged yet.
            continue;
        }
        // Velocity changes before position, so the new speed already counts in this step: at rest
        // with ax 100 and dt 0.1, vx becomes 10 and x moves by 1.
        p.vx += p.ax * dt;
        p.vy += p.ay * dt;
        p.x += p.vx * dt;
        p.y += p.vy * dt;
        p.angularVelocity += p.angularAcceleration * dt;
        p.rotation += p.angularVelocity * dt;
        if (keys <= 1)
        {
            p.color.r += p.colorVelocity.r * dt;
            p.color.g += p.colorVelocity.g * dt;
            p.color.b += p.colorVelocity.b * dt;
            p.color.a += p.colorVelocity.a * dt;
        }
        else
        {
            // With 3 keys, age 1500 of 2000 gives t = 0.75, k = 1 and f = (0.75 - 0.5) * 2 = 0.5,
            // midway between keys 1 and 2.
            const f32 t = static_cast<f32>(p.age) / static_cast<f32>(p.lifetime);
            const u32 k = static_cast<u32>(std::floor(t / step));
            // Rounding can bring t up to 1 near the end of a long life; there is no key after the
            // last, so the colour then stays as it was.
            if (k < keys - 1)
            {
                const f32 f = (t - static_cast<f32>(k) * step) * static_cast<f32>(keys - 1);
                p.color = core::CColorf(m_colorKeys[k + 1].blend(m_colorKeys[k], f));
            }
        }
        if (p.growLeft > 0.0f && p.growTotal > 0.0f)
        {
            // Uses the time left before this step is taken off: with 100 of 400 ms left the size
            // is 0.75 of the base. The step that uses up the time sets the full base size, so no
            // rounding remains.
            p.size = (1.0f - p.growLeft / p.growTotal) * p.baseSize;
            p.growLeft -= static_cast<f32>(elapsedMs);
            if (p.growLeft <= 0.0f)
            {
                p.size = p.baseSize;
            }
        }
        else
        {
            p.size += p.growth * dt;
        }
        ++i;
    }
}

void CParticleSystemNode::prepareMesh(u32 count)
{
    if (m_atlasTexture == nullptr)
    {
        return;
    }
    // Set on every update, while the buffers only grow: after a drop from 10 particles to 4 it is
    // 8 triangles and the spare quads stay for later.
    m_mesh->primitiveCount = 2 * count;
    const u32 vertexCount = m_mesh->getVertexCount();
    if (vertexCount >= 4 * count && m_mesh->getIndexCount() >= 6 * count)
    {
        return;
    }
    const core::CRect<f32>& uv = m_atlasTexture->uvRect;
    // Only the shortfall is added: for 10 particles and 24 vertices that is 10 - 6 = 4 quads, so
    // 16 vertices and 24 indices.
    const u32 quads = count - vertexCount / 4;
    core::CArray<video::SQuadVertex> vertices;
    core::CArray<u16> indices;
    vertices.setUsed(4 * quads);
    indices.setUsed(6 * quads);
    for (u32 q = 0; q < quads; ++q)
    {
        video::SQuadVertex* v = &vertices[4 * q];
        // The corners run round the quad from (x1, y1). updateTextureCoordinates and writeQuads
        // use the same order; changing one alone would twist or mirror the image.
        const f32 corners[4][2] = {{uv.x1, uv.y1}, {uv.x2, uv.y1}, {uv.x2, uv.y2}, {uv.x1, uv.y2}};
        for (int c = 0; c < 4; ++c)
        {
            v[c] = video::SQuadVertex();
            v[c].u = corners[c][0];
            v[c].v = corners[c][1];
        }
        // Indices relative to this run: the buffer shifts them by the vertices it already holds.
        const u16 first = static_cast<u16>(4 * q);
        const u16 quad[6] = {first, static_cast<u16>(first + 1), static_cast<u16>(first + 2),
                             first, static_cast<u16>(first + 2), static_cast<u16>(first + 3)};
        for (int k = 0; k < 6; ++k)
        {
            indices[6 * q + k] = quad[k];
        }
    }
    m_mesh->append(vertices.getData(), vertices.size(), indices.getData(), indices.size());
}

void CParticleSystemNode::updateTextureCoordinates()
{
    if (m_atlasTexture == nullptr)
    {
        return;
    }
    const core::CRect<f32>& uv = m_atlasTexture->uvRect;
    video::SQuadVertex* v = m_mesh->getVertices();
    // Quads already in the mesh keep the coordinates they were made with, so a new texture has to
    // be written into all of them, spare ones included.
    for (u32 i = 0; i + 3 < m_mesh->getVertexCount(); i += 4)
    {
        v[i].u = uv.x1;
        v[i].v = uv.y1;
        v[i + 1].u = uv.x2;
        v[i + 1].v = uv.y1;
        v[i + 2].u = uv.x2;
        v[i + 2].v = uv.y2;
        v[i + 3].u = uv.x1;
        v[i + 3].v = uv.y2;
    }
}

void CParticleSystemNode::writeQuads()
{
    // An atlas texture whose texture is gone (the driver was lost) sizes nothing; it is not drawn
    // either, so the quads wait for the next update with a texture.
    if (!hasDrawableTexture())
    {
        return;
    }
    const core::CDimension2d& source = m_atlasTexture->texture->getTexture()->getSourceSize();
    const core::CRect<f32>& uv = m_atlasTexture->uvRect;
    // The frame's size in source pixels: u from 0.25 to 0.5 of a texture 256 wide gives 64.
    const f32 frameWidth = (uv.x2 - uv.x1) * static_cast<f32>(source.width);
    const f32 frameHeight = (uv.y2 - uv.y1) * static_cast<f32>(source.height);
    const core::CColor tint = getAbsoluteColor();
    video::SQuadVertex* v = m_mesh->getVertices();
    for (u32 i = 0; i < m_particles.size(); ++i, v += 4)
    {
        const SParticle& p = m_particles[i];
        // Half extents, as the quad is centred on the particle: a 64 pixel frame at size 0.5 gives
        // 16 to each side.
        const f32 hw = frameWidth * p.size * 0.5f;
        const f32 hh = frameHeight * p.size * 0.5f;
        const s32 angle = truncatedDegrees(p.rotation);
        const u32 color = p.color.toColor().modulate(tint).color;
        core::CVector2d a(-hw, -hh);
        core::CVector2d b(hw, -hh);
        a.rotateByDegrees(angle);
        b.rotateByDegrees(angle);
        // Opposite corners mirror each other through the centre, so rotating a and b is enough and
        // the other two corners subtract them.
        v[0].x = p.x + a.x;
        v[0].y = p.y + a.y;
        v[1].x = p.x + b.x;
        v[1].y = p.y + b.y;
        v[2].x = p.x - a.x;
        v[2].y = p.y - a.y;
        v[3].x = p.x - b.x;
        v[3].y = p.y - b.y;
        for (int c = 0; c < 4; ++c)
        {
            v[c].color = color;
        }
    }
}

void CParticleSystemNode::render(video::IVideoDriver* driver, void*)
{
    if (driver == nullptr)
    {
        return;
    }
    // Sends out the quads collected so far, so they are drawn under the state they were meant for
    // and before these particles.
    if (video::CQuadBatcher* batcher = driver->getQuadBatcher())
    {
        batcher->flush();
    }
    if (m_global)
    {
        const CBaseNode* parent = findGlobalParent();
        // Must match the space getEmissionOrigin places particles in: the named ancestor's, or the
        // world when there is none.
        driver->setTransform(video::ETS_WORLD, parent != nullptr ? parent->getAbsoluteTransformation()
                                                                 : core::identityMatrix());
    }
    else
    {
        core::CMatrix4 world = getAbsoluteTransformation();
        // The node's z serves as the depth of its render entry; the particles themselves are drawn
        // at z 0.
        world[14] = 0.0f;
        driver->setTransform(video::ETS_WORLD, world);
    }
    driver->setMaterial(m_material);
    driver->drawMesh(m_mesh);
    // Puts the world transform back to identity, so later drawing doesn't inherit the particle
    // space.
    driver->setTransform(video::ETS_WORLD, core::identityMatrix());
}

} // namespace krv::scene
