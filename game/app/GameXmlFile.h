#pragma once

#include <functional>

#include "engine/core/Array.h"
#include "engine/core/String.h"

namespace krv::io
{
class IVirtualFileSystem;
class IXmlDocumentReader;
} // namespace krv::io

namespace game
{

// Whether a game file that does not exist is damage or one the data may leave out (a level
// without a tutorial).
enum EGameFileNeed
{
    GAME_FILE_NEEDED = 0,
    GAME_FILE_OPTIONAL = 1
};

// Reads one of the game's XML files through `readBody`, watched for its root element (any of the
// names; the first is the one messages give). False, with one WRN line naming the file, what it is
// (`what`, such as "Level graph", which starts the line) and what is wrong, when it does not exist (silently
// for an optional file), holds no element, has another root or ends before its root closes; `readBody` has
// then read what there was. Without a file system (or device) nothing is read: false.
bool readGameXmlFile(krv::io::IVirtualFileSystem* fileSystem, const krv::core::CStringW& path,
                     const krv::core::CArray<krv::core::CStringW>& rootNames, const char* what,
                     const std::function<void(krv::io::IXmlDocumentReader*)>& readBody,
                     EGameFileNeed need = GAME_FILE_NEEDED);
// The same with one root name, through the device's file system.
bool readGameXmlFile(const krv::core::CStringW& path, const char16_t* rootName, const char* what,
                     const std::function<void(krv::io::IXmlDocumentReader*)>& readBody,
                     EGameFileNeed need = GAME_FILE_NEEDED);

} // namespace game
