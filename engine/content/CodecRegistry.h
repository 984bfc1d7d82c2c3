#pragma once

#include "engine/content/ContentKey.h"
#include "engine/core/Array.h"
#include "engine/core/Types.h"
#include "engine/scene/EventHandler.h"

namespace krv::io
{
class IInputFile;
class IOutputFile;
} // namespace krv::io

namespace krv::video
{
class CSoftwareImage;
class IImageDecoder;
class IImageEncoder;
} // namespace krv::video

namespace krv::sound
{
class ISoundData;
class ISoundLoader;
class ISoundWriter;
} // namespace krv::sound

namespace krv::content
{
class IContentManager;
}

namespace krv
{

// The image codecs, held by the engine services. Loaders are chosen by the file name's
// lower-cased extension first; only when none of those gives an image is every loader asked again
// by probing the content. Writers are chosen by the output file's name. The registry writes no
// message; an event handler that handles no event.
class CImageCodecRegistry : public IEventHandler
{
public:
    // Decoders in order of trial: JPEG, .jpga, PNG, .kimg; encoders: JPEG, PNG.
    CImageCodecRegistry();
    // Releases the decoders, then the encoders.
    ~CImageCodecRegistry() override;

    CImageCodecRegistry(const CImageCodecRegistry&) = delete;
    CImageCodecRegistry& operator=(const CImageCodecRegistry&) = delete;

    // A new image with one reference, or null (also for a null file). The manager and the last
    // argument are not used.
    video::CSoftwareImage* loadImage(io::IInputFile* file, content::IContentManager* manager,
                                     const content::SContentKey& key, void* reserved) const;
    // True when an encoder that accepts the output file's name wrote the image. A null quality
    // means 100.
    bool writeImage(video::CSoftwareImage* image, io::IOutputFile* file, const u32* quality) const;

    // Append behind the codecs registered already, taking a reference; null is ignored.
    void addDecoder(video::IImageDecoder* decoder);
    void addEncoder(video::IImageEncoder* encoder);

    const core::CArray<video::IImageDecoder*>& getDecoders() const { return m_decoders; }
    const core::CArray<video::IImageEncoder*>& getEncoders() const { return m_encoders; }

private:
    core::CArray<video::IImageDecoder*> m_decoders;
    core::CArray<video::IImageEncoder*> m_encoders;
};

// The sound decoders, held by the engine services, chosen like the image codecs. The audio driver
// opens sound data through it when it creates a sound.
class CSoundDecoderRegistry : public IEventHandler
{
public:
    // Loaders in order of trial: WAV, then Ogg Vorbis; writer: WAV. The constructor registers the
    // codecs that are built into the engine.
    CSoundDecoderRegistry();
    // Releases the loaders, then the writers.
    ~CSoundDecoderRegistry() override;

    CSoundDecoderRegistry(const CSoundDecoderRegistry&) = delete;
    CSoundDecoderRegistry& operator=(const CSoundDecoderRegistry&) = delete;

    // New sound data with one reference, or null (also for a null file).
    sound::ISoundData* createDecoder(io::IInputFile* file, const content::SContentKey& key) const;
    // True when a writer that accepts the output file's name wrote the data; false for a null
    // file. The last argument is not used.
    bool writeSound(sound::ISoundData* data, io::IOutputFile* file, void* reserved) const;

    // Append behind the codecs registered already, taking a reference; null is ignored.
    void addLoader(sound::ISoundLoader* loader);
    void addWriter(sound::ISoundWriter* writer);

    const core::CArray<sound::ISoundLoader*>& getLoaders() const { return m_loaders; }
    const core::CArray<sound::ISoundWriter*>& getWriters() const { return m_writers; }

private:
    core::CArray<sound::ISoundLoader*> m_loaders;
    core::CArray<sound::ISoundWriter*> m_writers;
};

} // namespace krv
