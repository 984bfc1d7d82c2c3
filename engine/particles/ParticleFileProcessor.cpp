#include "engine/particles/ParticleFileProcessor.h"

#include "engine/core/Logger.h"
#include "engine/io/OutputFile.h"
#include "engine/io/VirtualFileSystem.h"

namespace krv::scene
{

CParticleFileProcessor::CParticleFileProcessor(io::IVirtualFileSystem* fileSystem) : m_fileSystem(fileSystem)
{
    IReferenceCounted::addReferenceIfNotNull(m_fileSystem);
}

CParticleFileProcessor::~CParticleFileProcessor()
{
    safeDrop(m_fileSystem);
}

bool CParticleFileProcessor::save(content::IContentManager*, content::IContentObject*, io::IOutputFile* file,
                                  void*)
{
    core::CString text("Particle collection can't be saved: ");
    if (file != nullptr)
    {
        text.append(core::CString(file->getFileName()));
    }
    core::CLogger::instance()->log(text, core::LogWarning);
    return false;
}

} // namespace krv::scene
