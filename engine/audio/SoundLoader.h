#pragma once

#include "engine/content/ContentKey.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"

namespace krv::io
{
class IInputFile;
class IOutputFile;
} // namespace krv::io

namespace krv::sound
{

class ISoundData;

// Opens one sound format. The sound decoder registry picks a loader by extension, then by probing,
// and seeks the file to its start before every probe and every open.
class ISoundLoader : public IReferenceCounted
{
public:
    ~ISoundLoader() override = default;

    // The file's extension without its dot, lower-cased.
    virtual bool isExtensionSupported(const core::CStringW& extension) = 0;
    // Looks at the file's content; the position afterwards is unspecified.
    virtual bool probe(io::IInputFile* file) = 0;
    // New sound data with one reference over the file, or null when the file is not usable.
    virtual ISoundData* open(io::IInputFile* file, const content::SContentKey& key) = 0;

protected:
    // The data when it holds frames; otherwise releases it and gives null.
    static ISoundData* openUsable(ISoundData* data);
};

// Writes sound data in one format.
class ISoundWriter : public IReferenceCounted
{
public:
    ~ISoundWriter() override = default;

    // The whole output path, as it is.
    virtual bool isExtensionSupported(const core::CStringW& path) = 0;
    // Writes the data from where it stands; true when written.
    virtual bool write(io::IOutputFile* file, ISoundData* data) = 0;
};

} // namespace krv::sound
