/*
 * Defines the property value type that holds a font and registers its creator with the property
 * factory.
 */
#include "engine/ui/PropertyDataFont.h"

#include "engine/properties/PropertyFactory.h"
#include "engine/ui/BitmapFont.h"

namespace krv
{

namespace
{

IPropertyData* createValue(content::CContentManager* owner)
{
    return new CPropertyDataFont(owner);
}

} // namespace

// The header declares this instantiation extern, so other units rely on this one for the
// template's members; without it they could fail to link.
template class CPropertyDataContent<CPropertyDataFont, content::CFont, EPT_FONT>;

const core::CStringW& CPropertyDataFont::getTypeName() const
{
    static const core::CStringW name(u"font");
    return name;
}

const core::CStringW& CPropertyDataFont::getClassName() const
{
    static const core::CStringW name(u"CPropertyDataFont");
    return name;
}

void registerPropertyDataFont(CPropertyDataFactory& factory)
{
    // The key is the same text that getTypeName() returns.
    factory.registerCreator(u"font", &createValue);
}

} // namespace krv
