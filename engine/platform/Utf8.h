#pragma once

#include <string>

#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace krv::platform
{

// UTF-16 to UTF-8, for text that leaves the engine towards the operating system. Surrogate pairs
// become one four-byte sequence; a lone surrogate becomes U+FFFD.
std::string toUtf8(const wchar* text);

// UTF-8 to UTF-16, for text that comes from the operating system. Every byte that does not start
// a valid sequence (overlong forms and encoded surrogates included) becomes one U+FFFD.
core::CStringW fromUtf8(const char* text);

} // namespace krv::platform
