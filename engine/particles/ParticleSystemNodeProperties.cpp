/*
 * Moves a particle node's settings in and out in two ways: accessors that reach one property of a
 * live node, and serialize and deserialize, which pass the whole set through a collection. Both
 * decode values with the same helpers and mostly end in the same public setters, so a side effect
 * added to a setter shows up in both. The atlas texture has two names, AtlasTexture in the table
 * and ParticleTexture in a collection. Settings at their defaults are not written, and a missing
 * entry changes nothing on reading, so a collection restores the saved state only in a node that
 * still has its defaults.
 */
#include "engine/particles/ParticleSystemNode.h"
#include "engine/properties/PropertyCollection.h"
#include "engine/properties/PropertyFactory.h"
#include "engine/video/AtlasTexture.h"
#include "engine/video/PropertyDataAtlasTexture.h"

// The particle system's property table (run-time access by name) and its form in scene files.
// A value of the wrong type sets the neutral value: false, 0 or no atlas texture.

namespace krv::scene
{

namespace
{

CParticleSystemNode* particles(IObjectWithProperties* object)
{
    // The casts are unchecked: the object must really be a CParticleSystemNode, which holds when
    // the accessors come from that object's own table. The step through CBaseNode names the base
    // path, since the node also derives from ITask.
    return static_cast<CParticleSystemNode*>(static_cast<CBaseNode*>(object));
}

const CParticleSystemNode* particles(const IObjectWithProperties* object)
{
    return static_cast<const CParticleSystemNode*>(static_cast<const CBaseNode*>(object));
}

SAtlasTexture* atlasTextureOf(const CPropertyDataPtr& value)
{
    const CPropertyDataAtlasTexture* typed = propertyCast<CPropertyDataAtlasTexture>(value);
    // Null stands both for a value of another type and for a stored null texture; the callers do
    // not tell them apart.
    return typed != nullptr ? typed->getValue() : nullptr;
}

} // namespace

const PropertyAccessorTable& CParticleSystemNode::getPropertyAccessors() const
{
    // Built at the first call and then shared by every node, so entries must not depend on one
    // node's state. The base table goes in first, which keeps the inherited properties reachable
    // by name.
    static const PropertyAccessorTable table = buildPropertyAccessors(
        CBaseNode::getPropertyAccessors(),
        {
            {"EmitterName", &setEmitterNameProperty, &getEmitterNameProperty},
            {"AtlasTexture", &setAtlasTextureProperty, &getAtlasTextureProperty},
            {"AdditiveBlending", &setAdditiveBlendingProperty, &getAdditiveBlendingProperty},
            {"Enabled", &setEnabledProperty, &getEnabledProperty},
            {"EmitterEnabled", &setEmitterEnabledProperty, &getEmitterEnabledProperty},
            {"PregenTime", &setPregenTimeProperty, &getPregenTimeProperty},
            {"Global", &setGlobalProperty, &getGlobalProperty},
            {"GlobalParentName", &setGlobalParentNameProperty, &getGlobalParentNameProperty},
        });
    return table;
}

void CParticleSystemNode::setEmitterNameProperty(IObjectWithProperties* object, const CPropertyDataPtr& value)
{
    // Goes through the full setter, so writing this property replaces the node's emitter with a
    // new copy, or leaves it without one.
    particles(object)->setEmitterName(getPropertyTextW(value));
}

CPropertyDataPtr CParticleSystemNode::getEmitterNameProperty(const IObjectWithProperties* object)
{
    return makePropertyData(particles(object)->getEmitterName());
}

void CParticleSystemNode::setAtlasTextureProperty(IObjectWithProperties* object,
                                                  const CPropertyDataPtr& value)
{
    // The setter also updates the material and the texture coordinates, which a plain write to
    // m_atlasTexture would leave showing the old frame.
    particles(object)->setAtlasTexture(atlasTextureOf(value));
}

CPropertyDataPtr CParticleSystemNode::getAtlasTextureProperty(const IObjectWithProperties* object)
{
    return makePropertyData(particles(object)->m_atlasTexture);
}

void CParticleSystemNode::setAdditiveBlendingProperty(IObjectWithProperties* object,
                                                      const CPropertyDataPtr& value)
{
    particles(object)->setAdditiveBlending(getPropertyBool(value));
}

CPropertyDataPtr CParticleSystemNode::getAdditiveBlendingProperty(const IObjectWithProperties* object)
{
    // Read back from the material, the only place where the flag is kept.
    return makePropertyData(particles(object)->getAdditiveBlending());
}

void CParticleSystemNode::setEnabledProperty(IObjectWithProperties* object, const CPropertyDataPtr& value)
{
    particles(object)->setEnabled(getPropertyBool(value));
}

CPropertyDataPtr CParticleSystemNode::getEnabledProperty(const IObjectWithProperties* object)
{
    return makePropertyData(particles(object)->m_enabled);
}

void CParticleSystemNode::setEmitterEnabledProperty(IObjectWithProperties* object,
                                                    const CPropertyDataPtr& value)
{
    particles(object)->setEmitterEnabled(getPropertyBool(value));
}

CPropertyDataPtr CParticleSystemNode::getEmitterEnabledProperty(const IObjectWithProperties* object)
{
    return makePropertyData(particles(object)->m_emitterEnabled);
}

void CParticleSystemNode::setPregenTimeProperty(IObjectWithProperties* object, const CPropertyDataPtr& value)
{
    // Writing the property also refills the part still to run, so even setting the same value
    // again makes the node pregenerate once more.
    particles(object)->setPregenTime(getPropertyInt(value));
}

CPropertyDataPtr CParticleSystemNode::getPregenTimeProperty(const IObjectWithProperties* object)
{
    // The configured time, not what is left of it: a node set to 6000 still reports 6000 after its
    // pregeneration has run.
    return makePropertyData(particles(object)->m_pregenTime);
}

void CParticleSystemNode::setGlobalProperty(IObjectWithProperties* object, const CPropertyDataPtr& value)
{
    particles(object)->m_global = getPropertyBool(value);
}

CPropertyDataPtr CParticleSystemNode::getGlobalProperty(const IObjectWithProperties* object)
{
    return makePropertyData(particles(object)->m_global);
}

void CParticleSystemNode::setGlobalParentNameProperty(IObjectWithProperties* object,
                                                      const CPropertyDataPtr& value)
{
    particles(object)->setGlobalParentName(getPropertyNameId(value));
}

CPropertyDataPtr CParticleSystemNode::getGlobalParentNameProperty(const IObjectWithProperties* object)
{
    return makePropertyData(particles(object)->m_globalParentName);
}

void CParticleSystemNode::serialize(CPropertyCollection* collection)
{
    // The base part comes before the null check, so CBaseNode gets the call even without a
    // collection.
    CBaseNode::serialize(collection);
    if (collection == nullptr)
    {
        return;
    }
    if (m_emitter != nullptr)
    {
        // Only the reference to the emitter is stored. Ranges changed on the node's own copy are
        // not part of the collection and are gone after a reload.
        collection->setStringW("EmitterName", getEmitterName());
    }
    if (m_atlasTexture != nullptr)
    {
        collection->setAtlasTexture("ParticleTexture", m_atlasTexture);
    }
    if (getAdditiveBlending())
    {
        collection->setBool("AdditiveBlending", true);
    }
    // Both enabled flags start as true, so here it is false that has to be written; the blending
    // and global flags start as false and are written when true.
    if (!m_enabled)
    {
        collection->setBool("Enabled", false);
    }
    if (!m_emitterEnabled)
    {
        collection->setBool("EmitterEnabled", false);
    }
    if (m_pregenTime != 0)
    {
        // The full time is saved rather than m_pregenLeft, so a loaded node runs its pregeneration
        // from the beginning.
        collection->setInt("PregenTime", m_pregenTime);
    }
    if (m_global)
    {
        collection->setBool("Global", true);
    }
    // An id of -1 counts as no name. It is left out, and a fresh node then keeps its default.
    if (m_globalParentName.getId() != -1)
    {
        collection->set("GlobalParentName", makePropertyData(m_globalParentName));
    }
}

void CParticleSystemNode::deserialize(CPropertyCollection* collection)
{
    CBaseNode::deserialize(collection);
    if (collection == nullptr)
    {
        return;
    }
    // A missing entry gives an empty pointer and skips the setter. An entry that is present but of
    // the wrong type still reaches it, with the neutral value.
    if (CPropertyDataPtr value = collection->get("ParticleTexture"))
    {
        setAtlasTexture(atlasTextureOf(value));
    }
    if (CPropertyDataPtr value = collection->get("AdditiveBlending"))
    {
        setAdditiveBlending(getPropertyBool(value));
    }
    if (CPropertyDataPtr value = collection->get("Enabled"))
    {
        setEnabled(getPropertyBool(value));
    }
    if (CPropertyDataPtr value = collection->get("EmitterEnabled"))
    {
        setEmitterEnabled(getPropertyBool(value));
    }
    if (CPropertyDataPtr value = collection->get("PregenTime"))
    {
        // Sets the remaining time as well, which is what makes the loaded node pregenerate at a
        // later collection.
        setPregenTime(getPropertyInt(value));
    }
    if (CPropertyDataPtr value = collection->get("Global"))
    {
        m_global = getPropertyBool(value);
    }
    if (CPropertyDataPtr value = collection->get("GlobalParentName"))
    {
        setGlobalParentName(getPropertyNameId(value));
    }
    // Last: the emitter's task is attached by the first collection, not while reading.
    if (CPropertyDataPtr value = collection->get("EmitterName"))
    {
        setEmitterName(getPropertyTextW(value));
    }
}

} // namespace krv::scene
