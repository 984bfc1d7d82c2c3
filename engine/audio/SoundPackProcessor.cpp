/*
 * Creates a sound pack for the key and lets it fill itself from the XML reader; the result is null
 * only when the allocation fails.
 */
#include "engine/audio/SoundPackProcessor.h"

#include <new>

#include "engine/audio/SoundPack.h"

namespace krv::content
{

IContentObject* CSoundPackProcessor::readContent(IContentManager&, io::IXmlDocumentReader& reader,
                                                 const SContentKey& key)
{
    sound::CSoundPack* pack = new (std::nothrow) sound::CSoundPack(key);
    if (pack != nullptr)
    {
        pack->readXml(&reader);
    }
    return pack;
}

} // namespace krv::content
