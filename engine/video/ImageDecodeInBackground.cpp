/*
 * Splits a decode between two threads: start reads the files into jobs and hands them to one
 * worker, and finish joins it and enters the images. The job array has no lock; the caller's side
 * touches it only while no worker runs, so start calls finish first. A set m_worker means finish
 * is still due, even when the thread has run out of jobs.
 */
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
    core::CArray<core::CStringW> paths;
    paths.pushBack(path);
    return start(manager, paths);
}

bool CImageDecodeInBackground::start(content::CContentManager* manager,
                                     const core::CArray<core::CStringW>& paths)
{
    finish();
    for (u32 i = 0; i < paths.size(); ++i)
    {
        SImageDecodeJob job;
        // Passing m_jobs as the queue leaves out a picture named twice.
        if (prepareImageDecode(manager, paths[i], m_jobs, job))
        {
            m_jobs.pushBack(job);
        }
    }
    if (m_jobs.size() == 0)
    {
        return false;
    }
    // The services are made before the worker reads them.
    CEngineServices::instance();
    m_worker = platform::createThread(&CImageDecodeInBackground::run, this);
    if (m_worker == nullptr)
    {
        for (u32 i = 0; i < m_jobs.size(); ++i)
        {
            // Without a manager nothing is entered; the call only lets go of the job's file.
            finishImageDecode(nullptr, m_jobs[i]);
        }
        m_jobs.clear();
        return false;
    }
    // The manager stays until the images are entered.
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
    bool entered = false;
    for (u32 i = 0; i < m_jobs.size(); ++i)
    {
        // The call stands left of the ||, so each job is finished even after one was entered.
        entered = finishImageDecode(m_manager, m_jobs[i]) || entered;
    }
    m_jobs.clear();
    safeDrop(m_manager);
    return entered;
}

void CImageDecodeInBackground::run(void* self)
{
    core::CArray<SImageDecodeJob>& jobs = static_cast<CImageDecodeInBackground*>(self)->m_jobs;
    for (u32 i = 0; i < jobs.size(); ++i)
    {
        decodeImage(jobs[i]);
    }
}

} // namespace krv::video
