#pragma once

#include <cstdio>
#include <string>

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace krv::platform
{

// The engine's UTF-16 path as the operating system takes it: UTF-8, with every '\\' turned into '/'
// (both count as separators inside the engine).
std::string toOsPath(const wchar* path);

// Opens a C stream on a regular file or device ("rb", "wb", "ab", ...). A folder is never opened,
// as on the system the data was made for, so callers can fall back to other sources.
std::FILE* openFile(const wchar* path, const char* mode);

// The process's working folder, without a trailing separator (except for the root itself).
// False, with the folder left empty, when it cannot be read.
bool getCurrentDirectory(core::CStringW& folder);
bool setCurrentDirectory(const wchar* folder);

// Creates one folder (not its parents), readable by all and writable only by its owner. False when
// it cannot be made, also when it already exists.
bool makeDirectory(const wchar* path);

struct SDirectoryEntry
{
    core::CStringW name;
    // Bytes of a file; 0 for a folder.
    u64 size = 0;
    bool isDirectory = false;
};

// Appends every entry of the folder, "." and ".." included, in the order the system reports them.
// Entries whose details cannot be read are listed as files of size 0. False when the folder cannot
// be opened.
bool listDirectory(const wchar* folder, core::CArray<SDirectoryEntry>& entries);

// Finds an existing file or folder for a path written without regard to case, component by
// component: a component that does not exist as written takes the name of the entry of its folder
// that matches it with the letters 'A' to 'Z' folded (the byte-wise smallest such name when there
// are several). True when the whole path resolves; resolved then holds the path as found on disk,
// with '/' separators.
bool resolvePathIgnoringCase(const wchar* path, core::CStringW& resolved);

} // namespace krv::platform
