/*
 * Turns sound files into sound objects through the audio driver, on which it holds a reference,
 * and follows the device's driver events. A release event empties the driver slot, so load gives
 * null until a create event brings another driver.
 */
#include "engine/audio/SoundProcessor.h"

#include "engine/audio/AudioDriver.h"
#include "engine/audio/Sound.h"
#include "engine/core/Event.h"

namespace krv::content
{

CSoundProcessor::CSoundProcessor(sound::IAudioDriver* audioDriver) : m_audioDriver(audioDriver)
{
    IReferenceCounted::addReferenceIfNotNull(m_audioDriver);
    setCategoryMask(getCategoryMask() | EVENT_CATEGORY_DEVICE);
}

CSoundProcessor::~CSoundProcessor()
{
    safeDrop(m_audioDriver);
}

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

void CSoundProcessor::onContentEvent(CEvent* event, CContentCacheMap& cachedObjects)
{
    if (event == nullptr || event->getTypeId() != CEventSystemDeviceAudioDriverRelease::staticTypeId())
    {
        return;
    }
    // The references go first, while the nodes still hold the pointers; the map is emptied
    // afterwards.
    for (auto it = cachedObjects.begin(); it != cachedObjects.end(); ++it)
    {
        safeDrop(it.getNode()->value);
    }
    cachedObjects.clear();
}

bool CSoundProcessor::OnEventSystemDeviceAudioDriverRelease(CEventSystemDeviceAudioDriverRelease*)
{
    safeDrop(m_audioDriver);
    return false;
}

bool CSoundProcessor::OnEventSystemDeviceAudioDriverCreate(CEventSystemDeviceAudioDriverCreate* event)
{
    safeDrop(m_audioDriver);
    m_audioDriver = event->driver;
    // The pointer is kept beyond this call, so it needs a reference of its own; a null driver is
    // accepted and leaves loading off.
    IReferenceCounted::addReferenceIfNotNull(m_audioDriver);
    return false;
}

} // namespace krv::content
