#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <thread>

#include "engine/platform/MemoryPolicy.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KRV_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KRV_OWN_ALLOCATOR 1
#endif
#endif

namespace
{

long residentKB()
{
    long pages = 0;
    long resident = 0;
    std::FILE* file = std::fopen("/proc/self/statm", "r");
    if (file == nullptr)
    {
        return -1;
    }
    const bool read = std::fscanf(file, "%ld %ld", &pages, &resident) == 2;
    std::fclose(file);
    return read ? resident * 4 : -1;
}

// Called through pointers the compiler cannot see through, so that no allocation is left out.
void* (*volatile allocateBlock)(std::size_t) = std::malloc;
void (*volatile freeBlock)(void*) = std::free;

// A block of that size written through, so that its pages are resident.
unsigned char* touchedBlock(std::size_t bytes)
{
    auto* block = static_cast<unsigned char*>(allocateBlock(bytes));
    if (block != nullptr)
    {
        std::memset(block, 0x5A, bytes);
    }
    return block;
}

} // namespace

// Pictures a scene let go of: once a larger block has been freed (which would have moved the C
// library's own limit up to its size), blocks of a few MB still go back to the system when freed.
TEST(MemoryPolicyTest, LargeBlocksFreedAfterABiggerOneGoBackToTheSystem)
{
#ifdef KRV_OWN_ALLOCATOR
    GTEST_SKIP() << "the sanitizer's allocator keeps its own policy";
#else
    ASSERT_TRUE(krv::platform::keepLargeBlocksInOwnMappings());
    freeBlock(touchedBlock(24u << 20));

    constexpr int BLOCKS = 4;
    constexpr std::size_t BLOCK_BYTES = 3u << 20;
    unsigned char* blocks[BLOCKS] = {};
    for (unsigned char*& block : blocks)
    {
        block = touchedBlock(BLOCK_BYTES);
        ASSERT_NE(block, nullptr);
    }
    volatile unsigned char seen = blocks[BLOCKS - 1][BLOCK_BYTES - 1];
    EXPECT_EQ(seen, 0x5A);
    const long held = residentKB();
    for (unsigned char* block : blocks)
    {
        freeBlock(block);
    }
    const long after = residentKB();
    ASSERT_GT(held, 0);
    // All but a little of the 12 MB is given back.
    EXPECT_GT(held - after, static_cast<long>(BLOCKS * BLOCK_BYTES / 1024) - 1024)
        << held << " KB, then " << after;
#endif
}

namespace
{

// The heaps the C library keeps, as its own report counts them.
int heapCount()
{
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* report = open_memstream(&text, &size);
    if (report == nullptr)
    {
        return -1;
    }
    malloc_info(0, report);
    std::fclose(report);
    int heaps = 0;
    for (const char* at = text; (at = std::strstr(at, "<heap nr=")) != nullptr; ++at)
    {
        ++heaps;
    }
    std::free(text);
    return heaps;
}

} // namespace

// The small blocks of a thread that starts later come from a heap that exists already.
TEST(MemoryPolicyTest, ALaterThreadAllocatesFromAnExistingHeap)
{
#ifdef KRV_OWN_ALLOCATOR
    GTEST_SKIP() << "the sanitizer's allocator keeps its own policy";
#else
    ASSERT_TRUE(krv::platform::shareOneHeapBetweenThreads());
    const int before = heapCount();
    ASSERT_GT(before, 0);
    std::thread worker(
        []
        {
            void* blocks[64] = {};
            for (void*& block : blocks)
            {
                block = allocateBlock(200);
            }
            for (void* block : blocks)
            {
                freeBlock(block);
            }
        });
    worker.join();
    EXPECT_EQ(heapCount(), before);
#endif
}
