#pragma once

#include "engine/content/ContentKey.h"
#include "engine/core/Array.h"
#include "engine/core/EventHandler.h"
#include "engine/core/Types.h"

namespace krv::io
{
class IInputFile;
class IOutputFile;
} // namespace krv::io

namespace krv::sound
{
class ISoundData;
class ISoundLoader;
class ISoundWriter;
} // namespace krv::sound

namespace krv
{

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
    [[nodiscard]] bool writeSound(sound::ISoundData* data, io::IOutputFile* file, void* reserved) const;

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
