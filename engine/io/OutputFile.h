#pragma once

#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace krv::io
{

// A writable file; see IInputFile for the conventions. The base is virtual for the same reason.
class IOutputFile : public virtual IReferenceCounted
{
public:
    // Writes up to byteCount bytes from buffer; gives the number written.
    virtual s32 write(const void* buffer, s32 byteCount) = 0;
    virtual bool seek(s32 position, bool relative = false) = 0;
    virtual s32 getPos() const = 0;
    virtual const core::CStringW& getFileName() const = 0;
};

} // namespace krv::io
