#pragma once

#include "engine/core/Array.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"
#include "game/app/ObjectDescriptor.h"

namespace krv::io
{
class IXmlDocumentReader;
} // namespace krv::io

namespace game
{

// The game object configuration ("scenes/GameConfiguration.xml"): one descriptor per Object or
// Skill element of the Level root, in file order. Map objects look their row up by type.
class GGameConfiguration : public krv::IReferenceCounted
{
public:
    GGameConfiguration() = default;

    // Appends the descriptors of the document, up to the closing tag of Level or the end. A
    // Properties set directly in Level is read and ignored; null reads nothing.
    void load(krv::io::IXmlDocumentReader* reader);

    // A copy of the first row of exactly that type, or the default descriptor (type "dam").
    SObjectDescriptor findDescriptor(const krv::core::CString& type) const;

    krv::u32 getDescriptorCount() const { return descriptors.size(); }

private:
    void readObject(krv::io::IXmlDocumentReader* reader, const krv::core::CStringW& elementName);

    krv::core::CArray<SObjectDescriptor> descriptors;
};

} // namespace game
