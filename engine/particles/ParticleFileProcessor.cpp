/*
 * Refuses every save without touching the file or the object: it logs a warning, with the file's
 * name if there is a file, and returns false.
 */
#include "engine/particles/ParticleFileProcessor.h"

#include "engine/core/Logger.h"
#include "engine/io/OutputFile.h"

namespace krv::scene
{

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
