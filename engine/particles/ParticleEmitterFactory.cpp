/*
 * Maps class names to creator functions, entered once in the constructor; a new emitter class
 * becomes available to files by adding its name there.
 */
#include "engine/particles/ParticleEmitterFactory.h"

#include <new>

#include "engine/particles/PointEmitter.h"
#include "engine/particles/RectangleEmitter.h"

namespace krv::scene
{

namespace
{

template <class T>
CBaseEmitter* createEmitterOf(const content::SContentKey& key)
{
    // Gives null when the emitter can't be allocated, so callers of createEmitter see the same
    // result as for an unknown name.
    return new (std::nothrow) T(key);
}

} // namespace

CParticleEmitterFactory::CParticleEmitterFactory()
{
    m_creators.insert(core::CStringW(u"PointEmitter"), &createEmitterOf<CPointEmitter>);
    m_creators.insert(core::CStringW(u"RectangleEmitter"), &createEmitterOf<CRectangleEmitter>);
}

CBaseEmitter* CParticleEmitterFactory::createEmitter(const core::CStringW& className,
                                                     const content::SContentKey& key) const
{
    const auto* found = m_creators.findNode(className);
    return found != nullptr ? found->value(key) : nullptr;
}

} // namespace krv::scene
