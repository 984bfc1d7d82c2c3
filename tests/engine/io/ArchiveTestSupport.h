#pragma once

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/String.h"
#include "engine/io/InputFile.h"
#include "engine/io/MemoryFile.h"
#include "tests/support/TestFiles.h"

namespace krv::test
{

// A memory file that owns a copy of the bytes, with one reference for the caller.
inline io::IInputFile* memoryFile(const std::vector<u8>& bytes, const char16_t* name = u"test.bin")
{
    return memoryFileCopy(bytes.data(), bytes.size(), core::CStringW(name));
}

// Everything from the file's current position to its end.
inline std::string readAll(io::IInputFile* file)
{
    std::string out;
    char buffer[4096];
    for (s32 got; (got = file->read(buffer, sizeof buffer)) > 0;)
    {
        out.append(buffer, static_cast<std::size_t>(got));
    }
    return out;
}

// The entry's whole content, or "<null>" when it does not open.
template <typename Reader>
std::string readEntry(Reader* reader, const char16_t* name)
{
    io::IInputFile* file = reader->openFile(core::CStringW(name));
    if (!file)
    {
        return "<null>";
    }
    std::string out = readAll(file);
    file->release();
    return out;
}

inline std::string narrow(const core::CStringW& text)
{
    std::string out;
    for (u32 i = 0; i < text.length(); ++i)
    {
        out.push_back(static_cast<char>(text.cStr()[i]));
    }
    return out;
}

// Captures the log lines (standard output) written while it lives.
class CLogCapture
{
public:
    CLogCapture() { ::testing::internal::CaptureStdout(); }
    ~CLogCapture()
    {
        if (!m_taken)
        {
            ::testing::internal::GetCapturedStdout();
        }
    }
    std::string take()
    {
        m_taken = true;
        return ::testing::internal::GetCapturedStdout();
    }

private:
    bool m_taken = false;
};

} // namespace krv::test
