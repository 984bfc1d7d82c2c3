#pragma once

#include "engine/content/XmlContentProcessor.h"

namespace krv::content
{

// 'font': a bitmap font from a ".kfnt" description. The document is read up to its first "Font"
// element whose "Type" is "Bitmap"; the font's description is read with the description's folder
// on the directory stack, so that its pages resolve beside it. A document without such an element
// gives no font. Fonts are never saved.
class CFontProcessor : public CXmlContentProcessor
{
public:
    // Takes a reference on the file system (null allowed: nothing loads then).
    explicit CFontProcessor(io::IVirtualFileSystem* fileSystem) : CXmlContentProcessor(fileSystem) {}

    u32 getContentType() const override { return ECT_FONT; }

protected:
    core::CStringW getRootElement() const override { return core::CStringW(u"Font"); }
    IContentObject* readContent(IContentManager& manager, io::IXmlDocumentReader& reader,
                                const SContentKey& key) override;
};

} // namespace krv::content
