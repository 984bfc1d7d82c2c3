#pragma once

#include <cwctype>

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/io/InputFile.h"
#include "engine/io/Path.h"

// The parts every codec registry shares: its lists hold one reference per codec, and a loader is
// chosen by the file name's extension first, then by probing the content.

namespace krv::content
{

// The extension of the file's name without its dot, lower-cased unit by unit.
inline core::CStringW lowerCaseExtension(const io::IInputFile* file)
{
    const core::CStringW extension = io::getFileExtension(file->getFileName());
    core::CStringW lower;
    for (u32 i = 0; i < extension.length(); ++i)
    {
        lower.append(static_cast<wchar>(std::towlower(static_cast<wint_t>(extension.cStr()[i]))));
    }
    return lower;
}

// Tries the loaders by extension, then every loader by its probe; each attempt starts at the
// file's beginning. A loader that accepts the extension but fails does not end the search.
template <typename Loader, typename Result, typename Accepts, typename Probe, typename Open>
Result* chooseLoader(const core::CArray<Loader*>& loaders, io::IInputFile* file, Accepts accepts, Probe probe,
                     Open open)
{
    if (file == nullptr)
    {
        return nullptr;
    }
    const core::CStringW extension = lowerCaseExtension(file);
    for (u32 i = 0; i < loaders.size(); ++i)
    {
        if (accepts(loaders[i], extension))
        {
            file->seek(0);
            if (Result* result = open(loaders[i], file))
            {
                return result;
            }
        }
    }
    for (u32 i = 0; i < loaders.size(); ++i)
    {
        file->seek(0);
        if (probe(loaders[i], file))
        {
            file->seek(0);
            if (Result* result = open(loaders[i], file))
            {
                return result;
            }
        }
    }
    return nullptr;
}

template <typename T>
void releaseAll(core::CArray<T*>& codecs)
{
    for (u32 i = 0; i < codecs.size(); ++i)
    {
        codecs[i]->release();
    }
    codecs.clear();
}

template <typename T>
void addCodec(core::CArray<T*>& codecs, T* codec)
{
    if (codec != nullptr)
    {
        codec->addReference();
        codecs.pushBack(codec);
    }
}

// Registers a codec made here: the list takes over the creation reference.
template <typename T>
void adoptCodec(core::CArray<T*>& codecs, T* codec)
{
    codecs.pushBack(codec);
}

} // namespace krv::content
