#pragma once

#include "engine/content/XmlContentProcessor.h"

namespace krv::content
{

// 'sndp': a sound pack read from the XML file, with the file's path on the content directory stack
// while it is read, so that the cues' "Filename" paths resolve against the pack's folder. Sound
// packs are not written: save is refused.
class CSoundPackProcessor : public CXmlContentProcessor
{
public:
    // Takes a reference on the file system (null allowed: nothing loads then).
    explicit CSoundPackProcessor(io::IVirtualFileSystem* fileSystem) : CXmlContentProcessor(fileSystem) {}

    u32 getContentType() const override { return ECT_SOUND_PACK; }

protected:
    core::CStringW getRootElement() const override { return core::CStringW(u"SoundPack"); }
    IContentObject* readContent(IContentManager& manager, io::IXmlDocumentReader& reader,
                                const SContentKey& key) override;
};

} // namespace krv::content
