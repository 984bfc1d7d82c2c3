#pragma once

#include "engine/core/Array.h"
#include "engine/core/Color.h"
#include "engine/core/NameRegistry.h"
#include "engine/core/Vector3d.h"
#include "engine/particles/Particle.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/Task.h"
#include "engine/video/Material.h"

namespace krv::video
{
class CRenderBuffer;
} // namespace krv::video

namespace krv::scene
{

class CBaseEmitter;
struct SAtlasTexture;

// Shows a particle effect: a pool of particles fed by the node's own copy of an emitter, advanced
// by the node as a task of its scene, and drawn as one mesh of rotated, tinted quads cut from one
// frame of an atlas texture. With Global the particles stay where they were born, in world space
// or in the space of the ancestor named GlobalParentName; otherwise they move with the node.
class CParticleSystemNode : public CBaseNode, public core::ITask
{
public:
    static s32 staticTypeId() { return 18; }
    static constexpr u32 DEFAULT_CAPACITY = 500;
    // Pregeneration runs ahead in steps of this many milliseconds...
    static constexpr s32 PREGEN_STEP_MS = 200;
    // ...and at most this many of them in one frame (a minute of simulation); the rest of a longer
    // PregenTime is not run, so that no value can stall the frame that collects the node.
    static constexpr s32 MAX_PREGEN_STEPS = 300;

    CParticleSystemNode(const content::SContentKey& key, CBaseNode* parent, CSceneManager* sceneManager);
    // Releases the mesh, the emitter (detached first) and the atlas texture.
    ~CParticleSystemNode() override;
    CParticleSystemNode(const CParticleSystemNode&) = delete;
    CParticleSystemNode& operator=(const CParticleSystemNode&) = delete;

    const PropertyAccessorTable& getPropertyAccessors() const override;
    CBaseNode* clone(CBaseNode* parent, CSceneManager* sceneManager) override;
    const core::CStringW& getClassName() const override;
    s32 getClassId() const override { return staticTypeId(); }
    bool isKindOf(s32 classId) const override
    {
        return classId == staticTypeId() || CBaseNode::isKindOf(classId);
    }

    // Attaches the tasks, runs the pregeneration and adds the node's entry while particles live.
    void collectRenderables(RenderList& list) override;
    void render(video::IVideoDriver* driver, void* context) override;
    // Particles never take the pointer.
    bool isHit(const core::CVector3d& point) const override { return false; }
    // The settings and a copy of the source's emitter; not its particles.
    void copyFrom(const CBaseNode* source, CSceneManager* sceneManager) override;

    void serialize(CPropertyCollection* collection) override;
    void deserialize(CPropertyCollection* collection) override;

    // The task's run: ages, moves and removes the particles and writes the mesh. False while there
    // are no particles or no atlas texture, which detaches the task until collection attaches it.
    bool execute(u32 elapsedMs) override { return update(elapsedMs); }
    bool update(u32 elapsedMs);

    // The emitter of the name: a cached emitter of exactly that name (one a collection or an
    // emitter file registered), else the emitter file at the path joined with the content
    // directory. The node takes a copy of its own, or none.
    void setEmitterName(const core::CStringW& path);
    // The emitter's file relative to the content directory, its Name when it has no file, or
    // empty without an emitter.
    core::CStringW getEmitterName() const;
    CBaseEmitter* getEmitter() const { return m_emitter; }

    void setEnabled(bool enabled);
    bool isEnabled() const { return m_enabled; }
    void setEmitterEnabled(bool enabled);
    bool isEmitterEnabled() const { return m_emitterEnabled; }
    // A null texture is kept and nothing else changes; otherwise its texture goes into the
    // material and the mesh's texture coordinates are rewritten.
    void setAtlasTexture(SAtlasTexture* texture);
    SAtlasTexture* getAtlasTexture() const { return m_atlasTexture; }
    void setAdditiveBlending(bool additive) { m_material.additiveBlend = additive ? 1 : 0; }
    bool getAdditiveBlending() const { return m_material.additiveBlend != 0; }
    // Also sets the part not yet run, so pregeneration runs again.
    void setPregenTime(s32 ms)
    {
        m_pregenTime = ms;
        m_pregenLeft = ms;
    }
    s32 getPregenTime() const { return m_pregenTime; }
    void setGlobal(bool global) { m_global = global; }
    bool isGlobal() const { return m_global; }
    void setGlobalParentName(core::CNameId name) { m_globalParentName = name; }
    core::CNameId getGlobalParentName() const { return m_globalParentName; }

