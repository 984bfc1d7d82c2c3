/*
 * Reads a document of emitter descriptions into a map from name to emitter. The factory makes an
 * emitter for each element, the emitter reads its own content from the shared reader, and a named
 * one is offered to both the content cache and the map. The map owns one reference on each emitter
 * it holds, taken in readXml and given back in clear, which both a new reading and the destructor
 * go through.
 */
#include "engine/particles/ParticleCollection.h"

#include "engine/content/ContentManager.h"
#include "engine/core/EngineServices.h"
#include "engine/io/XmlReader.h"
#include "engine/particles/BaseEmitter.h"
#include "engine/particles/ParticleEmitterFactory.h"

namespace krv::scene
{

CParticleCollection::CParticleCollection(const content::SContentKey& key) : content::IContentObject(key)
{
    contentFlags = content::ECOF_UNCACHED;
}

CParticleCollection::~CParticleCollection()
{
    clear();
}

const core::CStringW& CParticleCollection::getClassName() const
{
    static const core::CStringW name(u"ParticleCollection");
    return name;
}

void CParticleCollection::clear()
{
    for (auto it = m_emitters.begin(); it != m_emitters.end(); ++it)
    {
        it.getNode()->value->release();
    }
    m_emitters.clear();
}

CBaseEmitter* CParticleCollection::getEmitter(const core::CString& name) const
{
    const auto* found = m_emitters.findNode(name);
    return found != nullptr ? found->value : nullptr;
}

void CParticleCollection::readXml(io::IXmlDocumentReader* reader)
{
    // The emitters of an earlier reading go even when the check below stops the new one.
    clear();
    content::CContentManager* manager = contentKey.contentManager;
    if (manager == nullptr || reader == nullptr)
    {
        return;
    }
    static const core::CStringW emitterElement(u"ParticleEmitter");
    static const core::CStringW collectionElement(u"ParticleCollection");
    static const core::CStringW typeAttribute(u"Type");
    const CParticleEmitterFactory* factory = CEngineServices::instance().getParticleEmitterFactory();
    while (reader->read())
    {
        const io::EXmlNodeType type = reader->getNodeType();
        if (type == io::XNT_ELEMENT_END && reader->getNodeName() == collectionElement)
        {
            break;
        }
        if (type != io::XNT_ELEMENT || reader->getNodeName() != emitterElement || factory == nullptr)
        {
            continue;
        }
        // An unknown class passes the description over: none of its inner elements is one this
        // loop acts on.
        CBaseEmitter* emitter = factory->createEmitter(reader->getAttributeValue(typeAttribute),
                                                       content::SContentKey(manager, core::CStringW()));
        if (emitter == nullptr)
        {
            continue;
        }
        // Moves the shared reader to the emitter's own end element, so the loop goes on with the
        // next sibling.
        emitter->readXml(reader);
        if (emitter->getName().length() != 0)
        {
            manager->addToCache(content::SContentKey(manager, core::CStringW(emitter->getName())), emitter);
            // A second emitter of the same Name is not inserted and gets no reference for the map.
            // The release below gives up the creation reference in either case.
            if (m_emitters.insert(emitter->getName(), emitter).inserted)
            {
                emitter->addReference();
            }
        }
        emitter->release();
    }
}

} // namespace krv::scene
