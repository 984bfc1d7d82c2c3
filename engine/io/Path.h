#pragma once

#include "engine/core/String.h"

namespace krv::io
{

// Path texts. Both '/' and '\\' count as separators everywhere, and ':' also ends the folder part.
// The engine writes '/'. The root rules are those of the data's home system: a drive letter or a
// network root; a path that starts with a single separator counts as relative here.

// The drive letter (without its ':') or the network root ("//server/share"); empty for a
// relative path.
core::CStringW getPathRoot(const core::CStringW& path);

// The path up to and including its last '/', '\\' or ':'; empty when there is none or it is the
// first character.
core::CStringW getFileDirectory(const core::CStringW& path);

// The text after the last '.' of the last component, in the case it has; empty when there is none.
core::CStringW getFileExtension(const core::CStringW& path);

// path relative to the folder base (which ends in a separator), with '/' separators; path
// unchanged when base is empty or the roots differ.
core::CStringW getRelativePath(const core::CStringW& base, const core::CStringW& path);

// relative resolved against the folder of base (base without its last component); leading "../"
// and "./" are taken off. relative unchanged when base is empty or has no separator, or when
// relative has a root.
core::CStringW combinePath(const core::CStringW& base, const core::CStringW& relative);

// The absolute form of path on this system, with "." and ".." resolved and '/' separators; a
// trailing separator is kept. Empty for an empty path or when the working folder is unknown.
core::CStringW getAbsolutePath(const core::CStringW& path);

// The process's current folder; empty when it cannot be read.
core::CStringW getWorkingDirectory();
bool setWorkingDirectory(const core::CStringW& folder);

// Creates the folder. The recursive form creates every prefix in turn (a/, a/b/, a/b/c/ for a\b/c),
// going on past prefixes that fail (because they exist, for instance), and reports whether the
// last one was created: a path whose last folder already exists gives false.
bool createDirectory(const core::CStringW& path, bool recursive);

} // namespace krv::io
