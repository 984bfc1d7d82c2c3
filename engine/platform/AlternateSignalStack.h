#pragma once

#include <csignal>
#include <cstddef>

namespace krv::platform
{

// A signal stack of the calling thread's own, for as long as the object lives on that thread:
// the crash handler runs on it, so that a thread that overflowed its stack is still reported.
// Signal stacks are per thread; every thread the engine starts makes one at its start. The stack
// the thread had before (a sanitizer's, say) is put back when the object ends, on the same thread.
class CAlternateSignalStack
{
public:
    static constexpr std::size_t Size = 64 * 1024;

    CAlternateSignalStack();
    ~CAlternateSignalStack();
    CAlternateSignalStack(const CAlternateSignalStack&) = delete;
    CAlternateSignalStack& operator=(const CAlternateSignalStack&) = delete;

    // False when the system gave no memory or refused the stack; the thread then has the one it
    // had before, if any.
    bool isInstalled() const { return m_installed; }

private:
    void* m_memory = nullptr;
    stack_t m_previous = {};
    bool m_installed = false;
};

} // namespace krv::platform
