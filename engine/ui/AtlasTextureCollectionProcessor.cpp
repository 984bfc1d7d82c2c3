#include "engine/ui/AtlasTextureCollectionProcessor.h"

#include <new>

#include "engine/content/ContentManager.h"
#include "engine/io/InputFile.h"
#include "engine/io/VirtualFileSystem.h"
#include "engine/io/XmlReader.h"
#include "engine/io/XmlWriter.h"
#include "engine/ui/AtlasTextureCollection.h"

namespace krv::content
{

CAtlasTextureCollectionProcessor::CAtlasTextureCollectionProcessor(io::IVirtualFileSystem* fileSystem)
    : m_fileSystem(fileSystem)
{
    IReferenceCounted::addReferenceIfNotNull(m_fileSystem);
}

CAtlasTextureCollectionProcessor::~CAtlasTextureCollectionProcessor()
{
    safeDrop(m_fileSystem);
}

IContentObject* CAtlasTextureCollectionProcessor::load(IContentManager* manager, io::IInputFile* file,
                                                       const SContentKey& key)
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
    CAtlasTextureCollection* collection = new (std::nothrow) CAtlasTextureCollection(key);
    if (collection != nullptr)
    {
        manager->pushDirectory(file->getFileName());
        collection->read(reader);
        manager->popDirectory();
    }
    reader->release();
    return collection;
}

bool CAtlasTextureCollectionProcessor::save(IContentManager*, IContentObject* object, io::IOutputFile* file,
                                            void*)
{
    if (object == nullptr || object->getContentType() != ECT_ATLAS_COLLECTION || file == nullptr ||
        m_fileSystem == nullptr)
    {
        return false;
    }
    io::IXmlDocumentWriter* writer = m_fileSystem->createXmlWriter(file);
    if (writer == nullptr)
    {
        return false;
    }
    static_cast<CAtlasTextureCollection*>(object)->write(writer);
    writer->release();
    return true;
}

void CAtlasTextureCollectionProcessor::onContentEvent(CEvent*, CContentCacheMap&) {}

} // namespace krv::content
