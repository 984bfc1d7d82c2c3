#pragma once

#include "engine/core/Array.h"
#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/core/Vector2d.h"

namespace krv::io
{
class IXmlDocumentReader;
} // namespace krv::io

namespace game
{

// One picture of the logo sequence or of a story cartoon.
struct SLogoEntry
{
    krv::core::CStringW Image;
    // Display time in milliseconds.
    krv::s32 Time = 1000;
    // Whether the viewer may cut it short.
    bool Skippable = true;
};

// A linked picture; read and kept, nothing opens its link.
struct SLogoLink
{
    krv::core::CStringW Image;
    krv::core::CVector2d Pos;
    krv::core::CString URL;
};

// A list of pictures with display times, read from "logos/Logos.xml" or a cartoon file:
// <Logos><Logo Image= Time= Skippable=/><MMLogo Image= Pos= URL=/></Logos>.
class GLogosConfig : public krv::IReferenceCounted
{
public:
    GLogosConfig() = default;

    // Appends the entries of the document (never clears): every Logo and MMLogo element up to the
    // closing tag of Logos or the end of the document. A Logo's Time is 0 when absent or not a
    // number, its Skippable true only for exactly "true".
    void read(krv::io::IXmlDocumentReader* reader);

    krv::u32 getLogoCount() const { return logos.size(); }
    // Null past the end.
    const SLogoEntry* getLogo(krv::u32 index) const { return index < logos.size() ? &logos[index] : nullptr; }
    // Takes the first entry off the list (the splash consumes its list); nothing when empty.
    void removeFirstLogo();
    void clearLogos() { logos.clear(); }

    krv::u32 getLinkCount() const { return links.size(); }
    const SLogoLink* getLink(krv::u32 index) const { return index < links.size() ? &links[index] : nullptr; }

private:
    krv::core::CArray<SLogoEntry> logos;
    krv::core::CArray<SLogoLink> links;
};

} // namespace game
