#pragma once

#include "engine/core/String.h"
#include "engine/video/ImageDecodeAhead.h"

namespace krv::platform
{
struct SThreadHandle;
}

namespace krv::video
{

// One picture decoded on a worker thread while the caller goes on (the next slide of a show, say),
// so that the frame which needs it only makes its texture. The file is read on the calling thread
// by start; finish, on that thread again, waits for the worker and enters the image into the
// manager's cache. Going away finishes what was started.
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
    // Waits for the running decode, if any, and enters its image; true when an image was entered.
    bool finish();
    bool isRunning() const { return m_worker != nullptr; }

private:
    static void run(void* self);

    content::CContentManager* m_manager = nullptr;
    SImageDecodeJob m_job;
    platform::SThreadHandle* m_worker = nullptr;
};

} // namespace krv::video
