#pragma once

#include "engine/core/DeviceLink.h"

namespace krv
{

class CDictionary;
class CImageCodecRegistry;
class CNamedObjectRegistry;
class CPropertyDataFactory;
class CSoundDecoderRegistry;

namespace core
{
class CRandomGenerator;
}

namespace scene
{
class CNodeFactory;
class CParticleEmitterFactory;
class IPointerPosition;
class ITaskSchedulerSource;
} // namespace scene

// The one object through which every subsystem reaches the engine-wide services. It owns one
// reference to each service; the getters hand out the pointer without adding one.
//
// Beside the services it hands the layers below the device what they need of the running device:
// its sound manager and timer, the task schedulers of the scenes and the pointer's position. The
// layers only name those needs (IDeviceLink here, the scene layer's own interfaces); the device
// layer, which sees every subsystem, builds this object and supplies them
// (engine/device/EngineServices.cpp).
class CEngineServices
{
public:
    // The services object, built on the first call and destroyed at exit.
    static CEngineServices& instance();

    CPropertyDataFactory* getPropertyFactory() const { return m_propertyFactory; }
    CDictionary* getDictionary() const { return m_dictionary; }
    CNamedObjectRegistry* getNamedObjectRegistry() const { return m_namedObjectRegistry; }
    CImageCodecRegistry* getImageCodecRegistry() const { return m_imageCodecRegistry; }
    scene::CNodeFactory* getNodeFactory() const { return m_nodeFactory; }
    scene::CParticleEmitterFactory* getParticleEmitterFactory() const { return m_particleEmitterFactory; }
    core::CRandomGenerator* getRandomGenerator() const { return m_randomGenerator; }
    CSoundDecoderRegistry* getSoundDecoderRegistry() const { return m_soundDecoderRegistry; }

    // The running device's parts, asked of the device at each call (see IDeviceLink).
    sound::CSoundManager* getSoundManager() const { return m_deviceLink->getSoundManager(); }
    core::CTimer* getTimer() const { return m_deviceLink->getTimer(); }
    scene::ITaskSchedulerSource* getTaskSchedulerSource() const { return m_taskSchedulerSource; }
    scene::IPointerPosition* getPointerPosition() const { return m_pointerPosition; }

    CEngineServices(const CEngineServices&) = delete;
    CEngineServices& operator=(const CEngineServices&) = delete;

private:
    CEngineServices();
    ~CEngineServices();

    // In the order of the services table. The constructor creates them and the destructor
    // releases them in the creation order, which differs from this order in one place: the sound
    // decoder registry comes second.
    CPropertyDataFactory* m_propertyFactory = nullptr;
    CDictionary* m_dictionary = nullptr;
    CNamedObjectRegistry* m_namedObjectRegistry = nullptr;
    CImageCodecRegistry* m_imageCodecRegistry = nullptr;
    scene::CNodeFactory* m_nodeFactory = nullptr;
    scene::CParticleEmitterFactory* m_particleEmitterFactory = nullptr;
    core::CRandomGenerator* m_randomGenerator = nullptr;
    CSoundDecoderRegistry* m_soundDecoderRegistry = nullptr;

    // Not owned: the device layer's one implementation, which lives as long as the program.
    IDeviceLink* m_deviceLink = nullptr;
    scene::ITaskSchedulerSource* m_taskSchedulerSource = nullptr;
    scene::IPointerPosition* m_pointerPosition = nullptr;
};

} // namespace krv
