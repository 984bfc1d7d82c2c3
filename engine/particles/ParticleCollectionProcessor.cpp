#include "engine/particles/ParticleCollectionProcessor.h"

#include "engine/content/ContentManager.h"
#include "engine/io/InputFile.h"
#include "engine/io/VirtualFileSystem.h"
#include "engine/io/XmlReader.h"
#include "engine/particles/ParticleCollection.h"

namespace krv::scene
{

content::IContentObject* CParticleCollectionProcessor::load(content::IContentManager* manager,
                                                            io::IInputFile* file,
                                                            const content::SContentKey& key)
{
    if (manager == nullptr || file == nullptr || m_fileSystem == nullptr)
    {
        return nullptr;
    }
    io::IXmlDocumentReader* reader = m_fileSystem->createXmlReader(file);
    if (reader == nullptr)
    {
        return nullptr;
    }
    CParticleCollection* collection = new CParticleCollection(key);
    manager->pushDirectory(file->getFileName());
    collection->readXml(reader);
    manager->popDirectory();
    reader->release();
    return collection;
}

} // namespace krv::scene
