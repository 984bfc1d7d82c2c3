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

namespace krv::video
{
class CSoftwareImage;
class IImageDecoder;
class IImageEncoder;
} // namespace krv::video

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
    [[nodiscard]] bool writeImage(video::CSoftwareImage* image, io::IOutputFile* file,
                                  const u32* quality) const;

    // Append behind the codecs registered already, taking a reference; null is ignored.
    void addDecoder(video::IImageDecoder* decoder);
    void addEncoder(video::IImageEncoder* encoder);

    const core::CArray<video::IImageDecoder*>& getDecoders() const { return m_decoders; }
    const core::CArray<video::IImageEncoder*>& getEncoders() const { return m_encoders; }

private:
    core::CArray<video::IImageDecoder*> m_decoders;
    core::CArray<video::IImageEncoder*> m_encoders;
};

} // namespace krv
