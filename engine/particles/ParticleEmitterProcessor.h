#pragma once

#include "engine/particles/ParticleFileProcessor.h"

namespace krv::scene
{

// 'pemt': the emitter of an emitter file, made by the engine's emitter factory from the "Type" of
// its "ParticleEmitter" element and read with the file as the current directory. A named emitter
// is also cached under its bare Name, where particle systems find it.
class CParticleEmitterProcessor : public CParticleFileProcessor
{
public:
    explicit CParticleEmitterProcessor(io::IVirtualFileSystem* fileSystem)
        : CParticleFileProcessor(fileSystem)
    {
    }

    u32 getContentType() const override { return content::ECT_PARTICLE_EMITTER; }

protected:
    // The last emitter the document describes, or null when it describes none of a known class
    // (or the engine has no emitter factory).
    content::IContentObject* readContent(content::IContentManager& manager, io::IXmlDocumentReader& reader,
                                         const content::SContentKey& key) override;
};

} // namespace krv::scene
