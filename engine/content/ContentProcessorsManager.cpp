#include "engine/content/ContentProcessorsManager.h"

#include <new>

#include "engine/audio/AudioDriver.h"
#include "engine/content/ContentProcessors.h"
#include "engine/core/Logger.h"
#include "engine/io/VirtualFileSystem.h"
#include "engine/scene/Event.h"
#include "engine/scene/NodeFactory.h"
#include "engine/video/VideoDriver.h"

namespace krv::content
{

namespace
{

// Registers a newly made processor and drops the creation reference, so the manager keeps the
// only one.
void registerOwned(IContentProcessorsManager& manager, IContentProcessor* processor)
{
    if (processor == nullptr)
    {
        return;
    }
    manager.registerProcessor(processor);
    processor->release();
}

} // namespace

CEventHandlerTable& CContentProcessorsManager::getEventTable()
{
    static CEventHandlerTable table(
        IContentProcessorsManager::getEventTable(),
        [](CEventHandlerTable& own)
        {
            own.add<&CContentProcessorsManager::OnEventSystemDeviceVideoDriverRelease>();
            own.add<&CContentProcessorsManager::OnEventSystemDeviceVideoDriverCreate>();
        });
    return table;
}

CContentProcessorsManager::CContentProcessorsManager()
{
    setCategoryMask(getCategoryMask() | EVENT_CATEGORY_DEVICE);
}

CContentProcessorsManager::CContentProcessorsManager(video::IVideoDriver* videoDriver,
                                                     sound::IAudioDriver* audioDriver,
                                                     io::IVirtualFileSystem* fileSystem,
                                                     scene::CNodeFactory* nodeFactory)
    : m_videoDriver(videoDriver), m_audioDriver(audioDriver), m_fileSystem(fileSystem),
      m_nodeFactory(nodeFactory)
{
    IReferenceCounted::addReferenceIfNotNull(m_videoDriver);
    IReferenceCounted::addReferenceIfNotNull(m_audioDriver);
    IReferenceCounted::addReferenceIfNotNull(m_fileSystem);
    IReferenceCounted::addReferenceIfNotNull(m_nodeFactory);
    setCategoryMask(getCategoryMask() | EVENT_CATEGORY_DEVICE);

    // In this order; the places of the processors whose content classes belong to other
    // subsystems are marked where they go.
    registerOwned(*this, new (std::nothrow) CTextureProcessor(videoDriver));
    registerOwned(*this, new (std::nothrow) CAtlasTextureProcessor(videoDriver));
    // 'atxc': CAtlasTextureCollectionProcessor(fileSystem)
    registerOwned(*this, new (std::nothrow) CImageProcessor());
    registerOwned(*this, new (std::nothrow) CSceneNodeProcessor(videoDriver, fileSystem, nodeFactory));
    // 'font': CFontProcessor(videoDriver, fileSystem)
    // 'prtc': CParticleCollectionProcessor(fileSystem)
    // 'pemt': CParticleEmitterProcessor(fileSystem)
    registerOwned(*this, new (std::nothrow) CSoundProcessor(audioDriver));
    // 'sndp': CSoundPackProcessor(fileSystem)
}

CContentProcessorsManager::~CContentProcessorsManager()
{
    for (u32 i = 0; i < m_processors.size(); ++i)
    {
        m_processors[i]->release();
    }
    m_processors.clear();
    safeDrop(m_videoDriver);
    safeDrop(m_audioDriver);
    safeDrop(m_fileSystem);
    safeDrop(m_nodeFactory);
}
IContentProcessor* CContentProcessorsManager::getProcessor(u32 type)
{
    for (u32 i = 0; i < m_processors.size(); ++i)
    {
        if (m_processors[i]->getContentType() == type)
        {
            return m_processors[i];
        }
    }
    return nullptr;
}

void CContentProcessorsManager::registerProcessor(IContentProcessor* processor)
{
    if (processor == nullptr)
    {
        return;
    }
    const u32 type = processor->getContentType();
    if (getProcessor(type) != nullptr)
    {
        core::CLogger::instance()->debug(core::CString("CContentProcessorsManager: ") +
                                             "IContentProcessor for the type #" +
                                             core::CString(static_cast<int>(type)) + " is already present",
                                         core::LogDebug);
        return;
    }
    processor->addReference();
    m_processors.pushBack(processor);
}

bool CContentProcessorsManager::propagateDown(s32, CEvent* event)
{
    for (u32 i = 0; i < m_processors.size(); ++i)
    {
        if (m_processors[i]->acceptsCategory(event->getCategory()))
        {
            m_processors[i]->onEvent(event);
        }
    }
    return false;
}

bool CContentProcessorsManager::OnEventSystemDeviceVideoDriverRelease(CEventSystemDeviceVideoDriverRelease*)
{
    safeDrop(m_videoDriver);
    return false;
}

bool CContentProcessorsManager::OnEventSystemDeviceVideoDriverCreate(
    CEventSystemDeviceVideoDriverCreate* event)
{
    safeDrop(m_videoDriver);
    m_videoDriver = event->driver;
    IReferenceCounted::addReferenceIfNotNull(m_videoDriver);
    return false;
}

} // namespace krv::content
