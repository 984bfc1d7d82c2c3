#include "engine/core/NameRegistry.h"

namespace krv::core
{

CNameRegistry& CNameRegistry::instance()
{
    static CNameRegistry registry;
    return registry;
}

CNameRegistryW& CNameRegistryW::instance()
{
    static CNameRegistryW registry;
    return registry;
}

CNameRegistry::SInterned internNarrowed(const CStringW& text)
{
    // Names are short: a longer one goes through a string of its own.
    char units[128];
    const wchar* wide = text.cStr();
    const u32 length = text.length();
    if (length > sizeof(units))
    {
        const CString narrow(text);
        return CNameRegistry::instance().internView(std::string_view(narrow.cStr(), narrow.length()));
    }
    u32 count = 0;
    while (count < length && wide[count] != 0)
    {
        units[count] = static_cast<char>(wide[count]);
        ++count;
    }
    return CNameRegistry::instance().internView(std::string_view(units, count));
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
