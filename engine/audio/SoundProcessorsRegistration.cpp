/*
 * Creates the two audio content processors and passes each straight to the manager, sounds before
 * sound packs. The driver and the file system are only forwarded to the constructors, which take
 * their own references.
 */
#include "engine/audio/SoundProcessorsRegistration.h"

#include <new>

#include "engine/audio/SoundPackProcessor.h"
#include "engine/audio/SoundProcessor.h"

namespace krv::sound
{

void registerSoundProcessors(content::IContentProcessorsManager& manager, IAudioDriver* audioDriver,
                             io::IVirtualFileSystem* fileSystem)
{
    content::registerOwnedProcessor(manager, new (std::nothrow) content::CSoundProcessor(audioDriver));
    content::registerOwnedProcessor(manager, new (std::nothrow) content::CSoundPackProcessor(fileSystem));
}

} // namespace krv::sound
