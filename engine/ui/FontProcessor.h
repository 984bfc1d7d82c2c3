#pragma once

#include "engine/content/ContentProcessor.h"

namespace krv::io
{
class IVirtualFileSystem;
}

namespace krv::content
{

// 'font': a bitmap font from a ".kfnt" description. The document is read up to its first "Font"
// element whose "Type" is "Bitmap"; the font's description is read with the description's folder
// on the directory stack, so that its pages resolve beside it. A document without such an element
// gives no font. Fonts are never saved.
class CFontProcessor : public IContentProcessor
{
public:
    // Takes a reference on the file system (null allowed: nothing loads then).
    explicit CFontProcessor(io::IVirtualFileSystem* fileSystem);
    ~CFontProcessor() override;
    CFontProcessor(const CFontProcessor&) = delete;
    CFontProcessor& operator=(const CFontProcessor&) = delete;

    u32 getContentType() const override { return ECT_FONT; }
    IContentObject* load(IContentManager* manager, io::IInputFile* file, const SContentKey& key) override;
    bool save(IContentManager* manager, IContentObject* object, io::IOutputFile* file,
              void* saveParameter) override;
    void onContentEvent(CEvent* event, CContentCacheMap& cachedObjects) override;

private:
    io::IVirtualFileSystem* m_fileSystem;
};

} // namespace krv::content
