#include "engine/content/XmlContentProcessor.h"

#include "engine/core/Logger.h"
#include "engine/io/XmlRootWatch.h"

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
    io::IXmlDocumentReader* document = m_fileSystem->createXmlReader(file);
    if (document == nullptr)
    {
        return nullptr;
    }
    const core::CStringW rootName = getRootElement();
    // Watched for the damage the reading passes over; what the processor made of the document
    // stays its result (a pack without its root is an empty pack), the damage is reported by name.
    // The document shows the watch every node, so the content is read from the document itself.
    io::CXmlRootWatch* watch = new io::CXmlRootWatch(document, rootName);
    manager->pushDirectory(file->getFileName());
    IContentObject* object = readContent(*manager, *document, key);
    manager->popDirectory();
    const io::EXmlDocumentState state = rootName.empty() ? io::XDS_COMPLETE : watch->finish();
    watch->release();
    document->release();
    if (state != io::XDS_COMPLETE)
    {
        core::CStringW text(u"Content file \"");
        text += file->getFileName();
        text += u"\" ";
        text += core::CStringW(io::describeXmlDocumentState(state, rootName));
        if (object != nullptr)
        {
            text += state == io::XDS_UNCLOSED ? u"; only what comes before the cut is read"
                                              : u"; nothing of it is read";
        }
        core::CLogger::instance()->log(text, core::LogWarning);
    }
    return object;
}

bool CXmlContentProcessor::save(IContentManager*, IContentObject*, io::IOutputFile*, void*)
{
    return false;
}

} // namespace krv::content
