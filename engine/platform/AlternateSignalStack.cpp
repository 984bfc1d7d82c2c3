#include "engine/platform/AlternateSignalStack.h"

#include <sys/mman.h>

namespace krv::platform
{

CAlternateSignalStack::CAlternateSignalStack()
{
    // Mapped rather than allocated: the handler's frames on it are nobody's heap block.
    void* memory =
        ::mmap(nullptr, Size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (memory == MAP_FAILED)
    {
        return;
    }
    stack_t stack = {};
    stack.ss_sp = memory;
    stack.ss_size = Size;
    if (::sigaltstack(&stack, &m_previous) != 0)
    {
        ::munmap(memory, Size);
        return;
    }
    m_memory = memory;
    m_installed = true;
}

CAlternateSignalStack::~CAlternateSignalStack()
{
    if (!m_installed)
    {
        return;
    }
    // The stack the thread had before comes back; without one, none.
    if ((m_previous.ss_flags & SS_DISABLE) != 0 || m_previous.ss_sp == nullptr)
    {
        stack_t none = {};
        none.ss_flags = SS_DISABLE;
        ::sigaltstack(&none, nullptr);
    }
    else
    {
        ::sigaltstack(&m_previous, nullptr);
    }
    ::munmap(m_memory, Size);
}

} // namespace krv::platform
