#include "engine/particles/ParticleEmitterProcessor.h"

#include "engine/content/ContentManager.h"
#include "engine/core/EngineServices.h"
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
    while (reader.read())
    {
        if (reader.getNodeName() != emitterElement)
        {
            continue;
        }
        if (reader.getNodeType() == io::XNT_ELEMENT_END)
        {
            break;
        }
        if (reader.getNodeType() != io::XNT_ELEMENT)
        {
            continue;
        }
        CBaseEmitter* emitter = factory->createEmitter(reader.getAttributeValue(typeAttribute), key);
        if (emitter == nullptr)
        {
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
