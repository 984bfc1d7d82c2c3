#include "game/level/LevelObjective.h"

#include "engine/content/Dictionary.h"
#include "engine/core/EngineServices.h"
#include "engine/io/XmlReader.h"

using namespace krv;

namespace game
{

void ILevelObjective::readCommon(io::IXmlDocumentReader* reader)
{
    targetValue = static_cast<s32>(reader->getAttributeFloat(core::CStringW(u"Value"), 0.0f));
    infoKey = reader->getAttributeValue(core::CStringW(u"InfoStr"));
    const core::CStringW none;
    title =
        CEngineServices::instance().getDictionary()->format(core::CString(infoKey), none, none, none, none);
    objectType = reader->getAttributeInt(core::CStringW(u"Object"), 0);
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
    return CEngineServices::instance().getDictionary()->format(
        core::CString(infoKey), core::CStringW(targetValue - currentCount), none, none, none);
}

} // namespace game
