#pragma once

#include <cstddef>
#include <new>

namespace krv::core
{

// Blocks for the small objects a scene file makes and drops by the thousand (property values,
// animators, states, property collections): they come from free lists by size, kept for each
// thread, rather than from the general heap, whose blocks a load then finds by searching bins
// freshly merged after the last tree was freed. A block freed on another thread joins that
// thread's lists. Blocks of up to SMALL_BLOCK_LIMIT bytes are kept so; larger ones and every block
// of a sanitizer build come from the heap, so that the sanitizers see each object's own block.
constexpr std::size_t SMALL_BLOCK_LIMIT = 512;

void* takeSmallBlock(std::size_t size);
// The same, null where the heap has no room.
void* takeSmallBlockNoThrow(std::size_t size) noexcept;
void giveSmallBlock(void* block, std::size_t size);

} // namespace krv::core

// The allocation functions of a class whose objects take small blocks; the sized delete gets the
// size of the object's own class through its virtual destructor.
#define KRV_SMALL_BLOCK_OBJECT()                                                                             \
    static void* operator new(std::size_t size)                                                              \
    {                                                                                                        \
        return ::krv::core::takeSmallBlock(size);                                                            \
    }                                                                                                        \
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept                              \
    {                                                                                                        \
        return ::krv::core::takeSmallBlockNoThrow(size);                                                     \
    }                                                                                                        \
    static void operator delete(void* block, std::size_t size)                                               \
    {                                                                                                        \
        ::krv::core::giveSmallBlock(block, size);                                                            \
    }                                                                                                        \
    static void operator delete(void* block, std::size_t size, const std::nothrow_t&) noexcept               \
    {                                                                                                        \
        ::krv::core::giveSmallBlock(block, size);                                                            \
    }

namespace krv::core
{

// A base for objects of a class with no virtual destructor that take small blocks (the nodes of a
// map made by the thousand, see CMap's NodeBase): each is deleted as its own class, whose size the
// sized delete gets.
struct SSmallBlockObject
{
    KRV_SMALL_BLOCK_OBJECT()
};

} // namespace krv::core
