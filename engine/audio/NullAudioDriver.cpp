/*
 * Implements a silent driver that still does the shared work of opening files for drivers derived
 * from it. The path form of createSound opens the file and passes it to the virtual file form,
 * which returns null here and real sounds in a derived class. The file system and decoder registry
 * are held by reference from construction to destruction.
 */
#include "engine/audio/NullAudioDriver.h"

#include "engine/audio/SoundDecoderRegistry.h"
#include "engine/core/Event.h"
#include "engine/io/InputFile.h"
#include "engine/io/VirtualFileSystem.h"

namespace krv::sound
{

CNullAudioDriver::CNullAudioDriver(const SAudioParameters&, io::IVirtualFileSystem* fileSystem,
                                   CSoundDecoderRegistry* decoders)
    : m_fileSystem(fileSystem), m_decoders(decoders)
{
    IReferenceCounted::addReferenceIfNotNull(m_fileSystem);
    IReferenceCounted::addReferenceIfNotNull(m_decoders);
    setCategoryMask(EVENT_CATEGORY_DEVICE | EVENT_CATEGORY_SYSTEM_FLOW);
}

CNullAudioDriver::~CNullAudioDriver()
{
    safeDrop(m_fileSystem);
    safeDrop(m_decoders);
}

void CNullAudioDriver::setActive(bool) {}

bool CNullAudioDriver::isActive() const
{
    return false;
}

ISound* CNullAudioDriver::createSound(io::IInputFile*, const content::SContentKey&)
{
    return nullptr;
}

ISound* CNullAudioDriver::createSound(const core::CStringW& path, const content::SContentKey& key)
{
    if (m_fileSystem == nullptr)
    {
        return nullptr;
    }
    io::IInputFile* file = m_fileSystem->openInputFile(path);
    if (file == nullptr)
    {
        return nullptr;
    }
    // The file form of the driver of the moment, so that a driver built on this one decodes it.
    ISound* sound = createSound(file, key);
    // Gives up the reference from openInputFile, so a sound that goes on reading the file must
    // hold its own, as COggSoundData does.
    file->release();
    return sound;
}

const core::CString& CNullAudioDriver::getName() const
{
    static const core::CString name("Null audio device");
    return name;
}

bool CNullAudioDriver::onUpdate(CEventSystemFlowUpdate*)
{
    return false;
}

} // namespace krv::sound
