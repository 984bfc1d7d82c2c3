#include "engine/scene/SceneNodeProcessor.h"

#include "engine/content/ContentManager.h"
#include "engine/core/Logger.h"
#include "engine/io/InputFile.h"
#include "engine/io/OutputFile.h"
#include "engine/io/VirtualFileSystem.h"
#include "engine/io/XmlReader.h"
#include "engine/io/XmlRootWatch.h"
#include "engine/io/XmlWriter.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/SceneFile.h"
#include "engine/scene/ScenePictures.h"
#include "engine/video/ImageDecodeAhead.h"

namespace krv::content
{

CSceneNodeProcessor::CSceneNodeProcessor(video::IVideoDriver* videoDriver, io::IVirtualFileSystem* fileSystem,
                                         scene::CNodeFactory* nodeFactory)
    : CVideoDriverProcessor(videoDriver), m_fileSystem(fileSystem), m_nodeFactory(nodeFactory)
{
    IReferenceCounted::addReferenceIfNotNull(m_fileSystem);
    IReferenceCounted::addReferenceIfNotNull(m_nodeFactory);
}

CSceneNodeProcessor::~CSceneNodeProcessor()
{
    safeDrop(m_fileSystem);
    safeDrop(m_nodeFactory);
}

IContentObject* CSceneNodeProcessor::load(IContentManager* manager, io::IInputFile* file,
                                          const SContentKey& key)
{
    if (manager == nullptr || file == nullptr || m_fileSystem == nullptr)
    {
        return nullptr;
    }
    for (u32 i = 0; i < m_filesBeingRead.size(); ++i)
    {
        if (m_filesBeingRead[i] == key.nameId)
        {
            core::CLogger::instance()->log(core::CStringW("Scene file includes itself through \"File\": ") +
                                               key.getName(),
                                           core::LogError);
            return nullptr;
        }
    }
    io::CXmlDocumentReader* document = m_fileSystem->createXmlReader(file);
    if (document == nullptr)
    {
        return nullptr;
    }
    // The pictures the file names are decoded side by side before its nodes are read, which then
    // find them in the cache: only a manager that caches can keep them, and none is decoded when
    // pictures are read on demand.
    CContentManager* cachingManager =
        manager->isCaching() ? dynamic_cast<CContentManager*>(manager) : nullptr;
    if (cachingManager != nullptr && cachingManager->arePicturesOnDemand())
    {
        cachingManager = nullptr;
    }
    const core::CArray<core::CStringW> pictures = cachingManager != nullptr
                                                      ? scene::findScenePictures(document->getText())
                                                      : core::CArray<core::CStringW>();
    static const core::CStringW sceneNodeElement(u"SceneNode");
    // The watch tells an empty, foreign or cut file from a whole one: a scene whose text ends
    // before its root closes is not loaded, rather than shown in part. The document shows the
    // watch every node, so the nodes are read from the document itself.
    io::CXmlRootWatch* watch = new io::CXmlRootWatch(document, sceneNodeElement);
    io::CXmlDocumentReader* reader = document;
    scene::CBaseNode* node = nullptr;
    bool unknownRoot = false;
    while (reader->read())
    {
        if (reader->getNodeType() == io::XNT_ELEMENT_END && reader->getNodeName() == sceneNodeElement)
        {
            break;
        }
        if (reader->getNodeType() != io::XNT_ELEMENT || reader->getNodeName() != sceneNodeElement)
        {
            continue;
        }
        // The first "SceneNode" element is the root; the file ends with it.
        node = scene::createNodeForElement(reader, m_nodeFactory, key);
        if (node == nullptr)
        {
            core::CLogger::instance()->log(core::CStringW("Scene file ") + key.getName() +
                                               ": unknown class of the root node " +
                                               reader->getAttributeValue(core::CStringW(u"Type")),
                                           core::LogWarning);
            unknownRoot = true;
            break;
        }
        m_filesBeingRead.pushBack(key.nameId);
        manager->pushDirectory(file->getFileName());
        video::decodeImagesAhead(cachingManager, pictures);
        node->readXml(reader, m_nodeFactory);
        manager->popDirectory();
        m_filesBeingRead.erase(m_filesBeingRead.size() - 1);
        break;
    }
    const io::EXmlDocumentState state = unknownRoot ? io::XDS_COMPLETE : watch->finish();
    watch->release();
    document->release();
    if (state != io::XDS_COMPLETE)
    {
        core::CLogger::instance()->log(
            core::CStringW("Scene file \"") + key.getName() + u"\" " +
                core::CStringW(io::describeXmlDocumentState(state, sceneNodeElement)) + u"; it is not loaded",
            core::LogWarning);
        if (node != nullptr)
        {
            node->release();
            node = nullptr;
        }
    }
    return node;
}

bool CSceneNodeProcessor::save(IContentManager* manager, IContentObject* object, io::IOutputFile* file, void*)
{
    scene::CBaseNode* node = dynamic_cast<scene::CBaseNode*>(object);
    if (manager == nullptr || node == nullptr || file == nullptr || m_fileSystem == nullptr)
    {
        return false;
    }
    io::IXmlDocumentWriter* writer = m_fileSystem->createXmlWriter(file);
    if (writer == nullptr)
    {
        return false;
    }
    writer->writeXmlHeader();
    manager->pushDirectory(file->getFileName());
    node->writeXml(writer);
    manager->popDirectory();
    writer->release();
    return true;
}

void CSceneNodeProcessor::onContentEvent(CEvent*, CContentCacheMap&) {}

} // namespace krv::content
