/*
 * Fills a content manager with the processors for textures, images, scene nodes, fonts, particles
 * and sounds. Some are allocated here and handed straight to registerOwnedProcessor; the others
 * come from registration functions of their own subsystems, which receive the manager and the
 * services they need. No state is kept here and no result is returned, so the manager passed in is
 * the only place where the outcome shows.
 */
#include "engine/device/EngineContentProcessors.h"

#include <new>

#include "engine/audio/SoundProcessorsRegistration.h"
#include "engine/particles/ParticleRegistration.h"
#include "engine/scene/SceneNodeProcessor.h"
#include "engine/ui/UiRegistration.h"
#include "engine/video/AtlasTextureProcessor.h"
#include "engine/video/ImageProcessor.h"
#include "engine/video/TextureProcessor.h"

namespace krv
{

void registerEngineContentProcessors(content::IContentProcessorsManager& manager,
                                     video::IVideoDriver* videoDriver, sound::IAudioDriver* audioDriver,
                                     io::IVirtualFileSystem* fileSystem, scene::CNodeFactory* nodeFactory)
{
    using content::registerOwnedProcessor;
    // In this order; the places of the processors whose content classes are still to come are
    // marked where they go.
    registerOwnedProcessor(manager, new (std::nothrow) content::CTextureProcessor(videoDriver));
    registerOwnedProcessor(manager, new (std::nothrow) content::CAtlasTextureProcessor(videoDriver));
    ui::registerAtlasCollectionProcessor(manager, fileSystem);
    // The one processor built here without a service: it gets neither the video driver nor the
    // file system.
    registerOwnedProcessor(manager, new (std::nothrow) content::CImageProcessor());
    registerOwnedProcessor(manager, new (std::nothrow)
                                        content::CSceneNodeProcessor(videoDriver, fileSystem, nodeFactory));
    ui::registerFontProcessor(manager, fileSystem);
    // 'prtc' and 'pemt'.
    scene::registerParticleProcessors(manager, fileSystem);
    // 'isnd' and 'sndp'.
    sound::registerSoundProcessors(manager, audioDriver, fileSystem);
}

} // namespace krv
