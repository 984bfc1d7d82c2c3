#include "engine/core/SmallBlocks.h"

#include <new>

namespace krv::core
{

namespace
{

#if defined(__SANITIZE_ADDRESS__)
#define KRV_SMALL_BLOCKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KRV_SMALL_BLOCKS 0
#endif
#endif
#ifndef KRV_SMALL_BLOCKS
#define KRV_SMALL_BLOCKS 1
#endif

// Blocks of 16, 32, ... SMALL_BLOCK_LIMIT bytes, carved from chunks.
constexpr std::size_t STEP = 16;
constexpr std::size_t CLASSES = SMALL_BLOCK_LIMIT / STEP;
constexpr std::size_t CHUNK = 64 * 1024;

struct SFreeBlock
{
    SFreeBlock* next;
};

// A thread's free blocks by size, and the rest of the chunk it carves new ones from. Chunks are
// never given back: the blocks of dropped objects wait for the next objects of their size.
struct SBlockPool
{
    SFreeBlock* free[CLASSES] = {};
    char* rest = nullptr;
    std::size_t restSize = 0;

    void* take(std::size_t sizeClass)
    {
        if (SFreeBlock* block = free[sizeClass])
        {
            // The freed blocks lie wherever their objects were: the next one is asked for now,
            // so that taking it does not wait for memory.
            free[sizeClass] = block->next;
#if defined(__GNUC__)
            __builtin_prefetch(block->next);
#endif
            return block;
        }
        const std::size_t size = (sizeClass + 1) * STEP;
        if (restSize < size)
        {
            rest = static_cast<char*>(::operator new(CHUNK));
            restSize = CHUNK;
        }
        void* block = rest;
        rest += size;
        restSize -= size;
        return block;
    }

    void give(void* block, std::size_t sizeClass)
    {
        SFreeBlock* freed = static_cast<SFreeBlock*>(block);
        freed->next = free[sizeClass];
        free[sizeClass] = freed;
    }
};

SBlockPool& blockPool()
{
    static thread_local SBlockPool pool;
    return pool;
}

bool pooled(std::size_t size)
{
    return KRV_SMALL_BLOCKS && size != 0 && size <= SMALL_BLOCK_LIMIT;
}

} // namespace

void* takeSmallBlock(std::size_t size)
{
    if (pooled(size))
    {
        return blockPool().take((size - 1) / STEP);
    }
    return ::operator new(size);
}

void* takeSmallBlockNoThrow(std::size_t size) noexcept
{
    try
    {
        return takeSmallBlock(size);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

void giveSmallBlock(void* block, std::size_t size)
{
    if (block == nullptr)
    {
        return;
    }
    if (pooled(size))
    {
        blockPool().give(block, (size - 1) / STEP);
        return;
    }
    ::operator delete(block);
}

} // namespace krv::core
