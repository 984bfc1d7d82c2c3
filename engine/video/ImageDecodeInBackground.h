#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/video/ImageDecodeAhead.h"

namespace krv::platform
{
struct SThreadHandle;
}

namespace krv::video
{

// Pictures decoded on a worker thread, one after the other, while the caller goes on (the next
// slide of a show, or the pictures of a cartoon's next step), so that the frame which needs them
// only makes their textures. The files are read on the calling thread by start; finish, on that
// thread again, waits for the worker and enters the images into the manager's cache. Going away
// finishes what was started.
class CImageDecodeInBackground
{
public:
    CImageDecodeInBackground() = default;
    ~CImageDecodeInBackground();
    CImageDecodeInBackground(const CImageDecodeInBackground&) = delete;
    CImageDecodeInBackground& operator=(const CImageDecodeInBackground&) = delete;

    // Finishes a decode still running, then starts one for the path. False when nothing was
    // started: the picture is cached already, cannot be read, or no worker could be made (the
    // ordinary load then does as it always did).
    bool start(content::CContentManager* manager, const core::CStringW& path);
    // The same for several paths, those cached already or unreadable left out; false when none
    // is left or no worker could be made.
    bool start(content::CContentManager* manager, const core::CArray<core::CStringW>& paths);
    // Waits for the running decode, if any, and enters its images; true when one was entered.
    bool finish();
    bool isRunning() const { return m_worker != nullptr; }

private:
    static void run(void* self);

    content::CContentManager* m_manager = nullptr;
    core::CArray<SImageDecodeJob> m_jobs;
    platform::SThreadHandle* m_worker = nullptr;
};

} // namespace krv::video
