/*
 * Defines the property value that holds a sound and registers its creator under "sound", the same
 * text that getTypeName returns.
 */
#include "engine/audio/PropertyDataSound.h"

#include "engine/audio/Sound.h"
#include "engine/properties/PropertyFactory.h"

namespace krv
{

namespace
{

IPropertyData* createValue(content::CContentManager* owner)
{
    return new CPropertyDataSound(owner);
}

} // namespace

// The one instantiation of the template's members; the header's extern declaration keeps other
// users from making their own.
template class CPropertyDataContent<CPropertyDataSound, sound::ISound, EPT_SOUND>;

const core::CStringW& CPropertyDataSound::getTypeName() const
{
    static const core::CStringW name(u"sound");
    return name;
}

const core::CStringW& CPropertyDataSound::getClassName() const
{
    static const core::CStringW name(u"CPropertyDataSound");
    return name;
}

void registerPropertyDataSound(CPropertyDataFactory& factory)
{
    factory.registerCreator(u"sound", &createValue);
}

} // namespace krv
