#include "engine/audio/SoundPackProcessor.h"

#include <new>

#include "engine/audio/SoundPack.h"
#include "engine/content/ContentManager.h"
#include "engine/io/InputFile.h"
#include "engine/io/VirtualFileSystem.h"
#include "engine/io/XmlReader.h"

namespace krv::content
{

CSoundPackProcessor::CSoundPackProcessor(io::IVirtualFileSystem* fileSystem) : m_fileSystem(fileSystem)
{
    IReferenceCounted::addReferenceIfNotNull(m_fileSystem);
}

CSoundPackProcessor::~CSoundPackProcessor()
{
    safeDrop(m_fileSystem);
}

IContentObject* CSoundPackProcessor::load(IContentManager* manager, io::IInputFile* file,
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
    sound::CSoundPack* pack = new (std::nothrow) sound::CSoundPack(key);
    if (pack != nullptr)
    {
        manager->pushDirectory(file->getFileName());
        pack->readXml(reader);
        manager->popDirectory();
    }
    reader->release();
    return pack;
}

bool CSoundPackProcessor::save(IContentManager*, IContentObject*, io::IOutputFile*, void*)
{
    return false;
}

void CSoundPackProcessor::onContentEvent(CEvent*, CContentCacheMap&) {}

} // namespace krv::content
