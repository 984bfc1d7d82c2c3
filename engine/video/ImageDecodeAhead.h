#pragma once

#include "engine/content/ContentKey.h"
#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/video/ImageCodec.h"

namespace krv::content
{
class CContentManager;
}

namespace krv::io
{
class IInputFile;
}

namespace krv::video
{

class CSoftwareImage;

// A picture to decode away from the thread that loads content: its file's bytes in memory, the
// key its image is cached under, the image once decoded and what the decoding said.
struct SImageDecodeJob
{
    io::IInputFile* file = nullptr;
    content::SContentKey key;
    CSoftwareImage* image = nullptr;
    core::CArray<SImageMessage> messages;
};

// Opens the picture under the path (resolved against the manager's directory stack, as a load of
// it would be) and reads it whole into the job, on the calling thread. False, with nothing held,
// when the manager does not cache (nothing decoded ahead could be kept), when an atlas texture is
// cached under the path or the picture's image or texture under its file's name, when it is
// queued among `queued`, or when the file cannot be opened or read: the ordinary load then does
// and reports what it always did.
bool prepareImageDecode(content::CContentManager* manager, const core::CStringW& path,
                        const core::CArray<SImageDecodeJob>& queued, SImageDecodeJob& job);

// Decodes the job's bytes; safe on any thread, one job per thread at a time.
void decodeImage(SImageDecodeJob& job);

// Back on the loading thread: enters the decoded image into the manager's image cache, where the
// texture load of the same file finds it, logs what its decoding said, and lets go of the job's
// file and image. True when the image was entered. A picture that did not decode is left to the
// ordinary load, which decodes it again and logs why it fails, once.
bool finishImageDecode(content::CContentManager* manager, SImageDecodeJob& job);

// Decodes the pictures under the paths side by side on worker threads, the calling thread among
// them, and enters them into the manager's image cache; the workers are gone when this returns.
// Gives the number of pictures entered.
u32 decodeImagesAhead(content::CContentManager* manager, const core::CArray<core::CStringW>& paths);

} // namespace krv::video
