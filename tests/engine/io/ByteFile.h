#pragma once

#include <cstring>
#include <vector>

#include "engine/io/InputFile.h"
#include "engine/io/OutputFile.h"

namespace krv::io::test
{

// A file over a growable byte vector for the XML tests: readable and writable, with one shared
// position. `claimedSize`, when set, is what getSize reports, to play a file that delivers less
// than it announces.
class CByteFile : public IInputFile, public IOutputFile
{
public:
    explicit CByteFile(std::vector<u8> data = {}) : bytes(std::move(data)) {}

    s32 read(void* buffer, s32 byteCount) override
    {
        s32 count = static_cast<s32>(bytes.size()) - position;
        if (byteCount < count)
            count = byteCount;
        if (count <= 0)
            return 0;
        std::memcpy(buffer, bytes.data() + position, static_cast<std::size_t>(count));
        position += count;
        return count;
    }
    s32 write(const void* buffer, s32 byteCount) override
    {
        if (byteCount <= 0)
            return 0;
        if (bytes.size() < static_cast<std::size_t>(position + byteCount))
            bytes.resize(static_cast<std::size_t>(position + byteCount));
        std::memcpy(bytes.data() + position, buffer, static_cast<std::size_t>(byteCount));
        position += byteCount;
        ++writeCalls;
        return byteCount;
    }
    bool seek(s32 target, bool relative = false) override
    {
        if (relative)
            target += position;
        if (target < 0 || target > static_cast<s32>(bytes.size()))
            return false;
        position = target;
        return true;
    }
    s32 getSize() const override { return claimedSize >= 0 ? claimedSize : static_cast<s32>(bytes.size()); }
    s32 getPos() const override { return position; }
    const core::CStringW& getFileName() const override { return name; }

    std::vector<u8> bytes;
    s32 position = 0;
    s32 claimedSize = -1;
    int writeCalls = 0;
    core::CStringW name = core::CStringW(u"test.xml");
};

} // namespace krv::io::test
