/*
 * Turns open files into textures, atlas textures, images, scene nodes and sounds, and writes
 * images and scene nodes back. Loads build on each other through the content manager: an atlas
 * texture asks for the texture of the same file, which asks for its image. Processors that need a
 * driver hold a counted reference on it and exchange it on the device events, while onContentEvent
 * separately deals with the cached objects. On a create event the processor must take the new
 * driver before its onContentEvent runs, because textures are rebuilt with the held driver, not
 * with the one in the event.
 */
#include "engine/content/ContentProcessors.h"

#include <new>

#include "engine/audio/AudioDriver.h"
#include "engine/audio/Sound.h"
#include "engine/content/AtlasTexture.h"
#include "engine/content/CodecRegistry.h"
#include "engine/content/ContentManager.h"
#include "engine/content/TextureContent.h"
#include "engine/core/EngineServices.h"
#include "engine/core/Logger.h"
#include "engine/io/InputFile.h"
#include "engine/io/OutputFile.h"
#include "engine/io/VirtualFileSystem.h"
#include "engine/io/XmlReader.h"
#include "engine/io/XmlWriter.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/Event.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/SceneFile.h"
#include "engine/video/SoftwareImage.h"
#include "engine/video/Texture.h"
#include "engine/video/VideoDriver.h"

