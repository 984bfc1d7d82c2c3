#pragma once

#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace krv::platform
{

// The value of an environment setting; false, with value left empty, when it is not set.
bool getEnvironment(const char* name, core::CStringW& value);

// The account's home folder: $HOME, else the account database's entry; empty when neither is
// known.
core::CStringW getHomeFolder();

// The base folder of per-user application data: $XDG_DATA_HOME when it is an absolute path, else
// <home>/.local/share; without a trailing separator, empty when no home folder is known.
core::CStringW getUserDataBase();

// Creates one folder (not its parents) with the given permission bits; the bit that lets other
// accounts write is always taken off. False when it cannot be made, also when it already exists.
bool makeFolder(const wchar* path, u32 mode);

// Creates the folder and every missing folder above it with the given permission bits (as
// makeFolder). True when the folder exists afterwards.
bool makeFolders(const wchar* path, u32 mode);

// Whether a file or folder exists at exactly this path.
bool pathExists(const wchar* path);

} // namespace krv::platform
