#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Types.h"

namespace krv::platform
{
struct SThreadHandle;
}

namespace krv
{

// A file the writer could not put in place, and the system's reason (errno).
struct SProfileWriteFailure
{
    std::u16string path;
    int error = 0;
};

// Puts profile files in place on a thread of its own, so that the disk syncs of an atomic save
// (platform::writeFileAtomically) do not hold up the frame that saved. Files are written one after
// another in the order they were handed over; a file handed over again before its earlier bytes
// were taken up replaces them, as the later save would have replaced the earlier file anyway.
// Failures wait for the owner's thread to take them. The thread starts with the first write and
// stays until the writer goes; going away writes whatever is still waiting.
class CProfileFileWriter
{
public:
    CProfileFileWriter() = default;
    ~CProfileFileWriter();
    CProfileFileWriter(const CProfileFileWriter&) = delete;
    CProfileFileWriter& operator=(const CProfileFileWriter&) = delete;

    // False when no thread could be started: nothing is handed over then, and the caller writes
    // the file itself.
    bool write(const wchar* path, const u8* bytes, std::size_t count, unsigned newFileMode);
    // Waits until every file handed over is written or has failed.
    void finish();
    // The failures since the last call, oldest first.
    std::vector<SProfileWriteFailure> takeFailures();

private:
    struct SJob
    {
        std::u16string path;
        std::vector<u8> bytes;
        unsigned mode = 0;
    };

    static void run(void* self);
    void work();

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<SJob> m_waiting;
    bool m_writing = false;
    bool m_stopping = false;
    std::vector<SProfileWriteFailure> m_failures;
    platform::SThreadHandle* m_thread = nullptr;
};

} // namespace krv
