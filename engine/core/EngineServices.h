#pragma once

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
} // namespace scene

// The one object through which every subsystem reaches the engine-wide services. It owns one
// reference to each service; the getters hand out the pointer without adding one.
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
};

} // namespace krv
