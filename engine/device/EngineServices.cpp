// The engine services are built here, at the top of the engine, where every subsystem whose
// services the table holds is visible; the core keeps only the table itself.
#include "engine/core/EngineServices.h"

#include "engine/audio/PropertyDataSound.h"
#include "engine/audio/SoundDecoderRegistry.h"
#include "engine/content/Dictionary.h"
#include "engine/core/NamedObjectRegistry.h"
#include "engine/core/Random.h"
#include "engine/device/DeviceLink.h"
#include "engine/particles/ParticleEmitterFactory.h"
#include "engine/properties/PropertyFactory.h"
#include "engine/scene/NodeFactory.h"
#include "engine/ui/PropertyDataFont.h"
#include "engine/video/ImageCodecRegistry.h"
#include "engine/video/PropertyDataAtlasTexture.h"

namespace krv
{

CEngineServices& CEngineServices::instance()
{
    static CEngineServices services;
    return services;
}

CEngineServices::CEngineServices()
{
    // Each service starts with the one reference this object owns.
    m_propertyFactory = new CPropertyDataFactory();
    // The content-backed property types, each from the subsystem that holds its content.
    registerPropertyDataFont(*m_propertyFactory);
    registerPropertyDataAtlasTexture(*m_propertyFactory);
    registerPropertyDataSound(*m_propertyFactory);
    m_soundDecoderRegistry = new CSoundDecoderRegistry();
    m_dictionary = new CDictionary();
    m_namedObjectRegistry = new CNamedObjectRegistry();
    m_imageCodecRegistry = new CImageCodecRegistry();
    m_nodeFactory = new scene::CNodeFactory();
    m_particleEmitterFactory = new scene::CParticleEmitterFactory();
    m_randomGenerator = new core::CRandomGenerator();

    // The running device's parts, for the layers below the device. Nothing of it is destroyed at
    // exit, so whatever still asks it then is answered.
    static CDeviceLink deviceLink;
    m_deviceLink = &deviceLink;
    m_taskSchedulerSource = &deviceLink;
    m_pointerPosition = &deviceLink;
}

CEngineServices::~CEngineServices()
{
    // A service someone else still holds lives on until its last release.
    safeDrop(m_propertyFactory);
    safeDrop(m_soundDecoderRegistry);
    safeDrop(m_dictionary);
    safeDrop(m_namedObjectRegistry);
    safeDrop(m_imageCodecRegistry);
    safeDrop(m_nodeFactory);
    safeDrop(m_particleEmitterFactory);
    safeDrop(m_randomGenerator);
}

} // namespace krv
