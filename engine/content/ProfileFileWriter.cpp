/*
 * Hands copies of file contents to one worker thread through a queue. m_lock guards the queue,
 * both flags and the failure list, while m_changed signals both ways: new work or the stop to the
 * worker, finished work to finish. m_thread is used outside the lock, so write and the destructor
 * belong to one owning thread.
 */
#include "engine/content/ProfileFileWriter.h"

#include <cerrno>

#include "engine/platform/AtomicFile.h"
#include "engine/platform/Thread.h"

namespace krv
{

CProfileFileWriter::~CProfileFileWriter()
{
    if (m_thread == nullptr)
    {
        return;
    }
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_stopping = true;
    }
    m_changed.notify_all();
    // The thread empties the queue before it ends.
    platform::joinThread(m_thread);
    m_thread = nullptr;
}

bool CProfileFileWriter::write(const wchar* path, const u8* bytes, std::size_t count, unsigned newFileMode)
{
    if (m_thread == nullptr)
    {
        m_thread = platform::createThread(&CProfileFileWriter::run, this);
        if (m_thread == nullptr)
        {
            return false;
        }
    }
    // The bytes are copied, so the caller may free its buffer as soon as write returns.
    SJob job;
    job.path = path;
    job.bytes.assign(bytes, bytes + count);
    job.mode = newFileMode;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        bool replaced = false;
        for (SJob& waiting : m_waiting)
        {
            if (waiting.path == job.path)
            {
                // The newer job keeps the place of the older one in the queue.
                waiting = std::move(job);
                replaced = true;
                break;
            }
        }
        if (!replaced)
        {
            m_waiting.push_back(std::move(job));
        }
    }
    m_changed.notify_all();
    return true;
}

void CProfileFileWriter::finish()
{
    std::unique_lock<std::mutex> hold(m_lock);
    m_changed.wait(hold, [this] { return m_waiting.empty() && !m_writing; });
}

std::vector<SProfileWriteFailure> CProfileFileWriter::takeFailures()
{
    std::lock_guard<std::mutex> hold(m_lock);
    std::vector<SProfileWriteFailure> failures;
    failures.swap(m_failures);
    return failures;
}

void CProfileFileWriter::run(void* self)
{
    static_cast<CProfileFileWriter*>(self)->work();
}

void CProfileFileWriter::work()
{
    std::unique_lock<std::mutex> hold(m_lock);
    for (;;)
    {
        m_changed.wait(hold, [this] { return !m_waiting.empty() || m_stopping; });
        if (m_waiting.empty())
        {
            return;
        }
        SJob job = std::move(m_waiting.front());
        m_waiting.erase(m_waiting.begin());
        // Set before the lock is let go: the job has already left the queue, and finish would
        // otherwise return while its file is still being written.
        m_writing = true;
        hold.unlock();
        const bool written =
            platform::writeFileAtomically(job.path.c_str(), job.bytes.data(), job.bytes.size(), job.mode);
        // Read at once, before another call can change errno.
        const int error = errno;
        hold.lock();
        if (!written)
        {
            m_failures.push_back(SProfileWriteFailure{job.path, error});
        }
        m_writing = false;
        m_changed.notify_all();
    }
}

} // namespace krv
