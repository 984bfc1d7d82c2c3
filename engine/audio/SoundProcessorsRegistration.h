#pragma once

namespace krv::io
{
class IVirtualFileSystem;
} // namespace krv::io

namespace krv::content
{
class IContentProcessorsManager;
} // namespace krv::content

namespace krv::sound
{

class IAudioDriver;

// Registers the audio content processors with the processors manager, in this order: 'isnd'
// (holding the audio driver, which may be null) and 'sndp' (holding the file system). The manager
// keeps the only reference on each. They come last of the engine's processors.
void registerSoundProcessors(content::IContentProcessorsManager& manager, IAudioDriver* audioDriver,
                             io::IVirtualFileSystem* fileSystem);

} // namespace krv::sound
