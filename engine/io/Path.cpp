/*
 * Works on path texts: takes them apart, relates one to another, makes them absolute, and creates
 * or changes folders through the platform layer. The text functions treat both slashes alike and
 * do not ask the disk whether a path exists; only the absolute form needs the process's current
 * folder. getPathRoot decides for getRelativePath and combinePath whether two paths can be related
 * at all.
 */
#include "engine/io/Path.h"

#include "engine/core/Array.h"
#include "engine/platform/Files.h"

namespace krv::io
{

namespace
{

// The separators, slash first, and the drive mark.
const wchar kSeparators[] = u"/\\";
const wchar kDriveMark[] = u":";

bool isSeparator(wchar unit)
{
    return unit == kSeparators[0] || unit == kSeparators[1];
}

s32 findLastSeparator(const core::CStringW& path)
{
    return path.findLastOf(kSeparators, 2);
}

bool startsWith(const core::CStringW& text, const wchar* prefix)
{
    // A text shorter than the prefix ends the loop at its terminator, which differs from the
    // prefix character, so nothing beyond it is read.
    const wchar* p = text.cStr();
    for (; *prefix; ++prefix, ++p)
    {
        if (*p != *prefix)
        {
            return false;
        }
    }
    return true;
}

} // namespace

core::CStringW getPathRoot(const core::CStringW& path)
{
    const wchar* p = path.cStr();
    const u32 length = path.length();
    // The second character alone decides, so "C:/x" and "C:x" both give "C".
    if (length >= 2 && p[1] == kDriveMark[0])
    {
        return path.subString(0, 1);
    }
    if (length >= 2 && isSeparator(p[0]) && isSeparator(p[1]))
    {
        // Counts separators after the leading pair; the second one ends the root.
        // "//server/share/x" stops at index 14 and gives "//server/share", while a path with fewer
        // separators is returned whole.
        u32 found = 0;
        for (u32 i = 2; i < length; ++i)
        {
            if (isSeparator(p[i]) && ++found == 2)
            {
                return path.subString(0, static_cast<s32>(i));
            }
        }
        return path;
    }
    return core::CStringW();
}

core::CStringW getFileDirectory(const core::CStringW& path)
{
    const wchar marks[] = {kSeparators[0], kSeparators[1], kDriveMark[0]};
    const s32 last = path.findLastOf(marks, 3);
    if (last <= 0)
    {
        return core::CStringW();
    }
    return path.subString(0, last + 1);
}

core::CStringW getFileExtension(const core::CStringW& path)
{
    const s32 dot = path.findLast(u'.');
    // A dot before the last separator belongs to a folder: "a.b/c" has its dot at 1 and its
    // separator at 3, so there is no extension.
    if (dot < 0 || findLastSeparator(path) > dot)
    {
        return core::CStringW();
    }
    return path.subStringFrom(static_cast<u32>(dot) + 1);
}

core::CStringW getRelativePath(const core::CStringW& base, const core::CStringW& path)
{
    if (base.empty() || getPathRoot(base) != getPathRoot(path))
    {
        return path;
    }
    const wchar* b = base.cStr();
    const wchar* p = path.cStr();
    const u32 common = base.length() < path.length() ? base.length() : path.length();
    // Remembers the last shared separator and not the last equal character, since "a/bc/" and
    // "a/bd/" share only the folder "a/" although the "b" matches too. A slash and a backslash
    // match each other; letters must agree in case.
    s32 lastCommonSeparator = -1;
    for (u32 i = 0; i < common; ++i)
    {
        if (isSeparator(b[i]) && isSeparator(p[i]))
        {
            lastCommonSeparator = static_cast<s32>(i);
        }
        else if (b[i] != p[i])
        {
            break;
        }
    }
    const u32 start = static_cast<u32>(lastCommonSeparator + 1);
    core::CStringW result;
    // Each separator left in base is one folder to climb. Base "a/b/c/" and path "a/b/d.txt" share
    // up to index 3; "c/" gives one "../", and the result is "../d.txt".
    for (u32 i = start; i < base.length(); ++i)
    {
        if (isSeparator(b[i]))
        {
            result.append(u"../");
        }
    }
    result.append(path.subStringFrom(start));
    core::CStringW slashed;
    for (const wchar* r = result.cStr(); *r; ++r)
    {
        slashed.append(*r == u'\\' ? u'/' : *r);
    }
    return slashed;
}

core::CStringW combinePath(const core::CStringW& base, const core::CStringW& relative)
{
    if (base.empty() || !getPathRoot(relative).empty())
    {
        return relative;
    }
    const s32 baseSeparator = findLastSeparator(base);
    if (baseSeparator < 0)
    {
        return relative;
    }
    // The folder is held without its trailing separator, so that the search for the last separator
    // below finds the parent. Base "a/b/c.xml" with "../d.png" starts from "a/b", climbs to "a"
    // and gives "a/d.png".
    core::CStringW folder = base.subString(0, baseSeparator);
    core::CStringW rest = relative;
    for (;;)
    {
        if (startsWith(rest, u"../") || startsWith(rest, u"..\\"))
        {
            rest = rest.subStringFrom(3);
            const s32 up = findLastSeparator(folder);
            // Climbing out of the last component leaves an empty folder, and further "../" parts
            // are still taken off.
            folder = up < 0 ? core::CStringW() : folder.subString(0, up);
        }
        else if (startsWith(rest, u"./") || startsWith(rest, u".\\"))
        {
            rest = rest.subStringFrom(2);
        }
        else
        {
            break;
        }
    }
    // Without this case the result would begin with a slash and turn into an absolute path.
    if (folder.empty())
    {
        return rest;
    }
    folder.append(u"/");
    folder.append(rest);
    return folder;
}

core::CStringW getAbsolutePath(const core::CStringW& path)
{
    if (path.empty())
    {
        return core::CStringW();
    }
    core::CStringW full;
    // Only a leading separator makes a path absolute here; a drive letter is treated as an
    // ordinary component under the current folder.
    if (!isSeparator(path.cStr()[0]))
    {
        if (!platform::getCurrentDirectory(full))
        {
            return core::CStringW();
        }
        full.append(u"/");
    }
    full.append(path);

    // Lexical resolution, as a full-path function does: the path need not exist.
    core::CArray<core::CStringW> parts;
    const wchar* p = full.cStr();
    const u32 length = full.length();
    u32 begin = 0;
    // Runs one step past the last character so that the final component is handled like the
    // others. In "/home", the path "a/./b/../c/" collects home, a and b, drops b, adds c and gives
    // "/home/a/c/".
    for (u32 i = 0; i <= length; ++i)
    {
        if (i == length || isSeparator(p[i]))
        {
            const core::CStringW part = full.subString(begin, static_cast<s32>(i - begin));
            if (part == u"..")
            {
                // At the root there is nothing to remove, so a surplus ".." is ignored.
                if (parts.size() > 0)
                {
                    parts.popBack();
                }
            }
            else if (!part.empty() && part != u".")
            {
                parts.pushBack(part);
            }
            begin = i + 1;
        }
    }
    core::CStringW result;
    for (u32 i = 0; i < parts.size(); ++i)
    {
        result.append(u"/");
        result.append(parts[i]);
    }
    // With no components left the result is the root itself, which would otherwise be an empty
    // text.
    if (parts.size() == 0 || isSeparator(path.cStr()[path.length() - 1]))
    {
        result.append(u"/");
    }
    return result;
}

core::CStringW getWorkingDirectory()
{
    core::CStringW folder;
    platform::getCurrentDirectory(folder);
    return folder;
}

bool setWorkingDirectory(const core::CStringW& folder)
{
    // This changes the folder for the whole process, and with it what getAbsolutePath makes of
    // relative paths.
    return platform::setCurrentDirectory(folder.cStr());
}

bool createDirectory(const core::CStringW& path, bool recursive)
{
    if (!recursive)
    {
        return platform::makeDirectory(path.cStr());
    }
    const wchar* p = path.cStr();
    const u32 length = path.length();
    bool created = false;
    core::CStringW prefix;
    u32 begin = 0;
    for (u32 i = 0; i <= length; ++i)
    {
        if (i < length && !isSeparator(p[i]))
        {
            continue;
        }
        // The piece after a trailing separator (or of an empty path) adds no prefix.
        if (i == length && i == begin)
        {
            break;
        }
        prefix.append(path.subString(begin, static_cast<s32>(i - begin)));
        prefix.append(u"/");
        // Overwritten for each prefix, so only the last result is reported. For "/a/b" the
        // prefixes are "/", "/a/" and "/a/b/", and the failure on "/" does not matter.
        created = platform::makeDirectory(prefix.cStr());
        begin = i + 1;
    }
    return created;
}

} // namespace krv::io
