#pragma once

namespace krv::content
{
class IContentProcessorsManager;
}

namespace krv::io
{
class IVirtualFileSystem;
}

namespace krv::scene
{
class CNodeFactory;
}

namespace krv::sound
{
class IAudioDriver;
}

namespace krv::video
{
class IVideoDriver;
}

namespace krv
{

// Registers the engine's content processors in the order 'itex', 'atex', 'atxc', 'imag', 'snod',
// 'font', 'prtc', 'pemt', 'isnd', 'sndp' (those whose content classes exist), each made with what
// it needs (any argument may be null); the manager keeps the only reference on each. The
// processors live with the subsystem whose content they make; only this function names them all.
void registerEngineContentProcessors(content::IContentProcessorsManager& manager,
                                     video::IVideoDriver* videoDriver, sound::IAudioDriver* audioDriver,
                                     io::IVirtualFileSystem* fileSystem, scene::CNodeFactory* nodeFactory);

} // namespace krv
