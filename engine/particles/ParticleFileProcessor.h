#pragma once

#include "engine/content/ContentProcessor.h"

namespace krv::io
{
class IVirtualFileSystem;
} // namespace krv::io

namespace krv::scene
{

// What the processors of emitter files and collection files share: the file system their XML
// readers come from, and the refusal to save (nothing in the engine writes these files).
class CParticleFileProcessor : public content::IContentProcessor
{
public:
    // Takes a reference on the file system (null allowed: nothing then loads).
    explicit CParticleFileProcessor(io::IVirtualFileSystem* fileSystem);
    ~CParticleFileProcessor() override;
    CParticleFileProcessor(const CParticleFileProcessor&) = delete;
    CParticleFileProcessor& operator=(const CParticleFileProcessor&) = delete;

    // Logs "Particle collection can't be saved: " with the file's name as a warning; false.
    bool save(content::IContentManager* manager, content::IContentObject* object, io::IOutputFile* file,
              void* saveParameter) override;
    void onContentEvent(CEvent* event, content::CContentCacheMap& cachedObjects) override {}

protected:
    io::IVirtualFileSystem* m_fileSystem;
};

} // namespace krv::scene
