#pragma once

#include "engine/content/XmlContentProcessor.h"

namespace krv::scene
{

// What the processors of emitter files and collection files share: XML files read through the
// file system, and the refusal to save with a warning (nothing in the engine writes these files).
class CParticleFileProcessor : public content::CXmlContentProcessor
{
public:
    // Takes a reference on the file system (null allowed: nothing then loads).
    explicit CParticleFileProcessor(io::IVirtualFileSystem* fileSystem) : CXmlContentProcessor(fileSystem) {}

    // Logs "Particle collection can't be saved: " with the file's name as a warning; false.
    bool save(content::IContentManager* manager, content::IContentObject* object, io::IOutputFile* file,
              void* saveParameter) override;
};

} // namespace krv::scene
