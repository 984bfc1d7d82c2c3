/*
 * Creates a collection under the requested key, fills it from the reader and hands its creation
 * reference to the caller; a document without usable emitters gives an empty collection, not null.
 */
#include "engine/particles/ParticleCollectionProcessor.h"

#include "engine/particles/ParticleCollection.h"

namespace krv::scene
{

content::IContentObject* CParticleCollectionProcessor::readContent(content::IContentManager&,
                                                                   io::IXmlDocumentReader& reader,
                                                                   const content::SContentKey& key)
{
    CParticleCollection* collection = new CParticleCollection(key);
    collection->readXml(&reader);
    return collection;
}

} // namespace krv::scene
