#pragma once

#include "engine/core/ReferenceCounted.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace krv::io
{

// A readable file. Positions, sizes and byte counts are signed 32-bit values. The base is virtual
// so that a class that is both readable and writable has one reference count, whichever part is
// handed out.
class IInputFile : public virtual IReferenceCounted
{
public:
    // Reads up to byteCount bytes into buffer; gives the number read (0 at the end or on failure).
    virtual s32 read(void* buffer, s32 byteCount) = 0;
    // Moves to position, or by position from the current one when relative; true when moved.
    virtual bool seek(s32 position, bool relative = false) = 0;
    virtual s32 getSize() const = 0;
    virtual s32 getPos() const = 0;
    virtual const core::CStringW& getFileName() const = 0;
};

} // namespace krv::io
