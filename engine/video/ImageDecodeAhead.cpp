#include "engine/video/ImageDecodeAhead.h"

#include <atomic>
#include <new>
#include <thread>

#include "engine/content/ContentManager.h"
#include "engine/core/EngineServices.h"
#include "engine/core/Logger.h"
#include "engine/io/InputFile.h"
#include "engine/io/MemoryFile.h"
#include "engine/platform/Thread.h"
#include "engine/video/ImageCodecRegistry.h"
#include "engine/video/SoftwareImage.h"

namespace krv::video
{

namespace
{

// The calling thread decodes too, beside at most this many less one workers.
constexpr u32 MAX_DECODERS = 4;

// Each decoder takes the next job until none is left; a job is only touched by the decoder that
// took it, and the results are read after every worker has been joined.
struct SDecodeQueue
{
    core::CArray<SImageDecodeJob>* jobs = nullptr;
    std::atomic<u32> next{0};
};

void decodeFromQueue(void* argument)
{
    SDecodeQueue* queue = static_cast<SDecodeQueue*>(argument);
    const u32 count = queue->jobs->size();
    for (u32 i = queue->next.fetch_add(1); i < count; i = queue->next.fetch_add(1))
    {
        decodeImage((*queue->jobs)[i]);
    }
}

// The whole file as a file in memory under the same name, or null when it cannot be read whole.
io::IInputFile* readIntoMemory(io::IInputFile* file)
{
    const s32 size = file->getSize();
    if (size <= 0 || !file->seek(0))
    {
        return nullptr;
    }
    u8* bytes = new (std::nothrow) u8[static_cast<std::size_t>(size)];
    if (bytes == nullptr)
    {
        return nullptr;
    }
    if (file->read(bytes, size) != size)
    {
        delete[] bytes;
        return nullptr;
    }
    return new io::CMemoryFile(bytes, size, file->getFileName(), true);
}

bool isQueued(const core::CArray<SImageDecodeJob>& jobs, const content::SContentKey& key)
{
    for (u32 i = 0; i < jobs.size(); ++i)
    {
        if (jobs[i].key.nameId == key.nameId)
        {
            return true;
        }
    }
    return false;
}

} // namespace

bool prepareImageDecode(content::CContentManager* manager, const core::CStringW& path,
                        const core::CArray<SImageDecodeJob>& queued, SImageDecodeJob& job)
{
    job = SImageDecodeJob();
    if (manager == nullptr || !manager->isCaching() || path.empty())
    {
        return false;
    }
    const core::CStringW fullPath = manager->makeFullPath(path);
    // An atlas texture cached under the name (an atlas collection's entry, say) needs no picture.
    if (manager->findCached(content::ECT_ATLAS_TEXTURE, content::SContentKey(manager, fullPath)) != nullptr)
    {
        return false;
    }
    io::IInputFile* file = manager->openContentFile(content::ECT_IMAGE, fullPath);
    if (file == nullptr)
    {
        return false;
    }
    // Under the file's own name, as a texture load enters its image.
    const content::SContentKey key(manager, file->getFileName());
    const bool known = manager->findCached(content::ECT_IMAGE, key) != nullptr ||
                       manager->findCached(content::ECT_TEXTURE, key) != nullptr || isQueued(queued, key);
    job.file = known ? nullptr : readIntoMemory(file);
    job.key = key;
    file->release();
    return job.file != nullptr;
}

void decodeImage(SImageDecodeJob& job)
{
    const CImageCodecRegistry* codecs = CEngineServices::instance().getImageCodecRegistry();
    holdImageMessages(&job.messages);
    job.image = job.file != nullptr && codecs != nullptr
                    ? codecs->loadImage(job.file, nullptr, job.key, nullptr)
                    : nullptr;
    holdImageMessages(nullptr);
}

bool finishImageDecode(content::CContentManager* manager, SImageDecodeJob& job)
{
    bool entered = false;
    if (job.image != nullptr)
    {
        for (u32 i = 0; i < job.messages.size(); ++i)
        {
            core::CLogger::instance()->log(job.messages[i].text, job.messages[i].level);
        }
        entered = manager != nullptr && manager->addToCache(job.image);
        job.image->release();
        job.image = nullptr;
    }
    job.messages.clear();
    safeDrop(job.file);
    return entered;
}

u32 decodeImagesAhead(content::CContentManager* manager, const core::CArray<core::CStringW>& paths)
{
    core::CArray<SImageDecodeJob> jobs;
    for (u32 i = 0; i < paths.size(); ++i)
    {
        SImageDecodeJob job;
        if (prepareImageDecode(manager, paths[i], jobs, job))
        {
            jobs.pushBack(job);
        }
    }
    if (jobs.size() == 0)
    {
        return 0;
    }
    // The services are made before any worker reads them.
    CEngineServices::instance();

    SDecodeQueue queue;
    queue.jobs = &jobs;
    const u32 available = std::thread::hardware_concurrency();
    u32 decoders = available == 0 ? 1 : (available < MAX_DECODERS ? available : MAX_DECODERS);
    if (decoders > jobs.size())
    {
        decoders = jobs.size();
    }
    // A worker that cannot be started leaves its share to the others.
    platform::SThreadHandle* workers[MAX_DECODERS - 1] = {};
    for (u32 i = 0; i + 1 < decoders; ++i)
    {
        workers[i] = platform::createThread(&decodeFromQueue, &queue);
    }
    decodeFromQueue(&queue);
    for (platform::SThreadHandle* worker : workers)
    {
        platform::joinThread(worker);
    }

    u32 entered = 0;
    for (u32 i = 0; i < jobs.size(); ++i)
    {
        entered += finishImageDecode(manager, jobs[i]) ? 1u : 0u;
    }
    return entered;
}

} // namespace krv::video
