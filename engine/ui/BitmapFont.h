#pragma once

#include "engine/content/ContentObject.h"
#include "engine/core/Types.h"

namespace krv::io
{
class IXmlDocumentReader;
} // namespace krv::io

namespace krv::content
{

// The font interface with the metrics: a content object of type 'font' (shared: every request for
// a path gets the same font with a new reference). It is obtained only through the content
// manager; the "font" property value holds a counted reference to it and reads its content key for
// the path.
class CFont : public IContentObject
{
public:
    static constexpr u32 CONTENT_TYPE = ECT_FONT;

    u32 getContentType() const override { return CONTENT_TYPE; }

    // Reads the font description from the reader's current element.
    virtual void readDescription(io::IXmlDocumentReader* reader, void* reserved) = 0;

protected:
    explicit CFont(const SContentKey& key);
};

// The bitmap font, the one concrete font: its readDescription loads the glyph pages that the
// description names as 'atex' content joined with the description's folder.
class CBitmapFont : public CFont
{
public:
    explicit CBitmapFont(const SContentKey& key);
};

} // namespace krv::content
