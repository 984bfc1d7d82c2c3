#pragma once

#include "engine/core/String.h"

namespace krv::io
{
class IVirtualFileSystem;
} // namespace krv::io

namespace game
{

// The keys of the game's data, read from the settings file beside "assets": the key the player
// profiles are enciphered with and the key of the packed archive "data.kca". They are settings,
// never written into code or a log line.
//
// The file holds one "Name = Value" a line; blank lines and lines starting with '#' are skipped.
class GGameSettings
{
public:
    static constexpr const char16_t* FILE_NAME = u"settings.ini";

    // Reads the file (a plain file of the working folder, through the file system); false with a log
    // line naming the file and what is wrong, never the values, when it is missing or a key is
    // missing or empty.
    bool load(krv::io::IVirtualFileSystem* fileSystem, const krv::core::CStringW& path = FILE_NAME);
    // Reads the text of a settings file.
    bool parse(const krv::core::CString& text, const krv::core::CString& fileName);

    const krv::core::CString& getProfileKey() const { return profileKey; }
    const krv::core::CString& getArchiveKey() const { return archiveKey; }

private:
    krv::core::CString profileKey;
    krv::core::CString archiveKey;
};

} // namespace game
