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