    // Where the emitter puts new particles: the node's origin in the particle space.
    core::CVector3d getEmissionOrigin();
    // The nearest ancestor named GlobalParentName, or null: the space of global particles.
    const CBaseNode* findGlobalParent() const;

    const ParticlePool& getParticles() const { return m_particles; }
    ParticlePool& getParticles() { return m_particles; }
    const core::CArray<core::CColor>& getColorKeys() const { return m_colorKeys; }
    const video::SRenderMaterial& getMaterial() const { return m_material; }
    video::CRenderBuffer* getMesh() const { return m_mesh; }

private:
    core::ITaskScheduler* sceneScheduler() const;
    // Detaches and releases the emitter, which then no longer reaches the pool.
    void dropEmitter();
    // An atlas texture whose texture content holds a driver texture: one that can be drawn and
    // whose frame has a size. The texture is gone while the video driver is being replaced.
    bool hasDrawableTexture() const;
    // Four vertices and six indices for each of the count particles; the buffers only grow.
    void prepareMesh(u32 count);
    void updateTextureCoordinates();
    // The frame quads of every particle, when the atlas texture has a texture to size them by.
    void writeQuads();
    void ageParticles(u32 elapsedMs);

    static void setEmitterNameProperty(IObjectWithProperties* object, const CPropertyDataPtr& value);
    static CPropertyDataPtr getEmitterNameProperty(const IObjectWithProperties* object);
    static void setAtlasTextureProperty(IObjectWithProperties* object, const CPropertyDataPtr& value);
    static CPropertyDataPtr getAtlasTextureProperty(const IObjectWithProperties* object);
    static void setAdditiveBlendingProperty(IObjectWithProperties* object, const CPropertyDataPtr& value);
    static CPropertyDataPtr getAdditiveBlendingProperty(const IObjectWithProperties* object);
    static void setEnabledProperty(IObjectWithProperties* object, const CPropertyDataPtr& value);
    static CPropertyDataPtr getEnabledProperty(const IObjectWithProperties* object);
    static void setEmitterEnabledProperty(IObjectWithProperties* object, const CPropertyDataPtr& value);
    static CPropertyDataPtr getEmitterEnabledProperty(const IObjectWithProperties* object);
    static void setPregenTimeProperty(IObjectWithProperties* object, const CPropertyDataPtr& value);
    static CPropertyDataPtr getPregenTimeProperty(const IObjectWithProperties* object);
    static void setGlobalProperty(IObjectWithProperties* object, const CPropertyDataPtr& value);
    static CPropertyDataPtr getGlobalProperty(const IObjectWithProperties* object);
    static void setGlobalParentNameProperty(IObjectWithProperties* object, const CPropertyDataPtr& value);
    static CPropertyDataPtr getGlobalParentNameProperty(const IObjectWithProperties* object);

    SAtlasTexture* m_atlasTexture = nullptr;
    video::SRenderMaterial m_material;
    CBaseEmitter* m_emitter = nullptr;
    core::CArray<core::CColor> m_colorKeys;
    bool m_enabled = true;
    bool m_emitterEnabled = true;
    s32 m_pregenTime = 0;
    s32 m_pregenLeft = 0;
    bool m_global = false;
    core::CNameId m_globalParentName;
    u32 m_capacity = DEFAULT_CAPACITY;
    ParticlePool m_particles;
    video::CRenderBuffer* m_mesh = nullptr;
};

} // namespace krv::scene
