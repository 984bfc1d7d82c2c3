/*
 * Carries atlas texture collections between their XML form and memory. Loading builds a collection
 * for the requested key and lets it fill itself from the reader; saving has the collection write
 * itself through an XML writer created on the output file.
 */
#include "engine/ui/AtlasTextureCollectionProcessor.h"

#include <new>

#include "engine/io/VirtualFileSystem.h"
#include "engine/io/XmlWriter.h"
#include "engine/ui/AtlasTextureCollection.h"

namespace krv::content
{

IContentObject* CAtlasTextureCollectionProcessor::readContent(IContentManager&,
                                                              io::IXmlDocumentReader& reader,
                                                              const SContentKey& key)
{
    // The nothrow form turns a failed allocation into a null result for the caller instead of an
    // exception.
    CAtlasTextureCollection* collection = new (std::nothrow) CAtlasTextureCollection(key);
    if (collection != nullptr)
    {
        collection->read(&reader);
    }
    return collection;
}

bool CAtlasTextureCollectionProcessor::save(IContentManager*, IContentObject* object, io::IOutputFile* file,
                                            void*)
{
    io::IVirtualFileSystem* fileSystem = getFileSystem();
    // The type must match before the static_cast below, which checks nothing itself.
    if (object == nullptr || object->getContentType() != ECT_ATLAS_COLLECTION || file == nullptr ||
        fileSystem == nullptr)
    {
        return false;
    }
    io::IXmlDocumentWriter* writer = fileSystem->createXmlWriter(file);
    if (writer == nullptr)
    {
        return false;
    }
    static_cast<CAtlasTextureCollection*>(object)->write(writer);
    writer->release();
    return true;
}

} // namespace krv::content