namespace krv::content
{

// ---- Processors that keep the video driver ----

CVideoDriverProcessor::CVideoDriverProcessor(video::IVideoDriver* videoDriver) : m_videoDriver(videoDriver)
{
    IReferenceCounted::addReferenceIfNotNull(m_videoDriver);
    // Without the device bit the driver events would not arrive, and the processor would keep its
    // reference on a driver that is being released.
    setCategoryMask(getCategoryMask() | EVENT_CATEGORY_DEVICE);
}

CVideoDriverProcessor::~CVideoDriverProcessor()
{
    safeDrop(m_videoDriver);
}

bool CVideoDriverProcessor::OnEventSystemDeviceVideoDriverRelease(CEventSystemDeviceVideoDriverRelease*)
{
    // The create handler and the destructor drop this pointer again, and load tests it, so all of
    // them rely on safeDrop leaving it null.
    safeDrop(m_videoDriver);
    return false;
}

// Dropping the held driver first keeps the count right when a create event comes without a release
// before it. The event may carry null, and texture loads then give null until a later create
// event.
bool CVideoDriverProcessor::OnEventSystemDeviceVideoDriverCreate(CEventSystemDeviceVideoDriverCreate* event)
{
    safeDrop(m_videoDriver);
    m_videoDriver = event->driver;
    IReferenceCounted::addReferenceIfNotNull(m_videoDriver);
    return false;
}

// ---- 'itex' ----

CTextureProcessor::CTextureProcessor(video::IVideoDriver* videoDriver) : CVideoDriverProcessor(videoDriver) {}

IContentObject* CTextureProcessor::load(IContentManager* manager, io::IInputFile* file,
                                        const SContentKey& key)
{
    if (manager == nullptr || file == nullptr)
    {
        return nullptr;
    }
    // Cached under the file's own name, so the image and its texture share one name id.
    IContentObject* content = manager->getContent(ECT_IMAGE, file);
    video::CSoftwareImage* image = dynamic_cast<video::CSoftwareImage*>(content);
    if (image == nullptr || m_videoDriver == nullptr)
    {
        // The drop goes through content, not image: an object of another class leaves image null
        // but still carries a reference for this caller.
        safeDrop(content);
        return nullptr;
    }
    video::ITexture* texture = m_videoDriver->createNativeTexture(image);
    image->release();
    if (texture == nullptr)
    {
        return nullptr;
    }
    CTextureContent* object = new (std::nothrow) CTextureContent(key, file->getFileName(), texture);
    // Gives up the creation reference once the content object has been handed the texture. If the
    // allocation failed, this frees the texture and the caller gets null.
    texture->release();
    return object;
}

// Textures have no written form here; pictures are saved through the image type.
bool CTextureProcessor::save(IContentManager*, IContentObject*, io::IOutputFile*, void*)
{
    return false;
}

// Keeps cached texture objects alive across a change of driver. A release event empties them in
// place, so holders keep valid pointers to the objects, and a create event fills them again from
// their source images.
void CTextureProcessor::onContentEvent(CEvent* event, CContentCacheMap& cachedObjects)
{
    if (event == nullptr)
    {
        return;
    }
    if (event->getTypeId() == CEventSystemDeviceVideoDriverRelease::staticTypeId())
    {
        for (auto it = cachedObjects.begin(); it != cachedObjects.end(); ++it)
        {
            if (CTextureContent* object = dynamic_cast<CTextureContent*>(it.getNode()->value))
            {
                object->setTexture(nullptr);
            }
        }
        return;
    }
    if (event->getTypeId() != CEventSystemDeviceVideoDriverCreate::staticTypeId())
    {
        return;
    }
    const video::IVideoDriver* newDriver = static_cast<CEventSystemDeviceVideoDriverCreate*>(event)->driver;
    // A null driver or one of type EDT_NULL gets no rebuild, so the objects stay as the release
    // left them. The last test covers a processor that holds no driver to create textures with.
    if (newDriver == nullptr || newDriver->getDriverType() == video::EDT_NULL || m_videoDriver == nullptr)
    {
        return;
    }
    for (auto it = cachedObjects.begin(); it != cachedObjects.end(); ++it)
    {
        CTextureContent* object = dynamic_cast<CTextureContent*>(it.getNode()->value);
        CContentManager* manager = object != nullptr ? object->getContentKey().contentManager : nullptr;
        if (manager == nullptr)
        {
            continue;
        }
        // The stored name is used unchanged, since the directory stack at the time of the event is
        // unrelated to the one at load time. The image goes into the map of its own type, so the
        // texture map being walked here does not change.
        IContentObject* content = manager->getContent(ECT_IMAGE, object->sourceName, false);
        video::CSoftwareImage* image = dynamic_cast<video::CSoftwareImage*>(content);
        if (image == nullptr)
        {
            safeDrop(content);
            continue;
        }
        video::ITexture* texture = m_videoDriver->createNativeTexture(image);
        image->release();
        // When creation fails the object keeps what it had, which after a release event is no
        // texture; the other entries are still tried.
        if (texture != nullptr)
        {
            object->setTexture(texture);
            texture->release();
        }
    }
}

// ---- 'atex' ----

CAtlasTextureProcessor::CAtlasTextureProcessor(video::IVideoDriver* videoDriver)
    : CVideoDriverProcessor(videoDriver)
{
}

IContentObject* CAtlasTextureProcessor::load(IContentManager* manager, io::IInputFile* file,
                                             const SContentKey& key)
{
    if (manager == nullptr || file == nullptr)
    {
        return nullptr;
    }
    IContentObject* content = manager->getContent(ECT_TEXTURE, file);
    CTextureContent* textureObject = dynamic_cast<CTextureContent*>(content);
    // A cached texture object can be without its texture, as after a driver release, so finding
    // the object is not enough: the sizes below are read from the texture itself.
    if (textureObject == nullptr || textureObject->texture == nullptr)
    {
        safeDrop(content);
        return nullptr;
    }
    // A texture larger than its image uses only its upper-left part.
    const video::ITexture* texture = textureObject->texture;
    const core::CDimension2d& source = texture->getSourceSize();
    const core::CDimension2d& size = texture->getSize();
    // The rectangle is in fractions of the texture's size. An image of 96 by 64 in a texture of
    // 128 by 64 gives a right edge of 0.75 and a bottom edge of 1. The casts come before the
    // division because whole-number division would turn 0.75 into 0.
    const core::CRect<f32> rectangle(0.0f, 0.0f,
                                     static_cast<f32>(source.width) / static_cast<f32>(size.width),
                                     static_cast<f32>(source.height) / static_cast<f32>(size.height));
    scene::SAtlasTexture* atlasTexture = new (std::nothrow)
        scene::SAtlasTexture(key, textureObject, rectangle, core::CVector2d(), core::CVector2d());
    textureObject->release();
    return atlasTexture;
}

bool CAtlasTextureProcessor::save(IContentManager*, IContentObject*, io::IOutputFile*, void*)
{
    return false;
}

// Nothing to rebuild: an atlas texture is given the CTextureContent object, not the driver's
// texture, and CTextureProcessor exchanges the texture inside that object.
void CAtlasTextureProcessor::onContentEvent(CEvent*, CContentCacheMap&) {}

// ---- 'imag' ----

IContentObject* CImageProcessor::load(IContentManager* manager, io::IInputFile* file, const SContentKey& key)
{
    // Just the file is required; the manager is passed on to the codec registry as it came.
    if (file == nullptr)
    {
        return nullptr;
    }
    video::CSoftwareImage* image =
        CEngineServices::instance().getImageCodecRegistry()->loadImage(file, manager, key, nullptr);
    if (image == nullptr)
    {
        core::CLogger::instance()->log(
            core::CString("Can't load image: ") + core::CString(file->getFileName()), core::LogWarning);
    }
    return image;
}

bool CImageProcessor::save(IContentManager*, IContentObject* object, io::IOutputFile* file,
                           void* saveParameter)
{
    // The cast gives null both for a null object and for one of another class, so one test refuses
    // both.
    video::CSoftwareImage* image = dynamic_cast<video::CSoftwareImage*>(object);
    if (image == nullptr || file == nullptr)
    {
        return false;
    }
    // The save parameter must point to a u32 when it is set; a void pointer carries no type that
    // could be checked here.
    return CEngineServices::instance().getImageCodecRegistry()->writeImage(
        image, file, static_cast<const u32*>(saveParameter));
}

// Images are decoded without a driver, so driver events leave them as they are.
void CImageProcessor::onContentEvent(CEvent*, CContentCacheMap&) {}

// ---- 'snod' ----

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
    // m_filesBeingRead is a stack of the name ids of scene files whose nodes are being read,
    // outermost first. If file A names B and B names A, the list holds A and B when A is asked for
    // again, and that inner load gives null instead of recursing without end. The cache cannot
    // catch this, because an object enters it after its load is complete.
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
    io::IXmlDocumentReader* reader = m_fileSystem->createXmlReader(file);
    if (reader == nullptr)
    {
        return nullptr;
    }
    static const core::CStringW sceneNodeElement(u"SceneNode");
    scene::CBaseNode* node = nullptr;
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
            break;
        }
        // The id and the directory stay pushed just while the node reads its content, which may
        // load further files; relative paths then resolve against this scene file's folder. Both
        // must come off again, or a later load of this file would be refused as including itself
        // and later paths would start from the wrong folder.
        m_filesBeingRead.pushBack(key.nameId);
        manager->pushDirectory(file->getFileName());
        node->readXml(reader, m_nodeFactory);
        manager->popDirectory();
        // Nested loads leave the list as they found it, so the last entry is this file's own.
        m_filesBeingRead.erase(m_filesBeingRead.size() - 1);
        break;
    }
    reader->release();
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
    // While the node writes, the target file is the top directory entry, so makeRelativePath gives
    // paths relative to the new file and not to the one the node was loaded from.
    manager->pushDirectory(file->getFileName());
    node->writeXml(writer);
    manager->popDirectory();
    writer->release();
    return true;
}

