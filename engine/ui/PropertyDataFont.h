#pragma once

#include "engine/content/PropertyDataContent.h"

namespace krv
{

class CPropertyDataFactory;

namespace content
{
class CFont;
} // namespace content

// "font": a font, content type 'font'.
class CPropertyDataFont : public CPropertyDataContent<CPropertyDataFont, content::CFont, EPT_FONT>
{
public:
    using CPropertyDataContent::CPropertyDataContent;

    const core::CStringW& getTypeName() const override;
    const core::CStringW& getClassName() const override;
};

extern template class CPropertyDataContent<CPropertyDataFont, content::CFont, EPT_FONT>;

// Lets the factory make "font" values for the collections that read them.
void registerPropertyDataFont(CPropertyDataFactory& factory);

} // namespace krv
