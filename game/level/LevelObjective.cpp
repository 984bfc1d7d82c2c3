/*
 * Holds what the kinds of objectives share: reading the common attributes and making the HUD text.
 * readCommon() must run first, since progressText() builds on the target, key and title it stores.
 */
#include "game/level/LevelObjective.h"

#include "engine/content/Dictionary.h"
#include "engine/core/EngineServices.h"
#include "engine/io/XmlReader.h"
#include "game/app/IntRange.h"

using namespace krv;

namespace game
{

namespace
{

// A number attribute with its fraction dropped toward zero; beyond the int range it stops at the
// range's end, and what is no number gives 0.
s32 truncatedNumber(f32 value)
{
    // Only NaN differs from itself.
    if (!(value == value))
    {
        return 0;
    }
    // As a float this limit is 2147483648, the first value too large for the cast.
    if (value >= 2147483647.0f)
    {
        return 0x7FFFFFFF;
    }
    if (value <= -2147483648.0f)
    {
        return -0x7FFFFFFF - 1;
    }
    return static_cast<s32>(value);
}

} // namespace

s32 ILevelObjective::readNumber(io::IXmlDocumentReader* reader, const char16_t* name)
{
    return truncatedNumber(reader->getAttributeFloat(core::CStringW(name), 0.0f));
}

void ILevelObjective::readCommon(io::IXmlDocumentReader* reader)
{
    targetValue = readNumber(reader, u"Value");
    infoKey = reader->getAttributeValue(core::CStringW(u"InfoStr"));
    const core::CStringW none;
    title =
        CEngineServices::instance().getDictionary()->format(core::CString(infoKey), none, none, none, none);
    objectType = reader->getAttributeInt(core::CStringW(u"Object"), 0);
    // The attribute is inverted: a missing "Invisible" reads as 0 and leaves the objective
    // visible.
    visible = reader->getAttributeInt(core::CStringW(u"Invisible"), 0) == 0;
    red = reader->getAttributeInt(core::CStringW(u"RedColor"), 0) != 0;
}

core::CStringW ILevelObjective::progressText(s32 currentCount) const
{
    if (targetValue == 1)
    {
        return title;
    }
    const core::CStringW none;
    // A target of 5 with 2 counted gives 3. The subtraction is done in 64 bits so that extreme
    // values cannot overflow.
    const s32 missing = clampToInt(static_cast<s64>(targetValue) - currentCount);
    return CEngineServices::instance().getDictionary()->format(core::CString(infoKey),
                                                               core::CStringW(missing), none, none, none);
}

} // namespace game
