#pragma once

#include <atomic>

#include "engine/platform/d3d/D3D9Types.h"

namespace krv::platform::d3d
{

// The reference counting of the software device's objects: a new object has one reference and
// is deleted with its last.
template <class Interface>
class CSoftObject : public Interface
{
public:
    DWORD AddRef() override { return ++m_references; }
    DWORD Release() override
    {
        const DWORD left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

private:
    std::atomic<DWORD> m_references{1};
};

} // namespace krv::platform::d3d
