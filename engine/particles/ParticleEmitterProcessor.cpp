#include "engine/particles/ParticleEmitterProcessor.h"

#include "engine/content/ContentManager.h"
#include "engine/core/EngineServices.h"
#include "engine/core/Logger.h"
#include "engine/io/XmlReader.h"
#include "engine/particles/BaseEmitter.h"
#include "engine/particles/ParticleEmitterFactory.h"

namespace krv::scene
{

content::IContentObject* CParticleEmitterProcessor::readContent(content::IContentManager& manager,
                                                                io::IXmlDocumentReader& reader,
                                                                const content::SContentKey& key)
{
    const CParticleEmitterFactory* factory = CEngineServices::instance().getParticleEmitterFactory();
    if (factory == nullptr)
    {
        return nullptr;
    }
    static const core::CStringW emitterElement(u"ParticleEmitter");
    static const core::CStringW typeAttribute(u"Type");
    CBaseEmitter* last = nullptr;
    // Every description of the document is read: a known emitter consumes its own end element, and
    // the end element of a description passed over is skipped like the rest of it.
    while (reader.read())
    {
        if (reader.getNodeType() != io::XNT_ELEMENT || reader.getNodeName() != emitterElement)
        {
            continue;
        }
        const core::CStringW type = reader.getAttributeValue(typeAttribute);
        CBaseEmitter* emitter = factory->createEmitter(type, key);
        if (emitter == nullptr)
        {
            core::CStringW line(u"Particle emitter type \"");
            line.append(type);
            line.append(u"\" is unknown, its description is passed over: ");
            line.append(key.getName());
            core::CLogger::instance()->log(line, core::LogWarning);
            continue;
        }
        emitter->readXml(&reader);
        if (emitter->getName().length() != 0)
        {
            manager.addToCache(content::SContentKey(key.contentManager, core::CStringW(emitter->getName())),
                               emitter);
        }
        // Only the last one is the file's content; an earlier one lives on in the cache if named.
        if (last != nullptr)
        {
            last->release();
        }
        last = emitter;
    }
    return last;
}

} // namespace krv::scene
