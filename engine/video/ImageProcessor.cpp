/*
 * Loads and saves images by passing each request to the codec registry of the engine services;
 * what it adds is the null checks, a warning that names a file that failed to load, and the type
 * check before saving.
 */
#include "engine/video/ImageProcessor.h"

#include "engine/core/EngineServices.h"
#include "engine/core/Logger.h"
#include "engine/io/InputFile.h"
#include "engine/video/ImageCodecRegistry.h"
#include "engine/video/SoftwareImage.h"

namespace krv::content
{

IContentObject* CImageProcessor::load(IContentManager* manager, io::IInputFile* file, const SContentKey& key)
{
    if (file == nullptr)
    {
        return nullptr;
    }
    video::CSoftwareImage* image =
        CEngineServices::instance().getImageCodecRegistry()->loadImage(file, manager, key, nullptr);
    if (image == nullptr)
    {
        core::CLogger::instance()->log(
            core::CString("Can't load image: ") + core::CString(file->getFileName()), core::LogWarning);
    }
    return image;
}

bool CImageProcessor::save(IContentManager*, IContentObject* object, io::IOutputFile* file,
                           void* saveParameter)
{
    // The cast gives null for a null object as well as for one that is not a software image, so
    // one test refuses both.
    video::CSoftwareImage* image = dynamic_cast<video::CSoftwareImage*>(object);
    if (image == nullptr || file == nullptr)
    {
        return false;
    }
    return CEngineServices::instance().getImageCodecRegistry()->writeImage(
        image, file, static_cast<const u32*>(saveParameter));
}

void CImageProcessor::onContentEvent(CEvent*, CContentCacheMap&) {}

} // namespace krv::content
