#include "engine/content/XmlContentProcessor.h"

#include "engine/content/ContentManager.h"
#include "engine/io/InputFile.h"
#include "engine/io/VirtualFileSystem.h"
#include "engine/io/XmlReader.h"

namespace krv::content
{

CXmlContentProcessor::CXmlContentProcessor(io::IVirtualFileSystem* fileSystem) : m_fileSystem(fileSystem)
{
    IReferenceCounted::addReferenceIfNotNull(m_fileSystem);
}

CXmlContentProcessor::~CXmlContentProcessor()
{
    safeDrop(m_fileSystem);
}

IContentObject* CXmlContentProcessor::load(IContentManager* manager, io::IInputFile* file,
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
    manager->pushDirectory(file->getFileName());
    IContentObject* object = readContent(*manager, *reader, key);
    manager->popDirectory();
    reader->release();
    return object;
}

bool CXmlContentProcessor::save(IContentManager*, IContentObject*, io::IOutputFile*, void*)
{
    return false;
}

} // namespace krv::content
