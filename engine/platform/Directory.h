#pragma once

#include "engine/core/Types.h"

namespace krv::platform
{

// True when the path names an existing folder (symbolic links followed). Asks the system about
// the path only: the working folder is left alone.
bool isDirectory(const wchar* path);

} // namespace krv::platform
