#pragma once

#include "engine/content/ContentObject.h"
#include "engine/core/Array.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace krv::io
{
class IInputFile;
class IOutputFile;
} // namespace krv::io

namespace krv::video
{

class CSoftwareImage;

// Reads one image format. The codec registry picks a decoder by extension, then by probing.
class IImageDecoder : public IReferenceCounted
{
public:
    // The extension without its dot; the registry passes it lower-cased.
    virtual bool isLoadableFileExtension(const core::CStringW& extension) const = 0;
    // Looks at the file's content; the position afterwards is unspecified.
    virtual bool isLoadableFile(io::IInputFile* file) const = 0;
    // A new image with one reference, or null.
    virtual CSoftwareImage* loadImage(io::IInputFile* file, const content::SContentKey& key) const = 0;
};

// Writes one image format.
class IImageEncoder : public IReferenceCounted
{
public:
    virtual bool isWriteableFileExtension(const core::CStringW& fileName) const = 0;
    virtual bool writeImage(io::IOutputFile* file, CSoftwareImage* image, u32 quality) const = 0;
};

// Compares ASCII letters without regard to case.
bool equalsIgnoreAsciiCase(const core::CStringW& text, const char* ascii);

// One line through the engine's logger: text, then the file's name.
void logImageMessage(s32 level, const char* text, const core::CStringW& name);

// A line of logImageMessage kept back.
struct SImageMessage
{
    s32 level = 0;
    core::CStringW text;
};

// While set, the calling thread's image lines go into `held` instead of the log (null ends it):
// a picture decoded ahead reports what its decoding said only where its load would have.
void holdImageMessages(core::CArray<SImageMessage>* held);

// Log levels of the engine's logger.
enum EImageLogLevel : s32
{
    EILL_WARNING = 2,
    EILL_ERROR = 3,
};

} // namespace krv::video
