#pragma once

#include <cstddef>

#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace krv::platform
{

// Replaces the file at path with the given bytes so that, whatever happens meanwhile (a crash, a
// full disk, a power cut), the path afterwards holds either the old file whole or the new one
// whole. The bytes go into a new file beside the old one, which is flushed to the disk and then
// renamed over the old name; the folder is flushed last so that the rename itself lasts. A new
// file gets exactly newFileMode, whatever the umask; a replaced file keeps its own permissions;
// neither is ever world-writable. Temporaries that earlier saves of the same path left behind
// when their process was killed are removed first. False, with errno telling why, the old file
// untouched and no temporary file left behind, when anything before the rename fails.
[[nodiscard]] bool writeFileAtomically(const wchar* path, const void* bytes, std::size_t count,
                                       unsigned newFileMode = 0600);

// Moves the file at path out of the way under the first free name of: path + suffix, then
// path + suffix + ".1", ".2", ... An existing file is never replaced, even when another process
// takes a name at the same moment. True with newPath holding the name it got; false (newPath
// empty) when the file cannot be moved or no free name is found.
[[nodiscard]] bool renameToFreeName(const wchar* path, const wchar* suffix, core::CStringW& newPath);

// True when path names an existing regular file (symbolic links followed).
bool isRegularFile(const wchar* path);

} // namespace krv::platform
