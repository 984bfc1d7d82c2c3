#pragma once

#include "engine/core/Types.h"

namespace krv::platform
{

// The C library's wide-character classes of a UTF-16 unit, by the Unicode tables of the C.UTF-8
// locale whatever locale the process runs in, so that input masks take the same characters on
// every machine. Surrogate halves belong to no class.
bool isDigitCharacter(wchar character);
bool isLetterCharacter(wchar character);
// Spaces, tabs and line ends.
bool isSpaceCharacter(wchar character);

} // namespace krv::platform
