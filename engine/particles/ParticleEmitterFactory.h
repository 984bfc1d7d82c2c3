#pragma once

#include "engine/content/ContentKey.h"
#include "engine/core/EventHandler.h"
#include "engine/core/Map.h"
#include "engine/core/String.h"

namespace krv::scene
{

class CBaseEmitter;

// Makes emitters by class name: "PointEmitter" and "RectangleEmitter". The base emitter is not
// registered, so it never comes out of a file. The engine services own the one factory.
class CParticleEmitterFactory : public IEventHandler
{
public:
    using FEmitterCreator = CBaseEmitter* (*)(const content::SContentKey& key);

    CParticleEmitterFactory();
    ~CParticleEmitterFactory() override = default;
    CParticleEmitterFactory(const CParticleEmitterFactory&) = delete;
    CParticleEmitterFactory& operator=(const CParticleEmitterFactory&) = delete;

    // A new emitter with one reference for the caller; null for a name not registered (the
    // comparison is exact, case included).
    CBaseEmitter* createEmitter(const core::CStringW& className, const content::SContentKey& key) const;

private:
    core::CMap<core::CStringW, FEmitterCreator> m_creators;
};

} // namespace krv::scene
