#pragma once

#include "engine/content/PropertyDataContent.h"

namespace krv
{

class CPropertyDataFactory;

namespace sound
{
class ISound;
} // namespace sound

// "sound": a sound, content type 'isnd'. Sounds are not cached, so every load makes a new one.
class CPropertyDataSound : public CPropertyDataContent<CPropertyDataSound, sound::ISound, EPT_SOUND>
{
public:
    using CPropertyDataContent::CPropertyDataContent;

    const core::CStringW& getTypeName() const override;
    const core::CStringW& getClassName() const override;
};

extern template class CPropertyDataContent<CPropertyDataSound, sound::ISound, EPT_SOUND>;

// Lets the factory make "sound" values for the collections that read them.
void registerPropertyDataSound(CPropertyDataFactory& factory);

} // namespace krv
