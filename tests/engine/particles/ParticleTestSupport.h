#pragma once

// What the particle tests share: the engine's random generator seeded for each test, emitters
// read from XML text, and a content manager over files held in memory with the particle system's
// processors and node class registered.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/content/ContentManager.h"
#include "engine/content/ContentProcessorsManager.h"
#include "engine/core/EngineServices.h"
#include "engine/core/Random.h"
#include "engine/device/EngineContentProcessors.h"
#include "engine/io/MemoryFile.h"
#include "engine/io/XmlReader.h"
#include "engine/particles/BaseEmitter.h"
#include "engine/particles/ParticleRegistration.h"
#include "engine/scene/NodeFactory.h"
#include "tests/support/MemoryFileSystem.h"

namespace krv::test
{

inline core::CRandomGenerator& engineRandom()
{
    return *CEngineServices::instance().getRandomGenerator();
}

// A "<type Name=... Value=.../>" property element.
inline std::string property(const char* type, const char* name, const char* value)
{
    return std::string("<") + type + " Name=\"" + name + "\" Value=\"" + value + "\"/>";
}

inline std::string range(const char* name, const char* value)
{
    return property("vector2d", name, value);
}

// One emitter description with the property elements inside one "Properties" element.
inline std::string emitterXml(const char* type, const std::string& properties)
{
    return std::string("<ParticleEmitter Type=\"") + type + "\"><Properties>" + properties +
           "</Properties></ParticleEmitter>";
}

inline io::CXmlDocumentReader* readerOver(const std::string& text)
{
    u8* bytes = new u8[text.size() + 1];
    std::memcpy(bytes, text.data(), text.size());
    io::CMemoryFile* file =
        new io::CMemoryFile(bytes, static_cast<s32>(text.size()), core::CStringW(u"t"), true);
    io::CXmlDocumentReader* reader = new io::CXmlDocumentReader(file);
    static_cast<io::IInputFile*>(file)->release();
    return reader;
}

// Lets the emitter read the first "ParticleEmitter" element of the text; returns the reader,
// positioned after it, for the caller to release.
inline io::CXmlDocumentReader* readInto(scene::CBaseEmitter& emitter, const std::string& text)
{
    io::CXmlDocumentReader* reader = readerOver(text);
    while (reader->read())
    {
        if (reader->getNodeType() == io::XNT_ELEMENT &&
            reader->getNodeName() == core::CStringW(u"ParticleEmitter"))
        {
            emitter.readXml(reader);
            break;
        }
    }
    return reader;
}

inline void readFrom(scene::CBaseEmitter& emitter, const std::string& text)
{
    readInto(emitter, text)->release();
}

// Every test starts from the same random numbers: seeding sets only one of the two carry words,
// so the generator is first made afresh.
class SeededTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        engineRandom() = core::CRandomGenerator();
        engineRandom().seed(SEED);
    }
    static constexpr u32 SEED = 1234;
};

class ParticleContentTest : public SeededTest
{
protected:
    void SetUp() override
    {
        SeededTest::SetUp();
        fileSystem = new CMemoryFileSystem();
        factory = new scene::CNodeFactory();
        scene::registerParticleNodeClasses(factory);
        processors = new content::CContentProcessorsManager();
        registerEngineContentProcessors(*processors, nullptr, nullptr, fileSystem, factory);
        manager = new content::CContentManager(nullptr, fileSystem, processors);
    }

    void TearDown() override
    {
        manager->release();
        processors->release();
        factory->release();
        fileSystem->release();
    }

    content::SContentKey key(const char16_t* path) const
    {
        return content::SContentKey(manager, core::CStringW(path));
    }

    // The emitter the content manager hands out for the path; the caller owns it.
    scene::CBaseEmitter* loadEmitter(const char16_t* path)
    {
        content::IContentObject* object =
            manager->getContent(content::ECT_PARTICLE_EMITTER, core::CStringW(path), true);
        auto* emitter = dynamic_cast<scene::CBaseEmitter*>(object);
        if (emitter == nullptr && object != nullptr)
            object->release();
        return emitter;
    }

    scene::CBaseEmitter* cachedEmitter(const char16_t* name)
    {
        return dynamic_cast<scene::CBaseEmitter*>(
            manager->findCached(content::ECT_PARTICLE_EMITTER, key(name)));
    }

    CMemoryFileSystem* fileSystem = nullptr;
    scene::CNodeFactory* factory = nullptr;
    content::CContentProcessorsManager* processors = nullptr;
    content::CContentManager* manager = nullptr;
};

} // namespace krv::test
