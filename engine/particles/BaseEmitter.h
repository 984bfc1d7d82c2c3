#pragma once

#include "engine/content/ContentObject.h"
#include "engine/core/Array.h"
#include "engine/core/Color.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/core/Vector2d.h"
#include "engine/particles/Particle.h"
#include "engine/properties/PropertyAccessor.h"
#include "engine/properties/SerializableObject.h"
#include "engine/scene/Task.h"

namespace krv::io
{
class IXmlDocumentReader;
} // namespace krv::io

namespace krv::scene
{

// Decides where, how often and with which start values particles are born: content of type
// 'pemt', read from an emitter description, and a task that appends particles to the pool of the
// particle system using it. Each system runs its own copy; the copy in the content cache never
// runs. The base emitter holds the settings every emitter has and emits nothing.
class CBaseEmitter : public IObjectWithProperties,
                     public io::ISerializableObject,
                     public content::IContentObject,
                     public core::ITask
{
public:
    static constexpr u32 CONTENT_TYPE = content::ECT_PARTICLE_EMITTER;
    static s32 staticTypeId() { return 0; }

    // The defaults; not scheduled, no pool.
    explicit CBaseEmitter(const content::SContentKey& key);
    ~CBaseEmitter() override;
    CBaseEmitter(const CBaseEmitter&) = delete;
    CBaseEmitter& operator=(const CBaseEmitter&) = delete;

    // "Name", "PPSRange", "LifeTimeRange"; the classes append their own.
    const PropertyAccessorTable& getPropertyAccessors() const override;
    virtual const core::CStringW& getClassName() const;
    virtual const core::CStringW& getTypeName() const { return getClassName(); }
    virtual s32 getTypeId() const { return staticTypeId(); }
    // The class's own id, and 0.
    virtual bool isKindOf(s32 typeId) const { return typeId == staticTypeId(); }

    // Moves the task to the scheduler (null only detaches); always true.
    bool attachToScheduler(core::ITaskScheduler* scheduler);
    void detachFromScheduler() { detach(); }

    // The settings every emitter has: Name, the rate and lifetime ranges and the colour keys.
    void copyBaseFrom(const CBaseEmitter& source);
    // Every setting of the class (never the position, the pool or emission time not yet spent).
    virtual void copyFrom(const CBaseEmitter& source) { copyBaseFrom(source); }

    // Reads the "ParticleEmitter" element the reader stands on, up to its end: the colour keys are
    // emptied, then each "Properties" element in it is applied in turn. A self-closing element
    // holds nothing to read.
    void readXml(io::IXmlDocumentReader* reader);

    // Writes every property of the table under its file key, and the colour keys.
    void serialize(CPropertyCollection* collection) override;
    // Takes the keys present: the common ones first, "ColorsRange" (whose colours are appended to
    // the colour keys), then the class's in the order of its table.
    void deserialize(CPropertyCollection* collection) override;

    // A new emitter of the same class and key with every setting copied.
    content::IContentObject* cloneAsContent() override;
    u32 getContentType() const override { return CONTENT_TYPE; }

    // The emission step. The base emitter emits nothing.
    bool execute(u32 elapsedMs) override { return true; }

    const core::CString& getName() const { return m_name; }
    void setName(const core::CString& name) { m_name = name; }
    const core::CVector2d& getPosition() const { return m_position; }
    void setPosition(f32 x, f32 y) { m_position = core::CVector2d(x, y); }
    const core::CVector2d& getPPSRange() const { return m_ppsRange; }
    void setPPSRange(const core::CVector2d& range) { m_ppsRange = range; }
    const core::CVector2d& getLifeTimeRange() const { return m_lifeTimeRange; }
    void setLifeTimeRange(const core::CVector2d& range) { m_lifeTimeRange = range; }
    // The colour keys over a particle's life.
    const core::CArray<core::CColor>& getColors() const { return m_colors; }
    // Replaces the keys with the colours of a text of hexadecimal values joined by ';' (an empty
    // item is the colour 0).
    void setColors(const core::CString& text);
    // Appends the colours of such a text to the keys.
    void appendColors(const core::CString& text);

    // Where particles go; not owned. Its reserved storage is the most it may hold.
    void setParticlePool(ParticlePool* pool) { m_pool = pool; }
    ParticlePool* getParticlePool() const { return m_pool; }

protected:
    // A new emitter of this class with the key and the defaults.
    virtual CBaseEmitter* createEmpty(const content::SContentKey& key) const { return new CBaseEmitter(key); }

private:
    static void setNameProperty(IObjectWithProperties* object, const CPropertyDataPtr& value);
    static CPropertyDataPtr getNameProperty(const IObjectWithProperties* object);

    core::CString m_name;
    core::CVector2d m_position;
    core::CVector2d m_ppsRange{10.0f, 10.0f};
    core::CVector2d m_lifeTimeRange{2000.0f, 3000.0f};
    core::CArray<core::CColor> m_colors;
    ParticlePool* m_pool = nullptr;
};

} // namespace krv::scene
