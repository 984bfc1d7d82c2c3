#pragma once

#include "engine/particles/ParticleFileProcessor.h"

namespace krv::scene
{

// 'prtc': a particle collection read from the file, with the file as the current directory.
class CParticleCollectionProcessor : public CParticleFileProcessor
{
public:
    explicit CParticleCollectionProcessor(io::IVirtualFileSystem* fileSystem)
        : CParticleFileProcessor(fileSystem)
    {
    }

    u32 getContentType() const override { return content::ECT_PARTICLE_COLLECTION; }

protected:
    // The collection; load gives null when no XML reader can be made over the file.
    content::IContentObject* readContent(content::IContentManager& manager, io::IXmlDocumentReader& reader,
                                         const content::SContentKey& key) override;
};

} // namespace krv::scene
