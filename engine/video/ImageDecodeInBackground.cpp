#include "engine/video/ImageDecodeInBackground.h"

#include "engine/content/ContentManager.h"
#include "engine/core/EngineServices.h"
#include "engine/platform/Thread.h"

namespace krv::video
{

CImageDecodeInBackground::~CImageDecodeInBackground()
{
    finish();
}

bool CImageDecodeInBackground::start(content::CContentManager* manager, const core::CStringW& path)
{
    finish();
    if (!prepareImageDecode(manager, path, core::CArray<SImageDecodeJob>(), m_job))
    {
        return false;
    }
    // The services are made before the worker reads them.
    CEngineServices::instance();
    m_worker = platform::createThread(&CImageDecodeInBackground::run, this);
    if (m_worker == nullptr)
    {
        finishImageDecode(nullptr, m_job);
        return false;
    }
    // The manager stays until the image is entered.
    m_manager = manager;
    m_manager->addReference();
    return true;
}

bool CImageDecodeInBackground::finish()
{
    if (m_worker == nullptr)
    {
        return false;
    }
    platform::joinThread(m_worker);
    m_worker = nullptr;
    const bool entered = finishImageDecode(m_manager, m_job);
    safeDrop(m_manager);
    return entered;
}

void CImageDecodeInBackground::run(void* self)
{
    decodeImage(static_cast<CImageDecodeInBackground*>(self)->m_job);
}

} // namespace krv::video
