#include "engine/core/NameRegistry.h"

#include <cstring>

namespace krv::core
{

CNameRegistry& CNameRegistry::made()
{
    static CNameRegistry registry;
    return registry;
}

CNameRegistryW& CNameRegistryW::made()
{
    static CNameRegistryW registry;
    return registry;
}

namespace
{

// The low byte of each unit up to the first zero unit, as CString(text) narrows; the text must
// fit.
u32 narrowInto(const CStringW& text, char* units)
{
    const wchar* wide = text.cStr();
    const u32 length = text.length();
    u32 count = 0;
    while (count < length && wide[count] != 0)
    {
        units[count] = static_cast<char>(wide[count]);
        ++count;
    }
    return count;
}

// The last names met by internNarrowed on this thread, by a hash of a few of their units and
// keyed by the wide text itself: the readers intern the same few property and state names for
// every node of a file, and a line compared here costs less than narrowing the text and hashing
// it into the registry's large table. What a line holds never goes stale, since interned names
// stay for the whole run. All zeros is the empty state (a length of 0 is never looked up), so the
// lines need no constructor and the per-thread table no guard on each use.
struct SRecentNames
{
    static constexpr u32 LINES = 64;
    static constexpr u32 LONGEST = 22;

    struct SLine
    {
        u32 length;
        wchar text[LONGEST];
        CNameRegistry::SInterned interned;
    };

    SLine lines[LINES];

    static u32 lineOf(const wchar* units, u32 count)
    {
        const u32 mixed = count * 31u + static_cast<u8>(units[0]) * 7u +
                          static_cast<u8>(units[count / 2]) * 3u + static_cast<u8>(units[count - 1]);
        return (mixed ^ (mixed >> 6)) % LINES;
    }
};

thread_local SRecentNames recentNames;

} // namespace

CNameRegistry::SInterned internNarrowed(const CStringW& text)
{
    const u32 length = text.length();
    if (length != 0 && length <= SRecentNames::LONGEST)
    {
        SRecentNames::SLine& line = recentNames.lines[SRecentNames::lineOf(text.cStr(), length)];
        if (line.length == length && sameUnits(line.text, text.cStr(), length))
        {
            return line.interned;
        }
        char units[SRecentNames::LONGEST];
        const CNameRegistry::SInterned interned =
            CNameRegistry::instance().internView(std::string_view(units, narrowInto(text, units)));
        line.length = length;
        std::memcpy(line.text, text.cStr(), length * sizeof(wchar));
        line.interned = interned;
        return interned;
    }
    // Names are short: a longer one goes through a string of its own.
    char units[128];
    if (length > sizeof(units))
    {
        const CString narrow(text);
        return CNameRegistry::instance().internView(std::string_view(narrow.cStr(), narrow.length()));
    }
    return CNameRegistry::instance().internView(std::string_view(units, narrowInto(text, units)));
}

void CPendingName::set(const CStringW& text)
{
    m_interned = text.length() > ROOM;
    if (m_interned)
    {
        m_name = narrowedNameId(text);
        return;
    }
    m_count = narrowInto(text, m_units);
    m_hash = CNameRegistry::instance().prefetch(std::string_view(m_units, m_count));
}

CNameId CPendingName::intern() const
{
    // Straight from the registry, whose slot was asked for: the recent names are for the names a
    // reader meets again and again, which a pending one (a node's own name) mostly is not.
    if (m_interned)
    {
        return m_name;
    }
    const std::string_view text(m_units, m_count);
    // The hash worked out by set, which a name never set has not.
    return CNameId(m_count != 0 ? CNameRegistry::instance().internView(text, m_hash)
                                : CNameRegistry::instance().internView(text));
}

CArray<CNameId> splitNameList(const CString& text, bool skipEmpty)
{
    CArray<CNameId> names;
    const char* units = text.cStr();
    const u32 length = text.length();
    u32 begin = 0;
    for (;;)
    {
        u32 end = begin;
        while (end < length && units[end] != ';')
        {
            ++end;
        }
        CString part = text.subString(begin, static_cast<s32>(end - begin));
        part.trim();
        if (!skipEmpty || !part.isEmpty())
        {
            names.pushBack(CNameId(part));
        }
        if (end >= length)
        {
            break;
        }
        begin = end + 1;
    }
    return names;
}

} // namespace krv::core
