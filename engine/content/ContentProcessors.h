#pragma once

#include "engine/content/ContentProcessor.h"
#include "engine/core/Array.h"

namespace krv::io
{
class IVirtualFileSystem;
}

namespace krv::sound
{
class IAudioDriver;
}

namespace krv::video
{
class IVideoDriver;
}

namespace krv::scene
{
class CNodeFactory;
}

namespace krv::content
{

// The base of the processors that keep the video driver: the device's driver events hand them
// the new driver (event 11, a reference taken) and take the old one away (event 10). Neither
// consumes the event. The processor's inherited event table calls these overrides.
class CVideoDriverProcessor : public IContentProcessor
{
public:
    // Takes a reference on the driver (null allowed) and sets the device bit of the mask.
    explicit CVideoDriverProcessor(video::IVideoDriver* videoDriver);
    ~CVideoDriverProcessor() override;

    CVideoDriverProcessor(const CVideoDriverProcessor&) = delete;
    CVideoDriverProcessor& operator=(const CVideoDriverProcessor&) = delete;

    bool OnEventSystemDeviceVideoDriverRelease(CEventSystemDeviceVideoDriverRelease* event) override;
    bool OnEventSystemDeviceVideoDriverCreate(CEventSystemDeviceVideoDriverCreate* event) override;

    video::IVideoDriver* getVideoDriver() const { return m_videoDriver; }

protected:
    video::IVideoDriver* m_videoDriver;
};

// 'itex': a driver texture made from the image of the file (the image itself is loaded and cached
// as 'imag' under the same name). Content events drop every cached texture when the driver goes
// and make them again from the cached images for a new driver that is not the null driver.
class CTextureProcessor : public CVideoDriverProcessor
{
public:
    explicit CTextureProcessor(video::IVideoDriver* videoDriver);

    s32 getPriority() const override { return 1; }
    u32 getContentType() const override { return ECT_TEXTURE; }
    IContentObject* load(IContentManager* manager, io::IInputFile* file, const SContentKey& key) override;
    bool save(IContentManager* manager, IContentObject* object, io::IOutputFile* file,
              void* saveParameter) override;
    void onContentEvent(CEvent* event, CContentCacheMap& cachedObjects) override;
};

// 'atex': the whole texture of the file as an atlas texture.
class CAtlasTextureProcessor : public CVideoDriverProcessor
{
public:
    explicit CAtlasTextureProcessor(video::IVideoDriver* videoDriver);

    u32 getContentType() const override { return ECT_ATLAS_TEXTURE; }
    IContentObject* load(IContentManager* manager, io::IInputFile* file, const SContentKey& key) override;
    bool save(IContentManager* manager, IContentObject* object, io::IOutputFile* file,
              void* saveParameter) override;
    void onContentEvent(CEvent* event, CContentCacheMap& cachedObjects) override;
};

// 'imag': a software image through the image codecs of the engine services, written back through
// them (the save parameter is the quality, a u32, or null for 100).
class CImageProcessor : public IContentProcessor
{
public:
    CImageProcessor() = default;

    u32 getContentType() const override { return ECT_IMAGE; }
    IContentObject* load(IContentManager* manager, io::IInputFile* file, const SContentKey& key) override;
    bool save(IContentManager* manager, IContentObject* object, io::IOutputFile* file,
              void* saveParameter) override;
    void onContentEvent(CEvent* event, CContentCacheMap& cachedObjects) override;
};

// 'snod': the node tree of a scene file, its root created by class name through the node factory.
// A scene file that is asked for again while it is being read (it includes itself through "File",
// directly or through other files) gives no content and a log line.
class CSceneNodeProcessor : public CVideoDriverProcessor
{
public:
    // Takes a reference on each of the three (any may be null).
    CSceneNodeProcessor(video::IVideoDriver* videoDriver, io::IVirtualFileSystem* fileSystem,
                        scene::CNodeFactory* nodeFactory);
    ~CSceneNodeProcessor() override;

    u32 getContentType() const override { return ECT_SCENE_NODE; }
    IContentObject* load(IContentManager* manager, io::IInputFile* file, const SContentKey& key) override;
    bool save(IContentManager* manager, IContentObject* object, io::IOutputFile* file,
              void* saveParameter) override;
    void onContentEvent(CEvent* event, CContentCacheMap& cachedObjects) override;

private:
    io::IVirtualFileSystem* m_fileSystem;
    scene::CNodeFactory* m_nodeFactory;
    // The name ids of the scene files being read right now, outermost first.
    core::CArray<s32> m_filesBeingRead;
};

// 'isnd': a sound made by the audio driver from the file; none without an audio driver. The
// device's audio driver events hand it the new driver (13) and take the old one away (12); on 12
// it also lets go of every cached sound (sounds are never cached, so there are normally none).
class CSoundProcessor : public IContentProcessor
{
public:
    // Takes a reference on the driver (null allowed) and sets the device bit of the mask.
    explicit CSoundProcessor(sound::IAudioDriver* audioDriver);
    ~CSoundProcessor() override;

    CSoundProcessor(const CSoundProcessor&) = delete;
    CSoundProcessor& operator=(const CSoundProcessor&) = delete;

    s32 getPriority() const override { return 1; }
    u32 getContentType() const override { return ECT_SOUND; }
    IContentObject* load(IContentManager* manager, io::IInputFile* file, const SContentKey& key) override;
    bool save(IContentManager* manager, IContentObject* object, io::IOutputFile* file,
              void* saveParameter) override;
    void onContentEvent(CEvent* event, CContentCacheMap& cachedObjects) override;

    bool OnEventSystemDeviceAudioDriverRelease(CEventSystemDeviceAudioDriverRelease* event) override;
    bool OnEventSystemDeviceAudioDriverCreate(CEventSystemDeviceAudioDriverCreate* event) override;

    sound::IAudioDriver* getAudioDriver() const { return m_audioDriver; }

private:
    sound::IAudioDriver* m_audioDriver;
};

// The processors of the content classes of other subsystems take these places in the order of
// registration, each with what it holds, once its content class exists:
// 'atxc' CAtlasTextureCollectionProcessor (file system; registered between 'atex' and 'imag'),
// 'font' CFontProcessor (video driver, file system), 'prtc' CParticleCollectionProcessor (file
// system), 'pemt' CParticleEmitterProcessor (file system), 'sndp' CSoundPackProcessor (file
// system; between 'isnd' and the end).

} // namespace krv::content