void CSceneNodeProcessor::onContentEvent(CEvent*, CContentCacheMap&) {}

// ---- 'isnd' ----

CSoundProcessor::CSoundProcessor(sound::IAudioDriver* audioDriver) : m_audioDriver(audioDriver)
{
    IReferenceCounted::addReferenceIfNotNull(m_audioDriver);
    setCategoryMask(getCategoryMask() | EVENT_CATEGORY_DEVICE);
}

CSoundProcessor::~CSoundProcessor()
{
    safeDrop(m_audioDriver);
}

// Between an audio driver's release and the next create event this gives null for any file. The
// manager is not used, so it may be null.
IContentObject* CSoundProcessor::load(IContentManager*, io::IInputFile* file, const SContentKey& key)
{
    if (m_audioDriver == nullptr || file == nullptr)
    {
        return nullptr;
    }
    return m_audioDriver->createSound(file, key);
}

bool CSoundProcessor::save(IContentManager*, IContentObject*, io::IOutputFile*, void*)
{
    return false;
}

// Sounds are not kept for refilling as textures are: on a release the cache gives them up, and a
// later request loads them again through the driver held then. A create event therefore needs no
// work here.
void CSoundProcessor::onContentEvent(CEvent* event, CContentCacheMap& cachedObjects)
{
    if (event == nullptr || event->getTypeId() != CEventSystemDeviceAudioDriverRelease::staticTypeId())
    {
        return;
    }
    for (auto it = cachedObjects.begin(); it != cachedObjects.end(); ++it)
    {
        // The map holds plain pointers, so the cache's reference on each sound is dropped before
        // clear removes the entries. A sound that someone else still holds lives on outside the
        // cache.
        safeDrop(it.getNode()->value);
    }
    cachedObjects.clear();
}

bool CSoundProcessor::OnEventSystemDeviceAudioDriverRelease(CEventSystemDeviceAudioDriverRelease*)
{
    safeDrop(m_audioDriver);
    return false;
}

// Takes the new driver in the same way as the video processors do, with a reference of its own and
// null allowed.
bool CSoundProcessor::OnEventSystemDeviceAudioDriverCreate(CEventSystemDeviceAudioDriverCreate* event)
{
    safeDrop(m_audioDriver);
    m_audioDriver = event->driver;
    IReferenceCounted::addReferenceIfNotNull(m_audioDriver);
    return false;
}

} // namespace krv::content
